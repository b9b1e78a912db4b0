/*
 * Builds the series dialog's widgets in code, lays them out in a grid above the OK and Cancel bar,
 * and wires the clicks. The two picture buttons only check their radio buttons. An event filter on
 * the colour swatch turns a left-button release into lblSrsColorClick, and the two actions end the
 * dialog. The swatch's colour is kept only in its palette's Window role, which SrsColor and
 * SetSrsColor read and write. FSeriesType changes only in actOkExecute, so a caller should read
 * the kind after an accepted exec; until then it holds line.
 */
#include "history/untGrph_Prop.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/frames/WindowCore.h"
#include "core/texts/siLang.h"
#include "windowkit/ChartRules.h"

namespace {

// The picture of a kind button: a small line or two bars.
QIcon KindIcon(TSeriesType type)
{
    // A 20 by 16 picture on white. The bar kind draws two filled bars, 7 and 12 pixels high, that
    // end at the same bottom line. Every other kind draws a four-point zigzag line.
    QPixmap pm(20, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    if (type == stSRS_BAR) {
        p.fillRect(QRect(4, 8, 4, 7), Qt::black);
        p.fillRect(QRect(11, 3, 4, 12), Qt::black);
    } else {
        p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(7, 4), QPoint(12, 11), QPoint(18, 3)}));
    }
    return QIcon(pm);
}

} // namespace

TfrmGrph_Prop::TfrmGrph_Prop(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmGrph_Prop"));
    // By default the swatch's colour is preset in QColorDialog. Tests can replace dlgColor. If
    // dlgColor is null, a click does nothing, because lblSrsColorClick then gets an invalid
    // colour.
    dlgColor = [](QWidget *parent, const QColor &preset) { return QColorDialog::getColor(preset, parent); };
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblType = label("lblType");
    lblSrsTitle = label("lblSrsTitle");
    RzLabel1 = label("RzLabel1");
    chxSrsActive = new QCheckBox(this);
    chxSrsActive->setObjectName(QStringLiteral("chxSrsActive"));
    RzLabel2 = label("RzLabel2");
    lblSrsColor = label("lblSrsColor");
    // autoFillBackground makes the palette's Window colour paint the label, which is why the
    // palette can hold the colour. The installed event filter gives the label the click that
    // QLabel itself lacks.
    lblSrsColor->setFixedSize(60, 20);
    lblSrsColor->setAutoFillBackground(true);
    lblSrsColor->setFrameShape(QFrame::Box);
    lblSrsColor->setCursor(Qt::PointingHandCursor);
    lblSrsColor->installEventFilter(this);
    RzLabel3 = label("RzLabel3");
    rbnGrpTypeLine = new QRadioButton(this);
    rbnGrpTypeLine->setObjectName(QStringLiteral("rbnGrpTypeLine"));
    rbnGrpTypeBar = new QRadioButton(this);
    rbnGrpTypeBar->setObjectName(QStringLiteral("rbnGrpTypeBar"));
    // Line is checked from the start to match FSeriesType's initial value, so an OK with no choice
    // keeps line.
    rbnGrpTypeLine->setChecked(true);
    auto kindButton = [this](const char *name, TSeriesType type) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIcon(KindIcon(type));
        return b;
    };
    btnGrpTypeLine = kindButton("btnGrpTypeLine", stSRS_LINE);
    btnGrpTypeBar = kindButton("btnGrpTypeBar", stSRS_BAR);
    // The picture buttons never touch FSeriesType. The kind is taken from whichever radio button
    // is checked when OK runs.
    connect(btnGrpTypeLine, &QToolButton::clicked, this, [this] { rbnGrpTypeLine->setChecked(true); });
    connect(btnGrpTypeBar, &QToolButton::clicked, this, [this] { rbnGrpTypeBar->setChecked(true); });

    auto action = [this](const char *name) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actOk = action("actOk");
    actCancel = action("actCancel");
    connect(actOk, &QAction::triggered, this, &TfrmGrph_Prop::actOkExecute);
    connect(actCancel, &QAction::triggered, this, &TfrmGrph_Prop::actCancelExecute);
    btnSelect = new QToolButton(this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // The buttons carry the actions, so their text and enabled state follow actOk and actCancel,
    // and a click triggers the connected slot.
    btnSelect->setDefaultAction(actOk);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefaultAction(actCancel);
    for (QToolButton *b : {btnSelect, btnClose}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(80);
    }

    auto *grid = new QGridLayout;
    grid->addWidget(lblType, 0, 0);
    grid->addWidget(lblSrsTitle, 0, 1, 1, 4);
    grid->addWidget(RzLabel1, 1, 0);
    grid->addWidget(chxSrsActive, 1, 1, 1, 4);
    grid->addWidget(RzLabel2, 2, 0);
    grid->addWidget(lblSrsColor, 2, 1, 1, 4, Qt::AlignLeft);
    grid->addWidget(RzLabel3, 3, 0);
    grid->addWidget(btnGrpTypeLine, 3, 1);
    grid->addWidget(rbnGrpTypeLine, 3, 2);
    grid->addWidget(btnGrpTypeBar, 3, 3);
    grid->addWidget(rbnGrpTypeBar, 3, 4);
    // Only the last column stretches, which keeps the kind buttons and the swatch packed to the
    // left.
    grid->setColumnStretch(4, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(btnSelect);
    bar->addWidget(btnClose);
    auto *root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(bar);

    (new TWindowCore(this, QStringLiteral("TfrmGrph_Prop")))->Lang()->Retranslate();
    FSeriesType = stSRS_LINE;
}

// Any kind other than bar checks the line button. Radio buttons under one parent are
// auto-exclusive, so the other one unchecks.
void TfrmGrph_Prop::SetSrsTypeBtn(TSeriesType type)
{
    (type == stSRS_BAR ? rbnGrpTypeBar : rbnGrpTypeLine)->setChecked(true);
}

QColor TfrmGrph_Prop::SrsColor() const
{
    // Returns the Window role that SetSrsColor wrote. Before any call to SetSrsColor, it is the
    // label's default palette colour.
    return lblSrsColor->palette().color(QPalette::Window);
}

void TfrmGrph_Prop::SetSrsColor(const QColor &c)
{
    QPalette p = lblSrsColor->palette();
    p.setColor(QPalette::Window, c);
    lblSrsColor->setPalette(p);
}

void TfrmGrph_Prop::lblSrsColorClick()
{
    // A colour that would not read on white is taken as the chart draws it, so the
    // swatch, the legend and the chart show one colour.
    const QColor c = dlgColor ? dlgColor(this, SrsColor()) : QColor();
    // An invalid colour, from a cancelled dialog or a missing dlgColor, leaves the swatch as it
    // was.
    if (c.isValid())
        SetSrsColor(ReadableOnWhite(c));
}

void TfrmGrph_Prop::actOkExecute()
{
    // If neither radio button is checked, FSeriesType keeps its previous value. Either way the
    // dialog closes as Accepted.
    if (rbnGrpTypeLine->isChecked())
        FSeriesType = stSRS_LINE;
    else if (rbnGrpTypeBar->isChecked())
        FSeriesType = stSRS_BAR;
    done(QDialog::Accepted);
}

void TfrmGrph_Prop::actCancelExecute()
{
    done(QDialog::Rejected);
}

bool TfrmGrph_Prop::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the swatch opens the picker. Returning true ends the event
    // there; every other event goes on to QDialog's handling.
    if (watched == lblSrsColor && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lblSrsColorClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
