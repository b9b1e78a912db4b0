#pragma once
// What the tests of the TOD plan editor's window share: a shown editor of one
// intersection, and tables kept as they were at the start of a test program
// (copied once, put back before each test).
#include <QStringList>
#include <memory>

#include "EditorFixture.h"
#include "plans/untTcdvTod.h"

namespace TodWindowFixture {

// A shown editor of an intersection.
inline std::unique_ptr<TFormTcdvTod> Open(int lc)
{
    auto w = std::make_unique<TFormTcdvTod>();
    w->SetTCDV_ID(lc);
    w->show();
    return w;
}

// Copies each table to <table>_KEEP (initTestCase).
inline bool Keep(const EditorFixture::TEditorDb &db, const QStringList &tables)
{
    QString sql;
    for (const QString &t : tables)
        sql += QStringLiteral("CREATE TABLE %1_KEEP AS SELECT * FROM %1;").arg(t);
    return db.Run(sql);
}

// Puts every kept table back (init).
inline bool Restore(const EditorFixture::TEditorDb &db, const QStringList &tables)
{
    QString sql;
    for (const QString &t : tables)
        sql += QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM %1_KEEP;").arg(t);
    return db.Run(sql);
}

} // namespace TodWindowFixture
