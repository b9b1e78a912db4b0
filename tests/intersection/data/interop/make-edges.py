#!/usr/bin/python3
# Writes the openpyxl forms whose texts begin or end with spaces and line ends, and
# whose sheet name holds the _xHHHH_ escape, next to this script (see README.md).
from forms import outline_book, path

# Texts whose edges are spaces and line ends: group 2's outline with two leading
# spaces and a carriage return, line feed and a space after it; its name with a
# leading and a trailing space. Load keeps them as they stand.
SPACES = ('  {"type":"Feature","properties":{"linkList":"1221000017"},'
          '"geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}}_x000D_\n ')
outline_book([(2, " 테헤란로 축 ", SPACES)]).save(path("outlines-spaces-openpyxl.xlsx"))

# A sheet name with the format's escapes (as Excel and libxlsxwriter write a character
# that needs one): "구역_x0031__x005F_x0041_" is shown as "구역1_x0041_". Group 2's
# name is the error value #REF!, so Load refuses the row naming the sheet and the cell.
wb = outline_book([(2, "#REF!", SPACES)])
wb.active.title = "구역_x0031__x005F_x0041_"
wb.save(path("outlines-sheetname-openpyxl.xlsx"))
