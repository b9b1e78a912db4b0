# What the form scripts (make-forms.py, make-errors.py) share: where the forms go
# and the outline workbook's layout.
import os
import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
CAPTIONS = ["그룹ID", "그룹명칭", "SA_LATLNGS"]


def path(name):
    return os.path.join(here, name)


def outline_book(rows, notes=False):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "outlines"
    ws.append(CAPTIONS)
    for r in rows:
        ws.append(list(r))
    if notes:
        memo = wb.create_sheet("메모", 0)
        memo["A1"] = "그룹 영역 정보 - 2026년 12월 정리본"
        memo["A2"] = "outlines 시트를 참고하십시오."
    return wb
