#pragma once
// What the tests of two consoles on one centre database share: the other console's
// statements on a connection of its own, the test's own reads on another, and the
// boxes of the question about rows another console touched. Header only.
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "EditorFixture.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/windows/WindowRegistry.h"

namespace TwoConsoles {

// A text of the grid kit's question.
inline QString StaleText(const char *key)
{
    return siText(QStringLiteral("TGridSave"), QString::fromLatin1(key));
}

// A time plan the TOD editor's checks pass: plan 1 of group 2 with intersection 16's
// splits, two rows.
inline QString TimePlanOfGroup2()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1; INSERT INTO SCS_M_SAAPLAN (SA_NO, SA_APLAN, "
        "SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 1, 1, 120, 0, 1), (2, 1, 2, 120, 0, 1); "
        "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 1; INSERT INTO SCS_M_INTTPLAN (INT_LCNO, "
        "INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, INT_BSPLIT1, INT_BSPLIT2) VALUES "
        "(16, 1, 1, 60, 60, 60, 60), (16, 1, 2, 60, 60, 60, 60)");
}

// Runs statements separated by ";" on the data module's connection.
inline bool Exec(const QString &script)
{
    for (const QString &sql : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QSqlQuery q(DM->Con());
        if (!q.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The first column of every row of a query of the test's own on database `db` (NULL as "NULL").
inline QStringList Column(const char *db, const QString &sql)
{
    return EditorFixture::Column(
        TestDb::open(QString::fromLatin1(db), QString::fromLatin1(db) + QStringLiteral("_check")), sql);
}

// Runs a statement as the other console, on a connection of its own.
inline bool OnOtherConsole(const char *db, const QString &sql)
{
    QSqlQuery q(TestDb::open(QString::fromLatin1(db), QString::fromLatin1(db) + QStringLiteral("_other")));
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Closes every window of the test and deletes them.
inline void CloseAll()
{
    TWindowRegistry::CloseAllForTest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline bool IsStaleQuestion(const TMsgDlgRequest &r)
{
    return r.kind == mkQuestion && r.text.contains(StaleText("strStaleOverwrite"));
}

inline bool IsSaved(const TMsgDlgRequest &r)
{
    return r.kind == mkInformation && r.text == QStringLiteral("저장되었습니다.");
}

// The lines of a question under its heading `head` (up to the next heading or the
// closing lines).
inline QStringList Section(const QString &question, const QString &head)
{
    const QStringList lines = question.split(QLatin1Char('\n'));
    // (the headings the kit has: a renumbered row's where it names one)
    QStringList heads;
    for (const char *key : {"strStaleChanged", "strStaleDeleted", "strStaleRenumbered", "strStaleOverwrite"})
        if (const QString text = StaleText(key); !text.isEmpty() && text != QLatin1String(key))
            heads << text;
    QStringList out;
    const qsizetype at = lines.indexOf(head);
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !heads.contains(lines.at(i)); ++i)
        out << lines.at(i);
    return out;
}

} // namespace TwoConsoles
