/*
 * Turns the window descriptors into the main menu bar. MakeTwoLevelMenu picks each descriptor's
 * top-level menu, drops the entries the grade or admin mode hides, and sorts each menu's entries
 * by order. It separates the hundreds groups and folds runs of entries that share a sub-menu name
 * into one grouping action. SetActionMainMenu then builds a QMenuBar from that record, and
 * MenuBarOutlineForTest reads a built bar back as text. The grade rules are applied to the actions
 * at the end of MakeTwoLevelMenu, so their visibility and enabled state are set before the bar is
 * built.
 */
#include "mainwindow/MenuUnit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "core/windows/WindowDescriptor.h"
#include "core/texts/siLang.h"
#include "mainwindow/MainActionsUnit.h"

namespace {
// Looks the key up in the window's text table, "TfrmMain".
QString MainText(const char *key) { return siText(QStringLiteral("TfrmMain"), QString::fromLatin1(key)); }

// The entries of a third-level menu ride on the action that names it.
const char *const kSubMenuEntries = "subMenuEntries";

// An entry that opens a third-level menu of the given actions (its text is the
// menu's caption); owned by owner.
QAction *SubMenuAction(QObject *owner, const QString &name, const QString &caption, const QList<QAction *> &entries)
{
    // The entries are stored as a QObjectList property, so SetActionMainMenu can tell a grouping
    // action from a plain one by whether this property is valid.
    auto *group = new QAction(caption, owner);
    group->setObjectName(name);
    QObjectList list;
    for (QAction *a : entries)
        list << a; // a missing action stays a null entry and is skipped when the bar is built
    group->setProperty(kSubMenuEntries, QVariant::fromValue(list));
    return group;
}
} // namespace

// Grade ranges: admin is 1 only, manager is 1 or 3, operator is 1 to 3, police is 1 to 4. For
// example, grade 2 passes AuthOperator but not AuthManager.
bool AuthAdmin(int grade) { return grade == 1; }
bool AuthManager(int grade) { return grade == 1 || grade == 3; }
bool AuthOperator(int grade) { return grade >= 1 && grade <= 3; }
bool AuthPolice(int grade) { return grade >= 1 && grade <= 4; }

namespace {
// Lists the action names of the descriptors carrying the rule, in descriptor order.
QStringList ActionsOfRule(TGradeRule rule)
{
    QStringList out;
    for (const TWindowDescriptor &d : MainDescriptors())
        if (d.Rule == rule)
            out << QString::fromLatin1(d.Action);
    return out;
}
} // namespace

QStringList AuthManagerActions() { return ActionsOfRule(grManager); }

QStringList AuthOperatorActions() { return ActionsOfRule(grOperator); }

void AddSubMenu(TArrayOvikMenu &SubMenu, QAction *Action, const QString &Caption)
{
    TOvikMenu m;
    m.Action = Action;
    if (!Caption.isEmpty())
        m.Caption = Caption;
    SubMenu.append(m);
}

// Only the manager and operator lists are touched. Each action is shown and enabled together by
// the same predicate, and names with no action are skipped.
void ApplyGradeRules(const TActionLookup &action, int Grade)
{
    for (const QString &n : AuthManagerActions())
        if (QAction *a = action(n)) {
            a->setEnabled(AuthManager(Grade));
            a->setVisible(AuthManager(Grade));
        }
    for (const QString &n : AuthOperatorActions())
        if (QAction *a = action(n)) {
            a->setEnabled(AuthOperator(Grade));
            a->setVisible(AuthOperator(Grade));
        }
}

namespace {

// The captions of the top-level menus (the admin menu's is a fixed text) and of the
// third-level menus.
const char *const kMenuCaptions[mmCount] = {"IDS_37", "IDS_38", "IDS_41", "IDS_44", "IDS_45", "IDS_46", ""};
// A sub-menu name missing from this list gets an empty caption, so its grouping action has no
// text.
const QList<QPair<const char *, const char *>> kSubMenuCaptions = {{"mnuPrioritySignal", "IDS_PrioritySignal"},
                                                                   {"mnuEmergencyApp", "IDS_EmergencyApp"}};

bool EntryShown(const TMenuPlace &place, bool adminMode, int grade)
{
    switch (place.Shown) {
    case msAdministrator: return grade == 1;
    case msAdministratorInAdminMode: return adminMode && grade == 1;
    default: return true;
    }
}

} // namespace

void MakeTwoLevelMenu(const TActionLookup &action, bool AdminMode, int Grade, TArrayOvikTwoLevelMenu &Menu)
{
    // The edit and tool menus are the managers'.
    const bool manager = AuthManager(Grade);
    // Indexed by the menu enum. When a menu is hidden, all its entries are dropped here, and
    // SetActionMainMenu skips the empty menu.
    const bool menuShown[mmCount] = {true, manager, true, true, true, manager, true};

    // The entries of each menu, by their place.
    QList<const TWindowDescriptor *> entries[mmCount];
    // Places outside mmNone to mmCount are ignored.
    for (const TWindowDescriptor &d : MainDescriptors())
        if (d.Menu.Menu > mmNone && d.Menu.Menu < mmCount && menuShown[d.Menu.Menu] && EntryShown(d.Menu, AdminMode, Grade))
            entries[d.Menu.Menu] << &d;

    Menu.clear();
    Menu.resize(mmCount);
    for (int m = 0; m < mmCount; ++m) {
        // The admin menu's fixed "Admin" caption is the text SetActionMainMenu matches to hide it
        // outside admin mode.
        Menu[m].Caption = m == mmAdmin ? QStringLiteral("Admin") : MainText(kMenuCaptions[m]);
        QList<const TWindowDescriptor *> &list = entries[m];
        // The stable sort keeps descriptor order when Order and SubOrder both tie.
        std::stable_sort(list.begin(), list.end(), [](const TWindowDescriptor *a, const TWindowDescriptor *b) {
            return a->Menu.Order != b->Menu.Order ? a->Menu.Order < b->Menu.Order : a->Menu.SubOrder < b->Menu.SubOrder;
        });
        TArrayOvikMenu &sub = Menu[m].SubMenu;
        int lastOrder = -1;
        for (int i = 0; i < list.size(); ++i) {
            const TWindowDescriptor *d = list[i];
            // A separator goes in when the hundreds digit of the order changes. For example, 105
            // then 210 gives 1 against 2, so a separator; 105 then 150 gives none. Starting
            // lastOrder at -1 prevents a leading separator.
            if (lastOrder >= 0 && d->Menu.Order / 100 != lastOrder / 100)
                AddSubMenu(sub, nullptr, QStringLiteral("-"));
            lastOrder = d->Menu.Order;
            // An entry with an empty sub-menu name is added directly, even if the lookup returned
            // null; a null entry without a caption is later skipped.
            if (!*d->Menu.SubMenu) {
                AddSubMenu(sub, action(QString::fromLatin1(d->Action)));
                continue;
            }
            // A third-level menu of the entries that name it, owned with its actions.
            const QString name = QString::fromLatin1(d->Menu.SubMenu);
            QList<QAction *> group;
            QObject *owner = nullptr;
            // Consumes the run of adjacent entries naming this sub-menu; --i undoes the outer
            // loop's step. lastOrder keeps the run's first order, so the next separator test
            // compares against that. The grouping action is owned by the first found action's
            // parent.
            for (; i < list.size() && name == QLatin1String(list[i]->Menu.SubMenu); ++i) {
                QAction *a = action(QString::fromLatin1(list[i]->Action));
                group << a;
                if (a && !owner)
                    owner = a->parent();
            }
            --i;
            QString caption;
            for (const auto &c : kSubMenuCaptions)
                if (name == QLatin1String(c.first))
                    caption = MainText(c.second);
            AddSubMenu(sub, SubMenuAction(owner, name, caption, group));
        }
    }
    // The edit menu also carries actAuth; its text is used as the caption only when the caption is
    // empty.
    Menu[mmEdit].Action = action(QStringLiteral("actAuth"));

    ApplyGradeRules(action, Grade);
}

void SetActionMainMenu(const TArrayOvikTwoLevelMenu &Menu, const QFont &MenuFont, bool AdminMode, QMenuBar *MenuBar)
{
    if (!MenuBar)
        return;
    // Each call replaces the bar's whole contents.
    MenuBar->clear();
    MenuBar->setFont(MenuFont);
    for (const TOvikTwoLevelMenu &top : Menu) {
        if (top.Caption == QLatin1String("Admin") && !AdminMode)
            continue;
        if (top.SubMenu.isEmpty())
            continue;
        const QString caption = top.Caption.isEmpty() && top.Action ? top.Action->text() : top.Caption;
        QMenu *m = MenuBar->addMenu(caption);
        // addMenu has already added the menu's action, so the first shown menu is named "mnu1".
        // Skipped menus take no number.
        m->setObjectName(QStringLiteral("mnu%1").arg(MenuBar->actions().size()));
        m->setFont(MenuFont);
        for (const TOvikMenu &e : top.SubMenu) {
            if (!e.Action) {
                if (e.Caption == QLatin1String("-"))
                    m->addSeparator();
                continue;
            }
            // The new text lands on the shared QAction, so it changes wherever that action
            // appears.
            if (!e.Caption.isEmpty())
                e.Action->setText(e.Caption);
            const QVariant entries = e.Action->property(kSubMenuEntries);
            if (!entries.isValid()) {
                m->addAction(e.Action);
                continue;
            }
            QMenu *sub = m->addMenu(e.Action->text());
            sub->setObjectName(e.Action->objectName());
            sub->setFont(MenuFont);
            // Null entries fail the cast and are left out.
            for (QObject *o : entries.value<QObjectList>())
                if (auto *a = qobject_cast<QAction *>(o))
                    sub->addAction(a);
        }
    }
}

// Produces one line per menu, such as "Caption: actA, -, mnuX[actB, actC], actD(disabled)". Hidden
// items and hidden groups are omitted, and inside a group only visible names are listed, without
// disabled marks.
QStringList MenuBarOutlineForTest(QMenuBar *bar)
{
    QStringList out;
    if (!bar)
        return out;
    for (QAction *top : bar->actions()) {
        QMenu *m = top->menu();
        if (!m)
            continue;
        QStringList items;
        for (QAction *a : m->actions()) {
            if (a->isSeparator())
                items << QStringLiteral("-");
            else if (QMenu *sub = a->menu(); sub && a->isVisible()) {
                QStringList inner;
                for (QAction *s : sub->actions())
                    if (s->isVisible())
                        inner << s->objectName();
                items << sub->objectName() + QStringLiteral("[") + inner.join(QStringLiteral(", ")) + QStringLiteral("]");
            } else if (a->isVisible())
                items << (a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("(disabled)")));
        }
        out << top->text() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return out;
}
