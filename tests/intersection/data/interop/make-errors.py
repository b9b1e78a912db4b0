#!/usr/bin/python3
# Writes the openpyxl forms with error values and an outline the map page cannot
# parse, next to this script (see README.md); make-errors.sh then has LibreOffice
# Calc compute the formulas. Run with Debian's python3-openpyxl; plansheet-console.xlsx
# must be here already.
import openpyxl

from forms import outline_book, path

GROUP2 = ('{"type":"Feature","properties":{"linkList":"1221000017"},'
          '"geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}}')


# The plan sheet's name cell (AW3) as a formula giving #N/A: openpyxl keeps no
# result, LibreOffice computes the error value.
wb = openpyxl.load_workbook(path("plansheet-console.xlsx"))
wb.worksheets[0]["AW3"] = "=NA()"
wb.save(path("plansheet-na-openpyxl.xlsx"))
# Ring A split 1 of plan 1, row 1 (J38) as a division by zero.
wb = openpyxl.load_workbook(path("plansheet-console.xlsx"))
wb.worksheets[0]["J38"] = "=1/0"
wb.save(path("plansheet-div0-openpyxl.xlsx"))
# Error values typed as values (openpyxl writes them as error cells, t="e").
wb = openpyxl.load_workbook(path("plansheet-console.xlsx"))
wb.worksheets[0]["J38"] = "#VALUE!"
wb.save(path("plansheet-typed-error-openpyxl.xlsx"))

# Group 2's outline as a formula giving #N/A; its name typed as #REF!.
wb = outline_book([(2, "테헤란로 축", "=NA()")])
wb.save(path("outlines-na-openpyxl.xlsx"))
wb = outline_book([(2, "#REF!", GROUP2)])
wb.save(path("outlines-typed-error-openpyxl.xlsx"))
# An outline with a raw line break inside a JSON text (its name), as an edit in the
# office suite leaves it (Alt+Enter): valid for a lenient parser, not for the map's.
outline_book([(2, "테헤란로 축",
               '{"type":"Feature","properties":{"linkList":"1221000017","name":"역삼\n선릉"},'
               '"geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}}')]
             ).save(path("outlines-string-linebreak-openpyxl.xlsx"))
