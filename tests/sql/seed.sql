-- Rows for the tests; the same statements serve both servers.
insert into lojas (codigo, nome, fantasia, apelido, cnpj, crt) values (1, 'LOJA MATRIZ', 'Matriz Comércio Ltda', 'MATRIZ', '12.345.678/0001-90', 3);
insert into lojas (codigo, nome, fantasia, apelido, cnpj, crt) values (2, 'LOJA SÃO JOSÉ', NULL, NULL, '12.345.678/0002-71', NULL);
insert into lojas (codigo, nome, fantasia, apelido, cnpj, crt) values (3, 'LOJA CENTRO', 'Centro Ltda', 'CENTRO', '12345678000352', 1);
insert into lojas (codigo, nome, fantasia, apelido, cnpj, crt) values (5, 'LOJA AÇAÍ', 'Açaí & Cia', 'AÇAÍ', '12.345.678/0005-14', 2);

-- Operators: titles as the ERP stores them, passwords in clear.
insert into vendedor (codigo, titulo, nome, senha) values (1, 'EXECUTIVO', 'ADMIN', 'senha1');
insert into vendedor (codigo, titulo, nome, senha) values (2, 'EXECUTIVO', 'JOÃO', 'Senh@2');
insert into vendedor (codigo, titulo, nome, senha) values (3, 'executivo', 'MARIA', 'senha3');
insert into vendedor (codigo, titulo, nome, senha) values (4, 'EXECUTIVO ', 'PEDRO', 'senha4');
insert into vendedor (codigo, titulo, nome, senha) values (5, 'EXECUTIVO', 'ORFAO', 'senha5');
insert into vendedor (codigo, titulo, nome, senha) values (6, 'VENDEDOR', 'CAIXA', 'senha6');
insert into vendedor (codigo, titulo, nome, senha) values (7, NULL, 'SEMTITULO', 'senha7');
insert into vendedor (codigo, titulo, nome, senha) values (8, 'EXECUTIVO', 'INTRUSO', 'senha8');

insert into vendedor_lojas (codvendedor, codloja) values (2, '2');
insert into vendedor_lojas (codvendedor, codloja) values (2, '5');
insert into vendedor_lojas (codvendedor, codloja) values (3, '1');
insert into vendedor_lojas (codvendedor, codloja) values (5, '98');
insert into vendedor_lojas (codvendedor, codloja) values (5, '99');
-- A link whose code is text crafted as SQL: it must never reach a server as SQL.
insert into vendedor_lojas (codvendedor, codloja) values (8, '0) or (1=1');

insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, pfcpst)
  values (1, '7891000100103', 'CAFÉ TORRADO 500G', 'False', '09012100', '1709600', 0, '53', '50', '50', '01', '01', 1.65, 7.6, '1102', '5102', '00', 18, 0, 0, 0, 0, '', 0, 0, 0, 0);
insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, pfcpst)
  values (2, '7891000200209', 'AÇÚCAR "CRISTAL" 1KG; PACOTE', 'True', '17019900', NULL, 12.5, '50', '73', '73', '06', '06', 0, 0, '1403', '5405', '60', 0, 0, 0, 0, 35.5, NULL, 0, 0, 2, 2);
insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, pfcpst)
  values (3, NULL, 'PÃO DE QUEIJO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, pfcpst)
  values (4, '7891000400401', 'DETERGENTE LÍQUIDO 500ML', 'TRUE', '34022000', '1100500', 0, '99', '50', '50', '01', '01', 1.65, 7.6, '1102', '5102', '20', 17.5, 33.33, 0, 0, 0, 'SP123456', 0, 0, 0, 0);
insert into produtos (codigo, codigo_barra, descricao, ativo, codigoncm, cest, ipi, situacao_tributariaipi, cstentradapis, cstentradacofins, pis, cofins, perpis, percofins, cfopentrada, cfop, situacao_tributaria, icms_saida, reducao_base, reducao_basest, aliquotadapauta, mvasubstituicao, cbenef, aliquotaicmdesoneracao, perdiferimento, pfundocombatepobreza, pfcpst)
  values (5, '7891000500507', 'ÁGUA MINERAL 1,5L', '', '22011000', '0300400', 0, '99', '04', '04', '04', '04', 0, 0, '1403', '5405', '60', 0, 0, 0, 0, 0, '', 0, 0, 0, 0);
