#include "network/EmergencyMapWindow.h"

#include <QAction>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ActionButton.h"
#include "core/GridView.h"
#include "core/untDM.h"
#include "network/MapWindowFrame.h"

TEmergencyMapParts BuildEmergencyMapWindow(TMapWindowFrame *w, const QString &labelName)
{
    TEmergencyMapParts p;
    QFont f = w->font();
    f.setFamily(QStringLiteral("맑은 고딕"));
    w->setFont(f);
    auto *root = qobject_cast<QBoxLayout *>(w->layout());
    root->removeWidget(w->pnlMapView);
    root->setContentsMargins(5, 5, 5, 5);

    p.Search = new QAction(w);
    p.Search->setObjectName(QStringLiteral("actSearch"));
    p.Close = new QAction(w);
    p.Close->setObjectName(QStringLiteral("actClose"));
    auto *search = new QHBoxLayout;
    auto *label = new QLabel(w);
    label->setObjectName(labelName);
    p.SearchValue = new QLineEdit(w);
    p.SearchValue->setObjectName(QStringLiteral("edtSearchValue"));
    p.SearchValue->setFixedWidth(160);
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime from = now.addDays(-7);
    auto date = [w](const char *name, const QDate &d) {
        auto *e = new QDateEdit(d, w);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    auto time = [w](const char *name, const QTime &t) {
        auto *e = new QTimeEdit(QTime(t.hour(), t.minute(), t.second()), w);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    p.FromYmd = date("edtFromYmd", from.date());
    p.FromHms = time("edtFromHms", from.time());
    p.ToYmd = date("edtToYmd", now.date());
    p.ToHms = time("edtToHms", now.time());
    search->addWidget(label);
    search->addWidget(p.SearchValue);
    search->addSpacing(12);
    search->addWidget(p.FromYmd);
    search->addWidget(p.FromHms);
    search->addWidget(new QLabel(QStringLiteral("~"), w));
    search->addWidget(p.ToYmd);
    search->addWidget(p.ToHms);
    search->addStretch(1);
    QPushButton *b = NewActionButton(w, "btnSearch", p.Search, true);
    b->setAutoDefault(false);
    search->addWidget(b);
    QPushButton *c = NewActionButton(w, "btnClose", p.Close, true);
    c->setAutoDefault(false);
    search->addWidget(c);
    root->insertLayout(0, search);

    p.SplitterClient = new QSplitter(Qt::Horizontal, w);
    p.SplitterClient->setObjectName(QStringLiteral("SplitterClient"));
    p.SplitterSub = new QSplitter(Qt::Vertical, p.SplitterClient);
    p.SplitterSub->setObjectName(QStringLiteral("SplitterSub"));
    p.SplitterClient->addWidget(p.SplitterSub);
    p.SplitterClient->addWidget(w->pnlMapView);
    root->addWidget(p.SplitterClient, 1);
    p.Status = new QLabel(w);
    p.Status->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(p.Status);
    p.UpdateTimer = new QTimer(w);
    p.UpdateTimer->setInterval(100);
    p.UpdateTimer->start();
    return p;
}

void FinishEmergencyMapWindow(TMapWindowFrame *w, const TEmergencyMapParts &parts)
{
    parts.SplitterClient->setStretchFactor(0, 3);
    parts.SplitterClient->setStretchFactor(1, 7);
    parts.SplitterClient->setSizes({360, 840});
    w->setMinimumSize(900, 560);
    w->resize(1200, 720);
}

TGridView *NewEmergencyGrid(QWidget *parent, const QString &name, const TGridColumns &columns, bool fit)
{
    auto *g = new TGridView(parent);
    g->setObjectName(name);
    auto *m = new TGridModel(g);
    m->SetColumns(columns, false);
    g->SetGridModel(m);
    g->SetBrowseMode(true);
    g->SetIndicatorVisible(false);
    g->SetFitColumns(fit);
    g->setSortingEnabled(false);
    g->setMinimumHeight(160);
    return g;
}

void ShowEmergencyDbError(QWidget *owner, const QString &error)
{
    if (DM)
        DM->ShowDbError(owner, QSqlError(error, QString()), error, QString());
}
