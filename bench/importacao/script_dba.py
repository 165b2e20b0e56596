#!/usr/bin/python3
# What a database administrator would write by hand: openpyxl reads the
# IMendes sheet, and one UPDATE per product line runs inside one transaction
# (python3-mysqldb, MariaDB). Lines with status "P" are skipped, as the module
# skips them. No backup, no tax rules: the sheet's cells go straight to the
# columns.
#   script_dba.py PLANILHA.xlsx PORTA BANCO
import sys
import time

import MySQLdb
import openpyxl

planilha, porta, banco = sys.argv[1], int(sys.argv[2]), sys.argv[3]
inicio = time.perf_counter()
conexao = MySQLdb.connect(host="127.0.0.1", port=porta, user="varelo_teste", passwd="TesteVarelo1",
                          db=banco, charset="utf8mb4")
cursor = conexao.cursor()
sql = ("update produtos set codigoncm=%s, cest=%s, ipi=%s, situacao_tributariaipi=%s, cstentradapis=%s, "
       "cstentradacofins=%s, pis=%s, cofins=%s, perpis=%s, percofins=%s, cfopentrada=%s, cfop=%s, "
       "situacao_tributaria=%s, icms_saida=%s, reducao_base=%s, reducao_basest=%s, aliquotadapauta=%s, "
       "mvasubstituicao=%s, cbenef=%s, aliquotaicmdesoneracao=%s, perdiferimento=%s, pfundocombatepobreza=%s, "
       "pfcpst=%s where codigo=%s")


def texto(v):
    return "" if v is None else str(v)


def numero(v):
    return 0 if v in (None, "") else v


pasta = openpyxl.load_workbook(planilha, read_only=True, data_only=True)
folha = pasta.worksheets[0]
atualizados = 0
leitura = 0.0
marca = time.perf_counter()
for n, c in enumerate(folha.iter_rows(values_only=True)):
    if n == 0 or c[4] == "P":
        continue
    agora = time.perf_counter()
    leitura += agora - marca
    cursor.execute(sql, (
        texto(c[6]), texto(c[7]), numero(c[8]), texto(c[9]), texto(c[10]), texto(c[10]), texto(c[11]),
        texto(c[11]), numero(c[15]), numero(c[16]), texto(c[17]), texto(c[18]), texto(c[19]) or texto(c[20]),
        numero(c[23]), numero(c[25]), numero(c[26]), numero(c[28]), numero(c[29]), texto(c[37]),
        numero(c[33]), numero(c[34]), numero(c[31]), numero(c[31]), int(c[2])))
    atualizados += 1
    marca = time.perf_counter()
conexao.commit()
pasta.close()
total = time.perf_counter() - inicio
print(f"script_total {total:.3f}")
print(f"script_leitura {leitura:.3f}")
print(f"script_update {total - leitura:.3f}")
print(f"script: {atualizados} produtos, openpyxl {openpyxl.__version__}", file=sys.stderr)
