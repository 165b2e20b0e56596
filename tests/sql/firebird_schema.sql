-- The ERP tables that the module reads and writes, as a Firebird ERP database
-- (character set WIN1252) holds them. Test copy: the ERP owns the real schema.
create table produtos (
  codigo                 integer not null primary key,
  codigo_barra           varchar(20),
  descricao              varchar(120),
  ativo                  varchar(5),
  codigoncm              varchar(10),
  cest                   varchar(10),
  ipi                    numeric(15,4),
  situacao_tributariaipi varchar(5),
  cstentradapis          varchar(5),
  cstentradacofins       varchar(5),
  pis                    varchar(5),
  cofins                 varchar(5),
  perpis                 numeric(15,4),
  percofins              numeric(15,4),
  cfopentrada            varchar(5),
  cfop                   varchar(5),
  situacao_tributaria    varchar(5),
  icms_saida             numeric(15,4),
  reducao_base           numeric(15,4),
  reducao_basest         numeric(15,4),
  aliquotadapauta        numeric(15,4),
  mvasubstituicao        numeric(15,4),
  cbenef                 varchar(10),
  aliquotaicmdesoneracao numeric(15,4),
  perdiferimento         numeric(15,4),
  pfundocombatepobreza   numeric(15,4),
  pfcpst                 numeric(15,4)
);

create table lojas (
  codigo   integer not null primary key,
  nome     varchar(60),
  fantasia varchar(60),
  apelido  varchar(30),
  cnpj     varchar(18),
  crt      integer
);

create table vendedor (
  codigo integer not null primary key,
  titulo varchar(30),
  nome   varchar(60),
  senha  varchar(30)
);

-- codloja is a text column in this copy, so that the tests can hold a value
-- that is not a store code.
create table vendedor_lojas (
  codvendedor integer not null,
  codloja     varchar(20)
);
commit;
