#!/usr/bin/python3
# The update rows of the floor measurements as a tab-separated file: for each
# line of the benchmark sheet (bench/GeradorPlanilhaIMendes.cpp, same
# formulas) that the import writes (status other than "P"), the product code
# and the 23 updated columns, taken straight from the sheet's cells with no
# conversion rules.
#   linhas_piso.py LINHAS SAIDA.tsv
import sys

linhas = int(sys.argv[1])
ncm = ["07133399", "17019900", "09012100", "15079011"]
cst = ["00", "20", "40", "60"]
with open(sys.argv[2], "w") as f:
    for i in range(1, linhas + 1):
        if i % 50 == 0:  # status "P": not written
            continue
        fcp = "0" if i % 9 else "2"
        f.write("\t".join([
            str(100000 + i),                    # codigo (Código Interno)
            ncm[i % 4],                         # codigoncm
            "1700100" if i % 3 else "",         # cest
            repr((i % 4) * 2.5),                # ipi
            "99", "50", "50", "01", "01",       # CST IPI, PIS/COFINS in and out
            "1.65", "7.6",                      # perpis, percofins
            "1102", "5102",                     # cfopentrada, cfop
            cst[i % 4],                         # situacao_tributaria
            "18",                               # icms_saida
            repr((i % 5) * 10.0 / 3.0)[:12],    # reducao_base
            "0",                                # reducao_basest
            "18",                               # aliquotadapauta
            repr(35.42 + (i % 10))[:12],        # mvasubstituicao
            "" if i % 11 else "SP810001",       # cbenef
            "0", "0",                           # desoneração, diferimento
            fcp, fcp,                           # pfundocombatepobreza, pfcpst
        ]) + "\n")
