#!/usr/bin/env python3
"""Makes the damaged workbooks of the reader's corpus from one whole workbook.

    make-corpus.py whole-writer.xlsx OUTDIR

whole-writer.xlsx is a workbook of libxlsxwriter (an outline sheet: captions in row
1, groups 2 to 41 below). Each damage is done byte-wise to a copy, as a disk, a
transfer or a careless tool does it; "refused-" files must be refused by the reader,
the others must only end (read or refused).
"""
import struct
import sys
import zipfile

base, out = sys.argv[1], sys.argv[2]
data = open(base, 'rb').read()
book = zipfile.ZipFile(base)


def entry(buf, name):
    """Central record, local header and data offset of an entry."""
    info = book.getinfo(name)
    pos = 0
    while True:
        pos = buf.find(b'PK\x01\x02', pos)
        n = struct.unpack_from('<H', buf, pos + 28)[0]
        if buf[pos + 46:pos + 46 + n] == name.encode():
            break
        pos += 4
    local = info.header_offset
    n, e = struct.unpack_from('<HH', buf, local + 26)
    return pos, local, local + 30 + n + e, info.compress_size


def damaged(file, name, how):
    buf = bytearray(data)
    central, local, at, stored = entry(buf, name)
    if how == 'larger':    # the headers state 1,000 bytes more than the data holds
        for off in (central + 24, local + 22):
            struct.pack_into('<I', buf, off, struct.unpack_from('<I', buf, off)[0] + 1000)
    elif how == 'central':  # the central directory alone states 1 MB more
        struct.pack_into('<I', buf, central + 24, struct.unpack_from('<I', buf, central + 24)[0] + (1 << 20))
    elif how == 'smaller':  # the headers state 100 bytes less
        for off in (central + 24, local + 22):
            struct.pack_into('<I', buf, off, struct.unpack_from('<I', buf, off)[0] - 100)
    elif how == 'crc':     # one bit of the stored check sum
        buf[central + 16] ^= 1
        buf[local + 14] ^= 1
    elif how == 'bit':     # one bit in the middle of the deflated data
        buf[at + stored // 2] ^= 0x10
    elif how == 'block':   # a deflate block of a type that does not exist
        buf[at] = 0xFF
    open(out + '/' + file, 'wb').write(buf)


def rezip(file, name, text):
    """The workbook again with one part replaced."""
    with zipfile.ZipFile(out + '/' + file, 'w', zipfile.ZIP_DEFLATED) as z:
        for info in book.infolist():
            z.writestr(zipfile.ZipInfo(info.filename, info.date_time),
                       text if info.filename == name else book.read(info.filename),
                       compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)


for part, short in (('xl/_rels/workbook.xml.rels', 'rels'), ('xl/workbook.xml', 'workbook'),
                    ('xl/sharedStrings.xml', 'strings'), ('xl/worksheets/sheet1.xml', 'sheet')):
    damaged('refused-larger-%s.xlsx' % short, part, 'larger')
    damaged('refused-central-%s.xlsx' % short, part, 'central')
    damaged('refused-crc-%s.xlsx' % short, part, 'crc')
    damaged('refused-block-%s.xlsx' % short, part, 'block')
    damaged('refused-smaller-%s.xlsx' % short, part, 'smaller')
    damaged('bit-%s.xlsx' % short, part, 'bit')
open(out + '/cut-half.xlsx', 'wb').write(data[:len(data) // 2])

workbook = book.read('xl/workbook.xml').decode()
head, tail = workbook.split('<sheets>')[0], workbook.split('</sheets>')[1]
sheets = ''.join('<sheet name="s%d" sheetId="%d" r:id="rId1"/>' % (i, i) for i in range(1, 20001))
rezip('refused-sheets-20000.xlsx', 'xl/workbook.xml', head + '<sheets>' + sheets + '</sheets>' + tail)

sheet = book.read('xl/worksheets/sheet1.xml').decode()
head, tail = sheet.split('<sheetData>')[0], sheet.split('</sheetData>')[1]
rezip('rows-xfd.xlsx', 'xl/worksheets/sheet1.xml',
      head + '<sheetData>' + '<row><c r="XFD1" s="1"/></row>' * 1048576 + '</sheetData>' + tail)

# The format's escape _xHHHH_ in every partial and odd form, at the end of a text and
# inside one: the reader decodes what is whole and keeps the rest as written.
strings = book.read('xl/sharedStrings.xml').decode()
odd = ['_x', '_x0', '_x00', '_x004', '_x0041', '_x0041_', '_X0041_', '_x00g1_', '_xD800_', '_xDFFF__xD800_',
       '_x005F_', '_x005F_x0041_', '_xFFFF_', '_x0000_', 'a_x000D_', '__x0041__', '_x0041__x', '_']
rezip('escapes-strings.xlsx', 'xl/sharedStrings.xml',
      strings.replace('<t>{"type":"Feature","properties":{}}</t>',
                      '<t>' + ''.join(odd) + '</t>')
      .replace('<t>group 3</t>', '<t>' + '_x0041_' * 3000 + '_x</t>'))
