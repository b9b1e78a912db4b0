// The detector windows on the demo city and the generator's detector data of two
// days ending on a fixed day. Intersection 13 (a 2010 controller) and 30 (2004) have
// channels 1 to 18 of every use; on 13 channel 1's loop is cut for the last hour and
// channel 12 never reported; on 30 the newest row of channel k (3 to 7) raises flag k.
//   - detector status: usage and fault filters as a table of cases against
//     independent SQL, the code texts, "-" for a cut loop and for a channel without
//     data, measures by use and detector type, the saturation flow ten times, the
//     scope and the intersection message, the opener searching at once, the English
//     texts, a connection the server dropped, the column filter menu's entry for
//     the empty cells and the workbook of a filtered grid;
//   - detector history: the list of registered detectors with its selection buttons,
//     the detector message, the rows against independent SQL, a reversed period, the
//     filter list of the saturation flow, the export.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "HistoryFixture.h"
#include "core/services/FileDialogService.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "windowkit/HistoryFilterList.h"
#include "windowkit/HistoryListModel.h"
#include "core/windows/MainContracts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "history/DetectorListView.h"
#include "history/HistoryWindows.h"
#include "history/untTFDT_HS.h"
#include "history/untTFDT_NOW.h"
#include "core/texts/KitTexts.h"

using namespace HistoryFixture;

namespace {

QList<bool> Mask(int count, const QList<int> &ticked)
{
    QList<bool> m;
    for (int i = 1; i <= count; ++i)
        m << ticked.contains(i);
    return m;
}

void Tick(const QList<QCheckBox *> &boxes, const QList<int> &ticked)
{
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(ticked.contains(i + 1));
}

// "lc|channel" of every row of the status window, in grid order.
QStringList Channels(const TfrmTFDT_NOW &w)
{
    QStringList out;
    for (int r = 0; r < w.Model->RecordCount(); ++r)
        out << w.Model->Text(r, 1) + QLatin1Char('|') + w.Model->Text(r, 4);
    return out;
}

// The status window's row of a channel: column name -> the text the grid shows.
QMap<QString, QString> RowOf(const TfrmTFDT_NOW &w, int lc, int channel)
{
    QMap<QString, QString> row;
    for (int r = 0; r < w.Model->RecordCount(); ++r) {
        if (w.Model->Value(r, QStringLiteral("INT_LCNO")).toInt() != lc
            || w.Model->Value(r, QStringLiteral("TFDT_NO")).toInt() != channel)
            continue;
        for (int c = 0; c < w.Model->ColumnCount(); ++c)
            row.insert(w.Model->Column(c).Name, w.gtvList->DisplayText(r, c));
    }
    return row;
}

void Period(THistoryPanel *p, const QDateTime &from, const QDateTime &to)
{
    p->edtFromYmd->setDate(from.date());
    p->edtFromHms->setTime(from.time());
    p->edtToYmd->setDate(to.date());
    p->edtToHms->setTime(to.time());
}

const QStringList kMeasures{"TFDT_WGHVOL", "TFDT_WGHDS", "TFDT_SFR", "TFDT_QUEUE", "TFDT_OCC",
                            "TFDT_NOCC", "TFDT_SMT", "TFDT_WGHSPD", "TFDT_DOCSTATUS"};

} // namespace

class TestDetectorWindows : public QObject
{
    Q_OBJECT
    THistoryDb FDb;
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        QVERIFY(FDb.Open(QStringLiteral("tst_detector_windows")));
        RegisterHistoryWindows();
    }

    // ---------------------------------------------------------------- detector status

    void statusFilters_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QList<int>>("uses");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<QStringList>("expected"); // "lc|channel", sorted; empty: see the SQL only
        const QList<int> every{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("no usage ticked finds nothing") << false << 13 << QList<int>{} << QList<int>{} << QStringList{};
        QTest::newRow("left turn only") << false << 13 << QList<int>{2} << QList<int>{} << QStringList{"13|13"};
        QTest::newRow("loop cut: the cut channel and the silent one") << false << 13 << every << QList<int>{2}
                                                                      << QStringList{"13|1", "13|12"};
        QTest::newRow("one error flag") << false << 30 << every << QList<int>{5} << QStringList{"30|5"};
        QTest::newRow("two error flags") << false << 30 << every << QList<int>{3, 7} << QStringList{"30|3", "30|7"};
        QTest::newRow("box 8 selects the other use, everywhere") << true << 0 << QList<int>{8} << QList<int>{}
                                                                << QStringList{"13|18", "30|18"};
        QTest::newRow("box 6 selects the upstream paired loop") << true << 0 << QList<int>{6} << QList<int>{}
                                                               << QStringList{"13|16", "30|16"};
        QTest::newRow("silent channel passes any flag") << false << 13 << every << QList<int>{6}
                                                        << QStringList{"13|12"};
        QStringList all15;
        for (int c = 1; c <= 18; ++c)
            all15 << QStringLiteral("30|%1").arg(c);
        all15.sort();
        QTest::newRow("installed flag") << false << 30 << every << QList<int>{1} << all15;
        QTest::newRow("every intersection, through and queue") << true << 0 << QList<int>{1, 3} << QList<int>{}
                                                               << QStringList();
    }

    void statusFilters()
    {
        QFETCH(bool, all);
        QFETCH(int, lc);
        QFETCH(QList<int>, uses);
        QFETCH(QList<int>, flags);
        QFETCH(QStringList, expected);
        ScriptedMsgDlg boxes;
        TfrmTFDT_NOW w;
        if (lc)
            w.SetTCDV_ID(lc);
        (all ? w.rbAll : w.rbIntersection)->setChecked(true);
        Tick(w.chkUseKind, uses);
        Tick(w.chkStatus, flags);
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);

        // The same channels by an independent statement.
        QStringList useList;
        for (int u : uses)
            useList << QString::number(u);
        QString sql = QStringLiteral("SELECT CONCAT(O.INT_LCNO, '|', O.TFDT_NO) FROM SCS_M_TFDTOPERATE O"
                                     " LEFT JOIN SCS_T_TFDT T ON T.INT_LCNO = O.INT_LCNO AND T.TFDT_NO = O.TFDT_NO"
                                     " WHERE O.TFDT_USE IN (%1)").arg(useList.isEmpty() ? QStringLiteral("NULL") : useList.join(','));
        if (!all)
            sql += QStringLiteral(" AND O.INT_LCNO = %1").arg(lc);
        if (!flags.isEmpty()) {
            QStringList f{QStringLiteral("T.INT_LCNO IS NULL")};
            for (int k : flags)
                f << QStringLiteral("T.TFDT_STATUS%1 = 1").arg(k);
            sql += QStringLiteral(" AND (") + f.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        QStringList independent = Rows(sql);
        independent.sort();
        QStringList shown = Channels(w);
        shown.sort();
        QCOMPARE(shown, independent);
        if (!expected.isEmpty() || uses.isEmpty())
            QCOMPARE(shown, expected);
        else
            QVERIFY(shown.size() > 100);
        QCOMPARE(w.spStatus->text(), shown.isEmpty() ? KIT_T(T_SearchNoResultMsg)
                                                     : QString::number(shown.size()) + KIT_T(T_SearchResultMsg));
        QCOMPARE(w.actExport->isEnabled(), !shown.isEmpty());
    }

    // The texts of one intersection's channels: time, codes, measures by use and type.
    void statusTexts()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_NOW w;
        w.SetTCDV_ID(13);
        w.btnSearch->click();
        QCOMPARE(w.Model->RecordCount(), 18);
        // Newest first; the channel without data last, with "-" as its time and nothing else.
        QCOMPARE(w.Model->Text(0, 0), QStringLiteral("26-03-14, 23:55:00"));
        QCOMPARE(Channels(w).last(), QStringLiteral("13|12"));
        const auto silent = RowOf(w, 13, 12);
        QCOMPARE(silent.value("TFDT_CREDATE"), QStringLiteral("-"));
        for (const QString &m : kMeasures)
            QVERIFY2(silent.value(m).isEmpty(), qPrintable(m));
        QCOMPARE(silent.value("TFDT_STATUS1"), QString());
        // The cut loop: "-" in all nine measures, its flags as texts.
        const auto cut = RowOf(w, 13, 1);
        for (const QString &m : kMeasures)
            QCOMPARE(cut.value(m), QStringLiteral("-"));
        QCOMPARE(cut.value("TFDT_STATUS1"), QStringLiteral("실장"));
        QCOMPARE(cut.value("TFDT_STATUS2"), QStringLiteral("단선"));
        QCOMPARE(cut.value("TFDT_STATUS3"), QStringLiteral("-"));
        // Codes of a 2010 controller: type 4 "점형 검지기", direction 7 south-west.
        const auto out = RowOf(w, 13, 17);
        QCOMPARE(out.value("TFDT_TYPE"), QStringLiteral("점형 검지기"));
        QCOMPARE(out.value("TFDT_RING"), QStringLiteral("A"));
        QCOMPARE(out.value("TFDT_DIR"), QStringLiteral("남서"));
        QCOMPARE(out.value("TFDT_USE"), QStringLiteral("쌍루프(하류)"));
        QCOMPARE(out.value("TFDT_IODIR"), QStringLiteral("유출"));
        QCOMPARE(RowOf(w, 13, 16).value("TFDT_DIR"), QStringLiteral("북서"));
        QCOMPARE(RowOf(w, 13, 16).value("TFDT_TYPE"), QStringLiteral("LONG LOOP"));
        QCOMPARE(RowOf(w, 13, 18).value("TFDT_USE"), QString()); // code 8 has no text
        QCOMPARE(RowOf(w, 13, 18).value("TFDT_TYPE"), QStringLiteral("기타"));
        QCOMPARE(RowOf(w, 13, 14).value("TFDT_RING"), QStringLiteral("B"));
        QCOMPARE(RowOf(w, 13, 13).value("TFDT_ID"), QString());
        QCOMPARE(RowOf(w, 13, 2).value("TFDT_ID"), Rows("SELECT TFDT_ID FROM SCS_M_TFDTOPERATE WHERE INT_LCNO = 13 AND TFDT_NO = 2").value(0));

        // Intersection 30 (2004): every channel has data.
        w.SetTCDV_ID(30);
        w.btnSearch->click();
        QCOMPARE(w.Model->RecordCount(), 18);
        QCOMPARE(RowOf(w, 30, 17).value("TFDT_TYPE"), QStringLiteral("자기"));
        QCOMPARE(RowOf(w, 30, 16).value("TFDT_TYPE"), QStringLiteral("루프호환"));
        QCOMPARE(RowOf(w, 30, 15).value("TFDT_TYPE"), QStringLiteral("영상"));
        QCOMPARE(RowOf(w, 30, 5).value("TFDT_STATUS5"), QStringLiteral("오류"));
        QCOMPARE(RowOf(w, 30, 5).value("TFDT_STATUS4"), QStringLiteral("-"));
        // Which measures a channel shows: (channel, measures present).
        const QList<QPair<int, QStringList>> present{
            {1, {"TFDT_WGHVOL", "TFDT_WGHDS", "TFDT_SFR", "TFDT_OCC", "TFDT_NOCC", "TFDT_SMT"}},        // through, 8-angle
            {13, {"TFDT_WGHVOL", "TFDT_WGHDS", "TFDT_SFR", "TFDT_OCC", "TFDT_NOCC", "TFDT_SMT"}},       // left turn
            {3, {"TFDT_WGHVOL", "TFDT_OCC", "TFDT_NOCC", "TFDT_WGHSPD", "TFDT_DOCSTATUS"}},             // queue
            {15, {"TFDT_WGHVOL", "TFDT_QUEUE", "TFDT_OCC", "TFDT_NOCC", "TFDT_WGHSPD", "TFDT_DOCSTATUS"}}, // video, left queue
            {17, {"TFDT_WGHVOL", "TFDT_OCC", "TFDT_NOCC"}},                                             // paired out
            {18, {"TFDT_WGHVOL", "TFDT_OCC", "TFDT_NOCC", "TFDT_WGHSPD", "TFDT_DOCSTATUS"}}};           // other
        for (const auto &p : present) {
            const auto row = RowOf(w, 30, p.first);
            for (const QString &m : kMeasures)
                QVERIFY2(row.value(m).isEmpty() != p.second.contains(m),
                         qPrintable(QStringLiteral("channel %1 %2").arg(p.first).arg(m)));
        }
        // The saturation flow ten times the stored one; the congestion level as its text.
        const QStringList stored = Rows("SELECT TFDT_SFR, TFDT_WGHVOL, TFDT_DOCSTATUS FROM SCS_T_TFDT WHERE INT_LCNO = 30 AND TFDT_NO = 2")
                                       .value(0).split('|');
        QCOMPARE(RowOf(w, 30, 2).value("TFDT_SFR"), QString::number(stored.at(0).toInt() * 10));
        QCOMPARE(RowOf(w, 30, 2).value("TFDT_WGHVOL"), stored.at(1));
        const QStringList levels{QString(), "극심정체", "정체", "지체", "소통원활"};
        const int level = Rows("SELECT TFDT_DOCSTATUS FROM SCS_T_TFDT WHERE INT_LCNO = 30 AND TFDT_NO = 3").value(0).toInt();
        QCOMPARE(RowOf(w, 30, 3).value("TFDT_DOCSTATUS"), levels.value(level));
    }

    // The scope: the intersection message before any statement; "전체" disables the edit.
    void statusScope()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_NOW w;
        w.show();
        QCOMPARE(w.Model->RecordCount(), 0); // nothing given: nothing searched
        // Both windows fit a 1920 x 1080 screen at their smallest.
        QVERIFY(w.minimumSizeHint().width() <= 1920 && w.minimumSizeHint().height() <= 1080);
        TfrmTFDT_HS h;
        QVERIFY(h.minimumSizeHint().width() <= 1920 && h.minimumSizeHint().height() <= 1080);
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectIntMsg));
        QCOMPARE(SelectsRun(), before);
        w.rbAll->setChecked(true);
        QVERIFY(!w.edtSrchValue->isEnabled());
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(qint64(w.Model->RecordCount()), Number("SELECT COUNT(*) FROM SCS_M_TFDTOPERATE"));
        w.rbIntersection->setChecked(true);
        QVERIFY(w.edtSrchValue->isEnabled());
        // Enter inside a box group searches.
        w.SetTCDV_ID(30);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.chkUseKind.at(1)->setFocus();
        Tick(w.chkUseKind, {2});
        QTest::keyClick(w.chkUseKind.at(1), Qt::Key_Return);
        QCOMPARE(Channels(w), QStringList{"30|13"});

        // Opened for an intersection: its detectors at once.
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmTFDT_NOW"));
        QVERIFY(hooks && hooks->Create);
        std::unique_ptr<QWidget> opened(hooks->Create(TOpenContext{}));
        QVERIFY(opened);
        TOpenArgs args;
        args.TCDV_ID = 13;
        TMainOpeners::Apply(*hooks, opened.get(), args);
        opened->show();
        QCOMPARE(static_cast<TfrmTFDT_NOW *>(opened.get())->Model->RecordCount(), 18);
    }

    // In English the codes read in English: directions 7 and 8 south-west and
    // north-west, the status list "-" for a clear flag, the history "" for it.
    void englishTexts()
    {
        ScriptedMsgDlg boxes;
        struct TKoreanAgain
        {
            ~TKoreanAgain() { TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean); }
        } korean;
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangEnglish);
        TfrmTFDT_NOW w;
        w.SetTCDV_ID(13);
        w.btnSearch->click();
        TfrmTFDT_HS h;
        h.SetTCDV_ID(30);
        Period(h.Panel(), QDateTime(kDay, QTime(23, 55)), QDateTime(kDay, QTime(23, 55)));
        h.Panel()->PeriodValid = [] { return true; };
        h.btnSearch->click();
        QCOMPARE(RowOf(w, 13, 15).value("TFDT_DIR"), QStringLiteral("South-West"));
        QCOMPARE(RowOf(w, 13, 16).value("TFDT_DIR"), QStringLiteral("North-West"));
        QCOMPARE(RowOf(w, 13, 17).value("TFDT_USE"), QStringLiteral("Paired-Out OUT"));
        QCOMPARE(RowOf(w, 13, 17).value("TFDT_TYPE"), QStringLiteral("Dot Type"));
        QCOMPARE(RowOf(w, 13, 2).value("TFDT_STATUS1"), QStringLiteral("Installed"));
        QCOMPARE(RowOf(w, 13, 2).value("TFDT_STATUS3"), QStringLiteral("-"));
        QCOMPARE(h.Panel()->Count(), qint64(18));
        THistoryListModel *m = h.Panel()->Model;
        int third = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->Value(r, QStringLiteral("TFDT_NO")).toInt() == 3)
                third = r;
        QVERIFY(third >= 0);
        const int s3 = m->ColumnIndex(QStringLiteral("TFDT_STATUS3")), s4 = m->ColumnIndex(QStringLiteral("TFDT_STATUS4"));
        QCOMPARE(m->Text(third, s3), QStringLiteral("Error")); // channel 3 raised flag 3
        QCOMPARE(m->Text(third, s4), QString());
        QCOMPARE(m->Text(third, m->ColumnIndex(QStringLiteral("TFDT_STATUS1"))), QStringLiteral("Installed"));
        QCOMPARE(h.DetectorList->qryTFDT->Text(14, h.DetectorList->qryTFDT->ColumnIndex(QStringLiteral("TFDT_DIR"))), QStringLiteral("South-West"));
    }

    // The server drops the connection: the status list is read on the reopened one.
    void statusDroppedConnection()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_NOW w;
        w.SetTCDV_ID(30);
        const qint64 id = ConsoleSessionId();
        {
            QSqlDatabase other = TestDb::open(FDb.Name, QStringLiteral("killer"));
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("KILL %1").arg(id)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.Model->RecordCount(), 18);
        QVERIFY(ConsoleSessionId() != id);
    }

    void statusExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTFDT_NOW w;
        w.setWindowTitle(QStringLiteral("검지기현황"));
        w.SetTCDV_ID(13);
        w.btnSearch->click();
        const QString file = FDir.filePath(QStringLiteral("now.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName,
                 QStringLiteral("검지기현황(13)_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(rows.size(), 19);
        QCOMPARE(rows.first().value(0), QStringLiteral("s:발생시각"));
        QCOMPARE(rows.first().value(13), QStringLiteral("s:교통량"));
    }

    // The filter menu of a column: the entry for empty cells finds exactly the
    // channels whose value is empty (the channel that never reported), no two entries
    // read alike, a sort keeps the filter, the entry for all brings every row back;
    // the workbook of a filtered, sorted grid holds the rows the grid shows in its
    // order, not every row of the search.
    void statusFilterMenuAndExport()
    {
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTFDT_NOW w;
        w.show();
        w.SetTCDV_ID(13);
        w.btnSearch->click();
        QCOMPARE(w.Model->RecordCount(), 18);
        const int volume = w.Model->ColumnIndex(QStringLiteral("TFDT_WGHVOL"));
        const int channel = w.Model->ColumnIndex(QStringLiteral("TFDT_NO"));
        QVERIFY(volume >= 0 && channel >= 0);
        const QStringList empty = Rows(QStringLiteral(
            "SELECT O.TFDT_NO FROM SCS_M_TFDTOPERATE O LEFT JOIN SCS_T_TFDT T ON T.INT_LCNO = O.INT_LCNO AND "
            "T.TFDT_NO = O.TFDT_NO WHERE O.INT_LCNO = 13 AND T.TFDT_WGHVOL IS NULL ORDER BY O.TFDT_NO"));
        QVERIFY(!empty.isEmpty() && empty.size() < 18);
        // Opens the column's menu and chooses the entry of that text: the texts offered.
        const auto choose = [&](const QString &entry) {
            QStringList offered;
            QTimer picker;
            connect(&picker, &QTimer::timeout, this, [&] {
                QMenu *menu = nullptr;
                for (QMenu *m : w.findChildren<QMenu *>())
                    if (m->isVisible())
                        menu = m;
                if (!menu)
                    return;
                picker.stop();
                for (QAction *a : menu->actions())
                    offered << a->text();
                for (QAction *a : menu->actions())
                    if (a->text() == entry) {
                        a->trigger();
                        break;
                    }
                menu->close();
            });
            picker.start(10);
            w.ShowFilterMenu(volume, w.mapToGlobal(QPoint(50, 50)));
            return offered;
        };
        const auto shownChannels = [&] {
            QStringList out;
            for (int row = 0; row < w.gtvList->DisplayCount(); ++row)
                out << w.Model->Text(w.gtvList->RecordAtDisplay(row), channel);
            return out;
        };
        const QString emptyEntry = siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterEmpty"));
        const QStringList offered = choose(emptyEntry);
        QVERIFY2(offered.contains(emptyEntry), qPrintable(offered.join(QLatin1Char('/'))));
        QSet<QString> apart;
        for (const QString &t : offered)
            apart.insert(t.trimmed());
        QCOMPARE(apart.size(), offered.size());
        QCOMPARE(shownChannels(), empty);
        // A sort keeps the filter: the same channels, the highest first.
        w.gtvList->sortByColumn(channel, Qt::DescendingOrder);
        QStringList descending = empty;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(shownChannels(), descending);

        const QString file = FDir.filePath(QStringLiteral("now-filtered.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(rows.size(), descending.size() + 1);
        for (int r = 0; r < descending.size(); ++r)
            QCOMPARE(rows.at(r + 1).value(channel), QStringLiteral("n:") + descending.at(r));

        choose(siText(QStringLiteral("THistoryPanel"), QStringLiteral("strFilterAll")));
        QCOMPARE(w.gtvList->DisplayCount(), 18);
    }

    // ---------------------------------------------------------------- detector history

    void historyDetectorList()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS w;
        w.show();
        QVERIFY(!w.DetectorList->actSelAll->isEnabled());
        // Neither intersection nor detector: the detector message comes first, nothing is read.
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectDetMsg));
        QCOMPARE(SelectsRun(), before);

        // Typing a number lists its registered detectors, every one ticked.
        w.Panel()->edtSrchValue->setText(QStringLiteral("1"));
        QCOMPARE(w.DetectorList->qryTFDT->RecordCount(), 11); // channel 12 is not registered
        QCOMPARE(w.Panel()->lblSearchName->text(), Rows("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 1").value(0));
        QVERIFY(w.DetectorList->actSelAll->isEnabled());
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 11);
        w.DetectorList->actSelNone->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT), QList<int>{});
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().text, KIT_T(T_SelectDetMsg));
        QVERIFY(!w.Panel()->State.Searched());
        w.DetectorList->actReverse->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 11);
        w.DetectorList->qryTFDT->SetValue(0, 0, QStringLiteral("N"));
        w.DetectorList->actReverse->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT), QList<int>{1});
        w.DetectorList->actSelAll->trigger();
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 11);
        // Another number lists again with every box ticked.
        w.DetectorList->actSelNone->trigger();
        w.Panel()->edtSrchValue->setText(QStringLiteral("30"));
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 18);
        const int typeCol = w.DetectorList->qryTFDT->ColumnIndex(QStringLiteral("TFDT_TYPE"));
        QCOMPARE(w.DetectorList->qryTFDT->Text(16, typeCol), QStringLiteral("자기"));
        QCOMPARE(w.DetectorList->qryTFDT->Text(15, w.DetectorList->qryTFDT->ColumnIndex(QStringLiteral("TFDT_DIR"))), QStringLiteral("북서"));
        // A click on the box turns it over.
        w.DetectorList->gtvTFDT->FocusRecord(2, 0);
        QTest::keyClick(w.DetectorList->gtvTFDT, Qt::Key_Space);
        QCOMPARE(TickedDetectors(*w.DetectorList->qryTFDT).size(), 17);
        QVERIFY(!TickedDetectors(*w.DetectorList->qryTFDT).contains(3));
    }

    void historyRows()
    {
        ScriptedMsgDlg boxes;
        TfrmTFDT_HS w;
        w.show();
        w.SetTCDV_ID(30);
        w.DetectorList->actSelNone->trigger();
        for (int r = 0; r < w.DetectorList->qryTFDT->RecordCount(); ++r)
            if (QList<int>{1, 3, 5}.contains(w.DetectorList->qryTFDT->Value(r, QStringLiteral("TFDT_NO")).toInt()))
                w.DetectorList->qryTFDT->SetValue(r, 0, QStringLiteral("Y"));
        THistoryPanel *p = w.Panel();
        // A reversed period: its message, nothing read.
        Period(p, QDateTime(kDay, QTime(12, 0)), QDateTime(kDay, QTime(10, 0)));
        const qint64 before = SelectsRun();
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, KIT_T(T_SearchPeriodMsg));
        QCOMPARE(SelectsRun(), before);

        // 10:00 to 12:00: 25 stamps of each of the three channels.
        Period(p, QDateTime(kDay, QTime(10, 0)), QDateTime(kDay, QTime(12, 0)));
        w.btnSearch->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(p->Count(), qint64(75));
        while (p->Model->canFetchMore({}))
            p->Model->fetchMore({});
        QStringList shown;
        for (int r = 0; r < p->Model->rowCount(); ++r) {
            QStringList f;
            for (const QString &n : QStringList{"TFDT_CREDATE", "INT_LCNO", "TFDT_NO", "TFDT_WGHVOL", "TFDT_WGHDS", "TFDT_SFR",
                                     "TFDT_QUEUE", "TFDT_WGHSPD", "TFDT_STATUS1", "TFDT_STATUS3"})
                f << p->Model->Text(r, p->Model->ColumnIndex(n));
            shown << f.join('|');
        }
        const QStringList expected = Rows(
            "SELECT DATE_FORMAT(L.TFDT_CREDATE, '%y-%m-%d, %H:%i:%s'), L.INT_LCNO, L.TFDT_NO, L.TFDT_WGHVOL,"
            " IF(O.TFDT_USE IN (1, 2), L.TFDT_WGHDS, NULL), IF(O.TFDT_USE IN (1, 2), L.TFDT_SFR * 10, NULL),"
            " IF(O.TFDT_TYPE = 5, L.TFDT_QUEUE, NULL), IF(O.TFDT_USE IN (3, 4, 5, 6, 8), L.TFDT_WGHSPD, NULL),"
            " IF(L.TFDT_STATUS1 = 1, '실장', '-'), IF(L.TFDT_STATUS3 = 1, '오류', '-')"
            " FROM SCS_L_TFDT L JOIN SCS_M_TFDTOPERATE O ON O.INT_LCNO = L.INT_LCNO AND O.TFDT_NO = L.TFDT_NO"
            " WHERE L.INT_LCNO = 30 AND L.TFDT_NO IN (1, 3, 5)"
            " AND L.TFDT_CREDATE BETWEEN '2026-03-14 10:00:00' AND '2026-03-14 12:00:00'"
            " ORDER BY L.TFDT_CREDATE DESC, L.TFDT_NO");
        QCOMPARE(shown, expected);
        QCOMPARE(p->Model->Value(0, QStringLiteral("INT_NAME")).toString(),
                 Rows("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 30").value(0));

        // The filter list of the saturation flow offers the values as shown.
        const int sfr = p->Model->ColumnIndex(QStringLiteral("TFDT_SFR"));
        QStringList offered;
        for (const THistoryFilterEntry &v : p->FilterEntries(sfr))
            offered << v.Text;
        QStringList stored = Rows("SELECT DISTINCT CAST(L.TFDT_SFR * 10 AS CHAR) FROM SCS_L_TFDT L WHERE L.INT_LCNO = 30"
                                  " AND L.TFDT_NO = 1 AND L.TFDT_CREDATE BETWEEN '2026-03-14 10:00:00' AND '2026-03-14 12:00:00'");
        for (const QString &s : stored)
            QVERIFY2(offered.contains(s), qPrintable(s));

        // The export through the frame: every record, the captions first.
        ScriptedFileDialog files;
        w.setWindowTitle(QStringLiteral("검지기이력"));
        const QString file = FDir.filePath(QStringLiteral("history.xlsx"));
        files.enqueue(file);
        w.actExport->trigger();
        QCOMPARE(files.last().fileName,
                 QStringLiteral("검지기이력(30)_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        const QList<QStringList> rows = CoreKit::ReadXlsxTyped(file);
        QCOMPARE(rows.size(), 76);
        QCOMPARE(rows.first().value(0), QStringLiteral("s:생성일시"));
        QCOMPARE(rows.first().value(13), QStringLiteral("s:정체도"));
        QCOMPARE(rows.at(1).value(0), QStringLiteral("s:26-03-14, 12:00:00"));
        // Channel 3 (queue) shows its congestion level as text.
        const QStringList levels{"극심정체", "정체", "지체", "소통원활"};
        QVERIFY2(levels.contains(rows.at(2).value(13).mid(2)), qPrintable(rows.at(2).value(13)));
    }

    void historyOpener()
    {
        const TWindowClassHooks *hooks = TMainOpeners::Hooks(QStringLiteral("TfrmTFDT_HS"));
        QVERIFY(hooks && hooks->Create);
        std::unique_ptr<QWidget> opened(hooks->Create(TOpenContext{}));
        QVERIFY(opened);
        TOpenArgs args;
        args.TCDV_ID = 13;
        TMainOpeners::Apply(*hooks, opened.get(), args);
        auto *w = static_cast<TfrmTFDT_HS *>(opened.get());
        QCOMPARE(w->Panel()->edtSrchValue->text(), QStringLiteral("13"));
        QCOMPARE(w->DetectorList->qryTFDT->RecordCount(), 18);
        QVERIFY(!w->Panel()->State.Searched()); // it does not search by itself
    }
};

QTEST_MAIN(TestDetectorWindows)
#include "tst_detector_windows.moc"
