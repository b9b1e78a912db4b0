// The intersection and group control windows driven as an operator does, against the
// fixture database (demo city) and the centre-server simulator in-process: the bytes
// that reached the simulator, the result list, the control-command log and the
// operator-event rows.
#include <QLineEdit>
#include <QLabel>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>

#include <memory>
#include <optional>
#include <utility>

#include "control/ControlPacketUnit.h"
#include "control/ControlWidgets.h"
#include "centrelink/ExchangeLogUnit.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "centrelink/RC2MMIUnit.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "rcsim_control.h"
#include "LinkedDataModule.h"
#include "TestDb.h"
#include "UserControlLog.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "control/untSA_C_Control.h"
#include "control/untTCDV_C_Control.h"
#include "centrelink/untTH_TCDV_C_Log.h"

namespace {

// One database name serves both the direct connection and the linked data module, so every test
// sees the same rows; a test that inserts rows deletes them again before it ends.
const QString kDb = QStringLiteral("control_windows");

// Expected payload bytes are written as hex text and decoded here; QByteArray::fromHex skips
// characters that are not hex digits.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
// The literals hold UTF-8 Korean text, so they must be decoded with fromUtf8 rather than as
// Latin-1.
QString u(const char *s) { return QString::fromUtf8(s); }

// A request as the simulator received it: opcode, kind, target (LE) and the data.
QByteArray req(int opcode, int kind, int target, const QByteArray &data)
{
    // Builds the comparison form of a request: one opcode byte, one kind byte, the target as two
    // bytes low byte first, then the data. For example, target 300 (0x012C) gives the bytes 2C 01.
    // Bits above 16 are dropped.
    QByteArray b;
    b.append(char(opcode));
    b.append(char(kind));
    b.append(char(target & 0xFF));
    b.append(char((target >> 8) & 0xFF));
    return b + data;
}

// A record of `size` zero bytes with the given bytes set.
QByteArray record(int size, const QMap<int, int> &bytes)
{
    // Zero-filled buffer with selected bytes overwritten; every key must be an index below size.
    // For example, record(35, {{1,1},{7,1},{16,1}}) is 35 bytes with 1 at offsets 1, 7 and 16 and
    // zero everywhere else.
    QByteArray b(size, '\0');
    for (auto it = bytes.begin(); it != bytes.end(); ++it)
        b[it.key()] = char(it.value());
    return b;
}

// "code|kind|value|target|text"
QString ev(int code, int kind, int value, int target, const QString &text)
{
    // Delegates to the same formatter used for the rows read back by UserControlEvents, so
    // expected and actual rows compare as plain strings.
    return UserControlRow(code, kind, value, target, text);
}

// Looks the key up in the language table under the intersection window's section, so expected
// texts follow the loaded language; initTestCase must load it first.
QString tx(const char *key) { return siText(QStringLiteral("TfrmTCDV_C_Control"), QString::fromLatin1(key)); }

} // namespace

// One fixture object is shared by all slots: one simulator, one log window, one scripted message
// box and one live-record set. Each test starts with reset() to drop what the previous test left
// behind.
class TstControlWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Started in initTestCase and stopped in cleanupTestCase; captured() returns every packet it
    // has received since the last clearCapture().
    std::unique_ptr<rcsim::RcSim> FSim;
    // Filled in by TestRcSim::Start; bigEndianServer copies it and later points the override back
    // at it.
    TRcEndpoint FEndpoint;
    // Answers are queued with enqueue() before an action runs; count() and last() report the boxes
    // the windows actually showed.
    std::unique_ptr<ScriptedMsgDlg> FMsg;
    // Created with new in initTestCase and deleted in cleanupTestCase; its Lines() are searched
    // for the ">> " result lines.
    TfrmTH_TCDV_C_Log *FLog = nullptr;
    // Windows receive a pointer to this set through SetLcInfoSet, so it must outlive every window.
    // Intersections that addLive never added have no live record.
    TLC_INFO_SET FLcSet;
    QSqlDatabase FDb;

    // Turns captured packets into req() form so a test can compare the whole list at once. Packets
    // that are not on the control port, and closing packets, are skipped.
    QList<QByteArray> requests() const
    {
        QList<QByteArray> out;
        for (const rcsim::CapturedPacket &p : FSim->captured()) {
            if (!p.control || p.head.isClosing())
                continue;
            // Fixed header fields of every request: start bytes, console to server,
            // no frames, command = opcode, size = the data that followed.
            const rcsim::WireHead &h = p.head;
            if (!h.validStart() || h.src != 1 || h.dst != 2 || h.currentFrame || h.totalFrame || h.frameSeq
                || h.command != h.opcode || h.dsize != quint32(p.data.size()))
                out << QByteArray("bad header");
            // The packet is appended even after a "bad header" marker, so a header error shows
            // both as a visible entry and as a count mismatch against the expected list.
            out << req(p.head.opcode, p.head.kind, p.head.target, p.data);
        }
        return out;
    }

    // compared as a set: the commands of one click may be logged in any order
    QStringList events() const
    {
        // Sorted because one click may log its rows in any order; lcCommands and groupCommands
        // sort their expected rows the same way before comparing.
        QStringList rows = UserControlEvents(FDb);
        rows.sort();
        return rows;
    }

    // Trimmed text of each row of the result list, in display order.
    static QStringList lines(const QListWidget *list)
    {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text().trimmed();
        return l;
    }

    // A failed run leaves one result line: its outcome (after " - ") names one of
    // `texts` and the log window shows it too.
    void verifyFailureLine(const QListWidget *list, const QStringList &texts, QString *outcomeOut = nullptr)
    {
        const QStringList shown = lines(list);
        // QCOMPARE and QVERIFY in a helper return only from the helper; callers check
        // QTest::currentTestFailed() afterwards before continuing.
        QCOMPARE(shown.size(), 1);
        // Everything after the first " - " is kept, and the leading name is dropped. For example,
        // "name - text : x" gives "text : x", so the expected texts need not name the intersection
        // or group.
        const QString outcome = shown.first().section(QStringLiteral(" - "), 1);
        if (outcomeOut)
            *outcomeOut = outcome;
        bool matched = false;
        // Any one of the texts is enough, because some failures surface at different stages
        // depending on timing; a reset on accept may read as a send, receive or connect failure.
        for (const QString &t : texts)
            matched = matched || outcome.contains(t);
        QVERIFY2(matched, qPrintable(outcome));
        // The log window shows the same outcome text prefixed with ">> ".
        QVERIFY2(FLog->Lines().contains(QStringLiteral(">> ") + outcome), qPrintable(outcome));
    }

    // The operator closes the window while its run goes on: when the first result
    // line appears (the first target done, the next still to come), the close is
    // posted as a click on the window's close box would be.
    static void closeAtFirstResult(QWidget *w, QListWidget *list, bool *visibleAfterClose)
    {
        // Shared flag so that every copy of the lambda sees the same state; only the first
        // inserted row acts.
        auto asked = std::make_shared<bool>(false);
        // Queued connection: the close runs later from the event loop that the window's run keeps
        // turning, not inside the insertion itself. The window is the context object, so the
        // connection ends when the window is destroyed.
        QObject::connect(
            list->model(), &QAbstractItemModel::rowsInserted, w,
            [w, asked, visibleAfterClose] {
                // std::exchange returns the old value and sets the flag, so rows inserted later do
                // nothing.
                if (std::exchange(*asked, true))
                    return;
                // The visibility is read right after close(); both callers expect the window still
                // to be shown at that point, and hidden only once the run has ended.
                w->close();
                *visibleAfterClose = w->isVisible();
            },
            Qt::QueuedConnection);
    }

    void reset()
    {
        // Clears the injected failure, the captured packets, the scripted boxes, the log window
        // and the user-control table, so each test's comparisons see only its own traffic and
        // rows.
        FSim->clearFailure();
        FSim->clearCapture();
        FMsg->clear();
        FLog->btnClearClick();
        QSqlQuery q(FDb);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_L_USERCONTROL")));
    }

    void addLive(int lc, bool dualRing)
    {
        // Adds a live record for the intersection; the control-mode rows show a dual-ring record
        // (1) and a single-ring one (3) producing different request bytes.
        auto rec = std::make_shared<TSTT_LC_INFO>();
        rec->tcdv_id = lc;
        rec->dualRing = dualRing ? 1 : 0;
        FLcSet.SetLcInfo(lc, rec);
    }

    std::unique_ptr<TfrmTCDV_C_Control> openTcdv(const QList<int> &checked)
    {
        // The caller owns the window. Node keys are "group-intersection": for example,
        // intersection 16 of group 2 is "2-16", and GetLcSaNo supplies the group.
        auto w = std::make_unique<TfrmTCDV_C_Control>();
        w->SetLcInfoSet(&FLcSet);
        w->show();
        for (int lc : checked) {
            QTreeWidgetItem *n = w->MatchNodeKey(QStringLiteral("%1-%2").arg(GetLcSaNo(lc)).arg(lc));
            // A missing node is only reported as a warning here; it is not treated as a test
            // failure at this point.
            if (!n)
                qWarning("no node for %d", lc);
            w->SetNodeChecked(n, true);
        }
        return w;
    }

    // Firmware record as the controller must receive it, from the register row.
    QByteArray firmwareRecord(int fwId, int mode, int reboot)
    {
        // Builds the 32-byte record from the firmware register row: the id as big-endian at 0, the
        // size big-endian at 2, the version bytes at 21 to 23, the revision big-endian at 24, mode
        // at 26, reboot at 27, and the CRC at 28. Bytes 6 to 20 stay zero.
        QSqlQuery q(FDb);
        q.prepare(QStringLiteral("SELECT FW_SIZE, FW_VER_MAJOR, FW_VER_MINOR, FW_VER_MODULE, FW_VER_REV, FW_CRC32 "
                                 "FROM SCS_M_FIRMWARE WHERE FW_ID = ?"));
        q.addBindValue(fwId);
        // With no register row the result is empty, which cannot match a real request, so the
        // comparison fails.
        if (!q.exec() || !q.next())
            return QByteArray();
        QByteArray b(32, '\0');
        qToBigEndian<quint16>(quint16(fwId), b.data());
        qToBigEndian<quint32>(quint32(q.value(0).toUInt()), b.data() + 2);
        b[21] = char(q.value(1).toInt());
        b[22] = char(q.value(2).toInt());
        b[23] = char(q.value(3).toInt());
        qToBigEndian<quint16>(quint16(q.value(4).toInt()), b.data() + 24);
        b[26] = char(mode);
        b[27] = char(reboot);
        // The CRC is stored as hex text; for example "1A2B3C4D" becomes the bytes 1A 2B 3C 4D.
        // Text that does not parse yields 0.
        qToBigEndian<quint32>(q.value(5).toString().toUInt(nullptr, 16), b.data() + 28);
        return b;
    }

    // Settings of the intersection window, ";"-separated: opr=1, todtrc=1, ctrl=N,
    // fw=kind,mode,reboot, chx=<name>, holdomit=item,phase, spill=dir,main,sub,
    // timediff=plan, run=1, ppcmgr=N, tick=<row>...
    static void apply(TfrmTCDV_C_Control *w, const QString &setup)
    {
        // Empty parts are skipped, so "" applies nothing. Keys may repeat:
        // "chx=chxFlash;chx=chxMcu_reset" ticks both boxes. Unknown keys are ignored.
        for (const QString &part : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = part.section(QLatin1Char('='), 0, 0);
            // Everything after the first '=' is split on ','. For example, "spill=6,4,12" gives
            // key "spill" and the values 6, 4 and 12. Each key needs as many values as its branch
            // reads.
            const QStringList v = part.section(QLatin1Char('='), 1).split(QLatin1Char(','));
            if (key == QLatin1String("opr"))
                w->grpTcdvOpr->SetItemIndex(v.at(0).toInt());
            else if (key == QLatin1String("todtrc"))
                w->grpTcdvTodTrc->SetItemIndex(v.at(0).toInt());
            else if (key == QLatin1String("ctrl"))
                w->cbxTcdvControlMode->setCurrentIndex(v.at(0).toInt());
            else if (key == QLatin1String("fw")) {
                w->rgpFWType->SetItemIndex(v.at(0).toInt());
                w->grpCondition->SetItemIndex(v.at(1).toInt());
                w->grpReboot->SetItemIndex(v.at(2).toInt());
            } else if (key == QLatin1String("chx"))
                w->findChild<QCheckBox *>(v.at(0))->setChecked(true);
            else if (key == QLatin1String("holdomit")) {
                // The group box is ticked first; specialWithoutChoice shows that a phase number
                // inside an unticked box does not count as a choice.
                w->grpPhaseHoldOmmitContainer->setChecked(true);
                w->grpPhaseHoldOmmit->SetItemIndex(v.at(0).toInt());
                w->edtHoldOmitPhaseNo->setValue(v.at(1).toInt());
            } else if (key == QLatin1String("spill")) {
                w->grpSpillBack->setChecked(true);
                w->cbxSpillBackDir->setCurrentIndex(v.at(0).toInt());
                w->edtMainSpillbackPhase->setValue(v.at(1).toInt());
                w->edtSubSpillbackPhase->setValue(v.at(2).toInt());
            } else if (key == QLatin1String("timediff")) {
                w->grpTimeDiff->setChecked(true);
                w->edtTime_diff->setValue(v.at(0).toInt());
            } else if (key == QLatin1String("run"))
                w->rgpRunType->SetItemIndex(v.at(0).toInt());
            else if (key == QLatin1String("ppcmgr"))
                w->edtPPCManager->setValue(v.at(0).toInt());
            else if (key == QLatin1String("tick")) {
                // Rows index the priority table, which lists the entries of the checked
                // intersections, so the ticks only make sense after openTcdv has checked the
                // nodes.
                for (const QString &row : v)
                    w->gtvPPC->item(row.toInt(), TfrmTCDV_C_Control::colSel)->setCheckState(Qt::Checked);
            }
        }
    }

private slots:
    void initTestCase()
    {
        // The language is loaded first because tx() reads it. The database is then created and
        // opened under its own connection name, and the global data module is opened on the same
        // database inside the temporary directory.
        QVERIFY(TestConsole::LoadLanguage());
        QVERIFY(TestDb::create(kDb, true));
        FDb = TestDb::open(kDb, QStringLiteral("tst_control"));
        QVERIFY(FDb.isOpen());

        QVERIFY(FDir.isValid());
        DM = TestConsole::OpenLinkedDataModule(FDir.path(), kDb);
        QVERIFY(DM);
        DM->G_ADMIN_MODE = true;

        QString error;
        // Starts the simulator in-process and fills FEndpoint, which the control code uses to
        // connect.
        FSim = TestRcSim::Start(FEndpoint, 600, rcsim::Options(), &error);
        QVERIFY2(FSim, qPrintable(error));

        FLog = new TfrmTH_TCDV_C_Log();
        FLog->SetAdminMode(true);
        FMsg = std::make_unique<ScriptedMsgDlg>(true);

        // Live records for 1, 2, 4, 16, 17 and 19 (dual ring) and 3 (single ring); every other
        // intersection, such as 5 or 18, has none.
        for (int lc : {1, 2, 4, 16, 17, 19})
            addLive(lc, true);
        addLive(3, false);
    }

    void cleanupTestCase()
    {
        // The endpoint override is cleared before the objects it may point to are torn down. The
        // simulator is stopped before it is destroyed, and the data module goes last.
        SetCtrlEndpointOverride(nullptr);
        FMsg.reset();
        delete FLog;
        FLog = nullptr;
        FSim->stop();
        FSim.reset();
        delete DM;
        DM = nullptr;
    }

    // ------------------------------------------------------------------ tree

    void tree()
    {
        // Opens the window with nothing checked and inspects the tree, node checking, and
        // node-focus texts.
        reset();
        auto w = openTcdv({});
        // Groups 1..4 with their registered intersections, texts "%.4d name".
        QCOMPARE(w->VST->topLevelItemCount(), 4);
        QTreeWidgetItem *g1 = w->MatchNodeKey(QStringLiteral("1"));
        QVERIFY(g1);
        QCOMPARE(g1->childCount(), 10);
        QCOMPARE(g1->child(0)->text(0), u("0001 신사역사거리"));
        // Node data carries a tree type per intersection; this group holds both kinds.
        QCOMPARE(TfrmTCDV_C_Control::NodeData(g1->child(2)).TreeType, 2004);
        QCOMPARE(TfrmTCDV_C_Control::NodeData(g1->child(0)).TreeType, 2010);

        // Checking a group checks its intersections, in tree order; unchecking one
        // leaves the parent partly checked.
        w->SetNodeChecked(g1, true);
        QCOMPARE(w->SelectedListForTest(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        w->SetNodeChecked(g1->child(4), false);
        QCOMPARE(g1->checkState(0), Qt::PartiallyChecked);
        QVERIFY(!w->SelectedListForTest().contains(QStringLiteral("5")));
        QCOMPARE(w->SelectedListForTest().size(), 9);

        // Select all, then uncheck one: all but that one.
        w->CheckAllNodes(true);
        const int all = w->SelectedListForTest().size();
        QVERIFY(all > 30);
        w->SetNodeChecked(w->MatchNodeKey(QStringLiteral("2-16")), false);
        QCOMPARE(w->SelectedListForTest().size(), all - 1);
        QVERIFY(!w->SelectedListForTest().contains(QStringLiteral("16")));
        w->CheckAllNodes(false);
        QVERIFY(w->SelectedListForTest().isEmpty());
        // The priority table follows the checked intersections, so it is empty once nothing is
        // checked.
        QCOMPARE(w->gtvPPC->rowCount(), 0);

        // A group whose intersections are all out of use gets no node.
        QSqlQuery q(FDb);
        // The tree is reloaded from the database, so marking every intersection of group 4
        // unregistered removes the group node. The flag is set back to 1 so that later tests find
        // group 4 again.
        QVERIFY(q.exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_REGFLAG = 0 WHERE INT_SANO = 4")));
        w->LoadTree();
        QVERIFY(!w->MatchNodeKey(QStringLiteral("4")));
        QVERIFY(q.exec(QStringLiteral("UPDATE SCS_M_INTLC SET INT_REGFLAG = 1 WHERE INT_SANO = 4")));

        // Focus text of group and intersection nodes.
        w->VST->setCurrentItem(w->MatchNodeKey(QStringLiteral("2-16")));
        QCOMPARE(w->pnlSelNodeDesc->text(), u("그룹 : 2, 교차로 : 16"));
        w->VST->setCurrentItem(w->MatchNodeKey(QStringLiteral("2")));
        QCOMPARE(w->pnlSelNodeDesc->text(), u("그룹 : 2"));
    }

    void openedOnAnIntersection()
    {
        reset();
        // The group and intersection are set before show(), which opens the window with that
        // intersection selected and checked, and its priority entries loaded.
        TfrmTCDV_C_Control w;
        w.SetLcInfoSet(&FLcSet);
        w.SetSA_ID(2);
        w.SetTCDV_ID(17);
        w.show();
        QCOMPARE(w.edtTCDV->text(), QStringLiteral("17"));
        QCOMPARE(w.SelectedListForTest(), QStringList{QStringLiteral("17")});
        QCOMPARE(TfrmTCDV_C_Control::NodeData(w.VST->currentItem()).ID, 17);
        // Its priority entries are listed at once.
        QCOMPARE(w.gtvPPC->rowCount(), 4);
    }

    void intersection300()
    {
        reset();
        QSqlQuery q(FDb);
        // A temporary intersection 300 with one priority entry; its target needs both bytes of
        // req() (2C 01). The inner block destroys the window before the rows are deleted.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_INTLC (INT_LCNO, INT_NAME, INT_IMPORFLAG, INT_LCTYPE, "
                                      "INT_SANO, INT_SAINDEX, INT_REGFLAG) VALUES (300, 'LC300', 0, 2, 1, 99, 1)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, PPCN_COMMENTS) "
                                      "VALUES (300, 2, 740, 'x')")));
        {
            auto w = openTcdv({300});
            QCOMPARE(w->SelectedListForTest(), QStringList{QStringLiteral("300")});
            QCOMPARE(w->gtvPPC->rowCount(), 1);
            QCOMPARE(w->gtvPPC->item(0, TfrmTCDV_C_Control::colInt)->text(), QStringLiteral("300"));
            FMsg->enqueue(mrYes);
            w->actTcdvTodTrc->trigger();
            QCOMPARE(requests(), QList<QByteArray>{req(0xEA, 1, 300, hex("00"))});
        }
        QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 300")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_M_INTLC WHERE INT_LCNO = 300")));
    }

    void ppcList()
    {
        reset();
        // Intersections 16 and 3 are checked, so the priority table holds only the entries of 16.
        auto w = openTcdv({16, 3});
        // The 2004 intersection has none; the 2010 one its four entries in order.
        QCOMPARE(w->gtvPPC->rowCount(), 4);
        QCOMPARE(w->gtvPPC->item(0, TfrmTCDV_C_Control::colInt)->text(), QStringLiteral("16"));
        QCOMPARE(w->gtvPPC->item(0, TfrmTCDV_C_Control::colNumber)->text(), QStringLiteral("119001"));
        QCOMPARE(w->gtvPPC->item(0, TfrmTCDV_C_Control::colType)->text(), u("긴급"));
        QCOMPARE(w->gtvPPC->item(2, TfrmTCDV_C_Control::colType)->text(), u("버스"));
        QCOMPARE(w->gtvPPC->item(0, TfrmTCDV_C_Control::colSel)->checkState(), Qt::Unchecked);
        // Agency look-up.
        w->edtPPCManager->setValue(2);
        w->actPPCManagerGetList->trigger();
        QCOMPARE(w->cxVerGridPPC->item(0, 0)->text(), QStringLiteral("2"));
        QCOMPARE(w->cxVerGridPPC->item(1, 0)->text(), u("버스"));
        QCOMPARE(w->cxVerGridPPC->item(2, 0)->text(), u("서울시 간선버스"));
        w->edtPPCManager->setValue(9);
        w->actPPCManagerGetList->trigger();
        QCOMPARE(w->cxVerGridPPC->item(0, 0)->text(), QString());
    }

    // ------------------------------------------------------------------ commands

    void lcCommands_data()
    {
        // Columns: the checked intersections, the setup string for apply(), the action's object
        // name, whether a confirmation box is answered, the expected requests in order, the event
        // rows in any order, and the result lines in order.
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("shown");

        const QString opr = u("교차로운영모드 설정");
        const QString tt = u("교차로TOD/TRC 설정");
        const QString ic = u("교차로개입제어");
        QTest::newRow("operating mode, centre")
            << QList<int>{1} << "" << "actTcdvOpr" << true << QList<QByteArray>{req(0xE8, 1, 1, hex("80"))}
            << QStringList{ev(41, 1, 166, 1, opr + u("(센터모드):성공"))}
            << QStringList{u("신사역사거리 - ") + opr + u(", 리턴값=센터모드")};
        QTest::newRow("operating mode, local, two intersections")
            << QList<int>{1, 3} << "opr=1" << "actTcdvOpr" << true
            << QList<QByteArray>{req(0xE8, 1, 1, hex("40")), req(0xE8, 1, 3, hex("40"))}
            << QStringList{ev(41, 1, 165, 1, opr + u("(로컬모드):성공")), ev(41, 1, 165, 3, opr + u("(로컬모드):성공"))}
            << QStringList{u("신사역사거리 - ") + opr + u(", 리턴값=로컬모드"), u("도산공원사거리 - ") + opr + u(", 리턴값=로컬모드")};
        QTest::newRow("TOD") << QList<int>{1} << "" << "actTcdvTodTrc" << true
                             << QList<QByteArray>{req(0xEA, 1, 1, hex("00"))}
                             << QStringList{ev(41, 1, 168, 1, tt + u("(TOD):성공"))}
                             << QStringList{u("신사역사거리 - ") + tt + u(", 리턴값=TOD")};
        QTest::newRow("TRC, 2004") << QList<int>{3} << "todtrc=1" << "actTcdvTodTrc" << true
                                   << QList<QByteArray>{req(0xEA, 1, 3, hex("01"))}
                                   << QStringList{ev(41, 1, 169, 3, tt + u("(TRC):성공"))}
                                   << QStringList{u("도산공원사거리 - ") + tt + u(", 리턴값=TRC")};
        QTest::newRow("control mode, 2010 dual ring")
            << QList<int>{1} << "ctrl=2" << "actTcdvControlMode" << true
            << QList<QByteArray>{req(0x10, 1, 1, hex("021092000000"))} << QStringList{}
            << QStringList{u("신사역사거리 - 제어모드 설정 : 성공")};
        QTest::newRow("control mode, 2004 single ring")
            << QList<int>{3} << "ctrl=4" << "actTcdvControlMode" << true
            << QList<QByteArray>{req(0x10, 1, 3, hex("011016000000"))} << QStringList{}
            << QStringList{u("도산공원사거리 - 제어모드 설정 : 성공")};
        // Intersection 5 has no live record, so nothing is sent and no event row is written; only
        // the result line reports it.
        QTest::newRow("control mode, no live record")
            << QList<int>{5} << "ctrl=1" << "actTcdvControlMode" << true << QList<QByteArray>{} << QStringList{}
            << QStringList{u("청담사거리 - 제어모드 설정 : ") + tx("IDS_NoLiveRecord")};

        // Special command: every item, both controller types.
        struct Item { const char *chx; int offset; int value; const char *text; };
        const Item items[] = {{"chxShutdown", 0, 128, "소등"},       {"chxFlash", 1, 64, "점멸"},
                              {"chxFrenzy_ctl", 2, 32, "조광제어"},  {"chxConfl_dtr", 3, 16, "모순검지"},
                              {"chxManual", 4, 8, "수동조작"},       {"chxConfl_reset", 5, 4, "모순해제"},
                              {"chxScu_reset", 6, 2, "SCU리셋"},     {"chxMcu_reset", 7, 1, "MCU리셋"},
                              {"chxActive_start", 14, 162, "감응제어"}};
        for (const Item &it : items) {
            QTest::newRow(qPrintable(QStringLiteral("special %1, 2010").arg(QLatin1String(it.chx))))
                << QList<int>{1} << QStringLiteral("chx=%1").arg(QLatin1String(it.chx)) << "actTcdvMan" << true
                << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{it.offset, 1}, {16, 1}}))}
                << QStringList{ev(41, 1, it.value, 1, u(it.text) + u("(수행):성공"))}
                << QStringList{u("신사역사거리 - ") + ic + u(" : 성공")};
            // The 2004 rows also set the run type to item 1, and their event text ends "(수행종료)"
            // instead of "(수행)". Their record is 22 bytes, with no byte 16 set.
            QTest::newRow(qPrintable(QStringLiteral("special %1, 2004").arg(QLatin1String(it.chx))))
                << QList<int>{3} << QStringLiteral("chx=%1;run=1").arg(QLatin1String(it.chx)) << "actTcdvMan" << true
                << QList<QByteArray>{req(0x50, 1, 3, hex("0150") + record(22, {{it.offset, 1}}))}
                << QStringList{ev(41, 1, it.value, 3, u(it.text) + u("(수행종료):성공"))}
                << QStringList{u("도산공원사거리 - ") + ic + u(" : 성공")};
        }
        // Both intersections get a request, but only the 2010 one gets an event row.
        QTest::newRow("special push-ped on 2010 and 2004")
            << QList<int>{1, 3} << "chx=chxPed_btn" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{9, 1}, {16, 1}})),
                                 req(0x50, 1, 3, hex("0150") + record(22, {{16, 1}}))}
            << QStringList{ev(41, 1, 170, 1, u("보행자버튼(수행):성공"))}
            << QStringList{u("신사역사거리 - ") + ic + u(" : 성공"), u("도산공원사거리 - ") + ic + u(" : 성공")};
        // The plan number 8 travels at byte 18 in the 2010 record; the 2004 record has no byte for
        // it.
        QTest::newRow("special EMAP 8 on 2010 and 2004")
            << QList<int>{1, 3} << "timediff=8" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{15, 1}, {16, 1}, {18, 8}})),
                                 req(0x50, 1, 3, hex("0150") + record(22, {{15, 1}, {16, 1}}))}
            << QStringList{ev(41, 1, 161, 1, u("시차제 #1(수행):성공")), ev(41, 1, 161, 3, u("시차제 #1(수행):성공"))}
            << QStringList{u("신사역사거리 - ") + ic + u(" : 성공"), u("도산공원사거리 - ") + ic + u(" : 성공")};
        // Hold/omit item 1 sets byte 12 and item 0 sets byte 13; the phase number goes to byte 17
        // in both cases.
        QTest::newRow("special omit phase 3")
            << QList<int>{1} << "holdomit=1,3" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{12, 1}, {16, 1}, {17, 3}}))}
            << QStringList{ev(41, 1, 164, 1, u("3현시생략(수행):성공"))}
            << QStringList{u("신사역사거리 - ") + ic + u(" : 성공")};
        QTest::newRow("special hold phase 6")
            << QList<int>{3} << "holdomit=0,6" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 3, hex("0150") + record(22, {{13, 1}, {16, 1}, {17, 6}}))}
            << QStringList{ev(41, 1, 163, 3, u("6현시유지(수행):성공"))}
            << QStringList{u("도산공원사거리 - ") + ic + u(" : 성공")};
        // The direction index is sent one higher. For example, spill=6,4,12 gives byte 19 = 7,
        // byte 20 = 4 and byte 21 = 12.
        QTest::newRow("special spillback south-west")
            << QList<int>{1} << "spill=6,4,12" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{11, 1}, {16, 1}, {19, 7}, {20, 4}, {21, 12}}))}
            << QStringList{ev(41, 1, 167, 1, u("앞막힘 주P=4, 부P=12(수행):성공"))}
            << QStringList{u("신사역사거리 - ") + ic + u(" : 성공")};
        // Both flags go into a single request, while each item still writes its own event row.
        QTest::newRow("special several items, one exchange")
            << QList<int>{1} << "chx=chxFlash;chx=chxMcu_reset" << "actTcdvMan" << true
            << QList<QByteArray>{req(0x50, 1, 1, hex("0250") + record(35, {{1, 1}, {7, 1}, {16, 1}}))}
            << QStringList{ev(41, 1, 1, 1, u("MCU리셋(수행):성공")), ev(41, 1, 64, 1, u("점멸(수행):성공"))}
            << QStringList{u("신사역사거리 - ") + ic + u(" : 성공")};

        // Firmware upgrade from the register rows of each intersection.
        const QString fw = u("펌웨어 업그레이드");
        // "fw:<id>:<mode>:<reboot>" is a placeholder that lcCommands replaces with the record
        // built from the register row for that id.
        QTest::newRow("firmware MCU")
            << QList<int>{1} << "fw=0,0,0" << "actTcdvFWUpgrade" << true
            << QList<QByteArray>{req(0x56, 1, 1, hex("0256") + QByteArray("fw:10101:0:0"))}
            << QStringList{ev(41, 1, 172, 1, fw + u("(상위 버전 업그레이드, 안함):성공"))}
            << QStringList{u("신사역사거리 - ") + fw + u(", 리턴값=No error")};
        QTest::newRow("firmware SCU, forced, restart")
            << QList<int>{2} << "fw=1,1,1" << "actTcdvFWUpgrade" << true
            << QList<QByteArray>{req(0x56, 1, 2, hex("0256") + QByteArray("fw:20201:1:1"))}
            << QStringList{ev(41, 1, 172, 2, fw + u("(강제 업그레이드, 재시작):성공"))}
            << QStringList{u("을지병원사거리 - ") + fw + u(", 리턴값=No error")};
        // Intersection 3 has no registered firmware: no request is sent for it, its row says
        // failed, and its line shows IDS_NoFirmware.
        QTest::newRow("firmware: none registered, nothing of another sent")
            << QList<int>{1, 2, 3} << "fw=0,0,2" << "actTcdvFWUpgrade" << true
            << QList<QByteArray>{req(0x56, 1, 1, hex("0256") + QByteArray("fw:10101:0:2")),
                                 req(0x56, 1, 2, hex("0256") + QByteArray("fw:10201:0:2"))}
            << QStringList{ev(41, 1, 172, 1, fw + u("(상위 버전 업그레이드, 업그레이드 취소):성공")),
                           ev(41, 1, 172, 2, fw + u("(상위 버전 업그레이드, 업그레이드 취소):성공")),
                           ev(41, 1, 172, 3, fw + u("(상위 버전 업그레이드, 업그레이드 취소):실패"))}
            << QStringList{u("신사역사거리 - ") + fw + u(", 리턴값=No error"),
                           u("을지병원사거리 - ") + fw + u(", 리턴값=No error"),
                           u("도산공원사거리 - ") + fw + u(" : ") + tx("IDS_NoFirmware")};

        // Priority lists (2010 only; no question).
        QTest::newRow("register two ticked rows of one intersection")
            << QList<int>{16, 3} << "tick=0,2" << "actPPCAdd" << false
            << QList<QByteArray>{req(0x50, 1, 16, hex("0250") + record(35, {{24, 1}, {26, 1}, {28, 0}, {30, 1}, {31, 0xD9}, {32, 0xD0}, {33, 0x01}})),
                                 req(0x50, 1, 16, hex("0250") + record(35, {{24, 1}, {26, 1}, {28, 1}, {30, 2}, {31, 146}}))}
            << QStringList{}
            << QStringList{u("강남역사거리 - 선택등록 : 성공"), u("강남역사거리 - 선택등록 : 성공")};
        // Row 3's number 360 is 0x0168, sent as 68 01 at bytes 31 and 32; the line repeats the
        // number.
        QTest::newRow("delete a ticked row")
            << QList<int>{16} << "tick=3" << "actPPCDel" << false
            << QList<QByteArray>{req(0x50, 1, 16, hex("0250") + record(35, {{27, 1}, {31, 0x68}, {32, 0x01}}))}
            << QStringList{} << QStringList{u("강남역사거리 - 선택삭제 : 성공(360)")};
        // Intersection 18 is checked but gets no request and no row.
        QTest::newRow("delete all on three 2010 intersections, 2004 skipped")
            << QList<int>{16, 17, 18, 19} << "" << "actPPCAllDel" << false
            << QList<QByteArray>{req(0x50, 1, 16, hex("0250") + record(35, {{8, 1}, {16, 2}, {25, 1}, {30, 255}})),
                                 req(0x50, 1, 17, hex("0250") + record(35, {{8, 1}, {16, 2}, {25, 1}, {30, 255}})),
                                 req(0x50, 1, 19, hex("0250") + record(35, {{8, 1}, {16, 2}, {25, 1}, {30, 255}}))}
            << QStringList{ev(41, 1, 171, 16, u("PPC보드(수행종료):성공")), ev(41, 1, 171, 17, u("PPC보드(수행종료):성공")),
                           ev(41, 1, 171, 19, u("PPC보드(수행종료):성공"))}
            << QStringList{u("강남역사거리 - 모두삭제 : 성공"), u("역삼역사거리 - 모두삭제 : 성공"),
                           u("선릉역사거리 - 모두삭제 : 성공")};
        QTest::newRow("read the list of agency 2")
            << QList<int>{17} << "ppcmgr=2" << "actPPCGetList" << false
            << QList<QByteArray>{req(0x50, 1, 17, hex("0250") + record(35, {{8, 1}, {16, 2}, {23, 1}, {30, 2}}))}
            << QStringList{ev(41, 1, 171, 17, u("PPC보드(수행종료):성공"))}
            << QStringList{u("역삼역사거리 - 목록가져오기 : 성공")};
    }

    // Opens the window, applies the setup and triggers the action. It then checks the requests,
    // the event rows, the result lines, the log lines and the number of boxes shown.
    void lcCommands()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(bool, ask);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, shown);
        reset();
        auto w = openTcdv(checked);
        apply(w.get(), setup);
        if (ask)
            FMsg->enqueue(mrYes);
        // The action is found by its object name. The checks that follow expect the run to have
        // finished and the buttons to be enabled again by the time trigger() returns.
        w->findChild<QAction *>(action)->trigger();
        QVERIFY(!w->Doing());
        QVERIFY(w->actTcdvOpr->isEnabled());

        // Firmware records are given as "fw:<id>:<mode>:<reboot>" and built from the register.
        for (QByteArray &s : sent) {
            // Each expected request is edited in place: the bytes before "fw:" are kept and the
            // placeholder is replaced by the record built from the register.
            const int at = int(s.indexOf("fw:"));
            if (at < 0)
                continue;
            const QList<QByteArray> p = s.mid(at + 3).split(':');
            s = s.left(at) + firmwareRecord(p.at(0).toInt(), p.at(1).toInt(), p.at(2).toInt());
        }
        QCOMPARE(requests(), sent);
        // Sorted because events() sorts too.
        rows.sort();
        QCOMPARE(events(), rows);
        QCOMPARE(lines(w->lsbMsgList), shown);
        // Each outcome is also the result line of the control-command log.
        const QStringList log = FLog->Lines();
        // The log holds only the part of each line after " - ", prefixed with ">> ".
        for (const QString &line : shown)
            QVERIFY2(log.contains(QStringLiteral(">> ") + line.section(QStringLiteral(" - "), 1)), qPrintable(line));
        // One question (when asked) and no other box.
        QCOMPARE(FMsg->count(), ask ? 1 : 0);
    }

    void nothingChecked_data()
    {
        // Every intersection action, with nothing checked, must show one information box and send
        // nothing.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        for (const char *a : {"actTcdvOpr", "actTcdvTodTrc", "actTcdvControlMode", "actTcdvFWUpgrade", "actTcdvMan",
                              "actPPCAdd", "actPPCDel", "actPPCAllDel", "actPPCGetList"})
            QTest::newRow(a) << a << u("제어대상 교차로를 선택(체크)하세요.");
    }
    void nothingChecked()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        reset();
        auto w = openTcdv({});
        // A special item is ticked so that the special command has a method chosen and only the
        // target is missing.
        w->chxFlash->setChecked(true);
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, text);
        QCOMPARE(FMsg->last().kind, mkInformation);
        QVERIFY(requests().isEmpty());
    }

    // A special command with no method chosen shows a box and sends nothing; answering No to the
    // confirmation also sends nothing and writes no row.
    void specialWithoutChoice()
    {
        reset();
        auto w = openTcdv({1});
        w->edtHoldOmitPhaseNo->setValue(4); // inside an unticked box: not a choice
        w->actTcdvMan->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, u("제어방법을 선택하세요."));
        QVERIFY(requests().isEmpty());
        // Answering No to the question sends nothing either.
        FMsg->clear();
        w->chxFlash->setChecked(true);
        FMsg->enqueue(mrNo);
        w->actTcdvMan->trigger();
        QCOMPARE(FMsg->count(), 1);
        QVERIFY(requests().isEmpty());
        QVERIFY(events().isEmpty());
    }

    // ------------------------------------------------------------------ failures

    void failures_data()
    {
        // Columns: the simulator failure, the command label, the accepted outcome texts, and
        // whether one failed event row is expected. "ctrl" writes no row even when it succeeds.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("texts"); // the outcome is one of these
        QTest::addColumn<bool>("eventRow");
        using F = rcsim::FailMode;
        const QString connect = u("RC연결 실패"), send = u("데이터전송 실패"), receive = u("데이터수신 실패"),
                      size = u("수신데이터 크기 에러"), opcode = u("zuzi헤더의 OP코드 오류"), refused = tx("IDS_Refused");
        struct Cmd { const char *name; bool row; };
        const Cmd cmds[] = {{"opr", true}, {"ctrl", false}, {"fw", true}, {"special", true}, {"ppc", true}};
        for (const Cmd &c : cmds) {
            const QString n = QLatin1String(c.name);
            QTest::newRow(qPrintable(n + " refused connection")) << int(F::Refuse) << n << QStringList{connect} << c.row;
            QTest::newRow(qPrintable(n + " closed mid-reply")) << int(F::CloseMidReply) << n << QStringList{receive} << c.row;
            QTest::newRow(qPrintable(n + " stalled")) << int(F::Stall) << n << QStringList{receive} << c.row;
            QTest::newRow(qPrintable(n + " oversized")) << int(F::OversizedData) << n << QStringList{receive} << c.row;
            QTest::newRow(qPrintable(n + " reset on accept"))
                << int(F::ResetOnAccept) << n << QStringList{send, receive, connect} << c.row;
        }
        // Only the closing step failed (99994): the size check refuses the reply.
        for (const Cmd &c : cmds)
            if (QLatin1String(c.name) != QLatin1String("special"))
                QTest::newRow(qPrintable(QLatin1String(c.name) + QStringLiteral(" reset after the reply")))
                    << int(F::ResetAfterReply) << QString::fromLatin1(c.name) << QStringList{size} << c.row;
        // A short reply to the mode command can be reported either as a size error or as a receive
        // failure.
        QTest::newRow("opr short") << int(F::ShortData) << "opr" << QStringList{size, receive} << true;
        QTest::newRow("ctrl short") << int(F::ShortData) << "ctrl" << QStringList{size} << false;
        QTest::newRow("fw short") << int(F::ShortData) << "fw" << QStringList{size} << true;
        QTest::newRow("ppc short") << int(F::ShortData) << "ppc" << QStringList{size} << true;
        QTest::newRow("ctrl wrong opcode") << int(F::WrongOpcode) << "ctrl" << QStringList{opcode} << false;
        QTest::newRow("special wrong opcode") << int(F::WrongOpcode) << "special" << QStringList{opcode} << true;
        QTest::newRow("ppc wrong opcode") << int(F::WrongOpcode) << "ppc" << QStringList{opcode} << true;
        // The refusal byte reads as a size error for the control-mode command, but as the refused
        // text for special and priority commands.
        QTest::newRow("ctrl refusal byte") << int(F::RefusalByte) << "ctrl" << QStringList{size} << false;
        QTest::newRow("special refusal byte") << int(F::RefusalByte) << "special" << QStringList{refused} << true;
        QTest::newRow("ppc refusal byte") << int(F::RefusalByte) << "ppc" << QStringList{refused} << true;
        // A wrong reply opcode shows the returned value; the event row says "실패".
        QTest::newRow("opr wrong opcode") << int(F::WrongOpcode) << "opr" << QStringList{u("리턴값=센터모드")} << true;
        QTest::newRow("fw wrong opcode") << int(F::WrongOpcode) << "fw" << QStringList{u("리턴값=No error")} << true;
    }

    void failures()
    {
        QFETCH(int, mode);
        QFETCH(QString, command);
        QFETCH(QStringList, texts);
        QFETCH(bool, eventRow);
        reset();
        // Priority commands run on intersection 16, the one with priority entries in the fixture;
        // all other commands run on 1.
        const int lc = command == QLatin1String("ppc") ? 16 : 1;
        auto w = openTcdv({lc});
        // The failure applies only to the control port.
        FSim->setFailure(rcsim::FailMode(mode), rcsim::PortScope::Control);
        QAction *a = nullptr;
        if (command == QLatin1String("opr")) {
            a = w->actTcdvOpr;
        } else if (command == QLatin1String("ctrl")) {
            // Control mode item 3 is chosen so the command has a mode to send.
            w->cbxTcdvControlMode->setCurrentIndex(3);
            a = w->actTcdvControlMode;
        } else if (command == QLatin1String("fw")) {
            a = w->actTcdvFWUpgrade;
        } else if (command == QLatin1String("special")) {
            w->chxFlash->setChecked(true);
            a = w->actTcdvMan;
        } else {
            a = w->actPPCAllDel;
        }
        // Priority commands ask no question, so no answer is queued for them.
        if (command != QLatin1String("ppc"))
            FMsg->enqueue(mrYes);
        {
            // With a reset after the reply, the cut is placed before the next write after the
            // RSV_DATA log line, and Reached() confirms that it happened. The optional is
            // destroyed at the end of the block, before the failure is cleared.
            std::optional<TestRcSim::TCutBeforeNextWrite> order; // as in groupFailures
            if (mode == int(rcsim::FailMode::ResetAfterReply))
                order.emplace(FSim.get(), QStringLiteral(",RSV_DATA,"));
            a->trigger();
            QVERIFY(!order || order->Reached());
        }
        // Cleared before the checks, so the simulator is back to normal even if a check below
        // returns early.
        FSim->clearFailure();

        QString outcome;
        verifyFailureLine(w->lsbMsgList, texts, &outcome);
        // A failed check inside verifyFailureLine returned only from the helper; stop here so that
        // no further checks run on a bad outcome.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!outcome.endsWith(u(": 성공")));
        const QStringList rows = events();
        if (eventRow) {
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.first().endsWith(u(":실패")), qPrintable(rows.first()));
        } else {
            QVERIFY(rows.isEmpty());
        }
    }

    void firmwareResultFromController()
    {
        reset();
        // Replaces the reply to opcode 0x56 with the generic reply whose data is "0257" followed
        // by the result byte 7; the line shows that byte as "(7)" and the event row fails.
        FSim->setHandler(0x56, [](const rcsim::Request &r) {
            rcsim::Reply reply = rcsim::RcSim::genericReply(r);
            reply.data = hex("0257") + QByteArray(1, char(7));
            reply.statusIndex = -1;
            return reply;
        });
        auto w = openTcdv({1});
        FMsg->enqueue(mrYes);
        w->actTcdvFWUpgrade->trigger();
        QCOMPARE(lines(w->lsbMsgList), QStringList{u("신사역사거리 - 펌웨어 업그레이드, 리턴값=제조사 구분 오류코드(7)")});
        QCOMPARE(events(), QStringList{ev(41, 1, 172, 1, u("펌웨어 업그레이드(상위 버전 업그레이드, 안함):실패"))});
        // Reinstalls the simulator's usual replies so later tests get normal answers to 0x56.
        rcsim::installControlReplies(*FSim); // back to the simulator's own reply
    }

    void firmwareWithBadCrc()
    {
        reset();
        QSqlQuery q(FDb);
        // A CRC text that is not hex stops the upgrade before anything is sent; the operator's
        // command is still logged as a failed row.
        QVERIFY(q.exec(QStringLiteral("UPDATE SCS_M_FIRMWARE SET FW_CRC32 = 'XYZ' WHERE FW_ID = 10201")));
        auto w = openTcdv({2});
        FMsg->enqueue(mrYes);
        w->actTcdvFWUpgrade->trigger();
        QVERIFY(requests().isEmpty());
        QCOMPARE(lines(w->lsbMsgList), QStringList{u("을지병원사거리 - 펌웨어 업그레이드 : ") + tx("IDS_BadFirmwareCrc")});
        // The upgrade that was not sent is still the operator's command: one row, failed.
        QCOMPARE(events(), QStringList{ev(41, 1, 172, 2, u("펌웨어 업그레이드(상위 버전 업그레이드, 안함):실패"))});
        // Recomputes the CRC text from the stored binary as eight zero-padded hex digits, so that
        // later firmware tests build the same record.
        QVERIFY(q.exec(QStringLiteral("UPDATE SCS_M_FIRMWARE SET FW_CRC32 = LPAD(HEX(CRC32(FW_BINARY)), 8, '0') "
                                      "WHERE FW_ID = 10201")));
    }

    void closeWaitsForTheRun()
    {
        reset();
        auto w = openTcdv({1, 2});
        // With stalled replies each intersection takes until its receive fails, so the close
        // posted at the first result arrives while the second intersection is still pending.
        FSim->setFailure(rcsim::FailMode::Stall, rcsim::PortScope::Control);
        bool visibleAfterClose = false;
        closeAtFirstResult(w.get(), w->lsbMsgList, &visibleAfterClose);
        FMsg->enqueue(mrYes);
        w->actTcdvOpr->trigger();
        // trigger() has returned, so the run is over; clearing the failure affects only later
        // tests.
        FSim->clearFailure();
        QVERIFY(visibleAfterClose);
        // Both intersections were commanded, then the window closed.
        // A stalled request reaches the record when the simulator's thread has read it.
        QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 2, 30000);
        QCOMPARE(events().size(), 2);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Doing());
    }

    void bigEndianServer()
    {
        // The header follows the server's order; the firmware record stays big-endian
        // and the priority-list number little-endian.
        rcsim::Options o;
        // A second simulator with the big-endian option; the control code is pointed at its port
        // through the override, and SetServerBigEndian is set before the window opens.
        o.bigEndian = true;
        rcsim::RcSim big(o);
        QVERIFY(big.start());
        TRcEndpoint ep = FEndpoint;
        ep.port = big.ctrlPort();
        SetCtrlEndpointOverride(&ep);
        SetServerBigEndian(true);
        reset();
        {
            auto w = openTcdv({1, 16});
            FMsg->enqueue(mrYes);
            w->actTcdvFWUpgrade->trigger();
            // The firmware upgrade has gone to both 1 and 16. Unchecking 1 leaves only 16 for the
            // priority delete, and tick=3 is its entry 360.
            w->SetNodeChecked(w->MatchNodeKey(QStringLiteral("1-1")), false);
            apply(w.get(), QStringLiteral("tick=3"));
            w->actPPCDel->trigger();
            QCOMPARE(lines(w->lsbMsgList), QStringList{u("강남역사거리 - 선택삭제 : 성공(360)")});
        }
        QList<QByteArray> got;
        // Packets are collected without the header checks of requests(), since this server's
        // header byte order differs.
        for (const rcsim::CapturedPacket &p : big.captured())
            if (p.control && !p.head.isClosing())
                got << req(p.head.opcode, p.head.kind, p.head.target, p.data);
        // Both settings are restored before the comparisons, because a failing QCOMPARE returns at
        // once. The override goes back to FEndpoint, and cleanupTestCase later clears it.
        SetServerBigEndian(false);
        SetCtrlEndpointOverride(&FEndpoint);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got.at(0), req(0x56, 1, 1, hex("0256") + firmwareRecord(10101, 0, 0)));
        QCOMPARE(got.at(1), req(0x56, 1, 16, hex("0256") + firmwareRecord(10201, 0, 0)));
        // The priority number is still 68 01, low byte first, even though the header was
        // big-endian.
        QCOMPARE(got.at(2), req(0x50, 1, 16, hex("0250") + record(35, {{27, 1}, {31, 0x68}, {32, 0x01}})));
    }

    // ------------------------------------------------------------------ groups

    void groupCommands_data()
    {
        // Columns: the checked groups, the mode item, the TOD/TRC item, the cycle/phase/offset
        // values for manual control, the action, then requests, rows and lines as in
        // lcCommands_data.
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<int>("oprItem");
        QTest::addColumn<int>("todItem");
        QTest::addColumn<QList<int>>("man");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("shown");
        const QString gm = u("그룹운영모드 설정"), gt = u("그룹 TOD/TRC 설정"), gc = u("그룹 MAN제어");
        QTest::newRow("centre mode") << QList<int>{1} << 0 << 0 << QList<int>{1, 1, 1} << "actSaOpr"
                                     << QList<QByteArray>{req(0xE6, 2, 1, hex("80"))}
                                     << QStringList{ev(64, 2, 0, 1, gm + u(":성공"))}
                                     << QStringList{u("도산대로 축 - ") + gm + u(", 리턴값=센터모드")};
        QTest::newRow("local mode to two groups") << QList<int>{1, 3} << 1 << 0 << QList<int>{1, 1, 1} << "actSaOpr"
                                                  << QList<QByteArray>{req(0xE6, 2, 1, hex("40")), req(0xE6, 2, 3, hex("40"))}
                                                  << QStringList{ev(64, 2, 1, 1, gm + u(":성공")), ev(64, 2, 1, 3, gm + u(":성공"))}
                                                  << QStringList{u("도산대로 축 - ") + gm + u(", 리턴값=로컬모드"),
                                                                 u("도곡로 축 - ") + gm + u(", 리턴값=로컬모드")};
        QTest::newRow("TOD") << QList<int>{2} << 0 << 0 << QList<int>{1, 1, 1} << "actSaTodTrc"
                             << QList<QByteArray>{req(0xEA, 2, 2, hex("00"))}
                             << QStringList{ev(68, 2, 0, 2, gt + u(":성공"))}
                             << QStringList{u("테헤란로 축 - ") + gt + u(", 리턴값=TOD")};
        QTest::newRow("TRC") << QList<int>{4} << 0 << 1 << QList<int>{1, 1, 1} << "actSaTodTrc"
                             << QList<QByteArray>{req(0xEA, 2, 4, hex("01"))}
                             << QStringList{ev(68, 2, 1, 4, gt + u(":성공"))}
                             << QStringList{u("남부순환로 축 - ") + gt + u(", 리턴값=TRC")};
        // Each manual value is one byte: 6, 16 and 9 give 06 10 09.
        QTest::newRow("manual control") << QList<int>{2} << 0 << 0 << QList<int>{6, 16, 9} << "actSaMan"
                                        << QList<QByteArray>{req(0xEC, 2, 2, hex("061009"))}
                                        << QStringList{ev(67, 2, 0, 2, gc + u("(C:6, P:16, O:9):성공"))}
                                        << QStringList{u("테헤란로 축 - ") + gc + u(", 리턴값=주기:6, 현시:16, 옵셋:9")};
    }

    void groupCommands()
    {
        QFETCH(QList<int>, groups);
        QFETCH(int, oprItem);
        QFETCH(int, todItem);
        QFETCH(QList<int>, man);
        QFETCH(QString, action);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, shown);
        reset();
        // Groups are checked through the item check state directly. Every setting is applied on
        // every row, and the triggered action reads only its own settings.
        TfrmSA_C_Control w;
        w.show();
        QVERIFY(w.VST->topLevelItemCount() >= 4);
        for (int g : groups)
            w.MatchSaNodeId(g)->setCheckState(0, Qt::Checked);
        w.grpSaOpr->SetItemIndex(oprItem);
        w.grpSaTodTrc->SetItemIndex(todItem);
        w.edtCycleNo->setValue(man.at(0));
        w.edtPhaseNo->setValue(man.at(1));
        w.edtOffsetNo->setValue(man.at(2));
        FMsg->enqueue(mrYes);
        w.findChild<QAction *>(action)->trigger();
        QCOMPARE(requests(), sent);
        rows.sort();
        QCOMPARE(events(), rows);
        QCOMPARE(lines(w.lsbMsgList), shown);
        for (const QString &line : shown)
            QVERIFY(FLog->Lines().contains(QStringLiteral(">> ") + line.section(QStringLiteral(" - "), 1)));
    }

    void groupFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("texts");
        using F = rcsim::FailMode;
        const QString connect = u("RC연결 실패"), send = u("데이터전송 실패"), receive = u("데이터수신 실패"),
                      size = u("수신데이터 크기 에러");
        for (const char *a : {"actSaOpr", "actSaTodTrc", "actSaMan"}) {
            const QString n = QLatin1String(a);
            QTest::newRow(qPrintable(n + " refused")) << int(F::Refuse) << n << QStringList{connect};
            QTest::newRow(qPrintable(n + " closed mid-reply")) << int(F::CloseMidReply) << n << QStringList{receive};
            QTest::newRow(qPrintable(n + " stalled")) << int(F::Stall) << n << QStringList{receive};
            QTest::newRow(qPrintable(n + " oversized")) << int(F::OversizedData) << n << QStringList{receive};
            QTest::newRow(qPrintable(n + " reset on accept")) << int(F::ResetOnAccept) << n << QStringList{send, receive, connect};
            QTest::newRow(qPrintable(n + " wrong opcode")) << int(F::WrongOpcode) << n << QStringList{u("리턴값=")};
            QTest::newRow(qPrintable(n + " reset after the reply")) << int(F::ResetAfterReply) << n << QStringList{size};
        }
        QTest::newRow("mode short") << int(F::ShortData) << "actSaOpr" << QStringList{size, receive};
        QTest::newRow("manual short") << int(F::ShortData) << "actSaMan" << QStringList{size};
    }

    void groupFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, action);
        QFETCH(QStringList, texts);
        reset();
        TfrmSA_C_Control w;
        // Setting the group before show() opens the window with group 2 alone checked.
        w.SetSaID(2);
        w.show();
        QCOMPARE(w.CheckedSaIds(), QList<int>{2});
        FSim->setFailure(rcsim::FailMode(mode), rcsim::PortScope::Control);
        FMsg->enqueue(mrYes);
        {
            // With the reset after the reply, the cut comes before the closing packet
            // (on a loaded machine the closing packet could leave first). The command's
            // exchange thread logs the reply's data (RSV_DATA) as its last line before
            // the closing packet; it logs no result line of its own.
            std::optional<TestRcSim::TCutBeforeNextWrite> order;
            if (mode == int(rcsim::FailMode::ResetAfterReply))
                order.emplace(FSim.get(), QStringLiteral(",RSV_DATA,"));
            w.findChild<QAction *>(action)->trigger();
            // Confirms the cut happened after the reply data was logged and before the closing
            // packet.
            QVERIFY(!order || order->Reached());
        }
        FSim->clearFailure();
        verifyFailureLine(w.lsbMsgList, texts);
        if (QTest::currentTestFailed())
            return;
        const QStringList rows = events();
        // Every group failure writes exactly one row, and it ends in failure.
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().endsWith(u(":실패")), qPrintable(rows.first()));
    }

    void group200()
    {
        reset();
        QSqlQuery q(FDb);
        // A temporary group 200; its target is sent as C8 00, and its tree text is zero-padded to
        // "0200 G200". The inner block destroys the window before the row is deleted.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_REGFLAG) VALUES (200, 'G200', 1)")));
        {
            TfrmSA_C_Control w;
            w.SetSaID(200);
            w.show();
            QCOMPARE(w.CheckedSaIds(), QList<int>{200});
            QCOMPARE(w.VST->currentItem()->text(0), QStringLiteral("0200 G200"));
            FMsg->enqueue(mrYes);
            w.actSaTodTrc->trigger();
            QCOMPARE(requests(), QList<QByteArray>{req(0xEA, 2, 200, hex("00"))});
            QCOMPARE(events(), QStringList{ev(68, 2, 0, 200, u("그룹 TOD/TRC 설정:성공"))});
        }
        QVERIFY(q.exec(QStringLiteral("DELETE FROM SCS_M_SAOPERATE WHERE SA_NO = 200")));
    }

    void groupNothingChecked()
    {
        reset();
        TfrmSA_C_Control w;
        w.show();
        QVERIFY(w.CheckedSaIds().isEmpty());
        // With no group checked, the manual command shows one box and sends nothing.
        w.actSaMan->trigger();
        QCOMPARE(FMsg->count(), 1);
        QCOMPARE(FMsg->last().text, u("제어대상 그룹을 선택(체크)하세요."));
        QVERIFY(requests().isEmpty());
        // Select all checks every group without selecting them.
        w.actSelAllNodeExecute();
        QCOMPARE(w.CheckedSaIds().size(), w.VST->topLevelItemCount());
    }

    void groupCloseWaitsForTheRun()
    {
        reset();
        TfrmSA_C_Control w;
        w.show();
        // Two groups with stalled replies, so the close posted at the first result arrives while
        // the second group is still pending.
        w.MatchSaNodeId(1)->setCheckState(0, Qt::Checked);
        w.MatchSaNodeId(2)->setCheckState(0, Qt::Checked);
        FSim->setFailure(rcsim::FailMode::Stall, rcsim::PortScope::Control);
        bool visibleAfterClose = false;
        closeAtFirstResult(&w, w.lsbMsgList, &visibleAfterClose);
        FMsg->enqueue(mrYes);
        w.actSaOpr->trigger();
        FSim->clearFailure();
        QVERIFY(visibleAfterClose);
        // A stalled request reaches the record when the simulator's thread has read it.
        QTRY_COMPARE_WITH_TIMEOUT(requests().size(), 2, 30000);
        QCOMPARE(events().size(), 2);
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot of the
// class in order.
QTEST_MAIN(TstControlWindows)
#include "tst_control_windows.moc"
