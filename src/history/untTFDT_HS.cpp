/*
 * Builds the detector history window: one search type (an intersection and a period) and, above
 * the result, a list of that intersection's detectors. Any change of the number edit reloads the
 * list. The search action is rewired to SearchDetectors, which checks the period and that at least
 * one detector is ticked before the panel runs the Composer. The Composer puts the edit's number,
 * the ticked channels and the period into the query. StatusTexts feeds the same seven texts to
 * both the query and the column filters.
 */
#include "history/untTFDT_HS.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "history/DetectorListView.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryQuery.h"

TfrmTFDT_HS::TfrmTFDT_HS(QWidget *owner) : THistoryWindow(owner, QStringLiteral("TfrmTFDT_HS"))
{
    setObjectName(QStringLiteral("frmTFDT_HS"));
    using K = THistoryNumberKind;
    // One kind of search: an intersection and the period; no search-type box.
    FPanel->SetSearchTypes({{QString(), K::Intersection}});
    FPanel->cbxSearchType->hide();

    // The detector list above the result, its three selection buttons beside it.
    DetectorList = new TDetectorListBox(this);
    // The minimum height is six rows of 22 plus 40. Stretch factor 1 lets the list take the
    // panel's spare height.
    DetectorList->gtvTFDT->setMinimumHeight(22 * 6 + 40);
    FPanel->ExtraLayout->addWidget(DetectorList, 1);

    // Every change of the number lists that intersection's detectors again.
    connect(FPanel->edtSrchValue, &QLineEdit::textChanged, this, &TfrmTFDT_HS::LoadDetectors);
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindLc, FPanel->lblSearchName, nullptr,
                      [this](int n) { SetTCDV_ID(n); }, [this] { actSearch->trigger(); }, true);

    // The search checks the ticked detectors before the number.
    actSearch->disconnect(this);
    connect(actSearch, &QAction::triggered, this, &TfrmTFDT_HS::SearchDetectors);
    FPanel->Composer = [this](THistorySearch *s) {
        TDetectorHistoryQuery q;
        // The number is read from the edit when the query is composed; this window stores no
        // intersection number of its own.
        q.TCDV_ID = FPanel->EditNumber();
        q.Channels = DetectorList->Ticked();
        q.From = FPanel->FromText();
        q.To = FPanel->ToText();
        *s = DetectorHistorySearch(DM->DBInfo().DBType, StatusTexts(), q);
        return true;
    };
    Retranslate();
    resize(1400, 800);
}

void TfrmTFDT_HS::Retranslate()
{
    THistoryWindow::Retranslate();
    DetectorList->Retranslate(QStringLiteral("TfrmTFDT_HS"), QStringLiteral("lblTFDT.Caption"));
    const QStringList measures = DetectorMeasureNames();
    QList<THistoryColumn> cols;
    for (const QString &n : DetectorHistoryColumnNames()) {
        THistoryColumn c;
        c.Name = n;
        c.Visible = n != QStringLiteral("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvList") + n + QStringLiteral(".Caption")) : QString();
        c.Width = n == QStringLiteral("TFDT_CREDATE") || n == QStringLiteral("INT_NAME") ? 140 : 80;
        // The measures are whole numbers as the controller counts them (their
        // texts, or "-" for a cut loop).
        if (measures.contains(n))
            c.Align = Qt::AlignRight | Qt::AlignVCenter;
        // TFDT_DOCSTATUS is right-aligned like the measures, but it shows its texts through the
        // erTFDTCongestion editor instead of the "0" format.
        if (measures.contains(n) && n != QStringLiteral("TFDT_DOCSTATUS"))
            c.NumberFormat = QStringLiteral("0");
        if (n == QStringLiteral("TFDT_DOCSTATUS"))
            c.Editor = QStringLiteral("erTFDTCongestion");
        cols << c;
    }
    FPanel->SetColumns(cols);
    FPanel->SetFilterExpressions(DetectorHistoryFilterExpressions(DM->DBInfo().DBType, StatusTexts()));
}

TDetectorCodeTexts TfrmTFDT_HS::ListTexts() const
{
    return DetectorListTexts([this](const QString &key) { return Tx(key); });
}

QStringList TfrmTFDT_HS::StatusTexts() const
{
    QStringList s;
    // k runs 57..63, giving seven texts. The query and the filters both take this list, so they
    // see the same order.
    for (int k = 57; k <= 63; ++k)
        s << Tx(QStringLiteral("IDS_%1").arg(k));
    return s;
}

QString TfrmTFDT_HS::ExportName() const
{
    return ExportNameCaptionValueDate(windowTitle(), FPanel->edtSrchValue->text(), QDate::currentDate());
}

void TfrmTFDT_HS::SetTCDV_ID(int id)
{
    FPanel->SetNumber(id, THistoryNumberKind::Intersection);
    LoadDetectors();
}

void TfrmTFDT_HS::LoadDetectors()
{
    DetectorList->Load(ListTexts(), FPanel->EditNumber());
}

bool TfrmTFDT_HS::SearchDetectors()
{
    // A panel with no PeriodValid check set counts as a valid period.
    if (FPanel->PeriodValid && !FPanel->PeriodValid()) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(), mkInformation);
        return false;
    }
    // An empty tick list stops the search and moves focus to the list, so the user can tick a
    // detector.
    if (DetectorList->Ticked().isEmpty()) {
        ShowMsgDlg(this, DM->G_APP_TITLE, KIT_T(T_SelectDetMsg), KIT_T(T_SelectDetCaption), QString(), mkInformation);
        DetectorList->gtvTFDT->setFocus();
        return false;
    }
    // UpdateActions runs after every search that reaches the panel, whether rows were found or
    // not.
    const bool found = FPanel->Search();
    UpdateActions();
    return found;
}
