#include "core/frames/WindowCore.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QMetaProperty>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "core/progress/WindowWait.h"
#include "core/services/Quorval.h"
#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"

TWindowCore::TWindowCore(QWidget *window, const QString &table, std::function<void()> retranslate)
    : QObject(window), FWindow(window)
{
    window->installEventFilter(this); // shown again: the next closing asks anew
    if (!table.isEmpty())
        Link(table, std::move(retranslate));
}

void TWindowCore::Link(const QString &table, std::function<void()> retranslate)
{
    if (!FLang || FTable != table) {
        delete FLang;
        FTable = table;
        FLang = new TsiLangLinked(FWindow, table, std::move(retranslate));
    }
}

bool TWindowCore::ConfirmDiscard(const QList<int> &members)
{
    const QString text = FDiscardText ? FDiscardText() : QString();
    const QString caption = FDiscardCaption ? FDiscardCaption() : QString();
    return EditSessionConfirmDiscard(FWindow, FSession, text, caption, members);
}

void TWindowCore::SetDiscardTexts(std::function<QString()> text, std::function<QString()> caption)
{
    FDiscardText = std::move(text);
    FDiscardCaption = std::move(caption);
}

bool TWindowCore::MayClose()
{
    // the console ends: its main window asked what there was to ask
    if (TWindowWait::ConsoleEnds())
        return true;
    // a close during the window's save is refused, saying so, and never agreed
    if (TWindowWait::SaysSaving(FWindow))
        return false;
    if (!FCloseAgreed)
        FCloseAgreed = FCanClose ? FCanClose() : ConfirmDiscard();
    return FCloseAgreed;
}

void TWindowCore::GuardClose()
{
    FGuardClose = true;
}

bool TWindowCore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow) {
        if (event->type() == QEvent::Show) {
            FCloseAgreed = false;
            FClass = FWindow->metaObject();
            // the platform window's close comes first when a base class's destructor
            // takes the window down (before the focus leaves it)
            if (QWindow *handle = FWindow->windowHandle(); handle && handle != FHandle) {
                FHandle = handle;
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Hide && BeingDestroyed()) {
            EndHandlers(FWindow);
        } else if (event->type() == QEvent::Close && FGuardClose && !MayClose()) {
            event->ignore();
            return true;
        }
    }
    if (watched == FHandle && event->type() == QEvent::Close && BeingDestroyed())
        EndHandlers(FWindow);
    return QObject::eventFilter(watched, event);
}

bool TWindowCore::BeingDestroyed() const
{
    // a base class's destructor runs: the window's own parts are gone
    return FWindow && FClass && FWindow->metaObject() != FClass && FClass->inherits(FWindow->metaObject());
}

bool TWindowCore::Unsaved() const
{
    return FSession.Dirty() || CellValuePending(FWindow);
}

TWindowCore *TWindowCore::Of(const QWidget *window)
{
    return window ? window->findChild<TWindowCore *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {
// The editor a view has open on its current cell while a value is being edited
// (not one of the editors it keeps open for good).
struct TViewState : QAbstractItemView
{
    static bool Editing(const QAbstractItemView *view)
    {
        return (view->*(&TViewState::state))() == QAbstractItemView::EditingState;
    }
};
QWidget *OpenCellEditor(const QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() && TViewState::Editing(view) ? view->indexWidget(current) : nullptr;
}
} // namespace

bool TWindowCore::CellBeingEditedForTest(const QWidget *window)
{
    if (!window)
        return false;
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (view->window() == window && OpenCellEditor(view))
            return true;
    return false;
}

bool TWindowCore::CellValuePending(const QWidget *window)
{
    if (!window)
        return false;
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        const QWidget *editor = view->window() == window ? OpenCellEditor(view) : nullptr;
        if (!editor)
            continue;
        // The value the editor shows against the cell's: an editor left open on the
        // value its cell holds (a row just added and saved) holds nothing to lose. An
        // editor without a value property of its own counts as holding one.
        const QMetaProperty shown = editor->metaObject()->userProperty();
        if (!shown.isValid() || shown.read(editor).toString() != view->currentIndex().data(Qt::EditRole).toString())
            return true;
    }
    return false;
}

void TWindowCore::DropCellEdits(QWidget *window)
{
    if (!window)
        return;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (QWidget *editor = OpenCellEditor(view)) // closed without its value being committed
            QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TWindowCore::EndHandlers(QWidget *window)
{
    if (!window)
        return;
    DropCellEdits(window);
    QCoreApplication *app = QCoreApplication::instance();
    if (app)
        QObject::disconnect(app, nullptr, window, nullptr);
    for (QObject *part : window->findChildren<QObject *>()) {
        // Widgets, cell editors' delegates, actions and timers go with the window and
        // say nothing more. Other parts may outlive it (a map page kept for the next
        // window): only their calls into the window and the application's into them end.
        if (part->isWidgetType() || qobject_cast<QAbstractItemDelegate *>(part) || qobject_cast<QAction *>(part)
            || qobject_cast<QTimer *>(part))
            part->blockSignals(true);
        else
            QObject::disconnect(part, nullptr, window, nullptr);
        if (app)
            QObject::disconnect(app, nullptr, part, nullptr);
    }
}

bool TWindowCore::ConfirmDiscardEveryWindow(QWidget *owner)
{
    QList<QPointer<TWindowCore>> unsaved;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        TWindowCore *core = Of(w);
        if (core && w->isVisible() && !TWindowWait::SaveUnderWay(w) && core->Unsaved())
            unsaved << core;
    }
    if (unsaved.isEmpty())
        return true;
    const QString table = QStringLiteral("TfrmBase");
    if (ShowMsgDlg(owner, KitAppTitle(), siText(table, QStringLiteral("strDiscardEditsMsg")),
                   siText(table, QStringLiteral("strDiscardEditsCaption")), QString(), mkQuestion)
        != mrYes)
        return false;
    for (const QPointer<TWindowCore> &core : unsaved) {
        if (!core)
            continue;
        core->FCloseAgreed = true;
        DropCellEdits(core->FWindow);
    }
    return true;
}
