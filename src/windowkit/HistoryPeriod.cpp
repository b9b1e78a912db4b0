#include "windowkit/HistoryPeriod.h"

#include <QStringList>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

#include "core/KitTexts.h"
#include "core/Quorval.h"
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
