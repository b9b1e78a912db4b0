/*
 * The operating information report window: a day, an hour and an optional district code select
 * rows that fill a banded grid, where each intersection spans two lines with ring A's splits over
 * ring B's. A search resets the summary, fills the grid through FillFromQuery, writes 0 into empty
 * numeric cells, counts each row's control mode into FSummary, then AppendSummary adds a label row
 * and a value row. The display hook and the cell overlay both start from SummaryRecord, so they
 * show and frame only those two rows. The district box takes digits only, and the event filter
 * adds Ctrl+Enter, Up, Down and Enter.
 */
#include "history/TcdvOperateInfoReport.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/pickers/SimpleEditDlgForm.h"
#include "core/progress/WaitCursor.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "windowkit/HistoryStatements.h"

namespace {

// The section name for the base window and for every siText lookup here, so the captions, labels
// and mode names all come from one text table.
const QString kOperateTable = QStringLiteral("TFormTcdvOperateInfoReport");

// The frame of the summary block (a Windows colour value: blue 0x9B, green 0x6F, red 0x03).
const QColor kSummaryFrame(0x03, 0x6F, 0x9B);

// actSearchExecute leaves nulls in these three columns alone and writes 0 into the null cells of
// every other column.
bool IsTextColumn(const QString &name)
{
    return name == QStringLiteral("INT_NAME") || name == QStringLiteral("POLICE_NAME")
           || name == QStringLiteral("COMM_STATE");
}

} // namespace

TFormTcdvOperateInfoReport::TFormTcdvOperateInfoReport(QWidget *owner) : TReportWindow(owner, kOperateTable)
{
    setObjectName(QStringLiteral("FormTcdvOperateInfoReport"));
    lblSearchCaption = new QLabel(pnlMenu);
    edtYmd = new QDateEdit(QDate::currentDate(), pnlMenu);
    edtYmd->setObjectName(QStringLiteral("edtYmd"));
    edtYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtYmd->setCalendarPopup(true);
    edtHour = new QSpinBox(pnlMenu);
    edtHour->setObjectName(QStringLiteral("edtHour"));
    edtHour->setRange(0, 23);
    edtHour->setValue(0);
    lblHour = new QLabel(pnlMenu);
    lblPoliceCaption = new QLabel(pnlMenu);
    bedPolice = new QLineEdit(pnlMenu);
    bedPolice->setObjectName(QStringLiteral("bedPolice"));
    bedPolice->setAlignment(Qt::AlignCenter);
    bedPolice->setFixedWidth(60);
    bedPoliceButton = new QToolButton(pnlMenu);
    bedPoliceButton->setObjectName(QStringLiteral("bedPoliceButton"));
    bedPoliceButton->setText(QStringLiteral("..."));
    lblPoliceName = new QLabel(pnlMenu);
    lblPoliceName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblPoliceName->setObjectName(QStringLiteral("lblPoliceName"));
    lblPoliceName->setMinimumWidth(120);
    // The eight search controls go into the search bar in the order listed here.
    for (QWidget *w : {static_cast<QWidget *>(lblSearchCaption), static_cast<QWidget *>(edtYmd),
                       static_cast<QWidget *>(edtHour), static_cast<QWidget *>(lblHour),
                       static_cast<QWidget *>(lblPoliceCaption), static_cast<QWidget *>(bedPolice),
                       static_cast<QWidget *>(bedPoliceButton), static_cast<QWidget *>(lblPoliceName)})
        SearchFields->addWidget(w);
    SearchOnEnter(edtYmd);
    SearchOnEnter(edtHour);
    // eventFilter below handles Enter, Ctrl+Enter, Up and Down in the district box; it returns
    // false for every other key, which then reaches the digits-only handling.
    bedPolice->installEventFilter(this);
    // a number box: digits only, typed, pasted (keys and menu) or dropped; sees a key first
    InstallDigitsOnly(bedPolice);
    connect(bedPoliceButton, &QToolButton::clicked, this, &TFormTcdvOperateInfoReport::PickPolice);

    // Number to offset over both lines, the splits of ring A above those of ring B.
    TGridColumns cols;
    // The header shows bands only: each column over both lines is a band of its own.
    auto col = [](const char *name, int slot, int width) {
        const QString n = QString::fromLatin1(name);
        // For INT_LCNO the key is gtvGridINT_LCNO.Caption, and the text found under it becomes the
        // band caption of that column.
        const QString key = QStringLiteral("gtvGrid") + n + QStringLiteral(".Caption");
        return TGridColumn(n).Key(key).InBand(siText(kOperateTable, key)).W(width).At(0, slot, 2);
    };
    QList<TGridItem> modes;
    // Mode 0 shows an empty text, and codes 1 to 5 show strCntlMode1 to strCntlMode5.
    modes << TGridItem{0, QString()};
    for (int code = 1; code <= 5; ++code)
        modes << TGridItem{code, siText(kOperateTable, QStringLiteral("strCntlMode%1").arg(code))};
    cols << col("INT_LCNO", 0, 70) << col("INT_NAME", 1, 160).Left() << col("INT_SANO", 2, 60)
         << col("POLICE_NAME", 3, 90) << col("INT_CNTLMODE", 4, 80).Choices(modes) << col("COMM_STATE", 5, 70)
         << col("INT_CYCLE", 6, 50).Right() << col("INT_OFFSET", 7, 50).Right();
    const QString band = siText(kOperateTable, QStringLiteral("bndSplit.Caption"));
    for (int i = 1; i <= 8; ++i) {
        cols << TGridColumn(QStringLiteral("INT_ASPLIT%1").arg(i), QStringLiteral("A%1").arg(i)).W(36).Right()
                    .InBand(band).At(0, 7 + i);
        cols << TGridColumn(QStringLiteral("INT_BSPLIT%1").arg(i), QStringLiteral("B%1").arg(i)).W(36).Right()
                    .InBand(band).At(1, 7 + i);
    }
    SetColumns(cols, true);
    // The summary rows show their own texts in every summary column, the mode's too.
    const QStringList summary = TOperateSummary::Columns();
    // Returns an empty QVariant before any search, for intersection rows and for columns outside
    // TOperateSummary::Columns. Otherwise it returns the stored value as text, so a label in the
    // mode column is not mapped through its choices.
    Model->DisplayHook = [this, summary](int rec, int c) -> QVariant {
        if (SummaryRecord() < 0 || rec < SummaryRecord() || !summary.contains(Model->Column(c).Name))
            return QVariant();
        return Model->Value(rec, c).toString();
    };
    gtvGrid->CellOverlay = [this](QPainter *p, const QRect &rect, int rec, int c, int, int slot) {
        DrawSummaryCell(p, rect, rec, c, slot);
    };
    // Band captions two lines high, wrapped over both lines.
    gtvGrid->Header()->SetBandWrap(true);
    // The column headers are hidden and the bands stand in their place: nothing
    // sorts the grid, so the two summary rows stay under the intersections.
    gtvGrid->setSortingEnabled(false);
    FinishCreate();
}

void TFormTcdvOperateInfoReport::Retranslate()
{
    // Only an empty title is set, so a title given to the window elsewhere survives retranslation.
    if (windowTitle().isEmpty())
        setWindowTitle(Tx(QStringLiteral("Caption")));
    actSearch->setText(Tx(QStringLiteral("actSearch.Caption")));
    actExport->setText(Tx(QStringLiteral("actExport.Caption")));
    actClose->setText(Tx(QStringLiteral("actClose.Caption")));
    actClose->setToolTip(Tx(QStringLiteral("actClose.Hint")));
    lblSearchCaption->setText(Tx(QStringLiteral("lblSearchCaption.Caption")));
    lblHour->setText(Tx(QStringLiteral("lblHour.Caption")));
    lblPoliceCaption->setText(Tx(QStringLiteral("lblPoliceCaption.Caption")));
}

QDate TFormTcdvOperateInfoReport::ExportDay() const
{
    return edtYmd->date();
}

void TFormTcdvOperateInfoReport::actSearchExecute()
{
    // A blank or non-numeric code reads 0, so police > 0 is false and only a positive code counts
    // as a chosen district.
    const int police = bedPolice->text().trimmed().toInt();
    // The summary is reset before the query, so when the fill fails SummaryRecord stays -1 and the
    // hook and the overlay treat every row as an ordinary row.
    FSummary = TOperateSummary();
    FSummaryRecord = -1;
    if (!FillFromQuery(OperateInfoSql(DM->DBInfo().DBType, police > 0),
                       OperateInfoParams(edtYmd->date(), edtHour->value(), police)))
        return;
    TWaitCursor wait;
    const int mode = Model->ColumnIndex(QStringLiteral("INT_CNTLMODE"));
    // Nulls become 0 before the mode is counted, so an empty INT_CNTLMODE is counted as mode 0.
    for (int r = 0; r < Model->RecordCount(); ++r) {
        // Empty integers read 0.
        for (int c = 0; c < Model->ColumnCount(); ++c)
            if (!IsTextColumn(Model->Column(c).Name) && Model->Value(r, c).isNull())
                Model->SetValue(r, c, 0);
        FSummary.Add(Model->Value(r, mode));
    }
    AppendSummary();
}

void TFormTcdvOperateInfoReport::AppendSummary()
{
    const QStringList columns = TOperateSummary::Columns();
    const QStringList values = FSummary.Values();
    static const char *const labels[] = {"strSummaryRows", "strSummaryCentre", "strSummaryTransition",
                                         "strSummaryLocal", "strSummaryActuated", "strSummaryPpc",
                                         "strSummaryCommFail"};
    // The label row is appended first and the value row directly after it. DrawSummaryCell relies
    // on this order: the record at SummaryRecord is drawn as labels and every later record as
    // values.
    FSummaryRecord = Model->AppendRecord();
    const int valueRow = Model->AppendRecord();
    // labels[i] pairs with the i-th name of TOperateSummary::Columns(). Both lists must keep the
    // same order, and Columns() must not have more than seven names. Column 0 gets the row count
    // as a number; the others get FSummary's texts.
    for (int i = 0; i < columns.size(); ++i) {
        const int c = Model->ColumnIndex(columns.at(i));
        Model->SetValue(FSummaryRecord, c, Tx(QString::fromLatin1(labels[i])));
        Model->SetValue(valueRow, c, i == 0 ? QVariant(FSummary.Rows) : QVariant(values.at(i)));
    }
}

void TFormTcdvOperateInfoReport::DrawSummaryCell(QPainter *p, const QRect &rect, int rec, int col, int slot)
{
    // Only summary rows in summary columns within slots 0 to 6 are drawn here; for every other
    // cell the overlay returns at once.
    if (SummaryRecord() < 0 || rec < SummaryRecord() || slot > 6
        || !TOperateSummary::Columns().contains(Model->Column(col).Name))
        return;
    const bool label = rec == SummaryRecord();
    QColor background = palette().color(QPalette::Base);
    // The label row takes the stlKey background when that style exists with a valid colour;
    // otherwise it keeps the base colour. A focused summary row takes the highlight colour
    // instead, whichever row it is.
    if (label)
        if (const TGridStyle *key = GridResources::Style(QStringLiteral("stlKey")); key && key->Background.isValid())
            background = key->Background;
    if (gtvGrid->FocusedRecord() == rec)
        background = gtvGrid->palette().color(QPalette::Highlight);
    // The save and restore keep the bold font and the frame pen from reaching the cells drawn
    // after this one.
    p->save();
    p->fillRect(rect, background);
    QFont bold = gtvGrid->font();
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(gtvGrid->FocusedRecord() == rec ? gtvGrid->palette().color(QPalette::HighlightedText)
                                              : gtvGrid->palette().color(QPalette::Text));
    p->drawText(rect.adjusted(3, 0, -3, 0), (label ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter),
                Model->Value(rec, col).toString());
    p->setPen(QPen(kSummaryFrame, 2));
    // The 1-pixel inset keeps the 2-pixel frame line inside this cell.
    const QRect r = rect.adjusted(1, 1, -1, -1);
    // The lines add up to one frame around both rows: the top edge on the label row only, a bottom
    // edge on each row, the left edge in slot 0 and the right edge in slot 6.
    if (label)
        p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (slot == 0)
        p->drawLine(r.topLeft(), r.bottomLeft());
    if (slot == 6)
        p->drawLine(r.topRight(), r.bottomRight());
    p->restore();
}

QString TFormTcdvOperateInfoReport::PoliceName(int code)
{
    QSqlQuery q(DM->ReadCon());
    QSqlError e;
    // On a failed query the error is shown and an empty name is returned. A code that matches no
    // row also gives an empty name, and otherwise the first column of the first row is returned.
    if (!HistoryExec(q, PoliceNameSql(), {{QStringLiteral(":POLICE_CODE"), code}}, &e)) {
        // The database's message, or that the connection was lost; the report's rows stay.
        DM->ShowOperationError(this, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

void TFormTcdvOperateInfoReport::ShowPoliceName()
{
    lblPoliceName->setText(PoliceName(bedPolice->text().trimmed().toInt()));
}

void TFormTcdvOperateInfoReport::PickPolice()
{
    const TPoliceCodeStatements s = PoliceCodeStatements();
    TFormSimpleEditDlg dlg(this,
                           {Tx(QStringLiteral("strPoliceDialog")), Tx(QStringLiteral("strPoliceCode")),
                            Tx(QStringLiteral("strPoliceName"))},
                           {s.List, s.Insert, s.Update, s.Delete}, bedPolice->text());
    // A cancelled dialog leaves the code and the name as they were. value() gives an empty text
    // when the chosen list is shorter than two.
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dlg.SelectedValue();
    bedPolice->setText(chosen.value(0));
    lblPoliceName->setText(chosen.value(1));
}

bool TFormTcdvOperateInfoReport::eventFilter(QObject *watched, QEvent *e)
{
    // Events for other objects, and any event in the box that is not a key press, go to the base
    // window's filter.
    if (watched != bedPolice || e->type() != QEvent::KeyPress)
        return TReportWindow::eventFilter(watched, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && (k->modifiers() & Qt::ControlModifier)) {
        PickPolice();
        return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        const int code = SteppedNumber(bedPolice->text().trimmed().toInt(), k->key() == Qt::Key_Up);
        // The caret keeps its place but is clamped to the new text: at position 3 in a three-digit
        // code it moves to 2 when the stepped code has two digits.
        const int caret = bedPolice->cursorPosition();
        bedPolice->setText(QString::number(code));
        bedPolice->setCursorPosition(std::min(caret, int(bedPolice->text().size())));
        RunKeyReads(this, [this] { ShowPoliceName(); });
        return true;
    }
    // Plain Enter shows the name, gives the focus back to the box and then triggers the search.
    if (enter) {
        // the name and the search: one box when the connection is lost
        DM->RunAsOneOperation(
            this,
            [this] {
                ShowPoliceName();
                bedPolice->setFocus();
                actSearch->trigger();
            },
            DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return true;
    }
    return false; // the rest is the number box's (digits only, pastes checked)
}
