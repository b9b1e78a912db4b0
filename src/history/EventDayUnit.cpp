/*
 * Builds the daily event statistics window on the shared history frame. The panel is narrowed to
 * one optional intersection and whole days, and its extra row gains an event-code combo, a
 * detail-code field with a picker, and two clear buttons. The combo is filled from the database
 * once, at construction, and each change of code wipes the chosen detail. A search goes through
 * Compose, which turns the panel's number, the combo, the detail text and the two days into an
 * EventDaySearch statement. SetTCDV_ID stores an intersection and clicks search at once.
 */
#include "history/EventDayUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>

#include "core/pickers/AutoFindDialogUnit.h"
#include "core/db/LookupUnit.h"
#include "core/db/untDM.h"
#include "history/HistorySql.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryQuery.h"

TEventDayForm::TEventDayForm(QWidget *owner) : THistoryWindow(owner, QStringLiteral("TEventDayForm"))
{
    setObjectName(QStringLiteral("EventDayForm"));
    // A single search type with no caption. NumberOptional lets the number box stay empty, and
    // Compose then keeps the stored FTCDV_ID, which is 0 (every intersection) after construction.
    THistorySearchType t{QString(), THistoryNumberKind::Intersection};
    t.NumberOptional = true;
    FPanel->SetSearchTypes({t});
    FPanel->cbxSearchType->setVisible(false);
    FPanel->SetDaysOnly(true);
    // The window opens on the last three days up to today. PeriodValid below accepts equal days,
    // so a single day is a valid period.
    FPanel->edtFromYmd->setDate(QDate::currentDate().addDays(-3));
    FPanel->edtToYmd->setDate(QDate::currentDate());
    // Whole days: only an end day before the start day is refused.
    FPanel->PeriodValid = [this] { return FPanel->edtFromYmd->date() <= FPanel->edtToYmd->date(); };
    // The panel calls Compose to build each search. Compose returns true on every path, so the
    // panel never gets a refusal from it.
    FPanel->Composer = [this](THistorySearch *s) { return Compose(s); };

    btnTcdvClear = new QToolButton(this);
    btnTcdvClear->setObjectName(QStringLiteral("btnTcdvClear"));
    btnTcdvClear->setText(QStringLiteral("X"));
    // Stays hidden until SetTCDV_ID stores a positive intersection.
    btnTcdvClear->setVisible(false);
    auto *extra = FPanel->ExtraLayout;
    auto *lblCode = new QLabel(this);
    lblCode->setObjectName(QStringLiteral("lblEventCode"));
    cbxEventCode = new QComboBox(this);
    cbxEventCode->setObjectName(QStringLiteral("cbxEventCode"));
    cbxEventCode->setMinimumWidth(200);
    auto *lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblEventDetail"));
    edtEventDetailCode = new QLineEdit(this);
    edtEventDetailCode->setObjectName(QStringLiteral("edtEventDetailCode"));
    edtEventDetailCode->setFixedWidth(70);
    btnEventDetail = new QToolButton(this);
    btnEventDetail->setObjectName(QStringLiteral("btnEventDetail"));
    btnEventDetail->setText(QStringLiteral("..."));
    btnEventDetailClear = new QToolButton(this);
    btnEventDetailClear->setObjectName(QStringLiteral("btnEventDetailClear"));
    btnEventDetailClear->setText(QStringLiteral("X"));
    // Shown only after PickDetail has put a detail into the field.
    btnEventDetailClear->setVisible(false);
    lblEventDetailName = new QLabel(this);
    lblEventDetailName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblEventDetailName->setObjectName(QStringLiteral("lblEventDetailName"));
    lblEventDetailName->setMinimumWidth(160);
    extra->addWidget(btnTcdvClear);
    extra->addWidget(lblCode);
    extra->addWidget(cbxEventCode);
    extra->addWidget(lblDetail);
    extra->addWidget(edtEventDetailCode);
    extra->addWidget(btnEventDetail);
    extra->addWidget(btnEventDetailClear);
    extra->addWidget(lblEventDetailName);
    extra->addStretch();

    QList<THistoryColumn> cols;
    for (const QString &n : {QStringLiteral("EVENT_CREDATE"), QStringLiteral("EVENT_NO"), QStringLiteral("LC_NAME"),
                             QStringLiteral("EVENT_CODE"), QStringLiteral("EVENT_VALUE"), QStringLiteral("EVENT_COUNT"),
                             QStringLiteral("KEYVALUE")}) {
        THistoryColumn c;
        c.Name = n;
        // KEYVALUE stays hidden. The model's FindKey matches rows on it, and HistoryResultTable
        // leaves hidden columns out of an export.
        c.Visible = n != QStringLiteral("KEYVALUE");
        // The intersection-name and detail-text columns get 180 pixels and the rest get 110. The
        // date column shows only the day, since the table holds one row per day.
        c.Width = n == QStringLiteral("EVENT_VALUE") || n == QStringLiteral("LC_NAME") ? 180 : 110;
        if (n == QStringLiteral("EVENT_CREDATE"))
            c.DateFormat = QStringLiteral("yyyy-MM-dd");
        cols << c;
    }
    FPanel->SetColumns(cols);
    // The filter expressions follow the column order above and have no entry for the hidden
    // KEYVALUE.
    FPanel->SetFilterExpressions(EventDayFilterExpressions());

    connect(cbxEventCode, &QComboBox::currentIndexChanged, this, &TEventDayForm::EventCodeChange);
    connect(btnEventDetail, &QToolButton::clicked, this, &TEventDayForm::PickDetail);
    connect(btnEventDetailClear, &QToolButton::clicked, this, [this] {
        edtEventDetailCode->clear();
        lblEventDetailName->clear();
        btnEventDetailClear->setVisible(false);
    });
    connect(btnTcdvClear, &QToolButton::clicked, this, [this] { SetTCDV_ID(0); });
    // The intersection edit's key handling reports a number through the callback, which stores it
    // and searches right away.
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindLc, FPanel->lblSearchName, nullptr,
                      [this](int n) { SetTCDV_ID(n); }, {}, true);
    InstallEnterKeyExecute(edtEventDetailCode, actSearch);
    // The codes are filled first, so Retranslate and any first search find the combo already on
    // its first row.
    FillCodes();
    Retranslate();
    resize(1000, 650);
}

void TEventDayForm::Retranslate()
{
    THistoryWindow::Retranslate();
    QList<THistoryColumn> cols = FPanel->Model->Columns();
    // Hidden columns get an empty caption, so only visible columns are looked up in the text
    // table.
    for (THistoryColumn &c : cols)
        c.Caption = c.Visible ? Tx(QStringLiteral("gtvGrid") + c.Name + QStringLiteral(".Caption")) : QString();
    FPanel->SetColumns(cols);
    for (const QString &n : {QStringLiteral("lblEventCode"), QStringLiteral("lblEventDetail")})
        if (auto *l = findChild<QLabel *>(n))
            l->setText(Tx(n + QStringLiteral(".Caption")));
}

void TEventDayForm::FillCodes()
{
    // The blocker keeps each addItem and setCurrentIndex from firing EventCodeChange.
    // EventCodeChange is called once, by hand, at the end instead.
    const QSignalBlocker block(cbxEventCode);
    cbxEventCode->clear();
    QSqlQuery q(DM->ReadCon());
    q.prepare(EventDayCodeListSql(DM->G_ORA_FUNC));
    // The do-while reads the current row before advancing, so it depends on QueryOpen returning
    // with the query already on its first row. Each item shows the name and carries the code as
    // its data.
    if (DM->QueryOpen(q, this)) {
        do
            cbxEventCode->addItem(q.value(1).toString(), q.value(0).toInt());
        while (q.next());
    }
    // Index 0 is the statement's first row: code 0, the all-codes choice.
    if (cbxEventCode->count() > 0)
        cbxEventCode->setCurrentIndex(0);
    EventCodeChange();
}

void TEventDayForm::EventCodeChange()
{
    edtEventDetailCode->clear();
    lblEventDetailName->clear();
    btnEventDetailClear->setVisible(false);
    // The detail picker is enabled only for a real code, so it is off on row 0.
    btnEventDetail->setEnabled(cbxEventCode->currentIndex() > 0);
}

void TEventDayForm::PickDetail()
{
    // The same guard as the button state, because PickDetail is public and can be called directly.
    if (cbxEventCode->currentIndex() <= 0)
        return;
    // The code is written into the text as a number rather than bound, because the dialog takes a
    // finished statement. Ordering by EVENT_VALUE lists the details in code order.
    const QString sql = QStringLiteral(" SELECT EVENT_VALUE, EVENT_VALUE_DESC FROM SCS_M_EVENT_VALUE WHERE EVENT_CODE = ")
        + QString::number(cbxEventCode->currentData().toInt()) + QStringLiteral(" ORDER BY EVENT_VALUE ");
    TAutoFindDialogForm dlg(this, sql,
                            {{QStringLiteral("이벤트 상세 코드"), 100, Qt::AlignCenter, QString(), true},
                             {QStringLiteral("이벤트 상세명"), 230, Qt::AlignLeft | Qt::AlignVCenter, QString(), true}},
                            QStringLiteral("이벤트 상세 목록"), edtEventDetailCode->text(), 350, 350);
    // A cancelled dialog, or one closed without a row, leaves the field unchanged. Otherwise
    // column 0 goes in as an integer and column 1 as the plain-text name.
    if (dlg.exec() == QDialog::Accepted && !dlg.SelectedData().isEmpty()) {
        const QVariantList row = dlg.SelectedData();
        edtEventDetailCode->setText(QString::number(row.value(0).toInt()));
        lblEventDetailName->setText(row.value(1).toString());
        btnEventDetailClear->setVisible(true);
    }
}

void TEventDayForm::SetTCDV_ID(int tcdvId)
{
    FTCDV_ID = tcdvId;
    // The panel shows the number (0 for all). The clear button is visible only for a real
    // intersection.
    FPanel->SetNumber(tcdvId, THistoryNumberKind::Intersection);
    btnTcdvClear->setVisible(tcdvId > 0);
    // Clicking search goes through the panel's Composer, so Compose runs with the new FTCDV_ID.
    btnSearch->click();
}

bool TEventDayForm::Compose(THistorySearch *search)
{
    // A number typed into the box wins over the stored one. An empty box keeps FTCDV_ID, so a 0
    // set by the clear button still means every intersection.
    if (!FPanel->edtSrchValue->text().isEmpty())
        FTCDV_ID = FPanel->EditNumber();
    TEventDayQuery q;
    q.TCDV_ID = FTCDV_ID;
    if (cbxEventCode->currentIndex() > 0) {
        q.HasCode = true;
        q.Code = cbxEventCode->currentData().toInt();
    }
    // The detail is passed as typed. EventDaySearch adds its condition only when the text holds
    // more than spaces.
    q.Detail = edtEventDetailCode->text();
    q.From = FPanel->edtFromYmd->date();
    q.To = FPanel->edtToYmd->date();
    *search = EventDaySearch(DM->DBInfo().DBType, q);
    return true;
}
