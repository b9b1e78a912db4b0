/*
 * Builds and reads the frames of the common extended commands and loads their catalogue from the
 * database. BuildFrame lays a catalogue row and the operator's item values into the zero-filled
 * header-plus-items layout, and uses Utf8Left to cut texts at character boundaries. ReplyMinimum
 * sizes the expected reply, and ReplyValues turns the reply bytes back into one text per item.
 * LoadCatalogue and LoadItemNames read SCS_M_COMMON and SCS_M_COMMON_DETAIL, and ActionText gives
 * the catalogue's action column its text.
 */
#include "transfer/CommonCmd.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "foundation/Cp949.h"

namespace CommonCmd {

QString ActionText(int action)
{
    if (action == ActionGet)
        return QStringLiteral("Get");
    if (action == ActionSet)
        return QStringLiteral("Set");
    return QString::number(action);
}

QByteArray Utf8Left(const QString &text, int maxBytes)
{
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken as one character so its four UTF-8 bytes are never split; a
        // lone high surrogate at the end of the text goes alone.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        // Stops at the first character that does not fit whole: with maxBytes 5, a text of two
        // 3-byte Hangul syllables yields only the first 3 bytes.
        if (out.size() + ch.size() > maxBytes)
            break;
        out += ch;
        i += n;
    }
    return out;
}

bool BuildFrame(const TDef &def, const QStringList &values, QByteArray *frame, QString *error)
{
    frame->clear();
    // Negative counts and sizes count as zero, and the total is computed in 64 bits so a large
    // product cannot overflow before the check. Example: 4 items of 250 bytes give 30 + 1000 =
    // 1030 bytes, above 1022, so the row is refused.
    const int count = qMax(0, def.DataCount), size = qMax(0, def.DataSize);
    const qint64 total = HeaderSize + qint64(count) * size;
    // Count and size each travel in one header byte, hence the limit of 255.
    if (total > MaxFrameSize || count > 255 || size > 255) {
        if (error)
            *error = QStringLiteral("%1: %2 bytes > %3").arg(def.Command).arg(total).arg(MaxFrameSize);
        return false;
    }
    // The frame starts as zeros, so a command, description or item shorter than its slot ends in
    // zero bytes.
    QByteArray f(int(total), 0);
    const QByteArray cmd = Utf8Left(def.Command, CmdSize);
    const QByteArray desc = Utf8Left(def.ComDesc, DescSize);
    f.replace(0, cmd.size(), cmd);
    f.replace(CmdSize, desc.size(), desc);
    f[ActionAt] = char(def.Action);
    f[27] = char(count);
    f[28] = char(size);
    f[29] = char(def.DataType);
    for (int k = 0; k < count && size > 0; ++k) {
        const QString v = values.value(k);
        const int at = HeaderSize + k * size;
        // Only the first byte of an integer slot is written, and it holds the low byte of the
        // number: "300" stores 44 and the rest of the slot stays zero. A text that is not a number
        // stores 0.
        if (def.DataType == TypeInteger) {
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            f[at] = char(ok ? (n & 0xFF) : 0);
        } else if (def.DataType == TypeText) {
            // Items of any other data type keep their zero bytes.
            const QByteArray t = Utf8Left(v, size);
            f.replace(at, t.size(), t);
        }
    }
    *frame = f;
    return true;
}

int ReplyMinimum(const QString &command, int frameSize)
{
    // A "-VERS" reply needs 3 bytes; any other reply must hold its 2-byte head and at least the
    // frame, so a 34-byte frame expects 36.
    return command == QLatin1String("-VERS") ? 2 + 1 : 2 + frameSize;
}

QStringList ReplyValues(const QByteArray &reply, int itemCount, int sizeEach, int dataType)
{
    if (reply.size() < HeaderSize || itemCount <= 0)
        return {};
    QStringList values;
    // For text, the item width comes from the reply's own length and not from sizeEach: a 70-byte
    // reply with 4 items gives (70 - 30) / 4 = 10 bytes each.
    const int width = dataType == TypeText ? (int(reply.size()) - HeaderSize) / itemCount : sizeEach;
    for (int k = 0; k < itemCount; ++k) {
        const int at = HeaderSize + k * width;
        // An item past the reply's end, a zero width or an unknown data type gives an empty text,
        // so the list keeps one entry per item.
        if (width <= 0 || at + width > reply.size() || (dataType != TypeInteger && dataType != TypeText)) {
            values << QString();
            continue;
        }
        if (dataType == TypeInteger) {
            quint32 n = 0;
            // Reads up to four bytes of the slot in little-endian order: the bytes 0x2C 0x01 give
            // 300.
            for (int i = qMin(width, 4) - 1; i >= 0; --i)
                n = (n << 8) | quint8(reply.at(at + i));
            values << QString::number(n);
        } else {
            QByteArray t = reply.mid(at, width);
            // The text ends at the first zero byte and is decoded as CP949.
            const int zero = t.indexOf('\0');
            if (zero >= 0)
                t.truncate(zero);
            values << FromCp949(t);
        }
    }
    return values;
}

bool LoadCatalogue(const QSqlDatabase &db, QList<TDef> *defs, QString *error)
{
    // The list is cleared first, so it is empty on a query failure.
    defs->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COMMAND, ACTION1, DESCRIPTIONS, COM_DESC, DATA_COUNT, DATA_SIZE, DATA_TYPE "
                               "FROM SCS_M_COMMON ORDER BY COMMAND, ACTION1"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TDef d;
        d.Command = q.value(0).toString();
        d.Action = q.value(1).toInt();
        d.Description = q.value(2).toString();
        d.ComDesc = q.value(3).toString();
        d.DataCount = q.value(4).toInt();
        d.DataSize = q.value(5).toInt();
        d.DataType = q.value(6).toInt();
        defs->append(d);
    }
    return true;
}

bool LoadItemNames(const QSqlDatabase &db, const QString &command, int action, QStringList *names, QString *error)
{
    names->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COL_DESC FROM SCS_M_COMMON_DETAIL WHERE COMMAND = :COMMAND AND ACTION1 = :ACTION1 "
                             "ORDER BY COL_SEQ"));
    q.bindValue(QStringLiteral(":COMMAND"), command);
    q.bindValue(QStringLiteral(":ACTION1"), action);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

} // namespace CommonCmd
