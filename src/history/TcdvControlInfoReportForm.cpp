/*
 * Builds the control-information report of the checked intersections from a live state image and
 * the intersection info set, shows it as two-line grid rows, and writes it into an xlsx template.
 * ControlInfoRows makes the rows and status counts; actSearchExecute runs it and stores the
 * results in FRows and FCounts. Retranslate and WriteExport both read those two members.
 * WriteControlInfoWorkbook fills the template's named ranges Table, PrintDate and Summary, and
 * checks each of them before anything is written.
 */
#include "history/TcdvControlInfoReportForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>

#include "centrelink/RC2MMIUnit.h"
#include "core/workbook/GridExport.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/pickers/LcCheckTree.h"
#include "core/services/Quorval.h"
#include "core/texts/TextFormat.h"
#include "core/progress/WaitCursor.h"
#include "core/workbook/XlsxTemplate.h"
#include "core/texts/siLang.h"
#include "core/texts/untCodeToText.h"
#include "core/db/untDM.h"

namespace {

const QString kTable = QStringLiteral("TFormTcdvControlInfoReport");

// Model columns: the first line's 22 values, then ring B's splits, then the hidden
// broken-state column.
constexpr int kLine1 = 22;
// Ring B's eight splits follow the 22 first-line values, so they sit in model columns 22 to 29,
// with Broken at 30.
constexpr int kRingB = kLine1;
constexpr int kBroken = kLine1 + 8;

QString TypeText(int type)
{
    static const char *const texts[] = {"MI", "CI", "SCI", "RAMP"};
    // Types 0 to 3 have a name; any other type gives empty text.
    return type >= 0 && type <= 3 ? QString::fromLatin1(texts[type]) : QString();
}

QString StatusText(TLcStatusClass c, const std::function<QString(const QString &)> &text)
{
    switch (c) {
    case lscFail: return text(QStringLiteral("IDS_FAIL"));
    case lscOnline: return text(QStringLiteral("IDS_ONLINE"));
    case lscTrans: return text(QStringLiteral("IDS_TRANS"));
    case lscOffline: return text(QStringLiteral("IDS_OFFLINE"));
    case lscNone: break;
    }
    return {};
}

} // namespace

// 0 is fail, 1 online, 3 and 4 transition, and 2 and 5 to 12 offline. Every other value, including
// negatives and 13 upward, is lscNone, which has an empty status text and is not counted.
TLcStatusClass LcStatusClassOf(int oprStat)
{
    switch (oprStat) {
    case 0: return lscFail;
    case 1: return lscOnline;
    case 3:
    case 4: return lscTrans;
    default: return oprStat == 2 || (oprStat >= 5 && oprStat <= 12) ? lscOffline : lscNone;
    }
}

// The online rows as a percentage of all rows, rounded by RoundedPercent.
qint64 TControlInfoCounts::Rate() const { return RoundedPercent(Online, Rows); }

// Keeps the order of lcIds. An id missing from the set is skipped and not counted, while a
// repeated id gives a repeated row that is counted twice.
QList<TControlInfoRow> ControlInfoRows(const QList<int> &lcIds, const TST_VESK_STATE &image,
                                       const TLC_INFO_SET &set,
                                       const std::function<QString(const QString &)> &text,
                                       TControlInfoCounts *counts)
{
    QList<TControlInfoRow> rows;
    TControlInfoCounts n;
    for (int id : lcIds) {
        const PSTT_LC_INFO lc = set.GetLcInfo(id);
        if (!lc)
            continue;
        TControlInfoRow r;
        const int sa = lc->sa_id;
        // The group's mode is byte 2 of its group state, read only for groups 1 to RC_GROUP_COUNT.
        // 0xFF, whether set here or found in the image, shows an empty mode text.
        const quint8 mode = sa >= 1 && sa <= RC_GROUP_COUNT ? image.grp_state[sa - 1][2] : 0xFF;
        const TLcStatusClass cls = LcStatusClassOf(lc->opr_stat);
        // Splits come from the image only for ids 1 to RC_LC_COUNT; other ids show zeros.
        const bool inImage = id >= 1 && id <= RC_LC_COUNT;
        // Eight values here, eight ring-A splits and six more below make the 22 of kLine1, with
        // the status text at index 4.
        r.Line1 << lc->tcdv_id << lc->ints_name.str() << sa << (mode == 0xFF ? QString() : GetCtrlModeText(mode))
                << StatusText(cls, text) << text(QStringLiteral("NoCommand")) << lc->currentCycle << lc->offset;
        for (int p = 0; p < 8; ++p)
            r.Line1 << (inImage ? int(image.lc_state[id - 1].split[p]) : 0);
        QString plan;
        // The plan text depends on lc_type: 1 uses the turn-left text, 2 the plan-class text, and
        // any other type leaves it empty.
        if (lc->lc_type == 1)
            plan = GetTurnLeftText(lc->planInfo);
        else if (lc->lc_type == 2)
            plan = GetPlanClassText(lc->planInfo);
        r.Line1 << TypeText(lc->tcdv_type) << plan << GetDoorOpenText(lc->doorOpen)
                << (lc->planInfo != 0 ? QStringLiteral("YES") : QStringLiteral("NO"))
                << GetManEnableText(lc->manEnable) << GetConflictEnableText(lc->conflictEnable);
        // Split indices 8 to 15 are ring B's and go on the row's second line.
        for (int p = 8; p < 16; ++p)
            r.RingB << (inImage ? int(image.lc_state[id - 1].split[p]) : 0);
        rows << r;
        ++n.Rows;
        switch (cls) {
        case lscFail: ++n.Fail; break;
        case lscOnline: ++n.Online; break;
        case lscTrans: ++n.Trans; break;
        case lscOffline: ++n.Offline; break;
        case lscNone: break;
        }
    }
    if (counts)
        *counts = n;
    return rows;
}

// The steps run in order: open, rename the sheet, find the three names, check both format texts,
// copy the row blocks, fill the cells, check the target and save. Any step that fails before the
// save returns without touching fileName.
TControlInfoWrite WriteControlInfoWorkbook(const QString &templateFile, const QString &fileName,
                                           const QString &sheetName, const QList<TControlInfoRow> &rows,
                                           const QString &printDate, const TControlInfoCounts &counts,
                                           QString *error)
{
    TXlsxTemplate book;
    if (!book.Open(templateFile, error))
        return TControlInfoWrite::TemplateError;
    book.RenameSheet(sheetName);
    // A refused template is named with the name it lacks or whose text does not fit.
    auto refuse = [&](const QString &name) {
        if (error)
            *error = WorkbookNameWhere(QDir::toNativeSeparators(templateFile), name);
        return TControlInfoWrite::TemplateError;
    };
    TXlsxRange table, print, summary;
    for (const auto &[name, range] : {std::pair{QStringLiteral("Table"), &table},
                                      std::pair{QStringLiteral("PrintDate"), &print},
                                      std::pair{QStringLiteral("Summary"), &summary}})
        if (!book.FindName(name, range))
            return refuse(name);
    QString printText, summaryText;
    // The print-date and summary cells hold format texts filled with values. One whose
    // placeholders do not fit is refused under its name before any cell changes. The summary
    // values go in the order rate, online, transition, offline, fail.
    if (!FormatCTextChecked(book.CellText(print.Top, print.Left), {printDate}, &printText))
        return refuse(QStringLiteral("PrintDate"));
    if (!FormatCTextChecked(book.CellText(summary.Top, summary.Left),
                            {counts.Rate(), counts.Online, counts.Trans, counts.Offline, counts.Fail}, &summaryText))
        return refuse(QStringLiteral("Summary"));
    // Each row takes two sheet rows. The template's first block (t+1 to t+2) is copied down once
    // for each further row, so 3 rows copy to t+3 and t+5. With one row or none, nothing is
    // copied.
    const int t = table.Top, l = table.Left, r = table.Right;
    for (int i = 1; i < rows.size(); ++i)
        book.CopyBlock(t + 1, t + 2, l, r, t + 1 + 2 * i);
    // The export kit's rule: numbers as numbers, every other value as its text.
    auto put = [&book](int row, int col, const QVariant &v) {
        double number = 0;
        if (XlsxCellValue(v, QString(), &number))
            book.SetNumber(row, col, number);
        else
            book.SetText(row, col, v.toString());
    };
    for (int i = 0; i < rows.size(); ++i) {
        const TControlInfoRow &row = rows.at(i);
        for (int c = 0; c < row.Line1.size(); ++c)
            put(t + 1 + 2 * i, l + c, row.Line1.at(c));
        // Ring B starts at column l+8, under the first line's ring-A splits, matching the grid's
        // PhaseB columns 8 to 15.
        for (int p = 0; p < row.RingB.size(); ++p)
            put(t + 2 + 2 * i, l + 8 + p, row.RingB.at(p));
    }
    book.SetText(print.Top, print.Left, printText);
    book.SetText(summary.Top, summary.Left, summaryText);
    // The old file stays until the new one takes its place whole.
    if (!WorkbookTargetReplaceable(fileName))
        return TControlInfoWrite::TargetInUse;
    // Save's result decides between Written and Failed, and Save's error text is passed on for the
    // message.
    return book.Save(fileName, error) ? TControlInfoWrite::Written : TControlInfoWrite::Failed;
}

// ---------------------------------------------------------------------------

TFormTcdvControlInfoReport::TFormTcdvControlInfoReport(QWidget *owner, TImageSource scsState,
                                                       const TLC_INFO_SET *lcInfoSet, TTimeSource packetTime)
    : TReportWindow(owner, kTable), FScsState(std::move(scsState)), FLcInfoSet(lcInfoSet),
      FPacketTime(std::move(packetTime))
{
    setObjectName(QStringLiteral("FormTcdvControlInfoReport"));
    AddCheckTree();

    TGridColumns cols;
    const char *const first[] = {"LcNo", "LcName", "GroupNo", "CtrlMode", "CtrlStatus", "ExecControl", "Cycle", "Offset"};
    const int widths[] = {40, 150, 70, 70, 70, 70, 58, 58};
    for (int c = 0; c < 8; ++c) {
        TGridColumn col(QString::fromLatin1(first[c]));
        col.Key(QStringLiteral("gtvGrid%1.Caption").arg(QString::fromLatin1(first[c]))).W(widths[c]).At(0, c, 2);
        // The name is left-aligned; cycle and offset are right-aligned.
        if (c == 1)
            col.Left();
        else if (c >= 6)
            col.Right();
        cols << col;
    }
    for (int p = 1; p <= 8; ++p)
        cols << TGridColumn(QStringLiteral("PhaseA%1").arg(p)).W(30).Right().InBand(Tx(QStringLiteral("gtvGridPhase.Caption"))).At(0, 7 + p);
    const char *const last[] = {"Type", "Plan", "Door", "EMap", "Manual", "Conflict"};
    const int lastWidths[] = {46, 60, 46, 58, 70, 70};
    for (int c = 0; c < 6; ++c)
        cols << TGridColumn(QString::fromLatin1(last[c]))
                    .Key(QStringLiteral("gtvGrid%1.Caption").arg(QString::fromLatin1(last[c])))
                    .W(lastWidths[c])
                    .At(0, 16 + c, 2);
    for (int p = 1; p <= 8; ++p)
        cols << TGridColumn(QStringLiteral("PhaseB%1").arg(p)).W(30).Right().InBand(Tx(QStringLiteral("gtvGridPhase.Caption"))).At(1, 7 + p);
    cols << TGridColumn(QStringLiteral("Broken")).Key(QStringLiteral("gtvGridBroken.Caption")).Hidden();
    SetColumns(cols, true);
    // Band captions two lines high, wrapped over both lines.
    gtvGrid->Header()->SetBandWrap(true);
    FinishCreate();
}

QString TFormTcdvControlInfoReport::TemplateFile()
{
    // English picks the "en" template and every other language "ko". Without DM the path is
    // relative.
    const QString ll = TsiLangDispatcher::instance()->ActiveLanguage() == TsiLangDispatcher::LangEnglish
                           ? QStringLiteral("en")
                           : QStringLiteral("ko");
    return (DM ? DM->G_APP_PATH : QString()) + QStringLiteral("template/tcdv_control_info_report_%1.xlsx").arg(ll);
}

void TFormTcdvControlInfoReport::Retranslate()
{
    FTree->SetDescFormats(Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")));
    const QString band = Tx(QStringLiteral("gtvGridPhase.Caption"));
    // Every column named "Phase…" takes the band caption again in the active language before the
    // columns are reapplied.
    for (int c = 0; c < Model->ColumnCount(); ++c)
        if (Model->Column(c).Name.startsWith(QStringLiteral("Phase")))
            Model->ColumnRef(c).Band = band;
    gtvGrid->ApplyColumns();
    // The class texts of rows already shown follow the language.
    for (int r = 0; r < Model->RecordCount() && r < FRows.size(); ++r)
        Model->SetValue(r, 4, FRows.at(r).Line1.value(4));
}

void TFormTcdvControlInfoReport::actSearchExecute()
{
    // With nothing checked, the search returns and the previous results stay.
    if (!HasCheckedNodes())
        return;
    TWaitCursor wait;
    gtvGrid->setUpdatesEnabled(false);
    // The guard turns painting back on at every exit, including the early return after
    // ShowNoResult.
    const auto release = qScopeGuard([this] { gtvGrid->setUpdatesEnabled(true); });
    // Results are cleared first, so a search that yields nothing leaves an empty grid and zero
    // counts for the export.
    FCounts = {};
    FRows.clear();
    Model->Clear();
    try {
        // Rows are made only when both the image and the info set exist; otherwise the search ends
        // in ShowNoResult.
        const TStateImageRef image = FScsState ? FScsState() : TStateImageRef();
        if (image && FLcInfoSet)
            FRows = ControlInfoRows(FTree->CheckedLcIds(), *image, *FLcInfoSet,
                                    [this](const QString &key) { return Tx(key); }, &FCounts);
        const QDateTime packet = FPacketTime ? FPacketTime() : QDateTime();
        // The search time is the packet time when it is valid, otherwise the local clock.
        FSearchedDatetime = packet.isValid() ? packet : QDateTime::currentDateTime();
    } catch (...) {
        // The rows filled so far stay; the summary is made of them.
    }
    for (const TControlInfoRow &r : FRows)
        Model->AddLoaded(r.Line1 + r.RingB);
    if (FRows.isEmpty()) {
        ShowNoResult();
        return;
    }
    ShowResult(int(FRows.size()), FSearchedDatetime);
    // The summary is appended after ShowResult has set the status text.
    StatusPane->setText(StatusPane->text()
                        + FormatCText(Tx(QStringLiteral("StatusSummary")),
                                      {FCounts.Rate(), FCounts.Online, FCounts.Trans, FCounts.Offline, FCounts.Fail}));
}

bool TFormTcdvControlInfoReport::WriteExport(const QString &fileName)
{
    const QString title = DM ? DM->G_APP_TITLE : QString();
    const QString templ = TemplateFile();
    // A missing template folder or file shows an error with the template's path and returns false,
    // so no file is offered.
    if (!QFileInfo(QFileInfo(templ).absolutePath()).isDir() || !QFileInfo::exists(templ)) {
        ShowMsgDlg(this, title, Tx(QStringLiteral("IDS_3")), Tx(QStringLiteral("IDS_4")), QDir::toNativeSeparators(templ),
                   mkError);
        return false;
    }
    QString error;
    TControlInfoWrite result;
    {
        // The wait cursor covers only the writing and ends before any message box.
        TWaitCursor wait;
        result = WriteControlInfoWorkbook(templ, fileName, windowTitle(), FRows,
                                          ReportDateTimeText(FSearchedDatetime, DM ? DM->FS : TFormatSettings()),
                                          FCounts, &error);
    }
    // Each failure shows its own message: a template error shows the refused name or open error, a
    // busy target shows the file's path, and a failed save shows Save's error.
    switch (result) {
    case TControlInfoWrite::Written: break;
    case TControlInfoWrite::TemplateError:
        ShowMsgDlg(this, title, Tx(QStringLiteral("IDS_3")), Tx(QStringLiteral("IDS_4")), error, mkError);
        break;
    case TControlInfoWrite::TargetInUse:
        ShowMsgDlg(this, title, Tx(QStringLiteral("IDS_5")) + QStringLiteral("\n") + Tx(QStringLiteral("IDS_6")),
                   Tx(QStringLiteral("IDS_7")), QDir::toNativeSeparators(fileName), mkError);
        break;
    case TControlInfoWrite::Failed:
        ShowMsgDlg(this, title, error, Tx(QStringLiteral("IDS_7")), QString(), mkError);
        break;
    }
    // Whatever the writing came to, the window offers to open the chosen file.
    return true;
}
