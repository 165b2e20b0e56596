-- The ERP tables that the module reads and writes, as a MariaDB/MySQL ERP
-- database holds them. Test copy: the ERP itself owns the real schema.
drop table if exists produtos;
drop table if exists vendedor_lojas;
drop table if exists vendedor;
drop table if exists lojas;

create table produtos (
  codigo                 int not null primary key,
  codigo_barra           varchar(20),
  descricao              varchar(120),
  ativo                  varchar(5),
  codigoncm              varchar(10),
  cest                   varchar(10),
  ipi                    decimal(15,4),
  situacao_tributariaipi varchar(5),
  cstentradapis          varchar(5),
  cstentradacofins       varchar(5),
  pis                    varchar(5),
  cofins                 varchar(5),
  perpis                 decimal(15,4),
  percofins              decimal(15,4),
  cfopentrada            varchar(5),
  cfop                   varchar(5),
  situacao_tributaria    varchar(5),
  icms_saida             decimal(15,4),
  reducao_base           decimal(15,4),
  reducao_basest         decimal(15,4),
  aliquotadapauta        decimal(15,4),
  mvasubstituicao        decimal(15,4),
  cbenef                 varchar(10),
  aliquotaicmdesoneracao decimal(15,4),
  perdiferimento         decimal(15,4),
  pfundocombatepobreza   decimal(15,4),
  pfcpst                 decimal(15,4)
) engine=InnoDB default charset=utf8mb4;

create table lojas (
  codigo   int not null primary key,
  nome     varchar(60),
  fantasia varchar(60),
  apelido  varchar(30),
  cnpj     varchar(18),
  crt      int
) engine=InnoDB default charset=utf8mb4;

create table vendedor (
  codigo int not null primary key,
  titulo varchar(30),
  nome   varchar(60),
  senha  varchar(30)
) engine=InnoDB default charset=utf8mb4;

-- codloja is a text column in this copy, so that the tests can hold a value
-- that is not a store code.
create table vendedor_lojas (
  codvendedor int not null,
  codloja     varchar(20)
) engine=InnoDB default charset=utf8mb4;
