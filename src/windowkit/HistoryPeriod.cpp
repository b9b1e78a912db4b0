#include "windowkit/HistoryPeriod.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

#include "core/GridControllerUnit.h"
#include "core/GridModel.h"
#include "core/GridView.h"
#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/WaitCursor.h"
#include "core/untDM.h"
#include "windowkit/HistoryQuery.h"
#include "foundation/DbConnection.h"
#include "foundation/QuorvalBase.h"

THistoryPeriodBoxes THistoryPeriodBoxes::Make(QWidget *owner, const QDate &fromDay, const QTime &fromTime,
                                              const QDate &toDay, const QTime &toTime, const QString &suffix)
{
    auto day = [&](const QString &name, const QDate &d) {
        auto *e = new QDateEdit(d, owner);
        e->setObjectName(name + suffix);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    auto time = [&](const QString &name, const QTime &t) {
        auto *e = new QTimeEdit(t, owner);
        e->setObjectName(name + suffix);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    THistoryPeriodBoxes b;
    b.FromYmd = day(QStringLiteral("edtFromYmd"), fromDay);
    b.FromHms = time(QStringLiteral("edtFromHms"), fromTime);
    b.ToYmd = day(QStringLiteral("edtToYmd"), toDay);
    b.ToHms = time(QStringLiteral("edtToHms"), toTime);
    return b;
}

void THistoryPeriodBoxes::AddTo(QHBoxLayout *row) const
{
    row->addWidget(FromYmd);
    row->addWidget(FromHms);
    row->addWidget(new QLabel(QStringLiteral("~"), FromYmd->parentWidget()));
    row->addWidget(ToYmd);
    row->addWidget(ToHms);
}

void THistoryPeriodBoxes::Give(QDateEdit *&fromYmd, QTimeEdit *&fromHms, QDateEdit *&toYmd, QTimeEdit *&toHms) const
{
    fromYmd = FromYmd;
    fromHms = FromHms;
    toYmd = ToYmd;
    toHms = ToHms;
}

QDateTime THistoryPeriodBoxes::From() const
{
    return QDateTime(FromYmd->date(), FromHms->time());
}

QDateTime THistoryPeriodBoxes::To() const
{
    return QDateTime(ToYmd->date(), ToHms->time());
}

bool THistoryPeriodBoxes::Check(QWidget *owner) const
{
    if (ValidateSearchDate(FromYmd->date(), ToYmd->date(), FromHms->time(), ToHms->time()))
        return true;
    ShowMsgDlg(owner, KitAppTitle(), KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(),
               mkInformation);
    return false;
}

QString SearchResultText(qint64 rows)
{
    return rows > 0 ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg);
}

int LoadSearchRows(TGridController *controller, const QString &sql, const QVariantMap &params, QWidget *owner,
                   QLabel *status)
{
    if (!DM)
        return -1;
    TGridModel *model = controller->GridView()->GridModel();
    QStringList names;
    for (const TGridColumn &c : model->Columns())
        names << c.Name;
    const int keyIdx = model->KeyValueIdx(), stateIdx = model->StateIdx();
    TGridModel::TRecords records;
    QSqlError error;
    bool ok = false;
    {
        TWaitCursor wait;
        ok = HistoryRunAside(DM->ConnectionFactory(), [&](QSqlDatabase &db, QSqlError *e) {
            records.clear();
            QSqlQuery q(db);
            if (!HistoryExec(q, sql, params, e))
                return false;
            const QSqlRecord rec = q.record();
            QVector<int> field(names.size(), -1);
            for (int c = 0; c < names.size(); ++c)
                if (c != keyIdx && c != stateIdx)
                    field[c] = rec.indexOf(names.at(c));
            while (q.next()) {
                QVariantList values;
                values.reserve(names.size());
                for (int c = 0; c < names.size(); ++c)
                    values.append(field[c] >= 0 ? q.value(field[c]) : QVariant());
                records.append(TGridModel::LoadedRecord(int(names.size()), keyIdx, stateIdx, std::move(values)));
            }
            return true;
        }, &error);
    }
    if (!ok) {
        // A failed statement (its message shown) keeps the rows and the status pane;
        // an outage is the data module's too.
        if (IsConnectionLost(error, true))
            DM->WorkerFoundConnectionLost(error);
        DM->ShowOperationError(owner, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
        return -1;
    }
    controller->BeginLoad();
    model->RestoreRecords(records);
    controller->EndLoad();
    status->setText(SearchResultText(records.size()));
    return int(records.size());
}
