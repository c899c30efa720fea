"""Reads every value of every sheet with openpyxl in read-only mode (the comparison reader)."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
values = 0
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        for value in row:
            if value is not None:
                values += 1
book.close()
print(values)
