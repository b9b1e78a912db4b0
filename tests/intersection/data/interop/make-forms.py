#!/usr/bin/python3
# Writes the openpyxl forms of the workbooks the console reads, next to this
# script (see README.md). Run with Debian's python3-openpyxl; the console's own
# forms (plansheet-console.xlsx, outlines-console.xlsx) must be here already.
import os
import openpyxl

from forms import here, outline_book, path

# The outlines every outline form carries (the console's own form holds the same).
OUTLINES = [
    (1, "도산대로 축",
     '{"type":"Feature","properties":{"linkList":"1221000001,1221000002","name":"청천 치크키타태"},'
     '"geometry":{"type":"MultiLineString","coordinates":[[[127.0201567,37.5161727],[127.0245964,37.5175248]],'
     '[[127.0245964,37.5175248],[127.0201567,37.5161727]]]}}'),
    (2, "테헤란로 축",
     '{"type":"Feature","properties":{"linkList":"1221000017"},'
     '"geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}}'),
    (3, "도곡로 축", ""),
    (4, "남부순환로 축",
     '{"type":"Feature","properties":{"linkList":"","memo":"청계천 치킨 크기 키위 타워 태극"},'
     '"geometry":{"type":"MultiLineString","coordinates":[]}}'),
]


# Outlines written by openpyxl from scratch.
outline_book(OUTLINES).save(path("outlines-openpyxl.xlsx"))
# A notes sheet put in front of the outlines.
outline_book(OUTLINES, notes=True).save(path("outlines-notes-openpyxl.xlsx"))

# An outline over 16,383 characters with a line break inside a number, as an edit
# in the office suite leaves it.
coords = ",".join("[127.%07d,37.%07d]" % (201567 + i, 5161727 + i) for i in range(800))
long_outline = ('{"type":"Feature","properties":{"linkList":"1221000001"},'
                '"geometry":{"type":"MultiLineString","coordinates":[[' + coords + ']]}}')
at = 16383
while not (long_outline[at - 1].isdigit() and long_outline[at].isdigit()):
    at += 1
broken = long_outline[:at] + "\n" + long_outline[at:]
outline_book([(1, "도산대로 축", broken)]).save(path("outlines-linebreak-openpyxl.xlsx"))

# Texts CP949 lacks: an en dash from autocorrect, an emoji, an accented letter.
outline_book([(2, "테헤란로 축",
               '{"type":"Feature","properties":{"linkList":"1221000017","name":"역삼–선릉"},'
               '"geometry":{"type":"MultiLineString","coordinates":[]}}')]).save(path("outlines-endash-openpyxl.xlsx"))
outline_book([(1, "도산대로 축",
               '{"type":"Feature","properties":{"linkList":"","name":"🚦 구간"},'
               '"geometry":{"type":"MultiLineString","coordinates":[]}}')]).save(path("outlines-emoji-openpyxl.xlsx"))
outline_book([(1, "도산대로 축",
               '{"type":"Feature","properties":{"linkList":"","name":"Café 🚦 구간"},'
               '"geometry":{"type":"MultiLineString","coordinates":[]}}')]).save(path("outlines-cafe-openpyxl.xlsx"))

# A group number typed as a formula: openpyxl stores no result for it.
wb = outline_book(OUTLINES[1:2])
wb.active["A2"] = "=1+1"
wb.save(path("outlines-formula-openpyxl.xlsx"))

# The console's plan sheet of intersection 1, re-saved by openpyxl.
openpyxl.load_workbook(path("plansheet-console.xlsx")).save(path("plansheet-openpyxl.xlsx"))
# The same with ring A split 1 of plan 1, row 1 (J38) typed as a formula.
wb = openpyxl.load_workbook(path("plansheet-console.xlsx"))
wb.worksheets[0]["J38"] = "=15+15"
wb.save(path("plansheet-formula-openpyxl.xlsx"))
# The same with a notes sheet put in front.
wb = openpyxl.load_workbook(path("plansheet-console.xlsx"))
memo = wb.create_sheet("메모", 0)
memo["A1"] = "교차로 1 운영계획 - 검토용"
wb.save(path("plansheet-notes-openpyxl.xlsx"))

# The plan sheet template the build writes (SC_TEMPLATE_DIR, by default the
# template folder beside the program in build/bin), re-saved by openpyxl.
templates = os.environ.get("SC_TEMPLATE_DIR", os.path.join(here, "../../../../build/bin/template"))
openpyxl.load_workbook(os.path.join(templates, "tcdv_conf_template_2010_ko.xlsx")).save(
    path("plansheet-template-openpyxl.xlsx"))
