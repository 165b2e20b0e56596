#!/usr/bin/python3
# The comparison reader: openpyxl in read-only mode iterating every cell of the
# first worksheet (values only), as a Python program would read the sheet.
import sys
import time

import openpyxl

inicio = time.perf_counter()
pasta = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
folha = pasta.worksheets[0]
celulas = 0
for linha in folha.iter_rows(values_only=True):
    for valor in linha:
        celulas += 1
pasta.close()
print(f"openpyxl {openpyxl.__version__} read-only: {celulas} células em {time.perf_counter() - inicio:.3f} s")
