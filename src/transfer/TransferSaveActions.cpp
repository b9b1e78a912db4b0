#include "transfer/TransferActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTableView>

#include <memory>

#include "core/grid/GridControllerUnit.h"
#include "core/progress/WindowWait.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/texts/siLang.h"
#include "transfer/DayPlanSaveDlgForm.h"
#include "transfer/TransferSaves.h"
#include "transfer/untTCDV_C_DBUpDn.h"
#include "core/texts/KitTexts.h"
#include "foundation/DbConnection.h"
#include "foundation/LcLookupSql.h"

namespace {

QString SaveTx(const char *key) { return siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QString::fromLatin1(key)); }

// The statements of a save, on the connection they are given: they hold what they
// write (taken from the window before they run) and touch no window.
using TSaveWork = std::function<TTransferSaveResult(QSqlDatabase)>;

// One save as the buttons run it: the question (a click) or the all-run row (no
// sender), the refusal check, the save in its transaction, then the messages or
// the row result, and the tab's centre side read again after a success.
struct TSaveRun
{
    const char *Question = nullptr; // language key of the question
    QString QuestionText;           // or the question itself
    const char *RowKey = nullptr;   // language key of the all-run row
    TTransferTab Tab = ttStartUpCode;
    // Why the save may not run (empty: it may).
    std::function<QString()> Refusal;
    // Takes what the save writes from the window (the upload's block, the
    // intersection and its type, a grid's cells) and gives the statements that
    // write it.
    std::function<TSaveWork()> Take;
    // The uploaded kind (TUploadedKinds) the save writes; a save of a kind not
    // uploaded since the controller was chosen is refused.
    const char *Uploaded = nullptr;
};

TDBType DbType() { return DM ? DM->DBInfo().DBType : dtMariaDB; }

// The question of a click (false: not confirmed) or the row of the all-run.
bool AskOrAddRow(TfrmTCDV_C_DBUpDn &w, QObject *sender, const QString &question, const QString &rowText)
{
    if (!sender) {
        w.AddAllExecutorContainer(rowText);
        return true;
    }
    return ShowMsgDlg(&w, QApplication::applicationName(), question, DM ? KIT_T(T_SaveQryCaption) : QString(),
                      QString(), mkQuestion)
           == mrYes;
}

// A save refused before anything ran: a warning on a click, a failed row in the all-run.
void Refuse(TfrmTCDV_C_DBUpDn &w, QObject *sender, const QString &text)
{
    if (sender)
        ShowMsgDlg(&w, QApplication::applicationName(), text, DM ? KIT_T(T_SaveFailCaption) : QString(), QString(),
                   mkWarning);
    else
        w.MarkAllExecutorResult(nullptr, false);
}

// Runs the save's statements in one transaction on a worker's connection, the
// window busy and going on behind the progress window meanwhile (a lock another
// console holds is waited for there, saying so); then the messages or the row
// result. After a success the tab's centre side is read again, after a failure
// nothing reloads.
void ExecuteSave(TfrmTCDV_C_DBUpDn &w, QObject *sender, TTransferTab tab, const TSaveWork &save)
{
    const QString title = QApplication::applicationName();
    w.SetDoing(true);
    TTransferSaveResult r;
    QSqlError openError;
    const auto run = [&](QSqlDatabase db) {
        r = save(db);
        return r.DbError;
    };
    if (!DM || !RunSaveStatements(&w, true, QSqlDatabase(), run, &openError)) {
        // The server is away (no connection could be opened): the box names the
        // lost connection, not a failed save of the rows.
        r = TTransferSaveResult();
        r.Ok = false;
        r.Error = SaveTx("IDS_SaveNoConnection");
        r.DbError = openError.isValid() ? openError : NotOpenError();
    }
    w.SetDoing(false);
    // closed by the console's end while it saved: the window goes and says nothing more
    if (TWindowWait::Closing(&w))
        return;
    if (r.Skipped)
        return;
    if (r.Refused) {
        // A rule found at save time refused it: nothing was written.
        Refuse(w, sender, r.Error);
        return;
    }
    if (r.Ok) {
        if (sender)
            ShowMsgDlg(&w, title, KIT_T(T_SaveSuccessMsg), KIT_T(T_SaveSuccessCaption), QString(), mkInformation);
        else
            w.MarkAllExecutorResult(nullptr, true);
        w.ShowTab(tab);
    } else if (sender && DM && (r.OutcomeUnknown || IsConnectionLost(r.DbError))) {
        // The connection was lost: said so, the controller side kept; the centre
        // side is read again only when the operator asks after an unknown outcome.
        if (DM->ShowSaveFailure(&w, r.Error, r.DbError, r.OutcomeUnknown))
            w.ShowTab(tab);
    } else if (sender) {
        ShowMsgDlg(&w, title, DM ? KIT_T(T_SaveFailMsg) : QString(), DM ? KIT_T(T_SaveFailCaption) : QString(), r.Error,
                   mkError);
    } else {
        w.MarkAllExecutorResult(nullptr, false);
    }
}

void RunSave(TfrmTCDV_C_DBUpDn &w, QObject *sender, const TSaveRun &run)
{
    if (!AskOrAddRow(w, sender, run.Question ? SaveTx(run.Question) : run.QuestionText, SaveTx(run.RowKey)))
        return;
    if (run.Uploaded && !w.UploadedKinds().Has(QString::fromLatin1(run.Uploaded)))
        return Refuse(w, sender, SaveTx("IDS_SaveNotUploaded"));
    const QString refusal = run.Refusal ? run.Refusal() : QString();
    if (!refusal.isEmpty())
        return Refuse(w, sender, refusal);
    ExecuteSave(w, sender, run.Tab, run.Take());
}

// A save of the group plans of controller `lc`: the group is looked up as the save
// runs, on its connection (another console may have moved the intersection to
// another group since the controller was chosen). No group refuses the save; a
// look-up that failed ends it as a failed statement does, and nothing is written.
TSaveWork WithGroupNow(int lc, std::function<TTransferSaveResult(QSqlDatabase, int saNo)> save)
{
    return [lc, save](QSqlDatabase db) {
        const TLookup<int> group = LookUpLcSaNo(db, lc);
        TTransferSaveResult r;
        r.Ok = false;
        if (group.Failed()) {
            NoteConnectionError(db, group.Error);
            r.Error = group.Error.text();
            r.DbError = group.Error;
            return r;
        }
        if (group.Value == 0) {
            r.Refused = true;
            r.Error = SaveTx("IDS_SaveNoGroup");
            return r;
        }
        return save(db, group.Value);
    };
}

const QByteArray &SignalMapBuffer(TfrmTCDV_C_DBUpDn &w)
{
    return w.LCType() == lct2004 ? w.Executor().Buffers.LSignalMap_2004 : w.Executor().Buffers.LSignalMap_2010;
}

void SaveSignalMap(TfrmTCDV_C_DBUpDn &w, QObject *sender)
{
    QComboBox *gennType = w.GennType();
    const int planClass = qMax(0, gennType->currentIndex()) + 1;
    TSaveRun run;
    run.QuestionText = SaveTx("IDS_430")
                       + QString::asprintf(qPrintable(SaveTx("IDS_431")), w.TCDV_ID(), qPrintable(gennType->currentText()));
    run.RowKey = "IDS_31";
    run.Tab = ttSignalMap;
    run.Refusal = [&w, planClass, gennType] {
        return w.UploadedKinds().HasSignalMap(planClass)
                   ? QString()
                   : SaveTx("IDS_SaveNotUploadedMap").arg(gennType->currentText());
    };
    run.Take = [&w, planClass]() -> TSaveWork {
        return [lc = w.TCDV_ID(), type = w.LCType(), block = SignalMapBuffer(w), planClass](QSqlDatabase db) {
            return SaveLSignalMap(db, lc, type, block, planClass);
        };
    };
    RunSave(w, sender, run);
}

// The controller-side conflict grid's data cells: the 32 output columns after the
// three label columns (a compare column after them is left out); an empty cell is NULL.
QList<QList<QVariant>> ConflictCells(const QTableView *grid)
{
    QList<QList<QVariant>> cells;
    if (!grid)
        return cells;
    const QAbstractItemModel *m = grid->model();
    const int end = qMin(m->columnCount(), 3 + 32);
    for (int y = 0; y < m->rowCount(); ++y) {
        QList<QVariant> row;
        for (int c = 3; c < end; ++c) {
            const QString text = m->index(y, c).data(Qt::DisplayRole).toString();
            row << (text.isEmpty() ? QVariant() : QVariant(text.toInt()));
        }
        cells << row;
    }
    return cells;
}

void SaveDayPlans(TfrmTCDV_C_DBUpDn &w, QObject *sender)
{
    QList<int> plans;
    if (sender) {
        const QList<QCheckBox *> checks = w.DayPlanChecks();
        for (int k = 0; k < checks.size(); ++k)
            if (checks[k]->isChecked())
                plans << k + 1;
    } else {
        plans << w.DayPlanSpinner()->value();
    }
    if (!AskOrAddRow(w, sender, SaveTx("IDS_2018"), QString::asprintf(qPrintable(SaveTx("IDS_54")), plans.value(0))))
        return;
    if (plans.isEmpty())
        return Refuse(w, sender, SaveTx("IDS_SaveNoDayPlan"));
    QStringList missing;
    for (int s : plans)
        if (!w.UploadedKinds().HasDayPlan(s))
            missing << QStringLiteral("#%1").arg(s);
    if (!missing.isEmpty())
        return Refuse(w, sender, SaveTx("IDS_SaveNotUploadedDayPlan").arg(missing.join(QStringLiteral(", "))));

    // A click asks for its own pattern; the all-save uses the one asked before its walk.
    TFormDayPlanSaveDlg *dialog = FormDayPlanSaveDlg;
    std::unique_ptr<TFormDayPlanSaveDlg> own;
    if (sender) {
        QList<quint8> visible;
        for (int s : plans)
            visible << quint8(s);
        own = std::make_unique<TFormDayPlanSaveDlg>(&w, visible);
        own->setObjectName(QStringLiteral("FormDayPlanSaveDlg"));
        if (own->exec() != QDialog::Accepted)
            return;
        dialog = own.get();
    } else if (!dialog) {
        return Refuse(w, sender, SaveTx("IDS_SavePatternMissing"));
    }
    const bool keep = dialog->KeepExisting();
    QList<QList<int>> pattern(16, QList<int>(11, 0));
    for (int r = 0; r < 16; ++r)
        for (int p = 1; p <= 10; ++p)
            pattern[r][p] = dialog->ItemValue(r, p);
    const TSaveWork save = WithGroupNow(
        w.TCDV_ID(), [type = DbType(), lc = w.TCDV_ID(), block = w.Executor().Buffers.LDayPlan, plans, pattern,
                      keep](QSqlDatabase db, int saNo) {
            return SaveLDayPlans(db, type, lc, saNo, block, plans,
                                 [&pattern](int row, int plan) { return pattern[row][plan]; }, keep);
        });
    ExecuteSave(w, sender, ttDayPlan, save);
}

} // namespace

// ---------------------------------------------------------------- the actions

void InstallSaveActions(TfrmTCDV_C_DBUpDn &window)
{
    TfrmTCDV_C_DBUpDn *w = &window;
    const auto install = [w](const char *action, const char *button, TSaveRun run) {
        w->SetAction(QString::fromLatin1(action), QString::fromLatin1(button),
                     [w, run](QObject *sender) { RunSave(*w, sender, run); });
    };
    // The takes of the kinds saved from one uploaded block: the controller's, the
    // controller's by its type, and its group's.
    using TBlock = QByteArray TTransferBuffers::*;
    using TLcSave = TTransferSaveResult (*)(QSqlDatabase, int, const QByteArray &);
    using TTypeSave = TTransferSaveResult (*)(QSqlDatabase, int, TLcTypeEx, const QByteArray &);
    const auto ofLc = [w](TBlock block, TLcSave save) {
        return [w, block, save]() -> TSaveWork {
            return [lc = w->TCDV_ID(), bytes = w->Executor().Buffers.*block, save](QSqlDatabase db) {
                return save(db, lc, bytes);
            };
        };
    };
    const auto ofType = [w](TBlock block2004, TBlock block2010, TTypeSave save) {
        return [w, block2004, block2010, save]() -> TSaveWork {
            const TLcTypeEx type = w->LCType();
            const QByteArray bytes = w->Executor().Buffers.*(type == lct2004 ? block2004 : block2010);
            return [lc = w->TCDV_ID(), type, bytes, save](QSqlDatabase db) { return save(db, lc, type, bytes); };
        };
    };
    const auto ofGroup = [w](TBlock block, TLcSave save) {
        return [w, block, save]() -> TSaveWork {
            return WithGroupNow(w->TCDV_ID(), [bytes = w->Executor().Buffers.*block, save](QSqlDatabase db, int saNo) {
                return save(db, saNo, bytes);
            });
        };
    };

    window.SetAction(QStringLiteral("actSaveUpLdSMap"), QStringLiteral("btnSignalMapSave"),
                     [w](QObject *sender) { SaveSignalMap(*w, sender); });
    window.SetAction(QStringLiteral("actSaveUpldDayPlan"), QStringLiteral("btnDayPlanSave"),
                     [w](QObject *sender) { SaveDayPlans(*w, sender); });

    TSaveRun run;
    run = {"IDS_1172", {}, "IDS_46", ttStartUpCode, {},
           ofType(&TTransferBuffers::LStartUpCode_2004, &TTransferBuffers::LStartUpCode_2010, SaveLStartUpCode)};
    run.Uploaded = "Startup";
    install("actSaveUpLdStartup", "btnStartupSave", run);
    run = {"IDS_1336", {}, "IDS_47", ttDtrConfig, {}, ofLc(&TTransferBuffers::LDetector, SaveLDetector)};
    run.Uploaded = "DtrConfig";
    install("actSaveUpLdTFDT", "btnDtrConfigSave", run);
    run = {"IDS_1379", {}, "IDS_48", ttWeekHolyDayPlan, {}, ofGroup(&TTransferBuffers::LWeekPlan, SaveLWeekPlan)};
    run.Uploaded = "WeekPlan";
    install("actSaveUpLdWeekPlan", "btnWeekPlanSave", run);
    run = {"IDS_2007", {}, "IDS_49", ttVMSMsg, {}, ofLc(&TTransferBuffers::LVMSMsgs, SaveLVMSMsgs)};
    run.Uploaded = "VMSMsg";
    install("actSaveVMSMsg", "btnVMSMsgSave", run);
    run = {"IDS_2008", {}, "IDS_50", ttVMSMsg, {}, ofLc(&TTransferBuffers::LVMSSchds, SaveLVMSSchds)};
    run.Uploaded = "VMSSchd";
    install("actSaveVMSSchd", "btnVMSSchdSave", run);
    run = {"IDS_2017", {}, "IDS_51", ttCarTimer, {}, [w]() -> TSaveWork {
               QTableView *grid = w->KitGrid(QStringLiteral("gtvLCarTimer"));
               const bool hasRows = grid && grid->model()->rowCount() > 0;
               return [type = DbType(), lc = w->TCDV_ID(), bytes = w->Executor().Buffers.LCarTimer,
                       hasRows](QSqlDatabase db) { return SaveLCarTimer(db, type, lc, bytes, hasRows); };
           }};
    run.Uploaded = "CarTimer";
    install("actSaveCarTimer", "btnCarTimerSave", run);
    run = {"IDS_1336", {}, "IDS_52", ttDtrConfig, {}, ofLc(&TTransferBuffers::LSpillBacks, SaveLSpillBacks)};
    run.Uploaded = "SpillBack";
    install("actSaveTFDTEx", "btnSpillBackSave", run);
    run = {"IDS_1394", {}, "IDS_53", ttConflictMap, {}, [w]() -> TSaveWork {
               const QList<QList<QVariant>> cells = ConflictCells(w->KitGrid(QStringLiteral("gtvLConflictMap")));
               return [lc = w->TCDV_ID(), cells](QSqlDatabase db) { return SaveLConflictMap(db, lc, cells); };
           }};
    run.Uploaded = "ConflictMap";
    install("actSaveUpLdConflictMap", "btnConflictMapSave", run);
    run = {"IDS_1412", {}, "IDS_55", ttFlashMap, {},
           ofType(&TTransferBuffers::LFlashMap_2004, &TTransferBuffers::LFlashMap_2010, SaveLFlashMap)};
    run.Uploaded = "FlashMap";
    install("actSaveUpLdFlashMap", "btnFlashMapSave", run);
    run = {"IDS_1380", {}, "IDS_56", ttWeekHolyDayPlan, {},
           ofGroup(&TTransferBuffers::LHoliDayPlan, SaveLHoliDayPlan)};
    run.Uploaded = "HolidayPlan";
    install("actSaveUpLdHolydayPlan", "btnHolidayPlanSave", run);
    run = {"IDS_1498", {}, "IDS_57", ttInOutPed, {}, ofLc(&TTransferBuffers::LInOutPed, SaveLInOutPed)};
    run.Uploaded = "InOutPed";
    install("actSaveUpLdInOutPed", "btnInOutPedSave", run);
    run = {"IDS_1632", {}, "IDS_58", ttFnTable, {}, ofLc(&TTransferBuffers::LFunctionTable, SaveLFunctionTable)};
    run.Uploaded = "ReservePlan";
    install("actSaveUpLdReservePlan", "btnReservePlanSave", run);
}
