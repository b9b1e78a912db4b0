#include "history/untTCDV_HS_Sgnl.h"

#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "history/HistorySql.h"
#include "core/texts/KitTexts.h"
#include "windowkit/HistoryColumns.h"
#include "windowkit/HistoryExport.h"
#include "windowkit/HistoryQuery.h"

namespace {

// The control mode column shows the mode's text (code 0 none); the ring columns
// take the read-only background; other columns show their values.
class TSignalCellDelegate : public QStyledItemDelegate
{
public:
    TSignalCellDelegate(QObject *parent, QStringList modes, bool ring)
        : QStyledItemDelegate(parent), FModes(std::move(modes)), FRing(ring)
    {
    }
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (FRing || FModes.isEmpty())
            return QStyledItemDelegate::displayText(value, locale);
        // The list shows a mode's text already; a code left as it is (0, or one
        // without a text) shows nothing.
        bool ok = false;
        const int code = value.toInt(&ok);
        if (!ok)
            return value.toString();
        return code >= 1 && code < FModes.size() ? FModes.at(code) : QString();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
        if (FRing)
            if (const auto *s = GridResources::Style(QStringLiteral("stlReadOnly")); s && s->Background.isValid())
                option->backgroundBrush = s->Background;
    }

private:
    QStringList FModes;
    bool FRing;
};

// A cell of a record over two lines: its column's value on the first line and
// the value of the column below it on the second, as one band draws ring A over
// ring B.
class TTwoLineDelegate : public TSignalCellDelegate
{
public:
    TTwoLineDelegate(QObject *parent, int below, bool ring) : TSignalCellDelegate(parent, {}, ring), FBelow(below) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem top = option, bottom = option;
        top.rect.setBottom(option.rect.top() + option.rect.height() / 2 - 1);
        bottom.rect.setTop(top.rect.bottom() + 1);
        TSignalCellDelegate::paint(painter, top, index);
        TSignalCellDelegate::paint(painter, bottom, index.siblingAtColumn(FBelow));
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(bottom.rect.topLeft(), bottom.rect.topRight());
        painter->restore();
    }

private:
    int FBelow;
};

// The column drawn under a column of ring A (empty: none): ring B's of the same
// kind.
QString BelowOf(const QString &n)
{
    if (n == QStringLiteral("A_RING"))
        return QStringLiteral("B_RING");
    if (n == QStringLiteral("INT_PPC_APHASE"))
        return QStringLiteral("INT_PPC_BPHASE");
    if (n.startsWith(QStringLiteral("INT_ASPLIT")))
        return QStringLiteral("INT_BSPLIT") + n.mid(10);
    if (n.startsWith(QStringLiteral("INT_PASPLIT")))
        return QStringLiteral("INT_PBSPLIT") + n.mid(11);
    return QString();
}

// Whether a column stands on the second line, under ring A's.
bool OnSecondLine(const QString &n)
{
    return n == QStringLiteral("B_RING") || n == QStringLiteral("INT_PPC_BPHASE")
           || n.startsWith(QStringLiteral("INT_BSPLIT")) || n.startsWith(QStringLiteral("INT_PBSPLIT"));
}

// Bands whose one column a header click sorts: the time, number, mode, cycle,
// offset, PPC flash and PPC all-red bands (Tags 11 to 15, 34 and 35).
bool SortableBandTag(int tag)
{
    return (tag >= 11 && tag <= 15) || tag == 34 || tag == 35;
}

// A phase band's caption: the text's "%d" takes the phase number.
QString PhaseText(QString text, const QString &phase)
{
    return text.replace(QStringLiteral("%d"), phase);
}

} // namespace

TfrmTCDV_HS_Sgnl::TfrmTCDV_HS_Sgnl(QWidget *owner) : THistoryWindow(owner, QStringLiteral("TfrmTCDV_HS_Sgnl"))
{
    setObjectName(QStringLiteral("frmTCDV_HS_Sgnl"));
    using K = THistoryNumberKind;
    FPanel->SetSearchTypes({{KIT_T(T_SRCHTYPE_TCDV_RESULT), K::Intersection},
                            {KIT_T(T_SRCHTYPE_TCDV_REQUEST), K::Intersection},
                            {KIT_T(T_SRCHTYPE_TCDV_TRC), K::Intersection}});
    // An empty edit keeps the last intersection in force.
    FPanel->Number = [this] {
        if (!FPanel->edtSrchValue->text().trimmed().isEmpty())
            FTCDV_ID = FPanel->EditNumber();
        return FTCDV_ID;
    };
    FPanel->Composer = [this](THistorySearch *s) {
        TSignalHistoryQuery q;
        q.Log = TSignalLog(qBound(0, FPanel->cbxSearchType->currentIndex(), 2));
        q.TCDV_ID = FTCDV_ID;
        q.From = FPanel->FromText();
        q.To = FPanel->ToText();
        *s = SignalHistorySearch(DM->DBInfo().DBType, q);
        return true;
    };
    InstallIdEditKeys(FPanel->edtSrchValue, IdEditKindLc, FPanel->lblSearchName, nullptr,
                      [this](int n) { SetTCDV_ID(n); }, [this] { actSearch->trigger(); }, true);
    FPanel->lblSearchName->setObjectName(QStringLiteral("lblTCDV_NAME"));

    // Band headers are the headers: the built-in click sort and the filter lists are off.
    TGridHeaderView *header = FPanel->Header;
    header->setSectionsClickable(false);
    header->setSortIndicatorShown(false);
    header->setContextMenuPolicy(Qt::NoContextMenu);
    header->SetBandsOnly(true);
    header->setStretchLastSection(false);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionMoved, this, [this] { FBandPosChanged = true; });
    header->SetBandSortMarks(true);
    connect(FPanel->cbxSearchType, &QComboBox::currentIndexChanged, this, &TfrmTCDV_HS_Sgnl::ApplyType);
    Retranslate();
    // Each record over two lines: ring A's values above ring B's.
    QHeaderView *rows = FPanel->gtvList->verticalHeader();
    rows->setDefaultSectionSize(2 * rows->defaultSectionSize());
    resize(1500, 650);
}

QStringList TfrmTCDV_HS_Sgnl::ModeTexts() const
{
    QStringList modes{QString()};
    for (int i = 1; i <= 5; ++i)
        modes << Tx(QStringLiteral("strCntlMode%1").arg(i));
    return modes;
}

void TfrmTCDV_HS_Sgnl::SetTCDV_ID(int tcdvId)
{
    FTCDV_ID = tcdvId;
    FPanel->SetNumber(tcdvId, THistoryNumberKind::Intersection);
}

void TfrmTCDV_HS_Sgnl::Retranslate()
{
    THistoryWindow::Retranslate();
    const QStringList names = SignalHistoryColumnNames();
    const bool results = FPanel->cbxSearchType->currentIndex() <= 0;
    QList<THistoryColumn> cols;
    for (const QString &n : names) {
        THistoryColumn c;
        c.Name = n;
        c.Visible = n != QStringLiteral("KEYVALUE");
        c.Width = n == QStringLiteral("INT_CREDATE") ? 130 : 36;
        QString band;
        if (n == QStringLiteral("A_RING") || n == QStringLiteral("B_RING"))
            band = Tx(QStringLiteral("bndRing.Caption"));
        else if (n.startsWith(QStringLiteral("INT_ASPLIT")) || n.startsWith(QStringLiteral("INT_BSPLIT")))
            band = PhaseText(Tx(results ? QStringLiteral("IDS_1") : QStringLiteral("IDS_2")), n.right(1));
        else if (n.startsWith(QStringLiteral("INT_PASPLIT")) || n.startsWith(QStringLiteral("INT_PBSPLIT")))
            band = PhaseText(Tx(QStringLiteral("bndPedPhase.Caption")), n.right(1));
        else if (n == QStringLiteral("INT_PPC_APHASE") || n == QStringLiteral("INT_PPC_BPHASE"))
            band = Tx(QStringLiteral("bndPpcPhase.Caption"));
        else if (c.Visible)
            band = Tx(QStringLiteral("gtvList") + n + QStringLiteral(".Caption"));
        if (n == QStringLiteral("INT_CNTLMODE"))
            c.Width = 80;
        c.Band = band;
        if (n.endsWith(QStringLiteral("_RING")))
            c.Width = 24;
        // Each record over two lines: ring B's columns under ring A's. The grid
        // shows band headers only; the column captions name the ring.
        c.Below = BelowOf(n);
        c.Caption = !c.Below.isEmpty() ? QStringLiteral("A") : OnSecondLine(n) ? QStringLiteral("B") : band;
        if (n == QStringLiteral("INT_CNTLMODE"))
            c.CodeTexts = ModeTexts();
        cols << c;
    }
    FPanel->SetColumns(cols);
    // Every band wide enough for its caption (a band's columns of the second line
    // stand under those of the first).
    const QFontMetrics fm = FPanel->Header->fontMetrics();
    for (const TGridBand &b : FPanel->Header->Bands()) {
        QList<int> first;
        for (int c : b.Columns)
            if (!OnSecondLine(FPanel->Model->Columns().at(c).Name))
                first << c;
        int width = 0;
        for (int c : first)
            width += FPanel->gtvList->columnWidth(c);
        const int need = fm.horizontalAdvance(b.Caption) + 16 + (b.Columns.size() == 1 ? 16 : 0);
        if (width < need)
            for (int c : first)
                FPanel->gtvList->setColumnWidth(c, FPanel->gtvList->columnWidth(c) + (need - width + first.size() - 1)
                                                                                     / first.size());
    }
    FDesignWidths.clear();
    for (int c = 0; c < cols.size(); ++c)
        FDesignWidths << FPanel->gtvList->columnWidth(c);
    FPanel->SetFilterExpressions({});
    const int mode = FPanel->Model->ColumnIndex(QStringLiteral("INT_CNTLMODE"));
    FPanel->gtvList->setItemDelegateForColumn(mode, new TSignalCellDelegate(FPanel->gtvList, ModeTexts(), false));
    // The columns of the first line draw the column below them too.
    for (int c = 0; c < cols.size(); ++c)
        if (!cols.at(c).Below.isEmpty())
            FPanel->gtvList->setItemDelegateForColumn(
                c, new TTwoLineDelegate(FPanel->gtvList, FPanel->Model->ColumnIndex(cols.at(c).Below),
                                        cols.at(c).Name == QStringLiteral("A_RING")));
    ApplyType(-1);
}

void TfrmTCDV_HS_Sgnl::ApplyType(int index)
{
    const int current = FPanel->cbxSearchType->currentIndex();
    const bool changed = index >= 0 && FPanel->cbxSearchType->property("sgnlTag").toInt() != current;
    if (index >= 0 && !changed)
        return;
    // A search has run: the new type searches at once.
    if (changed && !FPanel->spStatus->text().isEmpty()) {
        FPanel->cbxSearchType->setProperty("sgnlTag", current);
        ApplyType(-1);
        Search();
        return;
    }
    FPanel->cbxSearchType->setProperty("sgnlTag", current);
    const bool results = current <= 0;
    QTableView *grid = FPanel->gtvList;
    for (int c = 0; c < FPanel->Model->columnCount(); ++c) {
        const QString &n = FPanel->Model->Columns().at(c).Name;
        const bool resultOnly = n == QStringLiteral("INT_CNTLMODE") || n.startsWith(QStringLiteral("INT_P"));
        grid->setColumnHidden(c, n == QStringLiteral("KEYVALUE") || OnSecondLine(n) || (!results && resultOnly));
    }
    // Phase bands: "차n현시" for results, "n현시" otherwise.
    QList<TGridBand> bands = FPanel->Header->Bands();
    for (TGridBand &b : bands) {
        const QString first = FPanel->Model->Columns().at(b.Columns.first()).Name;
        if (first.startsWith(QStringLiteral("INT_ASPLIT")))
            b.Caption = PhaseText(Tx(results ? QStringLiteral("IDS_1") : QStringLiteral("IDS_2")), first.right(1));
    }
    FPanel->Header->SetBands(bands);
    ComputeGridBandWidth();
    FitColumns();
    if (FPanel->edtSrchValue->isVisible() && FPanel->edtSrchValue->isEnabled())
        FPanel->edtSrchValue->setFocus();
}

void TfrmTCDV_HS_Sgnl::ComputeGridBandWidth()
{
    int width = 0;
    for (int c = 0; c < FPanel->Model->columnCount(); ++c)
        if (!FPanel->gtvList->isColumnHidden(c))
            width += FDesignWidths.value(c);
    FGridBandWidth = width;
}

void TfrmTCDV_HS_Sgnl::FitColumns()
{
    // Fitted columns share the grid's width in the proportions of their design
    // widths, never narrower than designed (every caption stays whole).
    const bool results = FPanel->cbxSearchType->currentIndex() <= 0;
    FFitted = !results || width() >= FGridBandWidth;
    const int avail = FPanel->gtvList->viewport()->width();
    for (int c = 0; c < FDesignWidths.size(); ++c) {
        const int design = FDesignWidths.at(c);
        int w = design;
        if (FFitted && FGridBandWidth > 0 && avail > FGridBandWidth)
            w = design * avail / FGridBandWidth;
        FPanel->gtvList->setColumnWidth(c, w);
    }
}

void TfrmTCDV_HS_Sgnl::resizeEvent(QResizeEvent *e)
{
    THistoryWindow::resizeEvent(e);
    FitColumns();
}

bool TfrmTCDV_HS_Sgnl::eventFilter(QObject *o, QEvent *e)
{
    if (o == FPanel->Header->viewport() && e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        BandHeaderReleased(FPanel->Header->logicalIndexAt(me->position().toPoint()));
    }
    return THistoryWindow::eventFilter(o, e);
}

void TfrmTCDV_HS_Sgnl::BandHeaderReleased(int column)
{
    if (FBandPosChanged) {
        FBandPosChanged = false;
        return;
    }
    if (!FPanel->State.Searched())
        return;
    const int band = FPanel->Header->BandOf(column);
    if (band < 0 || !SortableBandTag(FPanel->Header->Bands().at(band).Tag))
        return;
    if (column == FSortColumn)
        FSortDescending = !FSortDescending;
    else {
        FSortColumn = column;
        FSortDescending = false;
    }
    FPanel->Resort({qMakePair(FSortColumn, FSortDescending)});
    FPanel->Header->viewport()->update();
}

QString TfrmTCDV_HS_Sgnl::ExportName() const
{
    QString caption = windowTitle();
    caption.remove(QLatin1Char('/'));
    return ExportNameCaptionValueDate(caption, FPanel->edtSrchValue->text(), QDate::currentDate());
}
