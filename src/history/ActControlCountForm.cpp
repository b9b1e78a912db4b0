/*
 * Builds the search panel (a day picker beside the intersection check tree) and a three-column
 * grid, then fills the grid for the checked intersections on search. Databases other than MariaDB
 * get one query for the whole day. MariaDB gets a list of statements: the intersection names
 * first, then one count statement per span of the day. The merge callback passes the span results,
 * together with the names from the first statement, to MergeActControlCounts. The searched day is
 * kept so that the export names the day the shown rows were read for.
 */
#include "history/ActControlCountForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

#include "core/grid/GridView.h"
#include "core/pickers/LcCheckTree.h"
#include "core/db/untDM.h"
#include "history/ReportSql.h"

TFormActControlCount::TFormActControlCount(QWidget *owner)
    : TReportWindow(owner, QStringLiteral("TFormActControlCount"))
{
    setObjectName(QStringLiteral("FormActControlCount"));
    lblSearchCaption = new QLabel(pnlMenu);
    lblSearchCaption->setObjectName(QStringLiteral("lblSearchCaption"));
    edtYmd = new QDateEdit(QDate::currentDate(), pnlMenu);
    edtYmd->setObjectName(QStringLiteral("edtYmd"));
    edtYmd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtYmd->setCalendarPopup(true);
    SearchFields->addWidget(lblSearchCaption);
    SearchFields->addWidget(edtYmd);
    SearchOnEnter(edtYmd);

    AddCheckTree();

    SetColumns({TGridColumn(QStringLiteral("INT_LCNO")).Key(QStringLiteral("gtvGridINT_LCNO.Caption")).W(80),
                TGridColumn(QStringLiteral("INT_NAME")).Key(QStringLiteral("gtvGridINT_NAME.Caption")).W(180).Left(),
                TGridColumn(QStringLiteral("ACTCONTROL_COUNT"))
                    .Key(QStringLiteral("gtvGridACTCONTROL_COUNT.Caption"))
                    .W(110)
                    .Right()},
               false);
    FinishCreate();
}

void TFormActControlCount::Retranslate()
{
    FTree->SetDescFormats(Tx(QStringLiteral("IDS_1")), Tx(QStringLiteral("IDS_2")));
}

void TFormActControlCount::actSearchExecute()
{
    // With nothing checked the search does nothing, and the grid keeps what it showed.
    if (!HasCheckedNodes())
        return;
    // Stored before reading, so ExportDay gives the day of the rows now shown, even if the date
    // edit is changed later.
    FSearchDay = edtYmd->date();
    const QList<int> lcs = FTree->CheckedLcIds();
    if (DM->DBInfo().DBType != dtMariaDB) {
        FillFromQuery(ActControlCountSql(DM->DBInfo().DBType, lcs), ActControlCountParams(FSearchDay));
        return;
    }
    // The day's spans are counted side by side beside the names, and the counts added.
    QList<TReportStatement> statements{{IntersectionNamesSql(), {}}};
    for (const QVariantMap &span : ReportSpanParams(FSearchDay, FSearchDay, ReportSpans))
        statements << TReportStatement{ActControlSpanSql(lcs), span};
    FillFromStatements(statements, [](const QList<TReportRows> &read) {
        QList<QList<QVariantList>> parts;
        // Index 0 is the names statement, so the counts start at 1; each part holds one span's
        // rows.
        for (int i = 1; i < read.size(); ++i)
            parts << read.at(i).Rows;
        TReportRows rows;
        // The same field names as the columns set in the constructor, so the merged rows fill
        // those columns.
        rows.Fields = QStringList{QStringLiteral("INT_LCNO"), QStringLiteral("INT_NAME"), QStringLiteral("ACTCONTROL_COUNT")};
        rows.Rows = MergeActControlCounts(parts, read.value(0).Rows);
        return rows;
    });
}
