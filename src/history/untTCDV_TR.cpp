/*
 * Builds the traffic history window: a search panel with three search types (one intersection, the
 * latest values of a group, or of all intersections) plus eight approach-direction boxes, of which
 * the first four start ticked. The panel's Number and Composer callbacks read the chosen type, the
 * typed number and the ticked boxes, and turn them into a traffic query. FTCDV_ID and FSA_ID hold
 * the last intersection and group. SetTCDV_ID, SetSA_ID, ApplyType and the edit's key handler keep
 * those numbers and the edit in step, and showEvent picks the starting type once.
 */
#include "history/untTCDV_TR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "history/HistorySql.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryQuery.h"

TfrmTCDV_TR::TfrmTCDV_TR(QWidget *owner) : THistoryWindow(owner, QStringLiteral("TfrmTCDV_TR"))
{
    setObjectName(QStringLiteral("frmTCDV_TR"));
    using K = THistoryNumberKind;
    FPanel->SetSearchTypes({{KIT_T(T_SRCHTYPE_TCDV), K::Intersection},
                            {KIT_T(T_SRCHTYPE_TCDV_SA_CURRENT), K::Group, true},
                            {KIT_T(T_SRCHTYPE_TCDV_ALL_CURRENT), K::None, true}});
    auto *lblDirection = new QLabel(this);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    grpUseKind = new QGroupBox(this);
    grpUseKind->setObjectName(QStringLiteral("grpUseKind"));
    auto *row = new QHBoxLayout(grpUseKind);
    row->setContentsMargins(4, 2, 4, 2);
    // Box i is appended to FDirections in this order, and the Composer copies the check states in
    // the same order, so position i in q.Directions is box i.
    for (int i = 0; i < 8; ++i) {
        auto *box = new QCheckBox(grpUseKind);
        box->setObjectName(QStringLiteral("chkUseKind%1").arg(i + 1));
        box->setChecked(i < 4);
        row->addWidget(box);
        FDirections << box;
    }
    lblDirection->setBuddy(grpUseKind);
    FPanel->ExtraLayout->addWidget(lblDirection);
    FPanel->ExtraLayout->addWidget(grpUseKind);
    FPanel->ExtraLayout->addStretch();

    // The number of the chosen type; an empty edit keeps the last one.
    FPanel->Number = [this] {
        const int type = FPanel->cbxSearchType->currentIndex();
        const bool typed = !FPanel->edtSrchValue->text().trimmed().isEmpty();
        // Only a non-empty edit updates the stored number. With type 1 and "12" typed, FSA_ID
        // becomes 12; clearing the edit on type 0 leaves FTCDV_ID as it was. Type 2 always yields
        // 0.
        if (type == 0 && typed)
            FTCDV_ID = FPanel->EditNumber();
        else if (type == 1 && typed)
            FSA_ID = FPanel->EditNumber();
        return type == 0 ? FTCDV_ID : type == 1 ? FSA_ID : 0;
    };
    FPanel->Composer = [this](THistorySearch *s) {
        TTrafficQuery q;
        // The combo index is clamped into 0..2 before it becomes a scope, so an index of -1 with
        // nothing chosen is read as 0.
        q.Scope = TTrafficScope(qBound(0, FPanel->cbxSearchType->currentIndex(), 2));
        // Every scope but the intersection carries FSA_ID, the all-intersections scope included.
        q.Number = q.Scope == TTrafficScope::Intersection ? FTCDV_ID : FSA_ID;
        for (QCheckBox *box : FDirections)
            q.Directions << box->isChecked();
        q.From = FPanel->FromText();
        q.To = FPanel->ToText();
        *s = TrafficSearch(DM->DBInfo().DBType, q,
                           {Tx(QStringLiteral("IDS_14")), Tx(QStringLiteral("IDS_15")), Tx(QStringLiteral("IDS_16"))});
        return true;
    };
    // The name label follows the edit through the panel, by the chosen type's kind
    // (an intersection's or a group's name).
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindLc, nullptr, nullptr,
                      [this](int n) {
                          // Only index 1 is the group type; every other type, "all" included, goes
                          // to the intersection setter.
                          if (FPanel->cbxSearchType->currentIndex() == 1)
                              SetSA_ID(n);
                          else
                              SetTCDV_ID(n);
                      },
                      [this] { actSearch->trigger(); }, true);
    connect(FPanel, &THistoryPanel::SearchTypeApplied, this, &TfrmTCDV_TR::ApplyType);
    Retranslate();
    resize(1400, 650);
}

void TfrmTCDV_TR::SetTCDV_ID(int tcdvId)
{
    FTCDV_ID = tcdvId;
    if (FPanel->cbxSearchType->currentIndex() == 0)
        FPanel->SetNumber(tcdvId, THistoryNumberKind::Intersection);
    // The group is looked up from the intersection on each call, so this overwrites any group set
    // earlier; call SetSA_ID afterwards to keep a different one.
    FSA_ID = GetLcSaNo(tcdvId);
}

void TfrmTCDV_TR::SetSA_ID(int saId)
{
    FSA_ID = saId;
    if (FPanel->cbxSearchType->currentIndex() == 1)
        FPanel->SetNumber(saId, THistoryNumberKind::Group);
}

void TfrmTCDV_TR::showEvent(QShowEvent *e)
{
    THistoryWindow::showEvent(e);
    // Only the first show picks the type; later shows keep whatever the user chose.
    if (FShown)
        return;
    FShown = true;
    // A window opened on a group alone starts on the group type.
    FPanel->cbxSearchType->setCurrentIndex(FSA_ID > 0 && FTCDV_ID == 0 ? 1 : 0);
}

void TfrmTCDV_TR::ApplyType(int index)
{
    if (index == 0)
        FPanel->SetNumber(FTCDV_ID, THistoryNumberKind::Intersection);
    else if (index == 1)
        FPanel->SetNumber(FSA_ID, THistoryNumberKind::Group);
    else {
        // The blocker stops the clear from emitting the edit's signals, because the
        // all-intersections type has no number to follow.
        const QSignalBlocker block(FPanel->edtSrchValue);
        FPanel->edtSrchValue->clear();
    }
}

void TfrmTCDV_TR::Retranslate()
{
    THistoryWindow::Retranslate();
    QList<THistoryColumn> cols;
    for (const QString &n : TrafficColumnNames()) {
        THistoryColumn c;
        c.Name = n;
        // KEYVALUE stays in the column list but hidden and without a caption; INT_CREDATE is 130
        // wide and every other column is 80.
        c.Visible = n != QStringLiteral("KEYVALUE");
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvList") + n + QStringLiteral(".Caption")) : QString();
        c.Width = n == QStringLiteral("INT_CREDATE") ? 130 : 80;
        if (TrafficMeasureNames().contains(n))
            c.NumberFormat = QStringLiteral("###,###.##");
        cols << c;
    }
    FPanel->SetColumns(cols);
    // The filters get the same three texts, in the same order, as the Composer's search, so keep
    // IDS_14 to IDS_16 aligned in both places.
    FPanel->SetFilterExpressions(TrafficFilterExpressions(
        DM->DBInfo().DBType, {Tx(QStringLiteral("IDS_14")), Tx(QStringLiteral("IDS_15")), Tx(QStringLiteral("IDS_16"))}));
    findChild<QLabel *>(QStringLiteral("lblDirection"))->setText(Tx(QStringLiteral("lblDirection.Caption")));
    for (int i = 0; i < FDirections.size(); ++i)
        FDirections.at(i)->setText(Tx(QStringLiteral("grpUseKind.Items%1").arg(i)));
}

QString TfrmTCDV_TR::ExportName() const
{
    // Uses the caption, the edit's current text and today's date.
    return ExportNameCaptionValueDate(windowTitle(), FPanel->edtSrchValue->text(), QDate::currentDate());
}
