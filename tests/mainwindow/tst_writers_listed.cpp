// Every writer of an operator's table against another console, taken from the
// statement check's own list (tests/layering/check_writers.py --list, run over the
// source tree when the test runs): each writer of the list has a driver here, keyed
// by "path::function", that opens the window whose save runs it as the operator
// opens it, edits one of the rows it writes and saves: a grid's cell and the
// window's save action, or, for a window whose save is no grid's (a drop on the
// group page, a map page's arrows, a copy, a route's direction), the driver's own
// Open, which makes the operator's edit and save there. Between the read and the
// save another console, on a connection of its own, changes that row, deletes it,
// renumbers it or inserts a row beside it. The save either asks once, naming what
// happened there, and Yes leaves the row as this window shows it (once, at the key
// it stands under now) while No leaves the other console's rows as it left them; or
// it asks nothing and nothing of the other console's is lost. Each result is read
// on a connection of the test's own. A writer of the list without a driver fails by
// name; one not driven yet is named with the reason in NoDriverYet, one whose
// files are still to be bound and that loses a row today in NotYetBound.
#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include "ArrowPage.h"
#include "QuietMapPage.h"
#include "ConsoleUnderTest.h"
#include "EditorFixture.h"
#include "TestDb.h"
#include "TwoConsoles.h"
#include "core/frames/untBaseGrid.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/windows/WindowRegistry.h"
#include "intersection/untCopyData.h"
#include "intersection/untTCDV_E_ConflictMap.h"
#include "intersection/untTCDV_E_Master.h"
#include "mainwindow/MainListsUnit.h"
#include "network/NetworkWindows.h"
#include "network/OvikEditorForm.h"
#include "network/PPCLinkUnit.h"
#include "plans/TodGroupPlans.h"
#include "plans/untSA_E_Conf.h"
#include "plans/untTcdvTod.h"
#include "windowkit/MapPageLink.h"

using namespace TwoConsoles;

namespace {

const char *const kDb = "tst_writers_listed";
constexpr int kGroup = 2;
constexpr int kLc = 41;
constexpr int kLoadMs = 60000;

// What the other console does between the read and the save.
enum class TMove { Changes, Deletes, Renumbers, Inserts };

// A window as its driver left it once read: the row the writer writes, this
// console's edit of it and the save.
struct TScene
{
    QPointer<QWidget> Window;
    QVariantList Key; // the row's key as read, by the driver's key columns
    // Makes this console's edit, other than the other console's value `theirs` and than
    // the row as read; what the stored row holds once the edit is saved (the driver's
    // Stored column, else its Edit), invalid when the edit is refused.
    std::function<QVariant(const QVariant &theirs, const QSqlRecord &read)> Edit;
    std::function<void()> Save; // saves and returns once the save has ended (asked or not)
    // The key the row stands under once this console's edit is saved, where the edit
    // moves it (every column of its table is of the key); empty: the row's key.
    QVariantList EditKey;
};

// How the window a writer serves reads, which row is edited and how it is saved,
// and the rows the writer writes.
struct TDriver
{
    QString Window; // the window's class, opened through the registry's opener
    QString Table; // the table of the rows the writer writes
    QStringList Key; // its key columns, in the order of the grid's key parts
    QString Edit; // the column this console edits (the grid edited is the one showing it)
    QString There; // the column the other console changes
    QString Save = QStringLiteral("actSave"); // the window's save action
    QString Seed; // statements run before the window reads (else TwoConsoles::Seeds of the window)
    QVariantList NewKeys; // the last key parts the other console takes first (else numbers beside the row's)
    QVariant Row; // the grid row edited, by the last part of its key (else the first row read)
    // Rows the save writes as a consequence of the row edited (else the row itself): a
    // query of the key of one of them, its "?" bound to the last part of the row's key.
    QString Rows;
    // The stored column the edited cell is written to, when the cell is no column of the
    // table (a cell a stored row of its own, a bit of a byte), else the cell's own.
    QString Stored;
    // The cell is one bit of that column (a byte shown as a cell a bit): the row as this
    // window shows it has the byte other than as read, the one bit edited.
    bool Bit = false;
    // The window shows a row at every key, stored or not (each intersection's car timer,
    // each intersection on each page of forced plans, each index of a plan's offsets, the
    // startup variables of the intersection shown): a stored row moved there to
    // another key is gone from this row and added to a row of its own, so it is asked
    // about as deleted, and Yes stores it again here beside the one moved.
    bool EveryKeyShown = false;
    // The rows are compared as a set, which names a row moved there to another key of
    // the set as renumbered (gone under its key, added under one other holding it as
    // read), not as deleted.
    bool RenumberNamed = false;
    int Lc = 0; // the intersection the window is opened on (else TwoConsoles::LcOf)
    // Yes to a row deleted there cannot store it again: the window holds too few of its
    // columns (a member row or a group's outline on the group page).
    bool DeletedStaysDeleted = false;
    // The save deletes the row (one no window shows): Yes leaves no row at its key.
    bool DeletesRow = false;
    // The save reads the rows it writes when it asks its first question (a copy's
    // target): the other console moves them while that question is open.
    bool MoveWhileAsked = false;
    // With MoveWhileAsked: the save reads the rows it writes once its operator agreed
    // to its questions (a renumber's rows), so the other console's move, made while
    // the first is open, is held in a transaction of its own until the save's
    // statements run, as a console whose save ends then: the save's read misses it,
    // and its compare, which waits for it, finds it.
    bool HeldUntilSaving = false;
    // Yes writes the set of rows whole as this window has it (a copy's target, a
    // route's direction, a group's map nodes cleared): a row the other console moved to
    // another key of the set or added to it, named in the question, is deleted or
    // written with the set.
    bool ReplacesSet = false;
    // The question names the set the row is of (a copy's target), as changed, for
    // whatever the other console did to its rows.
    bool NamedAsItsSet = false;
    // A window whose save is no grid's (a drop, a page's points, a copy): opens it as
    // the operator does once the driver's seed is run and fills the scene. Else the
    // window is opened and edited as a grid by the fields above.
    std::function<void(TConsoleUnderTest &, TScene *)> Open;
    // The edited value is handed on to every row of the set the row written as a
    // consequence belongs to (a main's type to each of its virtual intersections): Yes
    // hands it on to a row another console added to the set (named in the question as
    // added) as well, whose other columns stay as that console left them.
    bool HandsOn = false;
    // Statements the other console runs beside its move, as a console of its own
    // writes them with the row (a link's points, the note a renumber of the road
    // network leaves), each bound to the last part of the key as moved, then as read.
    QMap<TMove, QString> Beside;
    // Puts back what the seed replaced once the case is over (a seed that replaces
    // rows the other drivers' windows read).
    std::function<void()> Unseed;
};

// The TOD editor on intersection 16 of group 2 with a plan its checks pass whole:
// time plan 1 of two rows, day plan 1 of two rows on its first cycle, two special
// days and every weekday on day plan 1.
QString TodPlanOfGroup2()
{
    return TimePlanOfGroup2()
        + QStringLiteral(
               "; DELETE FROM SCS_M_SADPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, "
               "SA_DPLANINDEX, "
               "SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (2, 1, 1, 0, 0, 1, 0, 1, "
               "0), (2, 1, 2, 12, 0, 1, 10, 1, 0); DELETE FROM SCS_M_SAHPLAN WHERE SA_NO = 2; INSERT INTO "
               "SCS_M_SAHPLAN (SA_NO, SA_HPLANINDEX, SA_MON, SA_DAY, SA_DPLAN) VALUES (2, 1, 1, 1, 1), (2, 2, 3, 1, "
               "1); DELETE FROM SCS_M_SAWPLAN WHERE SA_NO = 2; INSERT INTO SCS_M_SAWPLAN (SA_NO, SA_WEEK, SA_DPLAN) "
               "VALUES (2, 1, 1), (2, 2, 1), (2, 3, 1), (2, 4, 1), (2, 5, 1), (2, 6, 1), (2, 7, 1)");
}

QList<QVariant> OtherValues(const QVariant &old);

// The record of `model` whose key's first part is `key` (-1: none).
int RecordOf(const TGridModel *model, const QVariant &key)
{
    for (int r = 0; model && r < model->RecordCount(); ++r)
        if (model->KeyValue(r).Part(0).toString() == key.toString())
            return r;
    return -1;
}

// What this console does on the group membership page (groups 3 and 4 of
// TwoConsoles::MembersOfGroups3And4, group 3's members shown).
enum class TMembersEdit {
    Drop, // lc 25 dropped on group 2 (stored: its group)
    Order, // lc 25's order typed in group 3's member list, the members saved
    GroupName, // group 3 renamed in the group list, the groups saved
    Outline, // group 3's outline reset (stored: none)
    Nodes, // lc 25's order typed, the members saved: the map nodes of group 3 lose their group
    Drawn, // group 3's outline drawn on the map page, the members saved (stored: the outline drawn)
};

std::function<void(TConsoleUnderTest &, TScene *)> MembersPage(TMembersEdit edit)
{
    return [edit](TConsoleUnderTest &console, TScene *scene) {
        scene->Window = console.CreateWindow(QStringLiteral("TfrmSA_E_Conf"), 0);
        QCoreApplication::processEvents();
        auto *page = qobject_cast<TfrmSA_E_Conf *>(scene->Window);
        QVERIFY(page && page->gtvSAList && page->gtvLCList);
        TGridModel *g = page->gtvSAList->GridModel();
        TGridModel *m = page->gtvLCList->GridModel();
        QVERIFY2(QTest::qWaitFor([&] { return RecordOf(g, 2) >= 0 && RecordOf(g, 3) >= 0; }, kLoadMs),
                 "groups 2 and 3 not shown");
        page->gtvSAList->FocusRecord(RecordOf(g, 3));
        QVERIFY2(QTest::qWaitFor([&] { return RecordOf(m, 25) >= 0; }, kLoadMs), "lc 25 not shown in group 3");
        QPointer<TfrmSA_E_Conf> at = page;
        switch (edit) {
        case TMembersEdit::Drop:
            scene->Key = {25};
            scene->Edit = [](const QVariant &, const QSqlRecord &) { return QVariant(2); };
            scene->Save = [at, g, m] {
                QVERIFY(at);
                at->gtvLCList->FocusRecord(RecordOf(m, 25));
                at->DropOnGroup(RecordOf(g, 2));
            };
            return;
        case TMembersEdit::Outline:
            scene->Key = {3};
            scene->Edit = [](const QVariant &, const QSqlRecord &) { return QVariant(QString()); };
            scene->Save = [at, &console] {
                QVERIFY(at);
                const int from = console.boxes->count();
                at->actLCReset->trigger();
                (void)QTest::qWaitFor([&] { return console.boxes->count() > from; }, kLoadMs);
            };
            return;
        case TMembersEdit::Drawn:
            scene->Key = {3};
            scene->Edit = [at](const QVariant &theirs, const QSqlRecord &) {
                const QString drawn = theirs.toString() == QStringLiteral("drawn") ? QStringLiteral("redrawn")
                                                                                   : QStringLiteral("drawn");
                at->PageMessage(QStringLiteral("sync"), {drawn});
                at->PageMessage(QStringLiteral("modified"), {});
                return QVariant(drawn);
            };
            scene->Save = [at, &console] {
                QVERIFY(at);
                const int from = console.boxes->count();
                at->actLCSave->trigger();
                (void)QTest::qWaitFor([&] { return !at || !at->LCEdited() || console.boxes->count() > from; }, kLoadMs);
            };
            return;
        case TMembersEdit::Nodes:
            scene->Key = {QStringLiteral("1220000024")};
            scene->Edit = [m](const QVariant &, const QSqlRecord &) {
                return m->setData(m->index(RecordOf(m, 25), m->ColumnIndex(QStringLiteral("INT_SAINDEX"))), 55,
                                  Qt::EditRole)
                    ? QVariant(QString())
                    : QVariant();
            };
            scene->Save = [at, m, &console] {
                QVERIFY(at);
                const int from = console.boxes->count();
                at->actLCSave->trigger();
                (void)QTest::qWaitFor([&] { return !m->HasChanges() || console.boxes->count() > from; }, kLoadMs);
            };
            return;
        case TMembersEdit::Order:
        case TMembersEdit::GroupName: {
            const bool group = edit == TMembersEdit::GroupName;
            TGridModel *model = group ? g : m;
            const QString column = group ? QStringLiteral("SA_NAME") : QStringLiteral("INT_SAINDEX");
            scene->Key = {group ? 3 : 25};
            scene->Edit = [model, column, key = scene->Key.first()](const QVariant &theirs, const QSqlRecord &read) {
                const int rec = RecordOf(model, key);
                for (const QVariant &v : OtherValues(read.value(column)))
                    if (v.toString() != theirs.toString()
                        && model->setData(model->index(rec, model->ColumnIndex(column)), v, Qt::EditRole))
                        return model->Value(rec, model->ColumnIndex(column));
                return QVariant();
            };
            scene->Save = [at, model, group, &console] {
                QVERIFY(at);
                const int from = console.boxes->count();
                (group ? at->actSASave : at->actLCSave)->trigger();
                (void)QTest::qWaitFor([&] { return !model->HasChanges() || console.boxes->count() > from; }, kLoadMs);
            };
            return;
        }
        }
    };
}

// The TOD editor's week: Monday of group 2 picked in its list (day plans 1 to 3
// stored), the plans saved.
void OpenWeek(TConsoleUnderTest &console, TScene *scene)
{
    scene->Window = console.CreateWindow(QStringLiteral("TFormTcdvTod"), 16);
    QCoreApplication::processEvents();
    QPointer<QWidget> w = scene->Window;
    QVERIFY(w);
    const auto monday = [w] { return w ? w->findChild<QComboBox *>(QStringLiteral("cbxSAWeeklyPlan2")) : nullptr; };
    QVERIFY2(QTest::qWaitFor([&] { return monday() && monday()->currentText() == QStringLiteral("1"); }, kLoadMs),
             "Monday's day plan not shown");
    scene->Key = {2, 2};
    scene->Edit = [monday](const QVariant &theirs, const QSqlRecord &read) {
        for (const QVariant &v : OtherValues(read.value(QStringLiteral("SA_DPLAN"))))
            if (v.toString() != theirs.toString() && monday()->findText(v.toString()) >= 0) {
                monday()->setCurrentIndex(monday()->findText(v.toString()));
                return v;
            }
        return QVariant();
    };
    scene->Save = [w, &console] {
        QVERIFY(w);
        const int from = console.boxes->count();
        w->findChild<QAction *>(QStringLiteral("actSplitSave"))->trigger();
        (void)QTest::qWaitFor([&] { return console.boxes->count() > from + 1; }, kLoadMs);
    };
}

// The conflict map of intersection 16 (a four-lamp 2010 controller): a grid row is
// an output, each cell a stored row of its own by the pair of outputs; the cell of
// outputs 0 and 5 is set, the map saved.
void OpenConflictMap(TConsoleUnderTest &console, TScene *scene)
{
    auto *w = qobject_cast<TfrmBaseGrid *>(console.CreateWindow(QStringLiteral("TfrmTCDV_E_ConflictMap"), 16));
    scene->Window = w;
    QCoreApplication::processEvents();
    QVERIFY(w && w->GridModel());
    TGridModel *grid = w->GridModel();
    QVERIFY2(QTest::qWaitFor([&] { return grid->RecordCount() == 32; }, kLoadMs), "the map not read");
    scene->Key = {16, 0, 5};
    const int col = TfrmTCDV_E_ConflictMap::FirstOutputCol + 5;
    // (a cell is set or cleared, whatever the other console made of it)
    scene->Edit = [grid, col](const QVariant &, const QSqlRecord &) {
        const QVariant v = grid->Value(0, col).toInt() ? 0 : 1;
        return grid->setData(grid->index(0, col), v, Qt::EditRole) ? v : QVariant();
    };
    QPointer<TfrmBaseGrid> at = w;
    scene->Save = [at, &console] {
        QVERIFY(at);
        const int from = console.boxes->count();
        at->actSaveExecute();
        (void)QTest::qWaitFor([&] { return console.boxes->count() > from; }, kLoadMs);
    };
}

// The conflict map as OpenConflictMap has it, the row written that of no pair 2-1
// (below the diagonal), which the save deletes as it makes the stored matrix whole.
void OpenConflictMapWhole(TConsoleUnderTest &console, TScene *scene)
{
    OpenConflictMap(console, scene);
    scene->Key = {16, 2, 1};
}

// The movement editor's page, the last one made (initTestCase makes the editor draw
// on such pages).
std::shared_ptr<TArrowPage> &ArrowPage()
{
    static std::shared_ptr<TArrowPage> page;
    return page;
}

// Every arrow of intersection 16's plan class 1 with points of its own.
QString ArrowPoints()
{
    QStringList sets;
    for (int i = 0; i < PhaseMvmt::PointColumns().size(); ++i)
        sets << QStringLiteral("%1 = CONCAT('3', INT_PHASENO, '.', INT_RING, '%2')")
                    .arg(PhaseMvmt::PointColumns().at(i))
                    .arg(i + 1);
    return QStringLiteral("UPDATE SCS_M_INTPHASE SET %1 WHERE INT_LCNO = 16 AND INT_PLANCLSS = 1")
        .arg(sets.join(QStringLiteral(", ")));
}

// The movement editor of intersection 16: the page shows every stored arrow, the
// operator drags arrow 1 of phase 1 (its head) and saves.
void OpenArrows(TConsoleUnderTest &console, TScene *scene)
{
    auto *w = qobject_cast<TfrmTCDV_E_PhaseMvmt *>(console.CreateWindow(QStringLiteral("TfrmTCDV_E_PhaseMvmt"), 16));
    scene->Window = w;
    QVERIFY(w);
    QCoreApplication::processEvents();
    w->btnSearchClick();
    QVERIFY(ArrowPage());
    QVERIFY(w->MvmtListForTest().contains(QStringLiteral("mvmt111")));
    ArrowPage()->Points.clear();
    for (const QString &name : w->MvmtListForTest())
        ArrowPage()->Points.insert(
            name,
            Column(kDb,
                   QStringLiteral("SELECT CONCAT_WS('|', %1) FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND "
                                  "INT_PLANCLSS = %2 AND INT_PHASENO = %3 AND INT_RING = %4")
                       .arg(PhaseMvmt::PointColumns().join(QStringLiteral(", ")), name.mid(4, 1), name.mid(5, 1),
                            name.mid(6, 1)))
                .value(0)
                .split(QLatin1Char('|')));
    scene->Key = {16, 1, 1, 1};
    scene->Edit = [](const QVariant &theirs, const QSqlRecord &) {
        QStringList dragged = ArrowPage()->Points.value(QStringLiteral("mvmt111"));
        dragged[0]
            = theirs.toString() == QStringLiteral("37.555") ? QStringLiteral("37.556") : QStringLiteral("37.555");
        dragged[1] = QStringLiteral("127.055");
        ArrowPage()->Points.insert(QStringLiteral("mvmt111"), dragged);
        return QVariant(dragged[0]);
    };
    QPointer<TfrmTCDV_E_PhaseMvmt> at = w;
    scene->Save = [at, &console] {
        QVERIFY(at);
        QVERIFY(at->PageMessage(TMapPageLink::PageDirtyMessage(), {}));
        const int from = console.boxes->count();
        at->btnSave->click();
        (void)QTest::qWaitFor([&] { return console.boxes->count() > from; }, kLoadMs);
    };
}

// The target of the intersection copy: 1001, stored as 'old' of group 7 and type 1
// with one phase row, before the copy; nothing at 1002 and 1003.
QString CopyTarget()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO IN (1001, 1002, 1003); DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN "
        "(1001, 1002, 1003); INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_SANO, INT_LCTYPE) VALUES (1001, 'old', "
        "7, "
        "1); INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, INT_FLOWNUMBER, INT_YELLOW) "
        "VALUES (1001, 1, 1, 1, 0, 0)");
}

// The intersection copy of 16 onto 1001, its master row and its phases chosen: the
// copy reads its target when it asks to replace it. The row the writer writes is
// `key`; what it stores there is the source's, read by the test's own query `mine`.
std::function<void(TConsoleUnderTest &, TScene *)> CopyOnto(const QVariantList &key, const QString &mine)
{
    return [key, mine](TConsoleUnderTest &console, TScene *scene) {
        auto *w = qobject_cast<TFormCopyBase *>(console.CreateWindow(QStringLiteral("TFormCopyInt"), 0));
        scene->Window = w;
        QCoreApplication::processEvents();
        QVERIFY(w && w->btnOptions.size() >= 5);
        scene->Key = key;
        QPointer<TFormCopyBase> at = w;
        scene->Edit = [at, mine](const QVariant &, const QSqlRecord &) {
            at->nedtSrc->setText(QStringLiteral("16"));
            at->nedtDest->setText(QStringLiteral("1001"));
            for (const int option : {2, 5})
                at->btnOptions[option - 1]->click();
            return QVariant(Column(kDb, mine).value(0));
        };
        scene->Save = [at] {
            QVERIFY(at);
            at->actCopyExecute();
        };
    };
}

// Main intersection 901 with its virtual 902, alike to 41 but for their numbers,
// mains and names.
QString MainAndVirtual()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (901, 902, 903, 904); DROP TEMPORARY TABLE IF EXISTS "
        "LIKE_LC; CREATE TEMPORARY TABLE LIKE_LC AS SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 41; UPDATE "
        "LIKE_LC "
        "SET INT_LCNO = 901, MAIN_LCNO = 0, INT_NAME = 'main', INT_LCTYPE = 1; INSERT INTO SCS_M_INTLC SELECT * "
        "FROM LIKE_LC; UPDATE LIKE_LC SET INT_LCNO = 902, MAIN_LCNO = 901, INT_NAME = 'virtual'; INSERT INTO "
        "SCS_M_INTLC SELECT * FROM LIKE_LC; DROP TEMPORARY TABLE LIKE_LC");
}

// The intersection master, every intersection listed once `listed` are shown, saved
// with the edit `edit` makes of its grid.
void OpenMasterWith(TConsoleUnderTest &console, TScene *scene, const QList<int> &listed,
                    const std::function<QVariant(TGridModel *)> &edit)
{
    auto *w = qobject_cast<TfrmTCDV_E_Master *>(console.CreateWindow(QStringLiteral("TfrmTCDV_E_Master"), 0));
    scene->Window = w;
    QVERIFY(w);
    QCoreApplication::processEvents();
    w->cbxAllTCDV->setChecked(true);
    TGridModel *m = w->GridModel();
    QVERIFY2(QTest::qWaitFor([&] { return std::ranges::all_of(listed, [&](int lc) { return RecordOf(m, lc) >= 0; }); },
                             kLoadMs),
             "the intersections not listed");
    scene->Edit = [m, edit](const QVariant &, const QSqlRecord &) { return edit(m); };
    QPointer<TfrmTCDV_E_Master> at = w;
    scene->Save = [at] {
        QVERIFY(at);
        at->SaveMaster();
    };
}

// The intersection master: 903 made a virtual intersection of main 901, which hands
// it 901's phases (the set of 903's phase rows replaced).
void OpenMaster(TConsoleUnderTest &console, TScene *scene)
{
    scene->Key = {903, 1, 1, 1};
    OpenMasterWith(console, scene, {901, 903}, [](TGridModel *m) {
        m->EditValue(RecordOf(m, 903), m->ColumnIndex(QStringLiteral("MAIN_LCNO")), 901);
        return QVariant(Column(kDb,
                               QStringLiteral("SELECT INT_FLOWNUMBER FROM SCS_M_INTPHASE WHERE INT_LCNO = 901 AND "
                                              "INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1"))
                            .value(0));
    });
}

// Intersection 903, alike to 41 but for its number and name, with phase rows 1 and 2
// of ring 1; nothing at 905.
QString IntersectionToRenumber()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_INTLC WHERE INT_LCNO IN (903, 905); DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO IN (903, "
        "905); CREATE TEMPORARY TABLE LIKE_LC AS SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 41; UPDATE LIKE_LC SET "
        "INT_LCNO = 903, MAIN_LCNO = 0, INT_NAME = 'renumbered'; INSERT INTO SCS_M_INTLC SELECT * FROM LIKE_LC; DROP "
        "TEMPORARY TABLE LIKE_LC; INSERT INTO SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, "
        "INT_FLOWNUMBER, INT_YELLOW) VALUES (903, 1, 1, 1, 5, 4), (903, 1, 2, 1, 6, 4)");
}

// The intersection master: 903 renumbered 905, which moves its rows (phase row 1 of
// ring 1 among them) to 905.
void OpenRenumber(TConsoleUnderTest &console, TScene *scene)
{
    scene->Key = {903, 1, 1, 1};
    scene->EditKey = {905, 1, 1, 1};
    OpenMasterWith(console, scene, {903}, [](TGridModel *m) {
        m->EditValue(RecordOf(m, 903), m->ColumnIndex(QStringLiteral("INT_LCNO")), 905);
        return QVariant(905);
    });
}

// The first link of the road network, which the route editor's direction A holds alone.
QString FirstLink()
{
    return Column(kDb, QStringLiteral("SELECT LINK_ID FROM SCS_M_LINK ORDER BY LINK_ID LIMIT 1")).value(0);
}

// The priority route editor on direction A (its first link, 100 long, with points 1
// and 2, point 1 with a stop entry), read and saved as the map page hands it over:
// the link's length set to another, or (`points`) point 1 given type 2, moved and its
// stop entry set to 8:00 for 30 s.
std::function<void(TConsoleUnderTest &, TScene *)> OpenRoute(bool points)
{
    return [points](TConsoleUnderTest &console, TScene *scene) {
        auto *w = qobject_cast<TPPCLinkForm *>(console.CreateWindow(QStringLiteral("TPPCLinkForm"), 0));
        scene->Window = w;
        QVERIFY(w);
        QCoreApplication::processEvents();
        w->BrowserMessageReceived(QStringLiteral("loadStream"), {QStringLiteral("A")});
        if (points)
            w->BrowserMessageReceived(QStringLiteral("loadStream"), {QStringLiteral("A-detail")});
        scene->Key = points ? QVariantList{FirstLink(), QStringLiteral("A"), 1, 1}
                            : QVariantList{QStringLiteral("A"), 1, FirstLink()};
        QPointer<TPPCLinkForm> at = w;
        auto mine = std::make_shared<QVariant>();
        scene->Edit = [mine, points](const QVariant &theirs, const QSqlRecord &read) {
            const QList<QVariant> values = points ? QList<QVariant>{QStringLiteral("37.5"), QStringLiteral("37.6")}
                                                  : OtherValues(read.value(QStringLiteral("LINK_LEN")));
            for (const QVariant &v : values)
                if (!mine->isValid() && v.toString() != theirs.toString())
                    *mine = v;
            return *mine;
        };
        scene->Save = [at, mine, points] {
            QVERIFY(at);
            if (points)
                at->BrowserMessageReceived(
                    QStringLiteral("saveToDetailDB"),
                    {QStringLiteral("%1|1|1|2|1.8.0.30|%2|127.5").arg(FirstLink(), mine->toString()),
                     QStringLiteral("A")});
            else
                at->BrowserMessageReceived(
                    QStringLiteral("saveToDB"),
                    {QStringLiteral("%1|%2|1@").arg(FirstLink(), mine->toString()), QStringLiteral("A")});
        };
    };
}

// Direction A of the route editor: the network's first link alone, 100 long, with
// points 1 and 2, point 1 with one stop entry.
QString RouteOfOneLink()
{
    return QStringLiteral(
        "DELETE FROM SCS_M_PPCSTOP_TIME; DELETE FROM SCS_M_PPCLINK_DETAIL; DELETE FROM SCS_M_PPCLINK; INSERT INTO "
        "SCS_M_PPCLINK (LINK_ID, NODE_FID, NODE_TID, ROAD_NAME, TYPE, LINK_LEN, RING_SEL, LINK_SEQ) SELECT LINK_ID, "
        "NODE_FID, NODE_TID, ROAD_NAME, LINK_TYPE, 100, 'A', 1 FROM SCS_M_LINK ORDER BY LINK_ID LIMIT 1; INSERT INTO "
        "SCS_M_PPCLINK_DETAIL (LINK_ID, RING_SEL, LINK_SEQ, NUM, GROUP_NUM, POINT_LAT, POINT_LNG, POINT_TYPE, "
        "STOP_SEC) SELECT LINK_ID, 'A', 1, N, 1, CONCAT('37.', N), CONCAT('127.', N), 0, 0 FROM SCS_M_PPCLINK, "
        "(SELECT 1 AS N UNION ALL SELECT 2) AS P; INSERT INTO SCS_M_PPCSTOP_TIME (LINK_ID, RING_SEL, LINK_SEQ, NUM, "
        "GROUP_NUM, STOP_SEQ, STOP_STARTHOUR, STOP_STARTMIN, STOP_SEC) SELECT LINK_ID, 'A', 1, 1, 1, 1, 7, 30, 20 FROM "
        "SCS_M_PPCLINK");
}

// The prohibited hours of the emergency application: bands 07:30-09:00 and
// 12:00-13:00, every column of the key (its key here the end, then the start, so
// that another console's renumber moves the start: 07:30-09:00 to 07:00-09:00).
QString ProhibitedBands()
{
    return QStringLiteral("DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION (FROM_TIME, TO_TIME) "
                          "VALUES ('07:30:00', '09:00:00'), ('12:00:00', '13:00:00')");
}

// The register of prohibited hours, read: the end of band 07:30-09:00 set to 09:15
// (09:45 where the other console set it so), which moves the row to the band's new
// key, and the register saved.
void OpenProhibitedBands(TConsoleUnderTest &console, TScene *scene)
{
    auto *w = qobject_cast<TfrmBaseGrid *>(console.CreateWindow(QStringLiteral("TAppEmergencyProhibitionForm"), 0));
    scene->Window = w;
    QVERIFY(w && w->GridModel());
    QCoreApplication::processEvents();
    TGridModel *m = w->GridModel();
    const auto band = [m] {
        for (int r = 0; m && r < m->RecordCount(); ++r)
            if (m->KeyValue(r).Parts().value(0).toString() == QStringLiteral("07:30:00"))
                return r;
        return -1;
    };
    if (band() < 0) {
        w->SetSearched(true);
        w->actSearchExecute();
    }
    QVERIFY2(QTest::qWaitFor([&] { return band() >= 0 && m->RecordCount() >= 2; }, kLoadMs),
             "band 07:30-09:00 not read");
    scene->Key = {QStringLiteral("09:00:00"), QStringLiteral("07:30:00")};
    auto minute = std::make_shared<int>(15);
    scene->Edit = [m, band, minute, scene](const QVariant &theirs, const QSqlRecord &) {
        if (theirs.toString() == QStringLiteral("09:15:00"))
            *minute = 45;
        scene->EditKey = {QStringLiteral("09:%1:00").arg(*minute), QStringLiteral("07:30:00")};
        const int rec = band();
        return rec >= 0
                && m->setData(m->index(rec, m->ColumnIndex(QStringLiteral("TO_TIME_MM"))), *minute, Qt::EditRole)
            ? QVariant(QStringLiteral("09:%1:00").arg(*minute))
            : QVariant();
    };
    QPointer<TfrmBaseGrid> at = w;
    scene->Save = [at, m, &console] {
        QVERIFY(at);
        QAction *save = at->findChild<QAction *>(QStringLiteral("actSave"));
        QVERIFY(save);
        const int from = console.boxes->count();
        save->setEnabled(true);
        save->trigger();
        (void)QTest::qWaitFor([&] { return !m->HasChanges() || console.boxes->count() > from; }, kLoadMs);
    };
}

// The TOD editor's plans to copy: time plan 1 of TodPlanOfGroup2 with offsets 3 and
// 4, and target plan 2 of one row (cycle 90, splits 50, offset 9) beside it; day plan
// 1 of TodPlanOfGroup2 (offsets 0 and 10) and target day plan 3 of one row (5:00,
// offset 9).
QString PlansToCopy()
{
    return TodPlanOfGroup2()
        + QStringLiteral(
               "; UPDATE SCS_M_INTTPLAN SET INT_OFFSET = INT_TPLANINDEX + 2 WHERE INT_LCNO = 16 AND INT_TPLAN = 1; "
               "DELETE FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 2; INSERT INTO SCS_M_SAAPLAN (SA_NO, "
               "SA_APLAN, SA_APLANINDEX, SA_CYCLELENGTH, SA_IORATIO, SA_ACTIVE) VALUES (2, 2, 1, 90, 0, 1); DELETE "
               "FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND INT_TPLAN = 2; INSERT INTO SCS_M_INTTPLAN (INT_LCNO, "
               "INT_TPLAN, INT_TPLANINDEX, INT_ASPLIT1, INT_ASPLIT2, INT_BSPLIT1, INT_BSPLIT2, INT_OFFSET) VALUES "
               "(16, 2, 1, 50, 50, 50, 50, 9); INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, "
               "SA_STARTHOUR, SA_STARTMIN, SA_CYCLE, SA_OFFSET, SA_SPLIT, SA_TODAUTO) VALUES (2, 3, 1, 5, 0, 1, 9, "
               "1, 0)");
}

// The TOD editor of intersection 16, its plans shown, copying the shown time plan
// (`timePlan`) onto plan 2, or the group's day plan 1 onto day plan 3: the copy reads
// its target when it asks to copy. The row the writer writes is `key`; what it stores
// there is the source's, read by the test's own query `mine`.
std::function<void(TConsoleUnderTest &, TScene *)> CopyPlanOnto(bool timePlan, const QVariantList &key,
                                                                const QString &mine)
{
    return [timePlan, key, mine](TConsoleUnderTest &console, TScene *scene) {
        auto *w = qobject_cast<TFormTcdvTod *>(console.CreateWindow(QStringLiteral("TFormTcdvTod"), 16));
        scene->Window = w;
        QCoreApplication::processEvents();
        QVERIFY(w && w->GroupPlans() && w->grpSelSplit.size() >= 3);
        TGridModel *day = w->GroupPlans()->DayPlanModel();
        TGridModel *split = w->SplitModelForTest();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return day->RecordCount() > 1 && !day->KeyValue(1).IsEmpty() && split->RecordCount() == 16
                             && split->Value(1, QStringLiteral("INT_OFFSET")).toInt() == 4;
                     },
                     kLoadMs),
                 "the plans to copy not shown");
        scene->Key = key;
        QPointer<TFormTcdvTod> at = w;
        scene->Edit = [at, timePlan, mine](const QVariant &, const QSqlRecord &) {
            at->grpSelSplit[timePlan ? 1 : 2]->setChecked(true);
            return QVariant(Column(kDb, mine).value(0));
        };
        scene->Save = [at, timePlan] {
            QVERIFY(at);
            (timePlan ? at->actSplitMultiCopy : at->GroupPlans()->actDayPlanMultiCopy)->trigger();
        };
    };
}

// The road network's tables, which the network editor reads whole.
const QStringList &NetworkTables()
{
    static const QStringList tables{"SCS_M_NODE", "SCS_M_LINK",  "SCS_M_LINK_DETAIL",
                                    "SCS_M_TFDT", "SCS_M_LAYER", "SCS_M_NET_GONE"};
    return tables;
}

// The small network of the network editor's tests (three nodes, link 10 from node 15
// to 16 of three points and link 11 from 16 to 17, three detectors and the two
// stored layers that say so) in place of the demo city's, which is kept aside the
// first time.
QString SmallNetwork()
{
    QStringList statements;
    for (const QString &table : NetworkTables())
        statements << QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS KEEP_%1 AS SELECT * FROM %1").arg(table)
                   << QStringLiteral("DELETE FROM %1").arg(table);
    QFile file(TestDb::sourceDir() + QStringLiteral("/tests/network/data/small_network.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("SELECT * FROM NO_SMALL_NETWORK");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("--")))
            lines << line;
    for (const QString &statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    return statements.join(QStringLiteral("; "));
}

// The console's layers as the stored ones (the main window read the demo city's).
void ReadLayers()
{
    QVERIFY(MainLists::LoadMapLayers(DM->Con(), &DM->G_NodeGeoJson, &DM->G_LinkGeoJson));
}

// The demo city's network back, as SmallNetwork kept it.
void DemoNetworkBack()
{
    for (const QString &table : NetworkTables())
        QVERIFY(
            Exec(QStringLiteral("DELETE FROM %1; INSERT INTO %1 SELECT * FROM KEEP_%1; DROP TEMPORARY TABLE KEEP_%1")
                     .arg(table)));
    ReadLayers();
}

// The network editor's page, the last one made (initTestCase makes the editor draw on
// such pages).
std::shared_ptr<TRecordingLoadPage> &NetworkPage()
{
    static std::shared_ptr<TRecordingLoadPage> page;
    return page;
}

// What this console does in the network editor on the small network.
enum class TNetworkEdit {
    NodeName, // node 15 renamed (its row and the node layer written)
    LinkEnd, // link 10 made to end at node 17 (its row and points written)
};

// The network editor, shown and its three layers loaded and drawn by the page; the
// edit typed in its grid and the editor's Save.
std::function<void(TConsoleUnderTest &, TScene *)> OpenNetwork(TNetworkEdit edit)
{
    return [edit](TConsoleUnderTest &console, TScene *scene) {
        ReadLayers();
        auto *w = qobject_cast<TFormOvikEditor *>(console.CreateWindow(QStringLiteral("TFormOvikEditor"), 0));
        scene->Window = w;
        QVERIFY(w);
        // (the map's centre, which the main window's map hands over when it has one)
        w->SetLat(QStringLiteral("37.5"));
        w->SetLng(QStringLiteral("127.1"));
        w->SetZoom(QStringLiteral("13"));
        w->ReloadMap();
        QPointer<TFormOvikEditor> at = w;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QString all = NetworkPage() ? NetworkPage()->All() : QString();
                         return at && at->Model().Rows(OvikLayer::Link).size() == 2
                             && at->Model().Rows(OvikLayer::Node).size() == 3
                             && all.contains(QLatin1String("window.loadEndEx(\"tfdt\"); "))
                             && all.contains(QLatin1String("window.loadEndEx(\"node\"); "))
                             && all.contains(QLatin1String("window.loadEndEx(\"link\"); "));
                     },
                     kLoadMs),
                 qPrintable(QStringLiteral("the network not loaded: %1 nodes, %2 links read; the page: %3")
                                .arg(at ? at->Model().Rows(OvikLayer::Node).size() : -1)
                                .arg(at ? at->Model().Rows(OvikLayer::Link).size() : -1)
                                .arg(NetworkPage() ? NetworkPage()->All().right(300) : QStringLiteral("none"))));
        for (const char *layer : {"node", "link", "tfdt"})
            w->PageMessage(QStringLiteral("loadEndEx"), {QLatin1String(layer)});
        const bool node = edit == TNetworkEdit::NodeName;
        scene->Key = {node ? QStringLiteral("15") : QStringLiteral("10")};
        scene->Edit = [at, node](const QVariant &theirs, const QSqlRecord &read) {
            const int layer = node ? OvikLayer::Node : OvikLayer::Link;
            const int row = at->Model().FindByID(layer, node ? QStringLiteral("15") : QStringLiteral("10"));
            if (row < 0)
                return QVariant();
            const QString column = node ? QStringLiteral("NODE_NAME") : QStringLiteral("NODE_TID");
            const QStringList values = node ? QStringList{QStringLiteral("here"), QStringLiteral("here again")}
                                            : QStringList{QStringLiteral("17")};
            for (const QString &v : values)
                if (v != theirs.toString() && v != read.value(column).toString()) {
                    at->EditCell(layer, row, node ? TOvikCol::Name : TOvikCol::TNode, v);
                    return QVariant(v);
                }
            return QVariant();
        };
        scene->Save = [at] {
            QVERIFY(at);
            at->Save();
        };
    };
}

// The drivers, by the writers they run: the writers of one save share the driver of
// that save.
const QHash<QString, TDriver> &Drivers()
{
    static const TDriver device{"TAppDeviceForm", "SCS_M_APP_DEVICE", {"IMEI_NO"}, "DEVICE_NAME", "DEVICE_NAME"};
    static const TDriver user{"TfrmUSER_E", "SCS_M_USER", {"USER_ID"}, "USER_NAME", "USER_TEL"};
    static const TDriver entries{
        "TfrmPPCBoard", "SCS_M_INTPPC", {"INT_LCNO", "PPC_MANAGER", "PPC_NUMBER"}, "PPCN_COMMENTS", "PPCN_COMMENTS"};
    static const TDriver managers{"TfrmPPCBoard",
                                  "SCS_M_INTPPCMANAGER",
                                  {"PPC_MANAGER"},
                                  "PPCM_COMMENTS",
                                  "PPC_TYPE",
                                  QStringLiteral("actSaveManager"),
                                  Seeds().value(QStringLiteral("TfrmPPCBoard@gtvPPCManager"))};
    static const TDriver obe{"TOBEForm", "SCS_M_OBE", {"OBE_ID"}, "COMPANY_NAME", "PLATE_NO"};
    static const TDriver merge{
        "TfrmSA_E_Merge", "SCS_M_SAMERGE", {"SA_NO", "SA_LINKINDEX"}, "SA_LINKOFFSETIN", "SA_LINKMGCYCLE"};
    static const TDriver group{"TfrmSA_E_Master", "SCS_M_SAOPERATE", {"SA_NO"}, "SA_NAME", "SA_MINOPERATECYCLE"};
    static const TDriver reserve{
        "TFormTcdvReservePlan", "SCS_M_INTFPLAN", {"INT_LCNO", "INT_FPLANINDEX"}, "INT_CNTLSTARTMIN", "INT_CNTLENDMIN"};
    static const TDriver detectors{
        "TFormTfdtMaster", "SCS_M_TFDTOPERATE", {"INT_LCNO", "TFDT_NO"}, "TFDT_LANE", "TFDT_POSITION"};
    static const TDriver spill{"TFormSpillbackParameter",
                               "SCS_M_INTSPILLBACK2",
                               {"INT_LCNO", "INT_SPILLBACKINDEX"},
                               "MAIN_PHASE",
                               "SUB_PHASE"};
    static const TDriver vms{
        "TfrmVMSMsgPlan", "SCS_M_VMSMESSAGE", {"INT_LCNO", "MSG_INDEX"}, "MSG_MESSAGE", "MSG_DISPTIME"};
    static const TDriver queues{
        "TfrmTCDV_E_Algorithm", "SCS_M_INTLINKQUEUE", {"INT_LCNO", "INT_DIRINDEX"}, "INT_DOCSPD1", "INT_THDOC"};
    static const TDriver routePoints{.Window = "TPPCLinkForm",
                                     .Table = "SCS_M_PPCLINK_DETAIL",
                                     .Key = {"LINK_ID", "RING_SEL", "LINK_SEQ", "NUM"},
                                     .Edit = "POINT_LAT",
                                     .There = "POINT_LAT",
                                     .Seed = RouteOfOneLink(),
                                     .RenumberNamed = true,
                                     .Open = OpenRoute(true)};
    static const QHash<QString, TDriver> drivers{
        {"src/network/AppRegisters.cpp::SaveDeviceRow", device},
        {"src/core/login/untUSER_E.cpp::TfrmUSER_E::SaveRow", user},
        {"src/network/PpcBoard.cpp::SaveEntryRow", entries},
        {"src/network/PpcBoard.cpp::SaveManagerRow", managers},
        // (the registers of priority control share one row save)
        {"src/network/PriorityRegisters.cpp::UpdateSql", obe},
        {"src/network/PriorityRegisters.cpp::DeleteSql", obe},
        {"src/network/PriorityRegisters.cpp::InsertSql", obe},
        {"src/plans/GroupStore.cpp::SaveMergeRow", merge},
        {"src/plans/GroupStore.cpp::SaveMasterRow", group},
        {"src/plans/ReservePlanUnit.cpp::SaveReservePlanRow", reserve},
        {"src/intersection/TfdtMaster.cpp::SaveRow", detectors},
        {"src/intersection/SpillBack.cpp::SaveRow", spill},
        {"src/intersection/untVMSMsgPlan.cpp::SaveVmsRow", vms},
        {"src/intersection/AlgorithmRules.cpp::SaveGridRow", queues},
        {"src/intersection/FlashMap.cpp::SaveRow",
         {"TfrmTCDV_E_FlashMap", "SCS_M_INTFLSMAP", {"INT_LCNO"}, "INT_FLASHTIME", "INT_VEH1"}},
        // (a firmware's number is its kind, maker and module: module 9 of the same maker)
        {"src/intersection/FirmwareRegister.cpp::SaveRow",
         {"TfrmFirmwareInfo",
          "SCS_M_FIRMWARE",
          {"FW_ID"},
          "FW_VER_MINOR",
          "FW_VER_REV",
          QStringLiteral("actSave"),
          {},
          {10109, 10108}}},
        {"src/intersection/TcdvMaster.cpp::SaveRow",
         {"TfrmTCDV_E_Master", "SCS_M_INTLC", {"INT_LCNO"}, "INT_NAME", "INT_COMMENTS"}},
        // (a main intersection's type written to its virtual intersections by the master's save)
        {"src/intersection/TcdvMaster.cpp::PropagateLcType",
         {.Window = "TfrmTCDV_E_Master",
          .Table = "SCS_M_INTLC",
          .Key = {"INT_LCNO"},
          .Edit = "INT_LCTYPE",
          .There = "INT_NAME",
          .Seed = MainAndVirtual(),
          .NewKeys = {903, 904},
          .Row = 901,
          .Rows = QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTLC WHERE MAIN_LCNO = ? ORDER BY INT_LCNO"),
          .HandsOn = true}},
        // (a timer is an intersection's: a cell is a bit of a display's byte, and a timer
        // moved there to another intersection is gone from this one's)
        {"src/intersection/CarTimer.cpp::SaveRow",
         {.Window = "TfrmCarTimer",
          .Table = "SCS_M_CARTIMER",
          .Key = {"INT_LCNO"},
          .Edit = "NN_1",
          .There = "EE",
          .Row = 11,
          .Stored = "NN",
          .Bit = true,
          .EveryKeyShown = true}},
        // (a page of forced plans shows each intersection, a plan stored or not: the grid
        // the window shows first is of the third plan)
        {"src/plans/ForceTodUnit.cpp::SaveForcePlanRow",
         {.Window = "TFormTcdvForceTod",
          .Table = "SCS_M_INTFORCETOD",
          .Key = {"INT_LCNO", "INT_FORCEPLAN"},
          .Edit = "INT_OFFSET",
          .There = "INT_STARTHOUR",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTFORCETOD; INSERT INTO SCS_M_INTFORCETOD (INT_LCNO, INT_FORCEPLAN, INT_MON, "
              "INT_STARTHOUR, INT_STARTMIN, INT_ENDHOUR, INT_ENDMIN, INT_OFFSET, INT_REGFLAG) VALUES (11, 3, 1, 7, 0, "
              "9, 0, 10, 1), (12, 3, 1, 17, 0, 19, 0, 20, 1)"),
          .EveryKeyShown = true}},
        // (a cell of the offsets is a stored row of its own: an intersection's offset of
        // the plan shown at one index, a cell at each index stored or not)
        {"src/plans/OffsetInfoUnit.cpp::SaveOffsetSql",
         {.Window = "TFormTcdvOffsetInfo",
          .Table = "SCS_M_INTTPLAN",
          .Key = {"INT_LCNO", "INT_TPLAN", "INT_TPLANINDEX"},
          .Edit = "gtvGridPhase1",
          .There = "INT_OFFSET",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTTPLAN WHERE INT_LCNO = 11; DROP TEMPORARY TABLE IF EXISTS LIKE_PLAN; CREATE "
              "TEMPORARY TABLE LIKE_PLAN AS SELECT * FROM SCS_M_INTTPLAN WHERE INT_LCNO = 12; UPDATE LIKE_PLAN SET "
              "INT_LCNO = 11, INT_OFFSET = INT_OFFSET + 1; INSERT INTO SCS_M_INTTPLAN SELECT * FROM LIKE_PLAN; DROP "
              "TEMPORARY TABLE LIKE_PLAN"),
          .Rows = QStringLiteral("SELECT INT_LCNO, INT_TPLAN, INT_TPLANINDEX FROM SCS_M_INTTPLAN WHERE INT_LCNO = 11 "
                                 "AND INT_TPLAN = ? AND INT_TPLANINDEX = 1"),
          .Stored = "INT_OFFSET",
          .EveryKeyShown = true}},
        // (a row of the startup variables is one column of the intersection's one stored row)
        {"src/intersection/StartupVariables.cpp::SaveValue",
         {.Window = "TfrmTCDV_E_SignalManagerVariable",
          .Table = "SCS_M_INTSTARTUP",
          .Key = {"INT_LCNO"},
          .Edit = "VALUE",
          .There = "INT_LMTLOS",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 41; DROP TEMPORARY TABLE IF EXISTS LIKE_STARTUP; CREATE "
              "TEMPORARY TABLE LIKE_STARTUP AS SELECT * FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 12; UPDATE LIKE_STARTUP "
              "SET INT_LCNO = 41; INSERT INTO SCS_M_INTSTARTUP SELECT * FROM LIKE_STARTUP; DROP TEMPORARY TABLE "
              "LIKE_STARTUP"),
          .Row = QStringLiteral("INT_GAPTIME"),
          .Rows = QStringLiteral("SELECT INT_LCNO FROM SCS_M_INTSTARTUP WHERE INT_LCNO = 41 AND ? IS NOT NULL"),
          .Stored = "INT_GAPTIME",
          .EveryKeyShown = true}},
        // (the TOD editor: each grid shows every index of its plan, stored or not; the
        // cycle of a time plan's index is written with its row; a phase, a day plan's or
        // a special day's row renumbered there is named renumbered)
        {"src/plans/TcdvTodUnit.cpp::SaveTimePlanRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_INTTPLAN",
          .Key = {"INT_LCNO", "INT_TPLAN", "INT_TPLANINDEX"},
          .Edit = "INT_OFFSET",
          .There = "INT_ASPLIT1",
          .Save = QStringLiteral("actSplitSave"),
          .Seed = TodPlanOfGroup2(),
          .EveryKeyShown = true,
          .Lc = 16}},
        {"src/plans/TcdvTodUnit.cpp::SaveCyclePlanRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_SAAPLAN",
          .Key = {"SA_NO", "SA_APLAN", "SA_APLANINDEX"},
          .Edit = "SA_IORATIO",
          .There = "SA_CYCLELENGTH",
          .Save = QStringLiteral("actSplitSave"),
          .Seed = TodPlanOfGroup2(),
          .Rows = QStringLiteral(
              "SELECT SA_NO, SA_APLAN, SA_APLANINDEX FROM SCS_M_SAAPLAN WHERE SA_NO = 2 AND SA_APLAN = 1 AND "
              "SA_APLANINDEX = ?"),
          .EveryKeyShown = true,
          .Lc = 16}},
        {"src/plans/TcdvTodUnit.cpp::SavePhaseRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_INTPHASE",
          .Key = {"INT_LCNO", "INT_PLANCLSS", "INT_PHASENO", "INT_RING"},
          .Edit = "INT_LANE",
          .There = "INT_YELLOW",
          .Save = QStringLiteral("actPhaseSave"),
          .Seed = TodPlanOfGroup2(),
          .Lc = 16}},
        {"src/plans/TodDayPlanUnit.cpp::SaveDayPlanRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_SADPLAN",
          .Key = {"SA_NO", "SA_DPLAN", "SA_DPLANINDEX"},
          .Edit = "SA_OFFSET",
          .There = "SA_STARTMIN",
          .Save = QStringLiteral("actSplitSave"),
          .Seed = TodPlanOfGroup2(),
          .Lc = 16}},
        {"src/plans/TodDayPlanUnit.cpp::SaveSpecialPlanRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_SAHPLAN",
          .Key = {"SA_NO", "SA_HPLANINDEX"},
          .Edit = "SA_DAY",
          .There = "SA_MON",
          .Save = QStringLiteral("actSplitSave"),
          .Seed = TodPlanOfGroup2(),
          .Lc = 16}},
        // (the conflict map: a cell a stored row, every pair shown stored or not)
        {"src/intersection/ConflictMap.cpp::SaveRow",
         {.Window = "TfrmTCDV_E_ConflictMap",
          .Table = "SCS_M_INTCONFLICT",
          .Key = {"INT_LCNO", "INT_YNO", "INT_XNO"},
          .Edit = "INT_CONFLICTYN",
          .There = "INT_CONFLICTYN",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, "
              "INT_XNO, INT_CONFLICTYN) VALUES (16, 0, 5, 0), (16, 0, 6, 0), (16, 1, 3, 1)"),
          .EveryKeyShown = true,
          .Open = OpenConflictMap}},
        // (the conflict map's save makes the stored matrix whole: a row of no pair
        // deleted, with one moved there to another place of no pair or added at one)
        {"src/intersection/ConflictMap.cpp::Complete",
         {.Window = "TfrmTCDV_E_ConflictMap",
          .Table = "SCS_M_INTCONFLICT",
          .Key = {"INT_LCNO", "INT_YNO", "INT_XNO"},
          .Edit = "INT_CONFLICTYN",
          .There = "INT_CONFLICTYN",
          .Seed = QStringLiteral(
              "DELETE FROM SCS_M_INTCONFLICT WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTCONFLICT (INT_LCNO, INT_YNO, "
              "INT_XNO, INT_CONFLICTYN) VALUES (16, 0, 5, 0), (16, 0, 6, 0), (16, 2, 1, 1)"),
          .NewKeys = {0},
          .EveryKeyShown = true,
          .RenumberNamed = true,
          .DeletesRow = true,
          .ReplacesSet = true,
          .Open = OpenConflictMapWhole}},
        // (the movement editor: a map page's arrows, each a phase row's points; an arrow
        // is its phase and ring, so a row moved there to another ring is gone from it)
        {"src/intersection/PhaseMvmt.cpp::TMvmtSaver::WritePoint",
         {.Window = "TfrmTCDV_E_PhaseMvmt",
          .Table = "SCS_M_INTPHASE",
          .Key = {"INT_LCNO", "INT_PLANCLSS", "INT_PHASENO", "INT_RING"},
          .Edit = "INT_HEAD_LAT",
          .There = "INT_HEAD_LAT",
          .Seed = ArrowPoints(),
          .EveryKeyShown = true,
          .Open = OpenArrows}},
        // (the intersection copy: its target's rows replaced by the source's whole, at
        // every key the source has, whatever stood there)
        {"src/intersection/CopyData.cpp::Copy",
         {.Window = "TFormCopyInt",
          .Table = "SCS_M_INTLC",
          .Key = {"INT_LCNO"},
          .Edit = "INT_LCTYPE",
          .There = "INT_SANO",
          .Seed = CopyTarget(),
          .EveryKeyShown = true,
          .MoveWhileAsked = true,
          .ReplacesSet = true,
          .Open = CopyOnto({1001}, QStringLiteral("SELECT INT_LCTYPE FROM SCS_M_INTLC WHERE INT_LCNO = 16"))}},
        {"src/foundation/QuorvalSql.cpp::CopyTable",
         {.Window = "TFormCopyInt",
          .Table = "SCS_M_INTPHASE",
          .Key = {"INT_LCNO", "INT_PLANCLSS", "INT_PHASENO", "INT_RING"},
          .Edit = "INT_FLOWNUMBER",
          .There = "INT_YELLOW",
          .Seed = CopyTarget(),
          .EveryKeyShown = true,
          .MoveWhileAsked = true,
          .ReplacesSet = true,
          .NamedAsItsSet = true,
          .Open = CopyOnto({1001, 1, 1, 1},
                           QStringLiteral("SELECT INT_FLOWNUMBER FROM SCS_M_INTPHASE WHERE INT_LCNO = 16 AND "
                                          "INT_PLANCLSS = 1 AND INT_PHASENO = 1 AND INT_RING = 1"))}},
        // (a virtual intersection's phases are its main one's: 903, another intersection
        // alike, made virtual of 901 has its phases replaced whole)
        {"src/intersection/TcdvMaster.cpp::CopyMainPhases",
         {.Window = "TfrmTCDV_E_Master",
          .Table = "SCS_M_INTPHASE",
          .Key = {"INT_LCNO", "INT_PLANCLSS", "INT_PHASENO", "INT_RING"},
          .Edit = "INT_FLOWNUMBER",
          .There = "INT_YELLOW",
          .Seed
          = MainAndVirtual()
              + QStringLiteral(
                  "; CREATE TEMPORARY TABLE LIKE_LC AS SELECT * FROM SCS_M_INTLC WHERE INT_LCNO = 41; UPDATE LIKE_LC "
                  "SET INT_LCNO = 903, MAIN_LCNO = 0, INT_NAME = 'other'; INSERT INTO SCS_M_INTLC SELECT * FROM "
                  "LIKE_LC; DROP TEMPORARY TABLE LIKE_LC")
              + QStringLiteral("; DELETE FROM SCS_M_INTPHASE WHERE INT_LCNO IN (901, 902, 903); INSERT INTO "
                               "SCS_M_INTPHASE (INT_LCNO, INT_RING, INT_PHASENO, INT_PLANCLSS, INT_FLOWNUMBER, "
                               "INT_YELLOW) VALUES (901, 1, 1, 1, 1, 3), (902, 1, 1, 1, 1, 3), (903, 1, 1, 1, 5, 4), "
                               "(903, 1, 2, 1, 6, 4)"),
          .EveryKeyShown = true,
          .RenumberNamed = true,
          .ReplacesSet = true,
          .Open = OpenMaster}},
        // (a renumber moves every row of the intersection to the number typed, read as
        // the operator agrees to it: the master list shows none of a phase row's
        // columns, so one deleted there stays deleted)
        {"src/intersection/TcdvMaster.cpp::Renumber",
         {.Window = "TfrmTCDV_E_Master",
          .Table = "SCS_M_INTPHASE",
          .Key = {"INT_LCNO", "INT_PLANCLSS", "INT_PHASENO", "INT_RING"},
          .Edit = "INT_LCNO",
          .There = "INT_YELLOW",
          .Seed = IntersectionToRenumber(),
          .DeletedStaysDeleted = true,
          .MoveWhileAsked = true,
          .HeldUntilSaving = true,
          .Open = OpenRenumber,
          .Unseed =
              [] {
                  QVERIFY(Exec(IntersectionToRenumber()
                               + QStringLiteral("; DELETE FROM SCS_M_INTLC WHERE "
                                                "INT_LCNO = 903; DELETE FROM "
                                                "SCS_M_INTPHASE WHERE INT_LCNO = 903")));
              }}},
        // (a route's direction: its links a set in order, each told apart by its link,
        // written again whole; a link of the set another console replaced by another
        // is named deleted beside the one added)
        {"src/network/PpcRoute.cpp::SaveLinks",
         {.Window = "TPPCLinkForm",
          .Table = "SCS_M_PPCLINK",
          .Key = {"RING_SEL", "LINK_SEQ", "LINK_ID"},
          .Edit = "LINK_LEN",
          .There = "LINK_LEN",
          .Seed = RouteOfOneLink(),
          .EveryKeyShown = true,
          .RenumberNamed = true,
          .ReplacesSet = true,
          .Open = OpenRoute(false)}},
        // (a direction's points, each with its stop entries; a point the window read and
        // another console deleted stored again by a writer of the save's own, one it
        // renumbered written over at its number now)
        {"src/network/PpcRoute.cpp::SaveDetails", routePoints},
        {"src/network/PpcRoute.cpp::StoreReadPointAgain", routePoints},
        // (the week: a list a weekday, each weekday shown stored or not)
        {"src/plans/TodDayPlanUnit.cpp::SaveWeekPlanRow",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_SAWPLAN",
          .Key = {"SA_NO", "SA_WEEK"},
          .Edit = "SA_DPLAN",
          .There = "SA_DPLAN",
          .Seed = TodPlanOfGroup2()
              + QStringLiteral("; INSERT INTO SCS_M_SADPLAN (SA_NO, SA_DPLAN, SA_DPLANINDEX, SA_STARTHOUR, SA_CYCLE) "
                               "VALUES (2, 2, 1, 0, 1), (2, 3, 1, 0, 1)"),
          .EveryKeyShown = true,
          .Open = OpenWeek}},
        // (the group membership page: a tree of groups and their members, no grid of a
        // row's own; its saves clear and write again the map nodes of the group)
        {"src/plans/SaMembers.cpp::MoveToGroup",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_INTLC",
          .Key = {"INT_LCNO"},
          .Edit = "INT_SANO",
          .There = "INT_SANO",
          .Seed = MembersOfGroups3And4(),
          .DeletedStaysDeleted = true,
          .Open = MembersPage(TMembersEdit::Drop)}},
        {"src/plans/SaMembers.cpp::SaveMembers",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_INTLC",
          .Key = {"INT_LCNO"},
          .Edit = "INT_SAINDEX",
          .There = "INT_SAINDEX",
          .Seed = MembersOfGroups3And4(),
          .DeletedStaysDeleted = true,
          .Open = MembersPage(TMembersEdit::Order)}},
        {"src/plans/SaMembers.cpp::SaveGroupRow",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_SAOPERATE",
          .Key = {"SA_NO"},
          .Edit = "SA_NAME",
          .There = "SA_NAME",
          .Seed = MembersOfGroups3And4(),
          .Open = MembersPage(TMembersEdit::GroupName)}},
        {"src/plans/SaMembers.cpp::ResetOutline",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_SAOPERATE",
          .Key = {"SA_NO"},
          .Edit = "SA_LATLNGS",
          .There = "SA_LATLNGS",
          .Seed
          = MembersOfGroups3And4() + QStringLiteral("; UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'ours' WHERE SA_NO = 3"),
          .DeletedStaysDeleted = true,
          .Open = MembersPage(TMembersEdit::Outline)}},
        // (the map nodes of a group, cleared with its members' save: the group's nodes as
        // they stand, a set by the group; a node taken out of the group there is left
        // alone, tst_writer_consoles::groupNodesAskAboutNodesAnotherConsoleTouched)
        {"src/plans/SaMembers.cpp::ClearGroupNodes",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_NODE",
          .Key = {"NODE_ID"},
          .Edit = "NODE_SANO",
          .There = "NODE_NAME",
          .Seed = MembersOfGroups3And4()
              + QStringLiteral("; UPDATE SCS_M_NODE SET NODE_SANO = NULL WHERE NODE_SANO = 3; UPDATE SCS_M_NODE SET "
                               "NODE_SANO = 3 WHERE NODE_ID IN ('1220000023', '1220000024')"),
          .EveryKeyShown = true,
          .DeletedStaysDeleted = true,
          .ReplacesSet = true,
          .Open = MembersPage(TMembersEdit::Nodes)}},
        // (the prohibited hours: every column of the key, so the edit and the other
        // console's change each move the band to another key)
        {"src/network/AppRegisters.cpp::SaveProhibitionRow",
         {.Window = "TAppEmergencyProhibitionForm",
          .Table = "SCS_M_APP_PROHIBITION",
          .Key = {"TO_TIME", "FROM_TIME"},
          .Edit = "TO_TIME_MM",
          .There = "TO_TIME",
          .Seed = ProhibitedBands(),
          .NewKeys = {QStringLiteral("07:00:00")},
          .Stored = "TO_TIME",
          .Open = OpenProhibitedBands}},
        // (the TOD editor's copies: a target plan's rows replaced by the plan shown, at
        // every index the plan has, whatever stood there; each of its rows named by its
        // index, one renumbered there named so)
        {"src/plans/TcdvTodUnit.cpp::WritePlanRows",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_INTTPLAN",
          .Key = {"INT_LCNO", "INT_TPLAN", "INT_TPLANINDEX"},
          .Edit = "INT_OFFSET",
          .There = "INT_ASPLIT1",
          .Seed = PlansToCopy(),
          .NewKeys = {5},
          .EveryKeyShown = true,
          .RenumberNamed = true,
          .MoveWhileAsked = true,
          .ReplacesSet = true,
          .Open = CopyPlanOnto(true, {16, 2, 1},
                               QStringLiteral("SELECT INT_OFFSET FROM SCS_M_INTTPLAN WHERE INT_LCNO = 16 AND "
                                              "INT_TPLAN = 1 AND INT_TPLANINDEX = 1"))}},
        {"src/plans/TodDayPlanUnit.cpp::CopyDayPlan",
         {.Window = "TFormTcdvTod",
          .Table = "SCS_M_SADPLAN",
          .Key = {"SA_NO", "SA_DPLAN", "SA_DPLANINDEX"},
          .Edit = "SA_OFFSET",
          .There = "SA_STARTHOUR",
          .Seed = PlansToCopy(),
          .NewKeys = {5},
          .EveryKeyShown = true,
          .RenumberNamed = true,
          .MoveWhileAsked = true,
          .ReplacesSet = true,
          .Open = CopyPlanOnto(false, {2, 3, 1},
                               QStringLiteral("SELECT SA_OFFSET FROM SCS_M_SADPLAN WHERE SA_NO = 2 AND SA_DPLAN = 1 "
                                              "AND SA_DPLANINDEX = 1"))}},
        // (the group's outline drawn on the map page, written with the members' save as
        // the stored rows the page read: a stored row of its own)
        {"src/core/grid/StoredRows.cpp::TStoredRows::Write",
         {.Window = "TfrmSA_E_Conf",
          .Table = "SCS_M_SAOPERATE",
          .Key = {"SA_NO"},
          .Edit = "SA_LATLNGS",
          .There = "SA_LATLNGS",
          .Seed
          = MembersOfGroups3And4() + QStringLiteral("; UPDATE SCS_M_SAOPERATE SET SA_LATLNGS = 'ours' WHERE SA_NO = 3"),
          .DeletedStaysDeleted = true,
          .Open = MembersPage(TMembersEdit::Drawn)}},
        // (the network editor on the small network: a set of nodes, links and their
        // points compared as a set, another console's renumber followed by the note a
        // console of the network leaves with it)
        {"src/network/NetworkData.cpp::WritePointRows",
         {.Window = "TFormOvikEditor",
          .Table = "SCS_M_NODE",
          .Key = {"NODE_ID"},
          .Edit = "NODE_NAME",
          .There = "NODE_LAT",
          .Seed = SmallNetwork(),
          .Open = OpenNetwork(TNetworkEdit::NodeName),
          .Beside = {{TMove::Renumbers,
                      "UPDATE SCS_M_LINK SET NODE_FID = ? WHERE NODE_FID = ?; UPDATE SCS_M_LINK SET NODE_TID = ? "
                      "WHERE NODE_TID = ?; INSERT INTO SCS_M_NET_GONE (KIND, PRINT_MD5, ID) VALUES ('RNOD', ?, ?)"}},
          .Unseed = DemoNetworkBack}},
        {"src/network/NetworkData.cpp::Write",
         {.Window = "TFormOvikEditor",
          .Table = "SCS_M_LINK",
          .Key = {"LINK_ID"},
          .Edit = "NODE_TID",
          .There = "LINK_LENGTH",
          .Seed = SmallNetwork(),
          .Open = OpenNetwork(TNetworkEdit::LinkEnd),
          .Beside = {{TMove::Deletes, "DELETE FROM SCS_M_LINK_DETAIL WHERE LINK_ID IN (?, ?)"},
                     {TMove::Renumbers,
                      "UPDATE SCS_M_LINK_DETAIL SET LINK_ID = ? WHERE LINK_ID = ?; INSERT INTO SCS_M_NET_GONE (KIND, "
                      "PRINT_MD5, ID) VALUES ('RLIN', ?, ?)"},
                     {TMove::Inserts,
                      "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) SELECT ?, NUM, "
                      "GROUP_NUM, POINT_LAT, POINT_LNG FROM SCS_M_LINK_DETAIL WHERE LINK_ID = ?"}},
          .Unseed = DemoNetworkBack}},
        // (the merge window's one save writes the join variables beside the merge rows)
        {"src/plans/GroupStore.cpp::SaveJoinVariables", merge},
    };
    return drivers;
}

// Writers of the list without a driver yet, each with what it would take.
const QHash<QString, QString> &NoDriverYet()
{
    static const QString layer = QStringLiteral(
        "the node and link layer rows are worked out from the network's rows under the network's lock and compared "
        "by their names only (a layer is no row an operator edits, the save patches the layer as stored): the "
        "outcomes of a row of its own (asked, or the other console's row as it left it) do not apply to another "
        "console's change of a layer's text; the node and link drivers above run the saves that write them");
    static const QHash<QString, QString> missing{
        {"src/network/NetworkData.cpp::StoreLayerRow", layer},
    };
    return missing;
}

// Writers whose driver fails today for what is not bound or not told apart yet, by
// writer, or by writer and move ("path::function inserts"), each with what fails;
// the entry goes once the writer or its driver is mended.
const QHash<QString, QString> &NotYetBound()
{
    static const QHash<QString, QString> loses{};
    return loses;
}

// Faults of a writer this test found that are not mended yet, by writer and move:
// the checks that fail for them are expected to fail (and fail the test once they
// pass, so the entry goes with the fault).
const QHash<QString, QString> &KnownFaults()
{
    static const QHash<QString, QString> known{};
    return known;
}

// A move's name in the keys of the maps above ("path::function inserts").
QString MoveName(TMove move)
{
    static const char *const names[] = {"changes", "deletes", "renumbers", "inserts"};
    return QLatin1String(names[int(move)]);
}

// The heading under which the question names the row of each move.
const char *HeadingOf(TMove move)
{
    switch (move) {
    case TMove::Changes:
        return "strStaleChanged";
    case TMove::Deletes:
        return "strStaleDeleted";
    case TMove::Renumbers:
        return "strStaleRenumbered";
    case TMove::Inserts:
        return "strStaleAdded";
    }
    return "";
}

// The statement check's list of writers: "path::function" and the rest of its line.
QList<std::pair<QString, QString>> ListedWriters(QString *error)
{
    const QString source = TestDb::sourceDir();
    QProcess check;
    check.start(QStringLiteral("python3"),
                {source + QStringLiteral("/tests/layering/check_writers.py"), QStringLiteral("--list"),
                 source + QStringLiteral("/src")});
    if (!check.waitForFinished(-1) || check.exitCode() != 0) {
        *error = QStringLiteral("the statement check's list does not run: ")
            + QString::fromUtf8(check.readAllStandardError());
        return {};
    }
    QList<std::pair<QString, QString>> out;
    for (const QString &line :
         QString::fromUtf8(check.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
    if (out.isEmpty())
        *error = QStringLiteral("the statement check lists no writer");
    return out;
}

QSqlDatabase OwnDb()
{
    return TestDb::open(QString::fromLatin1(kDb), QString::fromLatin1(kDb) + QStringLiteral("_check"));
}

QString KeyWhere(const QStringList &key)
{
    QStringList parts;
    for (const QString &k : key)
        parts << QStringLiteral("`%1` = ?").arg(k);
    return parts.join(QStringLiteral(" AND "));
}

// A stored row whole (empty when no row has the key).
// (the key's values written into the statement: a prepared statement's buffer for a
// column of a link's geometry is of the largest such column, gigabytes)
QSqlRecord Stored(const TDriver &d, const QVariantList &key)
{
    QSqlDatabase db = OwnDb();
    QStringList parts;
    for (int i = 0; i < d.Key.size() && i < key.size(); ++i) {
        QSqlField field(d.Key.at(i), QMetaType(QMetaType::QString));
        field.setValue(key.at(i).toString());
        parts << QStringLiteral("`%1` = %2").arg(d.Key.at(i), db.driver()->formatValue(field));
    }
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(d.Table, parts.join(QStringLiteral(" AND "))))
            && q.next()
        ? q.record()
        : QSqlRecord();
}

QString Text(const QSqlRecord &r)
{
    QStringList cells;
    for (int f = 0; f < r.count(); ++f)
        cells << r.fieldName(f) + QLatin1Char('=')
                + (r.isNull(f) ? QStringLiteral("NULL") : r.value(f).toString().left(40));
    return cells.join(QLatin1Char(';'));
}

// Runs a statement with its placeholders bound in order on the connection `name`.
// The connection `name` of the test's own, opened once (a transaction held on it stays).
QSqlDatabase Connection(const QString &name)
{
    const QString connection = QString::fromLatin1(kDb) + name;
    if (QSqlDatabase::contains(connection))
        if (QSqlDatabase db = QSqlDatabase::database(connection, false); db.isOpen())
            return db;
    return TestDb::open(QString::fromLatin1(kDb), connection);
}

bool Run(const QString &name, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(Connection(name));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

bool Insert(const QString &name, const QString &table, const QSqlRecord &r)
{
    QStringList names, marks;
    QVariantList values;
    for (int f = 0; f < r.count(); ++f) {
        names << QStringLiteral("`%1`").arg(r.fieldName(f));
        marks << QStringLiteral("?");
        values << r.value(f);
    }
    return Run(name,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               values);
}

// Values a cell of this value may take besides it.
QList<QVariant> OtherValues(const QVariant &old)
{
    bool number = false;
    const qlonglong n = old.toLongLong(&number);
    if (number && !old.toString().isEmpty())
        return {n + 1, n - 1, n + 2, n + 10, n + 50, n + 100, 1, 2, 3};
    const QString t = old.toString();
    const QString stem = t.left(qMax(0, t.size() - 1));
    return {stem + QStringLiteral("7"), stem + QStringLiteral("8"), stem + QStringLiteral("9"),
            t + QStringLiteral("1")};
}

} // namespace

class TestWritersListed : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // The grid of the window showing the column `edit` with a key as loaded, once it
    // shows two rows read.
    TGridView *LoadedGrid(QWidget *w, const QString &edit)
    {
        const auto find = [&]() -> TGridView * {
            for (TGridView *v : w->findChildren<TGridView *>()) {
                TGridModel *m = v->GridModel();
                if (m && !m->ReadOnly() && m->KeyValueIdx() >= 0 && m->StateIdx() >= 0 && m->ColumnIndex(edit) >= 0)
                    return v;
            }
            return nullptr;
        };
        TGridView *grid = find();
        auto *base = qobject_cast<TfrmBaseGrid *>(w);
        if (base && grid && KeyedRecords(grid->GridModel()).isEmpty()) {
            base->SetSearched(true);
            base->actSearchExecute();
        }
        (void)QTest::qWaitFor(
            [&] {
                grid = find();
                return grid && KeyedRecords(grid->GridModel()).size() >= 2;
            },
            kLoadMs);
        return grid && KeyedRecords(grid->GridModel()).size() >= 2 ? grid : nullptr;
    }

    // A key beside `key` no stored row holds: its last part moved.
    QVariantList FreeKey(const TDriver &d, const QVariantList &key)
    {
        for (const QVariant &v : d.NewKeys + OtherValues(key.last())) {
            QVariantList at = key;
            at.last() = v;
            if (Stored(d, at).isEmpty())
                return at;
        }
        return {};
    }

    // The grid driver's window: it reads, the row edited is picked, and the edit and
    // the save are those of a grid cell and the window's save action.
    void OpenGrid(const TDriver &d, TScene *scene)
    {
        QPointer<QWidget> &w = scene->Window;
        w = CreateWindow(d.Window, d.Lc ? d.Lc : LcOf(d.Window, kLc));
        QVERIFY2(w, qPrintable(d.Window + QStringLiteral(": no window")));
        QCoreApplication::processEvents();
        TGridView *grid = LoadedGrid(w, d.Edit);
        if (!grid) {
            // (the grids the window has, with their columns, to say which it shows)
            QStringList grids;
            for (TGridView *v : w->findChildren<TGridView *>()) {
                QStringList columns;
                for (int c = 0; v->GridModel() && c < v->GridModel()->ColumnCount(); ++c)
                    columns << v->GridModel()->Column(c).Name;
                grids << v->objectName() + QStringLiteral(" (%1 rows read): ").arg(KeyedRecords(v->GridModel()).size())
                        + columns.join(QLatin1Char(','));
            }
            QFAIL(qPrintable(d.Window + QStringLiteral(": no grid showing %1 with two rows read; ").arg(d.Edit)
                             + grids.join(QStringLiteral(" / "))));
        }
        TGridModel *m = grid->GridModel();
        int rec = KeyedRecords(m).first();
        for (int r : KeyedRecords(m))
            rec = d.Row.isValid() && m->KeyValue(r).Parts().last() == d.Row ? r : rec;
        QVariantList key = m->KeyValue(rec).Parts();
        if (!d.Rows.isEmpty()) {
            // the row written as a consequence, by the test's own query
            QSqlQuery q(OwnDb());
            q.prepare(d.Rows);
            q.addBindValue(key.last());
            QVERIFY2(q.exec() && q.next(),
                     qPrintable(d.Rows + QStringLiteral(": no row written beside ") + m->KeyValue(rec).Text()));
            key.clear();
            for (int i = 0; i < d.Key.size(); ++i)
                key << q.value(i);
        }
        QVERIFY2(key.size() == d.Key.size(),
                 qPrintable(QStringLiteral("the grid's key %1 is not %2 of %3")
                                .arg(m->KeyValue(rec).Text(), d.Key.join(','), d.Table)));
        scene->Key = key;
        const int col = m->ColumnIndex(d.Edit);
        // (a bit shown as a cell is set or cleared, nothing else)
        scene->Edit = [=](const QVariant &theirs, const QSqlRecord &read) {
            const QVariant cell = m->Value(rec, col);
            const QList<QVariant> values = d.Bit ? QList<QVariant>{cell.toInt() ? 0 : 1} : OtherValues(cell);
            for (const QVariant &v : values)
                if (v.toString() != theirs.toString() && m->setData(m->index(rec, col), v, Qt::EditRole)
                    && m->Value(rec, col).toString() != read.value(d.Edit).toString())
                    return m->Value(rec, col);
            return QVariant();
        };
        scene->Save = [=, this] {
            QAction *save = w ? w->findChild<QAction *>(d.Save) : nullptr;
            QVERIFY2(save, qPrintable(d.Save + QStringLiteral(": no save action")));
            const int from = boxes->count();
            save->setEnabled(true);
            save->trigger();
            (void)QTest::qWaitFor([&] { return !m->HasChanges() || boxes->count() > from; }, kLoadMs);
        };
    }

    // The shared case: the window reads (by the driver's Open, else as a grid), the
    // other console makes its move, this console edits the row and saves, answering
    // `yes` to the question about rows another console touched.
    void AgainstAnotherConsole(const QString &writer, const TDriver &d, TMove move, bool yes)
    {
        const QString seed = d.Seed.isEmpty() ? Seeds().value(d.Window) : d.Seed;
        if (!seed.isEmpty())
            QVERIFY2(Exec(seed), "the seed failed");
        TScene scene;
        if (d.Open)
            d.Open(*this, &scene);
        else
            OpenGrid(d, &scene);
        if (QTest::currentTestFailed())
            return;
        const QVariantList key = scene.Key;
        const QSqlRecord read = Stored(d, key);
        QVERIFY2(!read.isEmpty(), qPrintable(TRowKey(key).Text() + QStringLiteral(" not stored in ") + d.Table));
        // the other console's move, on a connection of its own (a change of a column of
        // the key moves the row to another key: a renumber, named as one)
        const qsizetype thereAt = d.Key.indexOf(d.There);
        const bool movesKey = move == TMove::Renumbers || (move == TMove::Changes && thereAt >= 0);
        QVariantList moved = move == TMove::Renumbers || move == TMove::Inserts ? FreeKey(d, key) : key;
        QVERIFY2(!moved.isEmpty(), "no free key beside the row's");
        QVariant theirs;
        QSqlRecord left; // the row the other console leaves at `moved`
        const QString there = d.HeldUntilSaving ? QStringLiteral("_held") : QStringLiteral("_other");
        QObject holding; // (the held move's commit, once the save runs)
        bool held = false;
        const auto commitHeld = [&] {
            if (!std::exchange(held, false))
                return;
            QVERIFY(Connection(there).commit());
            left = Stored(d, moved);
        };
        const auto putBack = qScopeGuard([&] {
            if (std::exchange(held, false))
                Connection(there).rollback();
            boxes->setResponderForTest(
                [](const TMsgDlgRequest &r) { return r.kind == mkQuestion ? int(mrNo) : int(mrOk); });
            CloseAll();
            boxes->setResponderForTest({});
            for (const QVariantList &k : {key, moved})
                Run(QStringLiteral("_other"), QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.Table, KeyWhere(d.Key)),
                    k);
            Insert(QStringLiteral("_other"), d.Table, read);
            if (d.Unseed)
                d.Unseed();
        });
        const auto moveThere = [&] {
            if (d.HeldUntilSaving) {
                QVERIFY(Connection(there).transaction());
                held = true;
            }
            switch (move) {
            case TMove::Changes:
                for (const QVariant &v : OtherValues(read.value(d.There))) {
                    if (thereAt >= 0 && !theirs.isValid()) {
                        moved = key;
                        moved[thereAt] = v;
                        if (!Stored(d, moved).isEmpty())
                            continue;
                    }
                    if (!theirs.isValid()
                        && Run(there,
                               QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(d.Table, d.There, KeyWhere(d.Key)),
                               QVariantList{v} + key))
                        theirs = v;
                }
                QVERIFY2(theirs.isValid(), "the other console's change failed");
                break;
            case TMove::Deletes:
                QVERIFY(Run(there, QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.Table, KeyWhere(d.Key)), key));
                break;
            case TMove::Renumbers:
                QVERIFY(
                    Run(there,
                        QStringLiteral("UPDATE %1 SET `%2` = ? WHERE %3").arg(d.Table, d.Key.last(), KeyWhere(d.Key)),
                        QVariantList{moved.last()} + key));
                break;
            case TMove::Inserts: {
                QSqlRecord added = read;
                added.setValue(d.Key.last(), moved.last());
                QVERIFY(Insert(there, d.Table, added));
                break;
            }
            }
            for (const QString &sql : d.Beside.value(move).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QVERIFY(Run(there, sql, QVariantList{moved.last(), key.last()}.mid(0, sql.count(QLatin1Char('?')))));
            if (held) {
                // committed once a statement of the save waits for the rows it holds (the
                // row the other console leaves is read then)
                auto *waiting = new QTimer(&holding);
                QObject::connect(waiting, &QTimer::timeout, &holding, [&, waiting] {
                    QSqlQuery q(OwnDb());
                    q.exec(QStringLiteral("SHOW FULL PROCESSLIST"));
                    while (q.next()) {
                        const QString sql = q.value(QStringLiteral("Info")).toString();
                        if (sql.contains(d.Table, Qt::CaseInsensitive)
                            && (sql.contains(QLatin1String("FOR UPDATE"), Qt::CaseInsensitive)
                                || !sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))) {
                            waiting->stop();
                            commitHeld();
                            return;
                        }
                    }
                });
                waiting->start(10);
                return;
            }
            left = Stored(d, moved);
        };
        // this console edits the row and saves; the other console makes its move
        // before, or while the save's first question is open for a window that reads
        // its rows then
        if (!d.MoveWhileAsked) {
            moveThere();
            if (QTest::currentTestFailed())
                return;
        }
        const QVariant mine = scene.Edit(theirs, read);
        QVERIFY2(mine.isValid(), qPrintable(d.Edit + QStringLiteral(" takes no other value")));
        const int from = boxes->count();
        bool moving = !d.MoveWhileAsked;
        boxes->setResponderForTest([&](const TMsgDlgRequest &r) {
            if (IsStaleQuestion(r))
                return int(yes ? mrYes : mrNo);
            if (r.kind == mkQuestion && !moving) {
                moving = true;
                moveThere();
            }
            return r.kind == mkQuestion ? int(mrYes) : int(mrOk);
        });
        scene.Save();
        QCoreApplication::processEvents();
        commitHeld();
        boxes->setResponderForTest({});
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(moving, "the save asked nothing before it read");
        const QString leftText = Text(left);
        QString question;
        QStringList shown;
        int questions = 0;
        for (const TMsgDlgRequest &r : boxes->requests().mid(from)) {
            question = IsStaleQuestion(r) ? r.text : question;
            questions += IsStaleQuestion(r) ? 1 : 0;
            shown << r.text + QLatin1Char(' ') + r.detail;
        }
        // what is stored, read by the test's own connection
        const QSqlRecord atKey = Stored(d, key);
        const QSqlRecord atMoved = Stored(d, moved);
        // where this console's edit stands (a row whose edit moves it: at its new key)
        const QSqlRecord atEdit = scene.EditKey.isEmpty() ? atKey : Stored(d, scene.EditKey);
        const QString what = QStringLiteral("%1 (%2 in %3, row %4, there %5 → %6; boxes: %7; stored at the row's key: "
                                            "%8; at the key there: %9)")
                                 .arg(writer, d.Window, d.Table, TRowKey(key).Text(), TRowKey(moved).Text(), leftText,
                                      shown.join(QLatin1String(" / ")), Text(atKey), Text(atMoved));
        QVERIFY2(questions <= 1, qPrintable("asked more than once: " + what));
        const auto same = [](const QSqlRecord &a, const QSqlRecord &b) { return Text(a) == Text(b); };
        // whether a stored row holds this console's edit
        const auto shows = [&](const QSqlRecord &r) {
            const QString column = d.Stored.isEmpty() ? d.Edit : d.Stored;
            // (an edit that clears a column stores NULL: an empty text from the window)
            if (!d.Bit && !r.isEmpty() && r.isNull(column))
                return mine.toString().isEmpty();
            return d.Bit ? r.value(column).toString() != read.value(column).toString()
                         : r.value(column).toString() == mine.toString();
        };
        if (questions == 0) {
            // nothing of the other console's is lost
            switch (movesKey ? TMove::Renumbers : move) {
            case TMove::Changes:
                QVERIFY2(!atKey.isEmpty() && atKey.value(d.There).toString() == theirs.toString(),
                         qPrintable("the other console's change lost without a question: " + what));
                break;
            case TMove::Deletes:
                QVERIFY2(atKey.isEmpty(), qPrintable("the other console's delete lost without a question: " + what));
                break;
            case TMove::Renumbers:
                QVERIFY2(atKey.isEmpty() && !atMoved.isEmpty(),
                         qPrintable("the other console's renumber lost without a question: " + what));
                break;
            case TMove::Inserts:
                QVERIFY2(same(atMoved, left), qPrintable("the other console's row lost without a question: " + what));
                // (a row added beside touches nothing of this one's: the edit is stored)
                QVERIFY2(!atEdit.isEmpty() && shows(atEdit), qPrintable("this console's edit not stored: " + what));
                break;
            }
            return;
        }
        // one question, naming what happened there
        const QString known = KnownFaults().value(writer + QLatin1Char(' ') + MoveName(move));
        if (!known.isEmpty())
            QEXPECT_FAIL("", qPrintable(known), Continue);
        // (a row moved to another row's key of another table is gone from this one's)
        const TMove named = d.NamedAsItsSet                   ? TMove::Changes
            : d.EveryKeyShown && !d.RenumberNamed && movesKey ? TMove::Deletes
            : movesKey                                        ? TMove::Renumbers
                                                              : move;
        QVERIFY2(
            !Section(question, StaleText(HeadingOf(named))).isEmpty(),
            qPrintable(
                QStringLiteral("the question does not name the row under \"%1\": ").arg(StaleText(HeadingOf(named)))
                + what));
        if (yes) {
            // the row as this window shows it, once: a row renumbered there is written over,
            // at the number it stands under there or at the one this window shows
            if (movesKey && !scene.EditKey.isEmpty()) {
                // the edit moves the row too: the row renumbered there is written over,
                // at this window's key or at its new one with this window's edit, never
                // kept beside it
                QVariantList there = moved;
                for (int i = 0; i < key.size(); ++i)
                    if (scene.EditKey.at(i).toString() != key.at(i).toString())
                        there[i] = scene.EditKey.at(i);
                // (the same key where the edit and the other console moved the same part)
                const bool apart = TRowKey(there).Text() != TRowKey(scene.EditKey).Text();
                const QSqlRecord atThere = Stored(d, there);
                if (!known.isEmpty())
                    QEXPECT_FAIL("", qPrintable(known), Continue);
                QVERIFY2(atKey.isEmpty() && atMoved.isEmpty() && (!apart || atEdit.isEmpty() || atThere.isEmpty()),
                         qPrintable("Yes stored the row renumbered there a second time: " + what
                                    + QStringLiteral("; at the edit's key: %1; at the key there with the edit: %2")
                                          .arg(Text(atEdit), Text(atThere))));
                const QSqlRecord &now = atEdit.isEmpty() ? atThere : atEdit;
                QVERIFY2(!now.isEmpty() && shows(now),
                         qPrintable("Yes did not store the row as this window shows it: " + what));
                return;
            }
            if (movesKey && !d.EveryKeyShown) {
                if (!known.isEmpty())
                    QEXPECT_FAIL("", qPrintable(known), Continue);
                QVERIFY2(atKey.isEmpty() || atMoved.isEmpty(),
                         qPrintable("Yes stored the row renumbered there a second time: " + what));
                const QSqlRecord &now = atKey.isEmpty() ? atMoved : atKey;
                QVERIFY2(!now.isEmpty() && shows(now),
                         qPrintable("Yes did not store the row as this window shows it: " + what));
                return;
            }
            // (a row written as a consequence and deleted there is no row of the window's to
            // store again)
            if (d.DeletesRow)
                QVERIFY2(atKey.isEmpty(), qPrintable("Yes left the row this save deletes: " + what));
            else if ((d.Rows.isEmpty() && !d.DeletedStaysDeleted) || named != TMove::Deletes)
                QVERIFY2(!atEdit.isEmpty() && shows(atEdit),
                         qPrintable("Yes did not store the row as this window shows it: " + what));
            if (movesKey)
                QVERIFY2(same(atMoved, left) || d.ReplacesSet,
                         qPrintable("Yes wrote over the row moved there: " + what));
            if (move == TMove::Inserts && d.HandsOn) {
                // the row added there takes the edited value, and nothing else of this console's
                QSqlRecord handed = left;
                handed.setValue(d.Edit, atMoved.value(d.Edit));
                QVERIFY2(shows(atMoved) && same(atMoved, handed),
                         qPrintable("Yes did not hand the edit on to the row added there alone: " + what));
            } else if (move == TMove::Inserts) {
                QVERIFY2(same(atMoved, left) || atMoved.isEmpty() || d.ReplacesSet,
                         qPrintable("Yes left the other console's row half written: " + what));
            }
            return;
        }
        // No: the other console's rows as it left them
        switch (movesKey ? TMove::Renumbers : move) {
        case TMove::Changes:
            QVERIFY2(same(atKey, left), qPrintable("No did not keep the other console's change: " + what));
            break;
        case TMove::Deletes:
            QVERIFY2(atKey.isEmpty(), qPrintable("No did not keep the other console's delete: " + what));
            break;
        case TMove::Renumbers:
            QVERIFY2(atKey.isEmpty() && same(atMoved, left),
                     qPrintable("No did not keep the other console's renumber: " + what));
            break;
        case TMove::Inserts:
            QVERIFY2(same(atMoved, left), qPrintable("No did not keep the other console's row: " + what));
            break;
        }
    }

private slots:
    // Each writer named in the tables above is one of the list: an entry outliving its
    // writer fails by name.
    void everyEntryNamesAListedWriter()
    {
        QString error;
        QSet<QString> listed;
        for (const auto &[writer, rest] : ListedWriters(&error))
            listed.insert(writer);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QHash<QString, QString> *names : {&NoDriverYet(), &NotYetBound(), &KnownFaults()})
            for (auto it = names->cbegin(); it != names->cend(); ++it)
                QVERIFY2(listed.contains(it.key().section(QLatin1Char(' '), 0, 0)),
                         qPrintable(it.key() + QStringLiteral(": no such writer listed")));
        for (auto it = Drivers().cbegin(); it != Drivers().cend(); ++it)
            QVERIFY2(listed.contains(it.key()), qPrintable(it.key() + QStringLiteral(": no such writer listed")));
    }

    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        UseArrowPages(&ArrowPage());
        TOvikEditorHost network = OvikEditorHostOfProgram();
        network.MakePage = [](QWidget *, QWidget *) {
            NetworkPage() = std::make_shared<TRecordingLoadPage>();
            NetworkPage()->Hang = true;
            return std::static_pointer_cast<IMapBridge>(NetworkPage());
        };
        network.TakeReadyPage = nullptr;
        network.WindowClosed = nullptr;
        SetOvikEditorHost(network);
    }

    void cleanupTestCase() { StopConsole(); }

    void init()
    {
        boxes->clear();
        CloseAll();
    }

    // Each writer of the statement check's list against each move of another
    // console, answered Yes and No.
    void everyListedWriterAgainstAnotherConsole_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<int>("move");
        QTest::addColumn<bool>("yes");
        QString error;
        const auto writers = ListedWriters(&error);
        if (!error.isEmpty()) {
            QTest::newRow("the statement check's list") << QString() << error << -1 << false;
            return;
        }
        const QList<std::pair<TMove, const char *>> moves{{TMove::Changes, "changes"},
                                                          {TMove::Deletes, "deletes"},
                                                          {TMove::Renumbers, "renumbers"},
                                                          {TMove::Inserts, "inserts beside"}};
        for (const auto &[writer, listed] : writers) {
            if (!Drivers().contains(writer)) {
                QTest::newRow(qPrintable(writer)) << writer << listed << -1 << false;
                continue;
            }
            for (const auto &[move, name] : moves)
                for (const bool yes : {true, false})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1: there %2, %3")
                            .arg(writer, QLatin1String(name), yes ? QStringLiteral("Yes") : QStringLiteral("No"))))
                        << writer << listed << int(move) << yes;
        }
    }

    void everyListedWriterAgainstAnotherConsole()
    {
        QFETCH(QString, writer);
        QFETCH(QString, listed);
        QFETCH(int, move);
        QFETCH(bool, yes);
        QVERIFY2(!writer.isEmpty(), qPrintable(listed));
        const QString ofMove = move >= 0 ? writer + QLatin1Char(' ') + MoveName(TMove(move)) : QString();
        if (const QString why = NotYetBound().value(writer, NotYetBound().value(ofMove)); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not yet bound: ") + why));
        if (!Drivers().contains(writer)) {
            if (const QString why = NoDriverYet().value(writer); !why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("no driver yet: ") + why));
            QFAIL(qPrintable(QStringLiteral("no driver for the writer %1 (%2)").arg(writer, listed)));
        }
        AgainstAnotherConsole(writer, Drivers().value(writer), TMove(move), yes);
    }
};

QTEST_MAIN(TestWritersListed)
#include "tst_writers_listed.moc"
