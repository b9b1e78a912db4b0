#!/usr/bin/python3
# Writes the openpyxl forms whose texts hold the _xHHHH_ escape of characters XML
# cannot carry, next to this script (see README.md); make-escapes.sh then has
# LibreOffice Calc re-save them. openpyxl writes a text as it is given, so a text
# given with "_x000D_" lands in the file as that escape: a carriage return to every
# office suite, as libxlsxwriter and Excel write it.
from forms import outline_book, path

GROUP1 = ('{"type":"Feature",_x000D_"properties":{"linkList":"1221000001,1221000002"},'
          '"geometry":{"type":"MultiLineString","coordinates":[[[127.0201567,37.5161727],'
          '[127.0245964,37.5175248]]]}}')
GROUP2 = ('{"type":"Feature","properties":{"linkList":"1221000017","name":"_x005F_x0041_"},'
          '"geometry":{"type":"MultiLineString","coordinates":[[[127.0281,37.4981],[127.0334,37.5004]]]}}')
# A control character (U+0001) inside a JSON text.
CONTROL = ('{"type":"Feature","properties":{"linkList":"1221000017","name":"a_x0001_b"},'
           '"geometry":{"type":"MultiLineString","coordinates":[]}}')

outline_book([(1, "도산대로 축", GROUP1), (2, "테헤란로_x005F_x0031_ 축", GROUP2)]
             ).save(path("outlines-escapes-openpyxl.xlsx"))
outline_book([(2, "테헤란로 축", CONTROL)]).save(path("outlines-control-openpyxl.xlsx"))
