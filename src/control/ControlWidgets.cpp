/*
 * Small building blocks of the control windows. TRadioGroup is a group box whose radio buttons sit
 * in an exclusive QButtonGroup, each button's id equal to its item index, laid out row by row in a
 * grid. Alongside it are factories for named spin boxes, check boxes, labels and action buttons, a
 * pause that keeps processing events, and the result-list appender.
 */
#include "core/frames/ActionButton.h"
#include "control/ControlWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

TRadioGroup::TRadioGroup(QWidget *parent, int columns)
    : QGroupBox(parent), FGroup(new QButtonGroup(this)), FColumns(qMax(1, columns))
{
    FGroup->setExclusive(true);
    new QGridLayout(this);
    // idClicked fires only on clicks, so a selection changed through SetItemIndex does not emit
    // itemIndexChanged.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int id) { emit itemIndexChanged(id); });
}

void TRadioGroup::SetItems(const QStringList &items)
{
    // The checked index is read before any button is removed. If that button is deleted, the group
    // has none checked and keep falls outside the new range.
    const int keep = ItemIndex();
    auto *grid = static_cast<QGridLayout *>(layout());
    while (FButtons.size() > items.size()) {
        QRadioButton *b = FButtons.takeLast();
        FGroup->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        // Existing buttons are reused and only relabelled. A new button gets id i and a grid cell
        // from i: with 3 columns, item 4 goes to row 1, column 1.
        if (i >= FButtons.size()) {
            auto *b = new QRadioButton(this);
            b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
            FGroup->addButton(b, i);
            grid->addWidget(b, i / FColumns, i % FColumns);
            FButtons << b;
        }
        FButtons.at(i)->setText(items.at(i));
    }
    if (keep >= 0 && keep < FButtons.size())
        SetItemIndex(keep);
}

QStringList TRadioGroup::Items() const
{
    QStringList l;
    for (auto *b : FButtons)
        l << b->text();
    return l;
}

// checkedId gives -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < FButtons.size()) {
        FButtons.at(index)->setChecked(true);
    } else if (QAbstractButton *b = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted just for that step. Any out-of-range index clears the selection this way.
        FGroup->setExclusive(false);
        b->setChecked(false);
        FGroup->setExclusive(true);
    }
}

QString TRadioGroup::ItemText(int index) const
{
    return (index >= 0 && index < FButtons.size()) ? FButtons.at(index)->text() : QString();
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return (index >= 0 && index < FButtons.size()) ? FButtons.at(index) : nullptr;
}

void ControlPause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // User input stays queued during the wait and is delivered after it, while timers, painting
    // and posted events still run. An ms of 0 or less returns without processing anything.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QPushButton *ControlActionButton(QAction *action, QWidget *parent)
{
    // The button's object name is "btn_" followed by the action's object name.
    return NewActionButton(parent, QStringLiteral("btn_") + action->objectName(), action);
}

QSpinBox *ControlSpin(QWidget *parent, const char *name, int lo, int hi, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QCheckBox *ControlCheck(QWidget *parent, const char *name)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel *ControlLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void AppendResultLine(QListWidget *list, const QString &line)
{
    list->addItem(QStringLiteral(" ") + line);
    list->scrollToBottom();
    // Lets the new line paint while a long exchange keeps the caller busy.
    QCoreApplication::processEvents();
}
