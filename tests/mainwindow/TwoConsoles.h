#pragma once
// What the tests of two consoles on one centre database share: the other console's
// statements on a connection of its own, the test's own reads on another, and the
// boxes of the question about rows another console touched. Header only.
#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "EditorFixture.h"
#include "TestDb.h"
#include "core/db/untDM.h"
#include "core/grid/GridModel.h"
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

// The group membership page's groups 3 and 4: lc 23, 24 and 25 in group 3 in order
// 1, 2, 3 (lc 25 named '도곡역'); group 4 of lc 26 alone, in order 7.
inline QString MembersOfGroups3And4()
{
    return QStringLiteral(
        "INSERT IGNORE INTO SCS_M_SAOPERATE (SA_NO, SA_NAME, SA_DEFAULTCNTLMODE, SA_REGFLAG) VALUES "
        "(3, '도곡로 축', 0, 1), (4, '남부순환로 축', 0, 1); UPDATE SCS_M_INTLC SET INT_NAME = '도곡역' "
        "WHERE INT_LCNO = 25; UPDATE SCS_M_INTLC SET INT_SANO = 3, INT_SAINDEX = INT_LCNO - 22 WHERE "
        "INT_LCNO IN (23, 24, 25); UPDATE SCS_M_INTLC SET INT_SANO = 0 WHERE INT_SANO = 4; "
        "UPDATE SCS_M_INTLC SET INT_SANO = 4, INT_SAINDEX = 7 WHERE INT_LCNO = 26");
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

// The windows that save nothing (live views, histories, reports, pickers).
inline const QStringList &Views()
{
    static const QStringList views{
        QStringLiteral("TfrmSYS_M"),
        QStringLiteral("TfrmSA_M"),
        QStringLiteral("TfrmTCDV_M_State"),
        QStringLiteral("TfrmCURR_EV"),
        QStringLiteral("TfrmSA_C_Control"),
        QStringLiteral("TfrmTCDV_C_Control"),
        QStringLiteral("TfrmEventHistory"),
        QStringLiteral("TEventDayForm"),
        QStringLiteral("TfrmSA_HS_Join"),
        QStringLiteral("TfrmSA_HS_Sgnl"),
        QStringLiteral("TfrmTCDV_HS_Phase"),
        QStringLiteral("TfrmTCDV_HS_Sgnl"),
        QStringLiteral("TfrmTCDV_TR"),
        QStringLiteral("TfrmTCDV_TR_Stt"),
        QStringLiteral("TfrmTFDT_HS"),
        QStringLiteral("TfrmTFDT_HS_Stt"),
        QStringLiteral("TfrmTFDT_NOW"),
        QStringLiteral("TfrmEmAnalysis"),
        QStringLiteral("TFormActControlCount"),
        QStringLiteral("TFormSpillbackCount"),
        QStringLiteral("TFormTcdvControlInfoReport"),
        QStringLiteral("TFormTcdvCycleStatusHistoryByTime"),
        QStringLiteral("TFormTcdvCycleStatusTodByTime"),
        QStringLiteral("TFormTcdvOperateInfoReport"),
        QStringLiteral("TProgramInfoForm"),
        QStringLiteral("TfrmSA_S"),
        QStringLiteral("TfrmTCDV_S"),
        QStringLiteral("TfrmSA_S_Conf"),
        QStringLiteral("TfrmSA_E_Cycle"),
        QStringLiteral("TfrmTCDV_Conf"),
        QStringLiteral("TPPCIntOperateHistoryForm"),
        QStringLiteral("TLinkLocationHistoryForm"),
        QStringLiteral("TAppEmergencyHistoryForm"),
        QStringLiteral("TAppEmergencyLocationForm"),
        QStringLiteral("TfrmTH_LogCom"),
        QStringLiteral("TfrmTH_TCDV_C_Log"),
    };
    return views;
}

// The road network's editors, which save by a protocol of their own (their own tests).
inline const QStringList &NetworkEditors()
{
    static const QStringList editors{
        QStringLiteral("TFormOvikEditor"),      QStringLiteral("TfrmSimpleNodeEditor"),
        QStringLiteral("TfrmSimpleTFDTEditor"), QStringLiteral("TfrmLinkTool"),
        QStringLiteral("TfrmNodeTool"),
    };
    return editors;
}

// Records read with a key, unchanged, in record order.
inline QList<int> KeyedRecords(const TGridModel *m)
{
    QList<int> out;
    for (int r = 0; m && r < m->RecordCount(); ++r)
        if (!m->KeyValue(r).IsEmpty() && m->State(r) == RowState::Unchanged)
            out << r;
    return out;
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
    for (const char *key :
         {"strStaleChanged", "strStaleDeleted", "strStaleRenumbered", "strStaleAdded", "strStaleOverwrite"})
        if (const QString text = StaleText(key); !text.isEmpty() && text != QLatin1String(key))
            heads << text;
    QStringList out;
    const qsizetype at = lines.indexOf(head);
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !heads.contains(lines.at(i)); ++i)
        out << lines.at(i);
    return out;
}

// Three rows of each window whose rows the other cases of this test change, or which
// the demo city gives fewer: the devices, one more band, one more link of the merge
// of group 2, one more direction of intersection 16's link queues (the first two
// alike but for their directions), intersection 16's priority entries (the option
// board list deletes some of them).
inline const QHash<QString, QString> &Seeds()
{
    static const QHash<QString, QString> seeds{
        {"TAppDeviceForm",
         "DELETE FROM SCS_M_APP_DEVICE; INSERT INTO SCS_M_APP_DEVICE (IMEI_NO, DEVICE_NAME, CREATE_DATE) VALUES "
         "('356938035643809', '강남소방서 구급1', '2024-04-02 09:10:00'), "
         "('356938035643817', '강남소방서 구급2', '2024-04-02 09:12:30'), "
         "('490154203237518', '역삼119안전센터', '2024-04-15 14:00:00')"},
        {"TAppEmergencyProhibitionForm",
         "DELETE FROM SCS_M_APP_PROHIBITION; INSERT INTO SCS_M_APP_PROHIBITION (FROM_TIME, TO_TIME) VALUES "
         "('07:30:00', '09:00:00'), ('12:00:00', '13:00:00'), ('23:00:00', '05:00:00')"},
        {"TfrmSA_E_Merge",
         "DELETE FROM SCS_M_SAMERGE WHERE SA_NO = 2; INSERT INTO SCS_M_SAMERGE (SA_NO, SA_LINKINDEX, SA_LINKSEG, "
         "SA_LINKMAININT, SA_LINKSUBINT, SA_LINKOFFSETIN, SA_LINKOFFSETAVG, SA_LINKOFFSETOUT, SA_LINKMGCOND, "
         "SA_LINKMGCYCLE, SA_LINKHOLDCYCLE, SA_LINKCYCLEGAP, SA_MGAXIS, SA_TARGETAXIS) VALUES "
         "(2, 1, 1, 11, 6, 30, 25, 20, 1, 3, 2, 10, 0, 0), (2, 2, 3, 16, 28, 10, 15, 20, 3, 2, 2, 15, 1, 0), "
         "(2, 3, 4, 30, 35, 25, 30, 35, 0, 4, 3, 5, 1, 1)"},
        {"TfrmPPCBoard",
         "DELETE FROM SCS_M_INTPPC WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTPPC (INT_LCNO, PPC_MANAGER, PPC_NUMBER, "
         "PPCN_COMMENTS) VALUES (16, 1, 119001, '구급차 1호'), (16, 1, 119002, '펌프차 2호'), (16, 2, 146, '146번 "
         "간선'), "
         "(16, 2, 360, '360번 간선')"},
        {"TfrmPPCBoard@gtvPPCManager",
         "DELETE FROM SCS_M_INTPPCMANAGER; INSERT INTO SCS_M_INTPPCMANAGER (PPC_MANAGER, PPC_TYPE, PPCM_COMMENTS) "
         "VALUES (1, 0, '강남소방서 구급대'), (2, 1, '서울시 간선버스'), (3, 0, '역삼119안전센터')"},
        {"TfrmVMSMsgPlan@gtvSchd",
         "DELETE FROM SCS_M_VMSSCHEDULE WHERE INT_LCNO = 16; INSERT INTO SCS_M_VMSSCHEDULE (INT_LCNO, INT_MSGINDEX, "
         "INT_MSGMONTH, INT_MSGDAY, INT_MSGWKD, INT_STARTHOUR, INT_STARTMIN, INT_ENDHOUR, INT_ENDMIN, INT_BRIGHT, "
         "INT_DIRECTION, INT_TYPE) VALUES (16, 1, 0, 0, 9, 7, 0, 10, 0, 200, 9, 4), "
         "(16, 2, 0, 0, 10, 10, 0, 22, 0, 150, 9, 1), (16, 3, 0, 0, 9, 22, 0, 23, 0, 100, 9, 1)"},
        {"TfrmTCDV_E_Algorithm",
         "DELETE FROM SCS_M_INTLINKQUEUE WHERE INT_LCNO = 16; INSERT INTO SCS_M_INTLINKQUEUE (INT_LCNO, INT_DIRINDEX, "
         "INT_DOCSPD1, INT_DOCSPD2, INT_THDOC, INT_ADJSTFATOR, INT_DIRSTANDARDDS, INT_DIRSTANDARDQL) VALUES "
         "(16, 2, 70, 15, 7, 6, 8, 200), (16, 4, 70, 15, 7, 6, 8, 200), (16, 6, 60, 12, 6, 5, 7, 180)"},
    };
    return seeds;
}

// The intersection a window is opened on where the selection's (`lc`) has no rows of it.
inline int LcOf(const QString &windowClass, int lc)
{
    static const QHash<QString, int> numbers{{"TFormSpillbackParameter", 1}, {"TFormTcdvReservePlan", 1},
                                             {"TFormTfdtMaster", 1},         {"TfrmTCDV_E_Algorithm", 16},
                                             {"TfrmOptionBoardInfo", 16},    {"TfrmPPCBoard", 16},
                                             {"TfrmVMSMsgPlan", 16}};
    return numbers.value(windowClass, lc);
}

// The column to edit where the grid does not know the key as loaded: the numbers of
// the VMS messages and schedules are such keys, which the grids leave to the
// database to refuse repeated.
inline QString EditColumnOf(const QString &windowClass)
{
    static const QHash<QString, QString> columns{{"TfrmVMSMsgPlan", "MSG_MESSAGE"},
                                                 {"TfrmVMSMsgPlan@gtvSchd", "INT_BRIGHT"}};
    return columns.value(windowClass);
}

} // namespace TwoConsoles
