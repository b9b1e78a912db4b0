/*
 * Encodes and decodes the lines that pass between a console and its local server: a per-run random
 * page key read from an inherited descriptor, the one-line ready message, and requests and replies
 * as compact JSON lines. Every encoder ends with one newline and every decoder trims the line
 * first, so a stream can be split at newlines. FitName shortens a pipe name until its socket path
 * fits the platform's limit.
 */
#include "foundation/AppServerPipe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cerrno>
#include <unistd.h>

namespace AppServerPipe {

QByteArray PageKey()
{
    // Made on the first call and the same for the rest of the run: 24 random bytes, filled as six
    // 32-bit words, give a 48-character hex key.
    static const QByteArray key = [] {
        QByteArray bytes(24, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return bytes.toHex();
    }();
    return key;
}

QByteArray ReadPageKey(int fd)
{
    QByteArray text;
    char buffer[256];
    // Reads until a newline, 4096 bytes, the writer's close or a failed read; an interrupted read
    // is retried, and the descriptor is closed whatever happens.
    while (!text.contains('\n') && text.size() < 4096) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    return text.left(text.indexOf('\n')).trimmed();
}

QByteArray EncodeReady(const TReady &ready)
{
    switch (ready.Kind) {
    case TReady::Serving:
        return "serving " + QByteArray::number(ready.Port) + ' ' + ready.Console.toUtf8() + '\n';
    case TReady::Taken:
        return "taken\n";
    case TReady::Failed:
        // simplified() turns every whitespace run, newlines included, into one space, so a
        // multi-line reason stays one line.
        return "failed " + ready.Text.simplified().toUtf8() + '\n';
    case TReady::Silent:
        break;
    }
    return QByteArray();
}

TReady DecodeReady(const QByteArray &line)
{
    TReady r;
    const QByteArray text = line.trimmed();
    // "serving 8080 main" gives word "serving", port 8080 and console "main".
    const qsizetype space = text.indexOf(' ');
    const QByteArray word = space < 0 ? text : text.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : text.mid(space + 1);
    if (word == "serving") {
        bool ok = false;
        const qsizetype gap = rest.indexOf(' ');
        r.Port = (gap < 0 ? rest : rest.left(gap)).toInt(&ok);
        // A port that is no number or lies outside 1..65535 leaves the kind Silent and the port 0,
        // as any unknown word does.
        if (ok && r.Port > 0 && r.Port < 65536) {
            r.Kind = TReady::Serving;
            r.Console = gap < 0 ? QString() : QString::fromUtf8(rest.mid(gap + 1));
        } else {
            r.Port = 0;
        }
    } else if (word == "taken") {
        r.Kind = TReady::Taken;
    } else if (word == "failed") {
        r.Kind = TReady::Failed;
        r.Text = QString::fromUtf8(rest);
    }
    return r;
}

QByteArray EncodeRequest(const TRequest &request)
{
    QJsonObject fields;
    for (auto it = request.Fields.cbegin(); it != request.Fields.cend(); ++it)
        fields.insert(it.key(), it.value());
    QJsonObject o;
    o.insert(QStringLiteral("id"), request.Id);
    o.insert(QStringLiteral("fields"), fields);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The JSON object of one line; false when the line is not one.
static bool LineObject(const QByteArray &line, QJsonObject *o)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *o = doc.object();
    return true;
}

bool DecodeRequest(const QByteArray &line, TRequest *request)
{
    QJsonObject o;
    if (!LineObject(line, &o))
        return false;
    // Without a "fields" object the line is refused; a missing id reads as empty, a non-string
    // field value as empty text, and a null request only checks the line.
    if (!o.value(QStringLiteral("fields")).isObject())
        return false;
    TRequest r;
    r.Id = o.value(QStringLiteral("id")).toString();
    const QJsonObject f = o.value(QStringLiteral("fields")).toObject();
    for (auto it = f.begin(); it != f.end(); ++it)
        r.Fields.insert(it.key(), it.value().toString());
    if (request)
        *request = r;
    return true;
}

QByteArray EncodeReply(const TReply &reply)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), reply.Id);
    o.insert(QStringLiteral("error"), reply.Error);
    o.insert(QStringLiteral("text"), reply.Text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool DecodeReply(const QByteArray &line, TReply *reply)
{
    QJsonObject o;
    if (!LineObject(line, &o))
        return false;
    TReply r;
    r.Id = o.value(QStringLiteral("id")).toString();
    // An error member that is missing or not an integer reads as ecMalformed.
    r.Error = o.value(QStringLiteral("error")).toInt(ecMalformed);
    r.Text = o.value(QStringLiteral("text")).toString();
    if (reply)
        *reply = r;
    return true;
}

QString FitName(const QString &name)
{
    const bool absolute = name.startsWith(QLatin1Char('/'));
    const QString folder = absolute ? QString() : QDir(QDir::tempPath()).absolutePath() + QLatin1Char('/');
    // Counts bytes of the full socket path in the local file-name encoding, with the temporary
    // folder put before a name that has none.
    const auto fits = [&folder](const QString &n) { return QFile::encodeName(folder + n).size() <= MaxSocketPathBytes; };
    if (fits(name))
        return name;
    // With a temporary folder "/tmp/", the 11-character tag of a dash and ten hex digits of the
    // name's SHA-1 leaves 104 - 5 - 11 = 88 bytes for the head.
    const QString tag = QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
    QString head = name;
    while (!head.isEmpty() && !fits(head + tag))
        head.chop(1);
    if (head.isEmpty() || head.endsWith(QLatin1Char('/'))) {
        // a folder too long for any name: the temporary folder's (no room there either:
        // nothing fits, the listen says so)
        return absolute ? FitName(QLatin1String(DefaultName) + tag) : name;
    }
    return head + tag;
}

} // namespace AppServerPipe
