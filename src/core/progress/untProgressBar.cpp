/*
 * Implements a fixed-size, always-on-top tool dialog holding one text-less progress bar.
 * InitProgress sets title, range and step, and a marquee style turns the bar into a busy
 * indicator. ProgressStep advances and wraps the value, and showEvent centres the dialog over its
 * owner's window.
 */
#include "core/progress/untProgressBar.h"

#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmProgressBar::TfrmProgressBar(QWidget *owner) : QDialog(owner)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(294, 39);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(5, 5, 5, 5);
    FBar = new QProgressBar(this);
    FBar->setObjectName("ProgressBar");
    FBar->setTextVisible(false);
    l->addWidget(FBar);
    InitProgress(QString(), pbstNormal, 0, 100, 1);
}

void TfrmProgressBar::InitProgress(const QString &Msg, TProgressBarStyle Style, int Min, int Max, int Step)
{
    setWindowTitle(Msg);
    if (Style == pbstMarquee)
        FBar->setRange(0, 0); // busy indicator
    else
        FBar->setRange(Min, Max);
    FBar->setValue(Min);
    // Kept apart from the bar's range, which a marquee sets to 0..0, so ProgressStep still knows
    // the real bounds.
    FBar->setProperty("scMin", Min);
    FBar->setProperty("scMax", Max);
    FStep = Step;
}

void TfrmProgressBar::ProgressStep()
{
    const int min = FBar->property("scMin").toInt();
    const int max = FBar->property("scMax").toInt();
    // A busy 0..0 bar gets no value change, only the repaint.
    if (FBar->maximum() != 0 || FBar->minimum() != 0) {
        int v = FBar->value() + FStep;
        // With Min 0, Max 100, Step 1, a value of 100 becomes 101 and wraps back to 0.
        if (v > max)
            v = min;
        FBar->setValue(v);
    }
    // Paints at once, so steps show even when no event loop runs between them.
    FBar->repaint();
}

void TfrmProgressBar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (QWidget *o = parentWidget()) {
        QRect g = frameGeometry();
        // Centres on the owner's top-level window frame, not on the owner widget itself.
        g.moveCenter(o->window()->frameGeometry().center());
        move(g.topLeft());
    }
}
