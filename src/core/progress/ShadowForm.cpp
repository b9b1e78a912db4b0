/*
 * Lays a translucent shade over a form while leaving holes over its visible descendants whose
 * "Tag" property is 1000. The constructor keeps the shade hidden and filters the form's events;
 * UpdateShadow cuts the holes, masks, raises and shows it, and paintEvent fills the stored region
 * only.
 */
#include "core/progress/ShadowForm.h"

#include <QEvent>
#include <QPainter>

TFormShadow::TFormShadow(QWidget *AForm) : QWidget(AForm), FForm(AForm)
{
    setObjectName("FormShadow");
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ForbiddenCursor);
    hide();
    if (AForm)
        AForm->installEventFilter(this);
}

void TFormShadow::UpdateShadow()
{
    if (!FForm)
        return;
    if (FForm->isMinimized()) {
        FRegion = QRegion();
        hide();
        return;
    }
    const QRect client = FForm->rect();
    QRegion region(client);
    const QList<QWidget *> children = FForm->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // Skips the shade itself, untagged widgets and those hidden within the form.
        if (w == this || w->property("Tag").toInt() != 1000 || !w->isVisibleTo(FForm))
            continue;
        region -= QRect(w->mapTo(FForm.data(), QPoint(0, 0)), w->size());
    }
    FRegion = region;
    setGeometry(client);
    // Qt treats an empty mask as no mask at all, so a one-pixel mask keeps an all-holes shade from
    // covering everything.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    raise();
    if (isVisible())
        update();
    else
        show();
}

void TFormShadow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRegion(FRegion);
    p.fillRect(rect(), ShadeColour());
}

bool TFormShadow::eventFilter(QObject *obj, QEvent *e)
{
    // Only a visible shade follows resizes and state changes, so these never show a hidden one.
    if (obj == FForm && isVisible()
        && (e->type() == QEvent::Resize || e->type() == QEvent::WindowStateChange))
        UpdateShadow();
    return QWidget::eventFilter(obj, e);
}
