#pragma once
// What the event history benches share: the console's data module on the bench's own
// server, and the event history's intersection tab searched over whole days.
// Included after DbResilienceFixture.h (TOwnServer).
#include <QDate>
#include <QHeaderView>
#include <QString>
#include <QTest>
#include <QTime>
#include <cstdio>
#include <functional>

#include "TestConsoleFolder.h"
#include "core/db/untDM.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "history/HistoryWindows.h"
#include "history/untEventHistory.h"
#include "windowkit/HistoryFrame.h"
#include "windowkit/HistoryListModel.h"

namespace EventHistoryBench {

// Runs `body` with the data module of a program folder of database `db` on `server`
// (`extra`: more of the folder's settings), every box answered (`boxes` of `body`);
// 1 when the module could not be made.
inline int WithDataModule(TOwnServer &server, const QString &db, const QString &extra,
                          const std::function<void(ScriptedMsgDlg &boxes)> &body)
{
    int rc = 0;
    {
        TestConsole::Folder folder(db, extra, server.Port);
        TDM dm(folder.path(), "signal-console");
        DM = &dm;
        if (!dm.DataModuleCreate()) {
            std::fprintf(stderr, "the data module could not be made\n");
            rc = 1;
        } else {
            dm.SetErrorFilterActive(true);
            RegisterHistoryWindows();
            ScriptedMsgDlg boxes;
            body(boxes);
        }
        DM = nullptr;
    }
    return rc;
}

// The intersection tab of `w` searched from the start of `from` to the end of `to`.
inline THistoryPanel *SearchDays(TfrmEventHistory &w, const QDate &from, const QDate &to)
{
    w.pclHistoryEvent->setCurrentIndex(TfrmEventHistory::PageOfTab(etIntersection));
    THistoryPanel *p = w.Panel(etIntersection);
    p->cbxSearchType->setCurrentIndex(1);
    p->edtFromYmd->setDate(from);
    p->edtFromHms->setTime(QTime(0, 0, 0));
    p->edtToYmd->setDate(to);
    p->edtToHms->setTime(QTime(23, 59, 59));
    w.btnSearch->click();
    return p;
}

// A click on the header of column `name`.
inline void ClickHeader(THistoryPanel *p, const QString &name)
{
    const int c = p->Model->ColumnIndex(name);
    const QPoint at(p->Header->sectionViewportPosition(c) + p->Header->sectionSize(c) / 2, p->Header->height() / 2);
    QTest::mouseClick(p->Header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace EventHistoryBench
