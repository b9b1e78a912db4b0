#include "history/DetectorListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QStyledItemDelegate>

#include "core/GridModel.h"
#include "core/GridView.h"
#include "core/untDM.h"
#include "history/HistoryQuery.h"

namespace {

// A check box over a cell that stores "Y" or "N": a click or Space turns it over.
class TYesNoCheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        QStyleOptionButton box;
        box.rect = CheckRect(option);
        box.state = QStyle::State_Enabled
            | (index.data(Qt::EditRole).toString() == QStringLiteral("Y") ? QStyle::State_On : QStyle::State_Off);
        style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
    }

    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease)
            toggle = option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::KeyPress)
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (!toggle)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const bool ticked = index.data(Qt::EditRole).toString() == QStringLiteral("Y");
        model->setData(index, ticked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole);
        return true;
    }

private:
    static QRect CheckRect(const QStyleOptionViewItem &option)
    {
        const int side = 16;
        return QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    }
};

} // namespace

TGridView *NewDetectorListView(QWidget *parent, TGridModel *model)
{
    TGridColumns cols;
    for (const QString &n : DetectorListColumnNames()) {
        TGridColumn c(n);
        c.Key(QStringLiteral("gtvTFDT") + n + QStringLiteral(".Caption")).W(n == QStringLiteral("TFDT_TYPE") ? 100 : 70);
        c.RO(n != QStringLiteral("CHK"));
        cols << c;
    }
    model->SetColumns(cols, false);
    auto *view = new TGridView(parent);
    view->setObjectName(QStringLiteral("gtvTFDT"));
    view->SetGridModel(model);
    view->setSortingEnabled(false);
    view->horizontalHeader()->setSectionsMovable(false);
    view->SetFitColumns(true);
    view->SetColumnDelegate(0, new TYesNoCheckDelegate(view));
    return view;
}

void LoadDetectorList(QWidget *owner, TGridModel *list, const TDetectorCodeTexts &texts, int lc)
{
    list->Clear();
    QSqlQuery q(DM->Con());
    QSqlError e;
    if (HistoryExec(q, DetectorListSql(texts), {{QStringLiteral(":INT_LCNO"), lc}}, &e))
        list->LoadQuery(q);
    else
        DM->ShowDbError(owner, e, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}
