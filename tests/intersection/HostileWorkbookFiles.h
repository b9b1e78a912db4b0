#pragma once
// Workbooks made as the console's own writer makes them and then damaged byte-wise
// (a stated size larger than the data, a check sum bit, a data bit, a block that
// cannot be inflated), parts of a billion rows that cost a few megabytes, and the
// outline tool's Load as an operator runs it with the user-interface thread's
// pauses counted: for the hostile-workbook tests and their bench.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>
#include <QtEndian>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "foundation/XlsxWriterLib.h"
#include "plans/untSaTool.h"

namespace HostileBooks {

struct TPart
{
    QString Name;
    QByteArray Data;      // as stored (deflated when Raw)
    bool Raw = false;     // Data is a raw deflate stream of Size bytes with Crc
    qint64 Size = 0;
    quint32 Crc = 0;
};

inline bool WriteZip(const QString &file, const QList<TPart> &parts)
{
    QFile::remove(file);
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const TPart &p : parts) {
        QuaZipFile f(&zip);
        QuaZipNewInfo info(p.Name);
        if (p.Raw) {
            info.uncompressedSize = ulong(p.Size);
            if (!f.open(QIODevice::WriteOnly, info, nullptr, p.Crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION, true))
                return false;
        } else if (!f.open(QIODevice::WriteOnly, info)) {
            return false;
        }
        f.write(p.Data);
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

inline QByteArray SheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

inline const QByteArray kSheetTail = "</sheetData></worksheet>";

// A sheet part up to its first row.
inline QByteArray SheetHead()
{
    QByteArray x = SheetXml("");
    x.chop(kSheetTail.size());
    return x;
}

inline QByteArray Text(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A raw deflate stream of `blocks` times `chunk` with its size and check sum, built
// from one compressed block repeated (each block stands alone after a full flush),
// so that a part of 1 GB costs the test a few megabytes.
inline TPart Inflating(const QByteArray &head, const QByteArray &chunk, int blocks, const QByteArray &tail)
{
    auto deflateRaw = [](const QByteArray &in, int flush) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&z, uLong(in.size())) + 64), '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.truncate(int(z.total_out));
        deflateEnd(&z);
        return out;
    };
    TPart p;
    p.Raw = true;
    p.Data = deflateRaw(head, Z_FULL_FLUSH);
    const QByteArray block = deflateRaw(chunk, Z_FULL_FLUSH);
    for (int i = 0; i < blocks; ++i)
        p.Data += block;
    p.Data += deflateRaw(tail, Z_FINISH);
    p.Size = head.size() + qint64(chunk.size()) * blocks + tail.size();
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    for (int i = 0; i < blocks; ++i)
        crc = crc32_combine(crc, chunkCrc, z_off_t(chunk.size()));
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())),
                        z_off_t(tail.size()));
    p.Crc = quint32(crc);
    return p;
}

inline TPart Plain(const QByteArray &xml)
{
    TPart p;
    p.Data = xml;
    return p;
}

// A workbook as the console's own writer makes it: sheet "outlines" with the
// captions in row 1 and groups 2 to 201 below (number, name, outline), plenty
// for a damage in the middle of each part.
inline bool WriterBook(const QString &file)
{
    const TXlsxWriterApi *x = XlsxWriterApi();
    if (!x)
        return false;
    lxw_workbook *wb = x->workbook_new(file.toLocal8Bit().constData());
    lxw_worksheet *ws = x->workbook_add_worksheet(wb, "outlines");
    x->worksheet_write_string(ws, 0, 0, "그룹ID", nullptr);
    x->worksheet_write_string(ws, 0, 1, "그룹명칭", nullptr);
    x->worksheet_write_string(ws, 0, 2, "SA_LATLNGS", nullptr);
    for (int r = 1; r <= 200; ++r) {
        x->worksheet_write_number(ws, lxw_row_t(r), 0, r + 1, nullptr);
        x->worksheet_write_string(ws, lxw_row_t(r), 1, QByteArray("group " + QByteArray::number(r + 1)).constData(),
                                  nullptr);
        x->worksheet_write_string(ws, lxw_row_t(r), 2, "{\"type\":\"Feature\",\"properties\":{}}", nullptr);
    }
    return x->workbook_close(wb) == LXW_NO_ERROR;
}

// Where an archive entry sits in the file's bytes.
struct TEntryAt
{
    qsizetype Central = -1; // its central directory record
    qsizetype Local = -1;   // its local header
    qsizetype Data = -1;    // its stored data
    quint32 Stored = 0;     // stored (compressed) size
};

inline TEntryAt FindEntry(const QByteArray &zip, const QByteArray &name)
{
    TEntryAt at;
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return at;
    auto u16 = [&zip](qsizetype i) { return qFromLittleEndian<quint16>(zip.constData() + i); };
    auto u32 = [&zip](qsizetype i) { return qFromLittleEndian<quint32>(zip.constData() + i); };
    qsizetype p = u32(end + 16);
    for (int n = u16(end + 10); n > 0; --n) {
        const int nameLen = u16(p + 28);
        if (zip.mid(p + 46, nameLen) == name) {
            at.Central = p;
            at.Local = u32(p + 42);
            at.Stored = u32(p + 20);
            at.Data = at.Local + 30 + u16(at.Local + 26) + u16(at.Local + 28);
            return at;
        }
        p += 46 + nameLen + u16(p + 30) + u16(p + 32);
    }
    return at;
}

enum TDamage { StatedLarger, CentralLarger, CrcBit, DataBit, NotInflatable };

// One damage done byte-wise to the entry `part` of the workbook `from`, written to `to`.
inline bool Damage(const QString &from, const QString &to, const QByteArray &part, TDamage damage)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray zip = in.readAll();
    const TEntryAt at = FindEntry(zip, part);
    if (at.Central < 0)
        return false;
    auto add32 = [&zip](qsizetype i, quint32 v) {
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(zip.constData() + i) + v, zip.data() + i);
    };
    switch (damage) {
    case StatedLarger: // the headers claim 1,000 bytes more than the data unpacks to
        add32(at.Central + 24, 1000);
        add32(at.Local + 22, 1000);
        break;
    case CentralLarger: // the central directory alone claims 1 MB more
        add32(at.Central + 24, 1 << 20);
        break;
    case CrcBit: // one bit of the check sum, in both headers alike
        zip[at.Central + 16] = char(zip[at.Central + 16] ^ 0x01);
        zip[at.Local + 14] = char(zip[at.Local + 14] ^ 0x01);
        break;
    case DataBit: // one bit in the middle of the deflated data
        zip[at.Data + at.Stored / 2] = char(zip[at.Data + at.Stored / 2] ^ 0x10);
        break;
    case NotInflatable: // a block of a type that does not exist
        zip[at.Data] = char(0xFF);
        break;
    }
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(zip) == zip.size();
}

// The parts of a workbook, to be written again with some replaced.
inline QList<TPart> PartsOf(const QString &file)
{
    QList<TPart> parts;
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip))
        return parts;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        parts << TPart{zip.getCurrentFileName(), f.readAll()};
    }
    return parts;
}

inline QList<TPart> Replaced(QList<TPart> parts, const QString &name, const TPart &with)
{
    for (TPart &p : parts)
        if (p.Name == name) {
            p = with;
            p.Name = name;
        }
    return parts;
}

// Counts how long the user-interface thread went without serving a timer of kPulseMs.
inline constexpr int kPulseMs = 20;
struct TUiPulse
{
    QTimer Timer;
    QElapsedTimer Since;
    qint64 LongestGap = 0;
    int Ticks = 0;
    TUiPulse()
    {
        Timer.setInterval(kPulseMs);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            LongestGap = qMax(LongestGap, Since.restart());
            ++Ticks;
        });
        Since.start();
        Timer.start();
    }
    qint64 Gap() { return qMax(LongestGap, Since.elapsed()); }
};

// The outline tool's Load as an operator runs it, the workbook picked in the file dialog.
struct TToolLoad
{
    bool Loaded = false;
    int Boxes = 0;        // message boxes shown
    TMsgDlgRequest Last;  // the last of them
    int Listed = 0;       // rows the tool showed before
    int Shown = 0;        // rows it shows after
    qint64 Ms = 0;        // how long the Load took
    qint64 Gap = 0;       // the longest pause of the user-interface thread meanwhile
};

inline TToolLoad LoadFromTool(const QString &file)
{
    TToolLoad r;
    TFormSaTool w;
    r.Listed = w.Model()->rowCount();
    ScriptedMsgDlg boxes;
    ScriptedFileDialog files;
    files.enqueue(file);
    TUiPulse pulse;
    QElapsedTimer took;
    took.start();
    r.Loaded = w.actLoadExecute();
    r.Ms = took.elapsed();
    r.Gap = pulse.Gap();
    r.Boxes = boxes.count();
    if (r.Boxes > 0)
        r.Last = boxes.last();
    r.Shown = w.Model()->rowCount();
    return r;
}

// The damages done to the writer's workbook, part by part.
struct TDamageCase
{
    const char *Name;
    const char *Part;
    TDamage Damage;
};
inline const TDamageCase kDamageCases[] = {
    {"larger-rels", "xl/_rels/workbook.xml.rels", StatedLarger},
    {"larger-workbook", "xl/workbook.xml", StatedLarger},
    {"larger-strings", "xl/sharedStrings.xml", StatedLarger},
    {"larger-sheet", "xl/worksheets/sheet1.xml", StatedLarger},
    {"central-larger-sheet", "xl/worksheets/sheet1.xml", CentralLarger},
    {"crc-bit", "xl/worksheets/sheet1.xml", CrcBit},
    {"data-bit", "xl/sharedStrings.xml", DataBit},
    {"not-inflatable", "xl/worksheets/sheet1.xml", NotInflatable},
};

// The writer's workbook `base` with its workbook part naming `count` sheets, all on
// the one sheet part, written to `to`.
inline bool ManySheetsBook(const QString &base, const QString &to, int count)
{
    QByteArray sheets;
    for (int i = 1; i <= count; ++i)
        sheets += "<sheet name=\"s" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i) +
                  "\" r:id=\"rId1\"/>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
        sheets + "</sheets></workbook>";
    return WriteZip(to, Replaced(PartsOf(base), "xl/workbook.xml", Plain(workbook)));
}

// The writer's workbook `base` with its sheet replaced by 1,048,576 rows of one empty
// cell in XFD, written to `to`.
inline bool XfdRowsBook(const QString &base, const QString &to)
{
    const TPart rows = Inflating(SheetHead(), QByteArray("<row><c r=\"XFD1\" s=\"1\"/></row>").repeated(1024),
                                 1024, kSheetTail);
    return WriteZip(to, Replaced(PartsOf(base), "xl/worksheets/sheet1.xml", rows));
}

} // namespace HostileBooks
