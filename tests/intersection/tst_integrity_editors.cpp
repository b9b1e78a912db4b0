// The data rules every editor and import of intersection data keeps, on the
// fixture database: a plan-sheet cell that does not fit its field fails the
// import with the sheet, cell and range and stores nothing; a load that fails
// (a statement error, or the connection closed by the server) shows its error
// and leaves the grid empty, read-only and unsaveable; a stored lamp code that
// names no code survives a save of another cell; the virtual intersections of a
// renumbered main intersection follow it.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "CheckDb.h"
#include "TestDbAdmin.h"
#include "EditorFixture.h"
#include "ImportSheetCells.h"
#include "PlanSheetWindowImport.h"
#include "core/services/Quorval.h"
#include "core/frames/untBaseGrid.h"
#include "intersection/TcdvConfImport.h"
#include "PlanSheetFileImport.h"
#include "intersection/TcdvMaster.h"
#include "intersection/untCarTimer.h"
#include "intersection/untFirmwareInfo.h"
#include "intersection/untSpillbackParameter.h"
#include "intersection/untTCDV_E_SignalManagerVariable.h"
#include "intersection/untTfdtMaster.h"
#include "intersection/untVMSMsgPlan.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_FlashMap.h"
#include "intersection/untTCDV_E_Master.h"
#include "plans/untSA_E_Master.h"
#include "plans/untSA_E_Merge.h"
#include "plans/untSA_S_Conf.h"
#include "plans/untTcdvOffsetInfo.h"
#include "plans/untTcdvReservePlan.h"
#include "plans/TodGroupPlans.h"
#include "plans/TodMapPages.h"
#include "plans/untTcdvTod.h"

using EditorFixture::Column;
using EditorFixture::Exec;
using namespace ImportSheetCells;

namespace {

const char *const kDb = "tst_integrity_editors";

QString Checksum(const QString &table)
{
    QSqlQuery q(CheckDb::Connection());
    return q.exec("CHECKSUM TABLE " + table + " EXTENDED") && q.next() ? q.value(1).toString() : q.lastError().text();
}

// Main intersection 700 of group 1 with its virtual intersections 701 and 702.
bool InsertMainWithTwoVirtuals()
{
    return Exec("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (700, 701, 702, 710)")
           && Exec("INSERT INTO SCS_M_INTLC (INT_LCNO, NODE_ID, INT_NAME, INT_LCTYPE, INT_LAMPTYPE, MAIN_LCNO, INT_SANO, "
                   "INT_SAINDEX, INT_REGFLAG) VALUES (700, 'N700', 'main', 2, 1, 0, 1, 90, 1), "
                   "(701, 'N701', 'virtual 1', 2, 1, 700, 1, 91, 0), (702, 'N702', 'virtual 2', 2, 1, 700, 1, 92, 0)");
}

// An editor as its opener leaves it: created, shown and on its number.
using TMakeEditor = std::function<TfrmBaseGrid *()>;

// search: for a window that shows its number (if any) without searching.
template <class W>
TMakeEditor Editor(void (TfrmBaseGrid::*setNumber)(int), int number, bool search = false)
{
    return [setNumber, number, search]() -> TfrmBaseGrid * {
        auto *w = new W;
        w->show();
        if (setNumber)
            (w->*setNumber)(number);
        if (search)
            w->actSearchExecute();
        return w;
    };
}

} // namespace

Q_DECLARE_METATYPE(TMakeEditor)

class TstIntegrityEditors : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;
    QTemporaryDir FTmp;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(kDb));
        QVERIFY(FTmp.isValid());
    }
    void cleanupTestCase() { FDb.Close(); }

    // A number cell out of its field's range, signed, or a text: the import
    // fails naming the sheet, the cell and the allowed range, and stores nothing;
    // from the plan-sheet window the same text is the detail of its error box and
    // nothing reloads.
    void planSheetCellsThatDoNotFit_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Intersection 1 is stored as "신사역사거리".
        QTest::newRow("cycle 300") << "C38" << "300" << "시트 \"S1\"의 C38 셀: 0부터 255까지의 숫자를 입력해야 합니다.";
        QTest::newRow("special-day month -1") << "AY20" << "-1"
                                              << "시트 \"S1\"의 AY20 셀: 0부터 12까지의 숫자를 입력해야 합니다.";
        QTest::newRow("split as text") << "J38" << "abc" << "시트 \"S1\"의 J38 셀: 0부터 255까지의 숫자를 입력해야 합니다.";
        QTest::newRow("signal-map minimum 256") << "BA112" << "256"
                                                << "시트 \"S1\"의 BA112 셀: 0부터 255까지의 숫자를 입력해야 합니다.";
    }
    void planSheetCellsThatDoNotFit()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TCells sheet = Sheet(1, 1, "신사역사거리");
        sheet[cell] = text;
        const QString path = FTmp.filePath(QStringLiteral("cell%1.xlsx").arg(QTest::currentDataTag()));
        QVERIFY(WriteBook(path, {sheet}));
        const auto before = Checksums();
        const TcdvConf::TImportResult r = TcdvConf::ImportWorkbookFile(DM->Con(), path, TcdvConf::ImportFlagsFromSelection(QList<quint8>(11, 1)), {});
        QCOMPARE(int(r.Error), int(TcdvConf::TImportError::Cell));
        QCOMPARE(r.Sheet, 1);
        QCOMPARE(TcdvConf::ImportCellText(r), message);
        QCOMPARE(Checksums(), before);

        const TWindowImport window = ImportFromWindow(path);
        QCOMPARE(window.Boxes, 1);
        QCOMPARE(window.Last.caption, QString("엑셀 가져오기 오류"));
        QCOMPARE(window.Last.text, QString("엑셀 가져오기 도중 문제가 발생했습니다."));
        QCOMPARE(window.Last.detail.section(QLatin1Char('\n'), 0, 0), message);
        QVERIFY(!window.Imported);
        QCOMPARE(Checksums(), before);
    }

    // The largest value of each such field is taken as it is.
    void planSheetLargestValuesPass()
    {
        TCells sheet = Sheet(1, 1, "신사역사거리");
        sheet["C38"] = "255";
        sheet["AY20"] = "12";
        sheet["BA112"] = "255";
        const QString path = FTmp.filePath(QStringLiteral("largest.xlsx"));
        QVERIFY(WriteBook(path, {sheet}));
        const TcdvConf::TImportResult r = TcdvConf::ImportWorkbookFile(DM->Con(), path, TcdvConf::ImportFlagsFromSelection(QList<quint8>(11, 1)), {});
        QVERIFY2(r.Ok(), qPrintable(r.Detail));
        QCOMPARE(Column("SELECT SA_CYCLELENGTH FROM SCS_M_SAAPLAN WHERE SA_NO = 1 AND SA_APLAN = 1 AND SA_APLANINDEX = 1"),
                 QStringList{"255"});
        QCOMPARE(Column("SELECT SA_MON FROM SCS_M_SAHPLAN WHERE SA_NO = 1 AND SA_HPLANINDEX = 1"), QStringList{"12"});
    }

    // Every editor whose load fails: the error shown, nothing editable, save
    // disabled, nothing written; the next search that succeeds lifts it. A killed
    // session only costs the read a second run on a new connection.
    void loadFailure_data()
    {
        QTest::addColumn<TMakeEditor>("make");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("killed");
        const auto byLc = &TfrmBaseGrid::SetTCDV_ID;
        const auto byGroup = &TfrmBaseGrid::SetSA_ID;
        const QList<QPair<QString, TMakeEditor>> editors{
            {"SCS_M_INTFLSMAP", Editor<TfrmTCDV_E_FlashMap>(byGroup, 1)},
            {"SCS_M_INTCONFLICT", Editor<TfrmTCDV_E_ConflictMap>(byLc, 1)},
            {"SCS_M_INTSPILLBACK2", Editor<TFormSpillbackParameter>(byLc, 1)},
            {"SCS_M_INTSTARTUP", Editor<TfrmTCDV_E_SignalManagerVariable>(byLc, 1)},
            {"SCS_M_VMSMESSAGE", Editor<TfrmVMSMsgPlan>(byLc, 1)},
            {"SCS_M_CARTIMER", Editor<TfrmCarTimer>(byGroup, 1)},
            {"SCS_M_TFDTOPERATE", Editor<TFormTfdtMaster>(byLc, 1)},
            {"SCS_M_INTFPLAN", Editor<TFormTcdvReservePlan>(byLc, 1)},
            {"SCS_M_INTTPLAN", Editor<TFormTcdvOffsetInfo>(byGroup, 1)},
            // the group overviews search only when asked
            {"SCS_M_SAMERGE", Editor<TfrmSA_S_Conf>(byGroup, 1, true)},
            {"SCS_M_SAAPLAN", Editor<TfrmSA_E_Cycle>(nullptr, 0, true)},
            // the master lists and the firmware register
            {"SCS_M_INTLC", Editor<TfrmTCDV_E_Master>(byGroup, 1)},
            {"SCS_M_SAOPERATE", Editor<TfrmSA_E_Master>(nullptr, 0)},
            {"SCS_M_FIRMWARE", Editor<TfrmFirmwareInfo>(nullptr, 0, true)},
        };
        for (const auto &[table, make] : editors) {
            QTest::addRow("%s statement error", qPrintable(table)) << make << table << false;
            QTest::addRow("%s connection closed", qPrintable(table)) << make << table << true;
        }
        // the merge links read the same table as the group overview
        QTest::addRow("SCS_M_SAMERGE merge links statement error")
            << Editor<TfrmSA_E_Merge>(nullptr, 0, true) << QStringLiteral("SCS_M_SAMERGE") << false;
        QTest::addRow("SCS_M_SAMERGE merge links connection closed")
            << Editor<TfrmSA_E_Merge>(nullptr, 0, true) << QStringLiteral("SCS_M_SAMERGE") << true;
    }
    void loadFailure()
    {
        QFETCH(TMakeEditor, make);
        QFETCH(QString, table);
        QFETCH(bool, killed);
        // The console's connection as its next read leaves it: a search that read
        // beside it may have left it ended by the row before.
        QVERIFY(DM->RunRead([](QSqlDatabase db, QSqlError *e) {
            QSqlQuery q(db);
            const bool ok = q.exec(QStringLiteral("SELECT 1"));
            *e = q.lastError();
            return ok;
        }));
        QVERIFY(Exec("INSERT IGNORE INTO SCS_M_INTSPILLBACK2 (INT_LCNO, INT_SPILLBACKINDEX, MAIN_RING, MAIN_PHASE, "
                     "SUB_RING, SUB_PHASE) VALUES (1, 1, 1, 2, 2, 3)"));
        ScriptedMsgDlg boxes;
        std::unique_ptr<TfrmBaseGrid> w(make());
        const int loaded = w->GridModel()->RecordCount();
        QCOMPARE(boxes.count(), 0);
        const QString before = Checksum(table);

        QSqlDatabase raw = TestDb::open(kDb, QStringLiteral("raw_integrity"));
        QVERIFY(raw.isOpen());
        if (killed) {
            // Every session of the console (its own, and those its windows read on
            // beside it), as a DBA's KILL does; the checker's stays.
            const QStringList ids = Column(raw,
                                           QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE "
                                                          "DB = '%1' AND ID <> CONNECTION_ID() AND ID <> %2")
                                               .arg(QLatin1String(kDb))
                                               .arg(Column(CheckDb::Connection(), "SELECT CONNECTION_ID()").value(0)));
            QVERIFY(!ids.isEmpty());
            for (const QString &id : ids)
                QVERIFY(TestDb::exec(raw, "KILL " + id));
        } else {
            QVERIFY(TestDb::exec(raw, QString("RENAME TABLE %1 TO %1_AWAY").arg(table)));
        }
        w->actSearchExecute();
        if (!killed)
            QVERIFY(TestDb::exec(raw, QString("RENAME TABLE %1_AWAY TO %1").arg(table)));
        raw.close();

        if (killed) {
            // A killed session is no failed load: the search runs once more on a new
            // connection and loads, without a box (a server that stays away:
            // tests/core/tst_db_resilience.cpp).
            QCOMPARE(boxes.count(), 0);
            QCOMPARE(w->GridModel()->RecordCount(), loaded);
            QVERIFY(!w->GridModel()->ReadOnly());
            QCOMPARE(Checksum(table), before);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, mkError);
        QVERIFY(!boxes.last().detail.isEmpty());
        TGridModel *m = w->GridModel();
        QCOMPARE(m->RecordCount(), 0);
        QVERIFY(m->ReadOnly());
        QVERIFY(!w->actSave->isEnabled());
        QVERIFY(!w->actAdd->isEnabled());
        QVERIFY(!w->actDel->isEnabled());
        QVERIFY(!w->btnSave->isEnabled());
        boxes.enqueue(mrYes);
        QVERIFY(!w->actSaveExecute());
        QCOMPARE(Checksum(table), before);

        // The next search that succeeds (on a reopened connection) lifts it.
        w->actSearchExecute();
        QVERIFY(!m->ReadOnly());
        QCOMPARE(m->RecordCount(), loaded);
    }

    // The TOD plan editor's grids the same: a load that fails shows its error and
    // leaves that grid empty and read-only, without save, paste or delete (the
    // group's day-plan and special-day grids, saved with the time plan, both, and
    // the time plan's save with them); the next load that succeeds lifts it.
    void todEditorLoadFailure_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("killed");
        for (const char *table : {"SCS_M_INTPHASE", "SCS_M_INTTPLAN"}) {
            QTest::addRow("%s statement error", table) << QString::fromLatin1(table) << false;
            QTest::addRow("%s connection closed", table) << QString::fromLatin1(table) << true;
        }
        // the group's plans are read after the time plan, on a connection that works again
        for (const char *table : {"SCS_M_SADPLAN", "SCS_M_SAHPLAN"})
            QTest::addRow("%s statement error", table) << QString::fromLatin1(table) << false;
        for (const char *table : {"SCS_M_INTSIGMAP", "SCS_M_INTOUTPED"}) {
            QTest::addRow("%s statement error", table) << QString::fromLatin1(table) << false;
            QTest::addRow("%s connection closed", table) << QString::fromLatin1(table) << true;
        }
    }
    void todEditorLoadFailure()
    {
        QFETCH(QString, table);
        QFETCH(bool, killed);
        const bool phases = table == QLatin1String("SCS_M_INTPHASE");
        const bool group = table.startsWith(QLatin1String("SCS_M_SA"));
        const bool rings = table == QLatin1String("SCS_M_INTSIGMAP");
        const bool outputs = table == QLatin1String("SCS_M_INTOUTPED");
        ScriptedMsgDlg boxes;
        TFormTcdvTod w;
        w.SetTCDV_ID(1);
        w.show();
        TTodGroupPlans *plans = w.GroupPlans();
        TTodMapPages *maps = w.MapPagesForTest();
        const QList<TGridModel *> models =
            phases    ? QList<TGridModel *>{w.PhaseModelForTest()}
            : group   ? QList<TGridModel *>{plans->DayPlanModel(), plans->SpecialPlanModel()}
            : rings   ? QList<TGridModel *>{maps->RingModel(1), maps->RingModel(2)}
            : outputs ? QList<TGridModel *>{maps->OutputModelForTest(), maps->LsuTypeModelForTest()}
                      : QList<TGridModel *>{w.SplitModelForTest()};
        QList<int> loaded;
        for (TGridModel *m : models)
            loaded << m->RecordCount();
        QVERIFY(loaded.first() > 0);
        QCOMPARE(boxes.count(), 0);
        const QString before = Checksum(table);
        const auto search = [&] {
            if (rings)
                maps->actSignalMapSearch->trigger();
            else if (outputs)
                maps->actInOutPedSearch->trigger();
            else
                phases ? w.actPhaseSearchExecute() : w.actSplitSearchExecute();
        };

        QSqlDatabase raw = TestDb::open(kDb, QStringLiteral("raw_integrity"));
        QVERIFY(raw.isOpen());
        if (killed)
            QVERIFY(TestDb::exec(raw, "KILL " + Column(DM->ReadCon(), "SELECT CONNECTION_ID()").value(0)));
        else
            QVERIFY(TestDb::exec(raw, QString("RENAME TABLE %1 TO %1_AWAY").arg(table)));
        search();
        if (!killed)
            QVERIFY(TestDb::exec(raw, QString("RENAME TABLE %1_AWAY TO %1").arg(table)));
        raw.close();

        if (killed) {
            // Every grid of the editor reads through the data module's retried read: a
            // killed session costs its search a second run on a new connection, no box
            // (a server that stays away: tests/core/tst_db_resilience.cpp).
            QCOMPARE(boxes.count(), 0);
            for (int i = 0; i < models.size(); ++i) {
                QCOMPARE(models[i]->RecordCount(), loaded[i]);
                QVERIFY(!models[i]->ReadOnly());
            }
            QCOMPARE(Checksum(table), before);
            return;
        }
        QVERIFY(boxes.count() >= 1);
        QCOMPARE(boxes.requests().first().kind, mkError);
        for (TGridModel *m : models) {
            QCOMPARE(m->RecordCount(), 0);
            QVERIFY(m->ReadOnly());
        }
        const QList<QAction *> changes =
            phases    ? QList<QAction *>{w.actPhaseSave, w.actPhasePaste, w.actPhaseDel}
            : group   ? QList<QAction *>{w.actSplitSave, plans->actSADayDel, plans->actSASpecialDel,
                                         plans->actDayPlanMultiCopy}
            : rings   ? QList<QAction *>{maps->actSignalMapSave}
            : outputs ? QList<QAction *>{maps->actInOutPedSave}
                      : QList<QAction *>{w.actSplitSave, w.actSplitPaste, w.actSplitPasteAll, w.actSplitDel};
        for (QAction *a : changes)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        if (group)
            for (QComboBox *box : plans->cbxSAWeeklyPlan)
                QVERIFY(!box->isEnabled());
        changes.first()->trigger();

        // The next load (on a reopened connection) lifts it; nothing was written.
        search();
        QCOMPARE(Checksum(table), before);
        for (int i = 0; i < models.size(); ++i) {
            QVERIFY(!models[i]->ReadOnly());
            QCOMPARE(models[i]->RecordCount(), loaded[i]);
        }
        if (changes.size() > 1)
            QVERIFY(changes.at(1)->isEnabled());
        if (rings)
            QVERIFY(maps->actSignalMapSave->isEnabled());
    }

    // A stored lamp code that names no code shows as its number and survives a
    // save of another cell of its row; an edit of that cell replaces it.
    void flashMapKeepsUnknownCode()
    {
        QVERIFY(Exec("DELETE FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 1"));
        QVERIFY(Exec("INSERT INTO SCS_M_INTFLSMAP (INT_LCNO, INT_VEH1, INT_PED1, INT_VEH2, INT_PED2, INT_VEH3, INT_PED3, "
                     "INT_VEH4, INT_PED4, INT_VEH5, INT_PED5, INT_VEH6, INT_PED6, INT_VEH7, INT_PED7, INT_VEH8, INT_PED8, "
                     "INT_VARIABCNTL, INT_FLASHTIME) VALUES (1, 77, 16, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10)"));
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_FlashMap w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = m->FindText(m->ColumnIndex("INT_LCNO"), "1");
        QVERIFY(rec >= 0);
        QCOMPARE(m->Text(rec, m->ColumnIndex("INT_VEH1")), QString("77"));
        QCOMPARE(m->Text(rec, m->ColumnIndex("INT_PED1")), QString("RF"));
        QVERIFY(m->setData(m->index(rec, m->ColumnIndex("INT_FLASHTIME")), 30));
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT CONCAT(INT_VEH1, ',', INT_PED1, ',', INT_VEH2, ',', INT_FLASHTIME) FROM SCS_M_INTFLSMAP "
                        "WHERE INT_LCNO = 1"),
                 QStringList{"77,16,48,30"});

        const int again = m->FindText(m->ColumnIndex("INT_LCNO"), "1");
        QVERIFY(m->setData(m->index(again, m->ColumnIndex("INT_VEH1")), "GF"));
        boxes.enqueue(mrYes);
        QVERIFY(w.actSaveExecute());
        QCOMPARE(Column("SELECT INT_VEH1 FROM SCS_M_INTFLSMAP WHERE INT_LCNO = 1"), QStringList{"48"});
    }

    // Renumbering a main intersection moves its two virtual intersections' tie
    // with it, in the same transaction; a failed renumbering moves neither.
    void renumberingMovesVirtualIntersections()
    {
        QVERIFY(InsertMainWithTwoVirtuals());
        QSqlDatabase db = DM->Con();
        // (the statements alone, outside a save that compares the rows they move)
        const TWholeWriteScope alone("the renumber's statements called by the test");
        QVERIFY(db.transaction());
        TcdvMaster::Renumber(db, 700, 710);
        QVERIFY(Exec("UPDATE SCS_M_INTLC SET INT_LCNO = 710 WHERE INT_LCNO = 700"));
        QVERIFY(db.commit());
        QCOMPARE(Column("SELECT CONCAT(INT_LCNO, ':', MAIN_LCNO) FROM SCS_M_INTLC WHERE INT_LCNO IN (701, 702) "
                        "ORDER BY INT_LCNO"),
                 QStringList({"701:710", "702:710"}));
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE MAIN_LCNO = 700"), QStringList{"0"});

        // Rolled back: the ties stay as they were.
        QVERIFY(db.transaction());
        TcdvMaster::Renumber(db, 710, 720);
        QVERIFY(db.rollback());
        QCOMPARE(Column("SELECT COUNT(*) FROM SCS_M_INTLC WHERE MAIN_LCNO = 710"), QStringList{"2"});
        QVERIFY(Exec("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (701, 702, 710)"));
    }

    // The same through the master editor's own save: the main row's number
    // edited in the window and the renumbering answered Yes.
    void renumberingInTheMasterWindow()
    {
        QVERIFY(InsertMainWithTwoVirtuals());
        ScriptedMsgDlg boxes;
        TfrmTCDV_E_Master w;
        w.show();
        w.SetSA_ID(1);
        TGridModel *m = w.GridModel();
        const int rec = m->FindText(m->ColumnIndex("INT_LCNO"), "700");
        QVERIFY(rec >= 0);
        m->EditValue(rec, m->ColumnIndex("INT_LCNO"), 710);
        boxes.enqueue({mrYes, mrYes});
        QVERIFY(w.SaveMaster());
        QCOMPARE(boxes.last().kind, mkInformation);
        QCOMPARE(Column("SELECT CONCAT(INT_LCNO, ':', MAIN_LCNO) FROM SCS_M_INTLC WHERE INT_LCNO IN (701, 702, 710) "
                        "ORDER BY INT_LCNO"),
                 QStringList({"701:710", "702:710", "710:0"}));
        QVERIFY(Exec("DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (701, 702, 710)"));
    }
};

QTEST_MAIN(TstIntegrityEditors)
#include "tst_integrity_editors.moc"
