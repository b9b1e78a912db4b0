/*
 * A report window for the day's spill-back counts. The search fields are a date picker and a gap
 * spin box. The grid columns carry the same names as the result columns of SpillbackCountSql. A
 * search binds the picked day and gap through SpillbackCountParams and fills the grid with
 * FillFromQuery, keeping the day for the export.
 */
#include "history/SpillbackCountForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/db/untDM.h"
#include "history/ReportSql.h"

namespace {

// Cells drawn with a shared style's colours.
class TStyledColumnDelegate : public QStyledItemDelegate
{
public:
    TStyledColumnDelegate(const QString &style, QObject *parent) : QStyledItemDelegate(parent), FStyle(style) {}

protected:
    // The named style is looked up on every call, so a change to it shows at the next paint. Only
    // colours that are valid replace the defaults, and a missing style leaves the cell as the base
    // delegate draws it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const TGridStyle *s = GridResources::Style(FStyle)) {
            if (s->Background.isValid())
                option->backgroundBrush = s->Background;
            if (s->Text.isValid())
                option->palette.setColor(QPalette::Text, s->Text);
        }
    }

private:
    QString FStyle;
};

} // namespace

TFormSpillbackCount::TFormSpillbackCount(QWidget *owner)
    : TReportWindow(owner, QStringLiteral("TFormSpillbackCount"))
{
    setObjectName(QStringLiteral("FormSpillbackCount"));
    // Each call creates a label in the menu panel and appends it to the search row, so the order
    // of calls sets the left-to-right order of the fields.
    auto label = [this](QLabel *&l, const char *name) {
        l = new QLabel(pnlMenu);
        l->setObjectName(QString::fromLatin1(name));
        SearchFields->addWidget(l);
    };
    label(lblSearchCaption, "lblSearchCaption");
    edtYmd = new QDateEdit(QDate::currentDate(), pnlMenu);
    edtYmd->setObjectName(QStringLiteral("edtYmd"));
    edtYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtYmd->setCalendarPopup(true);
    SearchFields->addWidget(edtYmd);
    SearchFields->addSpacing(12);
    label(lblVariableGap1, "lblVariableGap1");
    sedVariableGap = new QSpinBox(pnlMenu);
    sedVariableGap->setObjectName(QStringLiteral("sedVariableGap"));
    // The gap allowed is 1 to 9, starting at 1.
    sedVariableGap->setRange(1, 9);
    sedVariableGap->setValue(1);
    SearchFields->addWidget(sedVariableGap);
    label(llblVariableGap2, "llblVariableGap2");

    TGridColumns cols{TGridColumn(QStringLiteral("INT_LCNO")).Key(QStringLiteral("gtvGridINT_LCNO.Caption")).W(70),
                      TGridColumn(QStringLiteral("INT_NAME")).Key(QStringLiteral("gtvGridINT_NAME.Caption")).W(140).Left(),
                      TGridColumn(QStringLiteral("POLICE_NAME")).Key(QStringLiteral("gtvGridPOLICE_NAME.Caption")).W(90)};
    // Hour columns are named "00" to "23", the same as the statement's hour aliases. Their caption
    // keys use the unpadded hour, gtvGridColumn0 to gtvGridColumn23.
    for (int h = 0; h < 24; ++h)
        cols << TGridColumn(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')))
                    .Key(QStringLiteral("gtvGridColumn%1.Caption").arg(h))
                    .W(40)
                    .Right();
    cols << TGridColumn(QStringLiteral("SUM_VALUE")).Key(QStringLiteral("gtvGridSUM_VALUE.Caption")).W(60).Right();
    SetColumns(cols, true);
    // The total in the read-only style of the data module.
    gtvGrid->SetColumnDelegate(int(cols.size()) - 1, new TStyledColumnDelegate(QStringLiteral("stlReadOnly"), gtvGrid));
    FinishCreate();
}

void TFormSpillbackCount::actSearchExecute()
{
    // The day is kept at search time, so ExportDay returns the searched day even if the picker is
    // changed afterwards.
    FSearchDay = edtYmd->date();
    FillFromQuery(SpillbackCountSql(DM->DBInfo().DBType), SpillbackCountParams(FSearchDay, sedVariableGap->value()));
}
