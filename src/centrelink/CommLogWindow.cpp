/*
 * Builds the communication log tool window: a read-only, non-wrapping memo above a row holding the
 * stay-on-top check box and the Clear, Copy and Close buttons, each wired to its own slot. Admin
 * mode is copied once from DM at construction and does not follow later changes. The window core
 * is created and retranslated last, after every widget and its object name exists.
 */
#include "centrelink/CommLogWindow.h"

#include "centrelink/CommLogFormat.h"
#include "core/frames/WindowCore.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCommLogWindow::TCommLogWindow(QWidget *owner, const QString &langTable)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    // With no DM, admin mode starts off and only SetAdminMode turns it on.
    FAdminMode = DM ? DM->G_ADMIN_MODE : false;
    resize(640, 480);

    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With undo off, the appended log text builds up no undo history.
    mmLog->setUndoRedoEnabled(false);

    chxAlwayOnTop = new QCheckBox(this);
    chxAlwayOnTop->setObjectName(QStringLiteral("chxAlwayOnTop"));
    // Checked by default to match the Qt::WindowStaysOnTopHint given to the base constructor.
    chxAlwayOnTop->setChecked(true);
    btnClear = new QPushButton(this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnCopy = new QPushButton(this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chxAlwayOnTop);
    buttons->addStretch(1);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmLog, 1);
    layout->addLayout(buttons);

    connect(btnClear, &QPushButton::clicked, this, &TCommLogWindow::btnClearClick);
    connect(btnCopy, &QPushButton::clicked, this, &TCommLogWindow::btnCopyClick);
    connect(btnClose, &QPushButton::clicked, this, &TCommLogWindow::btnCloseClick);
    connect(chxAlwayOnTop, &QCheckBox::clicked, this, &TCommLogWindow::chxAlwayOnTopClick);

    FCore = new TWindowCore(this, langTable);
    FCore->Lang()->Retranslate();
}

QStringList TCommLogWindow::Lines() const { return CommLog::Lines(mmLog); }

int TCommLogWindow::LineCount() const { return CommLog::LineCount(mmLog); }

void TCommLogWindow::btnClearClick() { mmLog->clear(); }

void TCommLogWindow::btnCopyClick()
{
    // The selection only marks what was copied; the clipboard gets the whole text either way.
    mmLog->selectAll();
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(mmLog->toPlainText());
}

void TCommLogWindow::btnCloseClick() { close(); }

void TCommLogWindow::chxAlwayOnTopClick()
{
    // Changing a window flag hides a visible widget in Qt, so the window is shown again only if it
    // was visible before.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, chxAlwayOnTop->isChecked());
    if (wasVisible)
        show();
}
