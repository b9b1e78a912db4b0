#include "core/frames/WindowCore.h"

#include <QCloseEvent>
#include <QEvent>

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
        } else if (event->type() == QEvent::Close && FGuardClose && !MayClose()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
