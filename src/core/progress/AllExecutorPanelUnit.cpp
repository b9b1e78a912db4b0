/*
 * Builds the panels laid over a window during a batch run. TAllExecutorPanel stacks one TItemPanel
 * row per request in a scroll area and scrolls to the newest row. SetFailCount and
 * SetIsAvailableClose write its bottom line, taking texts from DM, or built-in fallbacks when DM
 * is null. Its button emits cancelRequested and then closeRequested while the run goes on, and
 * only closeRequested after SetIsAvailableClose(true). TAllExecutorProgress shows a single bar
 * counted in parts and advanced by IncPartsByOne. Both constructors set the caller's IsDoing flag
 * to true and centre the panel in its parent at its initial size.
 */
#include "core/progress/AllExecutorPanelUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/db/untDM.h"

namespace {

QString DMText(QString TDM::*field, const char *fallback)
{
    // Reads a text field of TDM through a member pointer.
    return DM ? DM->*field : QString::fromUtf8(fallback);
}

// Halves rounded to the nearest integer, a half to the even neighbour.
int HalfRounded(int v)
{
    const int half = v / 2;
    // For non-negative v: 5 gives 2 (2.5 goes to the even 2), 7 gives 4 (3.5 goes to 4), and 6
    // gives 3.
    return v % 2 != 0 && half % 2 != 0 ? half + 1 : half;
}

// The all-run panel: rounded halves of the owner and the panel.
void CentreIn(QWidget *w)
{
    // Without a parent nothing moves. The current sizes are used, so resize first, and call
    // Realign after the owner changes size.
    if (QWidget *owner = w->parentWidget())
        w->move(HalfRounded(owner->width()) - HalfRounded(w->width()),
                HalfRounded(owner->height()) - HalfRounded(w->height()));
}

// The progress panel: truncated halves.
void CentreTruncated(QWidget *w)
{
    // Example: an owner 801 wide and a panel 300 wide give 400 - 150 = 250.
    if (QWidget *owner = w->parentWidget())
        w->move(owner->width() / 2 - w->width() / 2, owner->height() / 2 - w->height() / 2);
}

} // namespace

// ---------------------------------------------------------------------------

TItemPanel::TItemPanel(QWidget *AOwner, int AHeight, const QString &ACaption, bool AShowProgressBar)
    : QFrame(AOwner)
{
    setFrameShape(QFrame::StyledPanel);
    setFixedHeight(AHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *desc = new QWidget(this);
    auto *descLayout = new QVBoxLayout(desc);
    descLayout->setContentsMargins(10, 0, 0, 0);
    FCaption = new QLabel(ACaption, desc);
    descLayout->addWidget(FCaption);
    if (AShowProgressBar) {
        // With a bar, the caption is held to 13 pixels so that both fit the 50-pixel row
        // AddContainer gives it.
        FCaption->setFixedHeight(13);
        FProgressBar = new QProgressBar(desc);
        FProgressBar->setRange(0, 0); // marquee while the request runs
        FProgressBar->setTextVisible(false);
        descLayout->setContentsMargins(10, 0, 5, 5);
        descLayout->addWidget(FProgressBar);
    }
    row->addWidget(desc, 1);
    FImage = new QLabel(this);
    FImage->setFixedWidth(24);
    FImage->setAlignment(Qt::AlignCenter);
    row->addWidget(FImage);
    // A new row starts with the running icon.
    SetResultImageIndex(1);
}

void TItemPanel::SetResultImageIndex(int Value)
{
    FResultImageIndex = Value;
    QStyle::StandardPixmap icon = QStyle::SP_BrowserReload;
    // Any value other than 2 or 3 shows the running icon.
    if (Value == 2)
        icon = QStyle::SP_DialogApplyButton;
    else if (Value == 3)
        icon = QStyle::SP_MessageBoxCritical;
    FImage->setPixmap(style()->standardIcon(icon).pixmap(16, 16));
    // Any finished state fills the bar to 100, which ends the marquee; setting 1 again does not
    // restart it.
    if (FProgressBar && Value != 1) {
        FProgressBar->setRange(0, 100);
        FProgressBar->setValue(100);
    }
}

// ---------------------------------------------------------------------------

TAllExecutorPanel::TAllExecutorPanel(QWidget *AOwner, const QString &ATitle, int AWidth, int AHeight, bool &IsDoing)
    : QFrame(AOwner)
{
    setProperty("Tag", 1000);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(AWidth, AHeight);
    // Centred at the size set just above.
    CentreIn(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FPnlTitle = new QLabel(this);
    FPnlTitle->setFixedHeight(25);
    FPnlTitle->setStyleSheet(QStringLiteral("background: white; border-bottom: 1px solid gray;"));
    FPnlTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(FPnlTitle);
    SetTitle(ATitle);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(true);
    // Created without a parent; setWidget hands it to the scroll area.
    FContainer = new QWidget;
    FContainerLayout = new QVBoxLayout(FContainer);
    FContainerLayout->setContentsMargins(0, 0, 0, 0);
    FContainerLayout->setSpacing(0);
    // The trailing stretch keeps rows at the top; AddContainer inserts each row before it.
    FContainerLayout->addStretch(1);
    FScrollBox->setWidget(FContainer);
    layout->addWidget(FScrollBox, 1);
    auto *bottom = new QFrame(this);
    bottom->setFixedHeight(35);
    bottom->setStyleSheet(QStringLiteral("QFrame { border-top: 1px solid gray; }"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 5, 5, 5);
    FBottomText = new QLabel(bottom);
    FBottomText->setStyleSheet(QStringLiteral("border: none;"));
    bottomLayout->addWidget(FBottomText, 1);
    FBtnCancel = new QPushButton(DMText(&TDM::T_CancelCaption, "취소"), bottom);
    FBtnCancel->setObjectName(QStringLiteral("FBtnCancel"));
    FBtnCancel->setFixedWidth(50);
    bottomLayout->addWidget(FBtnCancel);
    layout->addWidget(bottom);
    connect(FBtnCancel, &QPushButton::clicked, this, &TAllExecutorPanel::BtnCancelClick);
    FFailCount = 0;
    // The caller's flag is set only once the panel is fully built.
    IsDoing = true;
}

void TAllExecutorPanel::AddContainer(const QString &ACaption)
{
    // Download and upload rows are 50 pixels high with a marquee bar; rows of any other type are
    // 25-pixel caption rows.
    const bool transfer = FActionType == 1 || FActionType == 2;
    auto *item = new TItemPanel(FContainer, transfer ? 50 : 25, ACaption, transfer);
    FContainerLayout->insertWidget(FContainerLayout->count() - 1, item);
    FStack << item;
    FContainer->adjustSize();
    // The maximum is raised so the newest row's top can be reached, and the view scrolls there;
    // e.g. the third 50-pixel row puts the value at 100.
    FScrollBox->verticalScrollBar()->setMaximum(qMax(FScrollBox->verticalScrollBar()->maximum(),
                                                     item->height() * int(FStack.size() - 1)));
    FScrollBox->verticalScrollBar()->setValue(item->height() * int(FStack.size() - 1));
}

void TAllExecutorPanel::ClearItem()
{
    // Deletes the row widgets but keeps the stretch; the close state and the button caption are
    // left as they are.
    qDeleteAll(FStack);
    FStack.clear();
    FScrollBox->verticalScrollBar()->setValue(0);
    FFailCount = 0;
    FBottomText->clear();
}

void TAllExecutorPanel::Realign() { CentreIn(this); }

QString TAllExecutorPanel::Title() const { return FPnlTitle->text(); }

void TAllExecutorPanel::SetTitle(const QString &Value) { FPnlTitle->setText(QStringLiteral("  ") + Value); }

void TAllExecutorPanel::SetIsAvailableClose(bool Value)
{
    FAvailableClose = Value;
    FBtnCancel->setText(Value ? DMText(&TDM::T_CloseCaption, "닫기") : DMText(&TDM::T_CancelCaption, "취소"));
    // When failures are recorded, the fail-count line written by SetFailCount stays.
    if (Value && FFailCount == 0) {
        // Types 1 and 2 get the send-done text; every other type puts PanelCaption, from its
        // fourth character on, in place of %s.
        if (FActionType == 1 || FActionType == 2)
            FBottomText->setText(DMText(&TDM::T_SendDoneMsg, "  전송완료"));
        else
            FBottomText->setText(QString(DMText(&TDM::T_ProcessDoneMsg, "  %s완료"))
                                     .replace(QStringLiteral("%s"), PanelCaption.mid(3)));
    }
}

void TAllExecutorPanel::SetFailCount(int Value)
{
    FFailCount = Value;
    // Types 1 to 3 count failures; 4 and any other type count mismatches. %d becomes the number,
    // e.g. 3 gives "  실패건수 : 3건" with the fallback.
    const QString format = FActionType >= 1 && FActionType <= 3 ? DMText(&TDM::T_FailCountMsg, "  실패건수 : %d건")
                                                                : DMText(&TDM::T_ValidationCountMsg, "  불일치건수 : %d건");
    FBottomText->setText(QString(format).replace(QStringLiteral("%d"), QString::number(Value)));
}

QString TAllExecutorPanel::BottomTextForTest() const { return FBottomText->text(); }

QString TAllExecutorPanel::ButtonCaptionForTest() const { return FBtnCancel->text(); }

void TAllExecutorPanel::BtnCancelClick()
{
    // cancelRequested goes first, so the owner stops the run before it handles the close.
    if (!FAvailableClose)
        emit cancelRequested();
    emit closeRequested();
}

// ---------------------------------------------------------------------------

TAllExecutorProgress::TAllExecutorProgress(QWidget *AOwner, const QString &ATitle, int AWidth, int ATotalParts,
                                           bool &IsDoing)
    : QFrame(AOwner)
{
    setProperty("Tag", 1000);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // Always 60 high; only the width comes from the caller.
    resize(AWidth, 60);
    CentreTruncated(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPnlTitle = new QLabel(this);
    FPnlTitle->setFixedHeight(25);
    FPnlTitle->setStyleSheet(QStringLiteral("background: white; border-bottom: 1px solid gray;"));
    layout->addWidget(FPnlTitle);
    SetTitle(ATitle);
    FPnlContainer = new QWidget(this);
    auto *row = new QHBoxLayout(FPnlContainer);
    row->setContentsMargins(0, 0, 0, 0);
    FProgressBar = new QProgressBar(FPnlContainer);
    FProgressBar->setRange(0, ATotalParts);
    FProgressBar->setValue(0);
    // Shows, for example, "3 / 10" for three of ten parts.
    FProgressBar->setFormat(QStringLiteral("%v / %m"));
    row->addWidget(FProgressBar, 1);
    FBtnCancel = new QPushButton(DMText(&TDM::T_CancelCaption, "취소"), FPnlContainer);
    FBtnCancel->setFixedWidth(50);
    row->addWidget(FBtnCancel);
    layout->addWidget(FPnlContainer, 1);
    // The button emits closeRequested whatever FAvailableClose holds; this panel has no cancel
    // signal.
    connect(FBtnCancel, &QPushButton::clicked, this, &TAllExecutorProgress::closeRequested);
    IsDoing = true;
}

// Reuses the panel for a new batch: new title and part count, bar back to 0, shown again.
void TAllExecutorProgress::Init(const QString &ATitle, int ATotalParts)
{
    SetTitle(ATitle);
    FProgressBar->setRange(0, ATotalParts);
    FProgressBar->setValue(0);
    show();
}

void TAllExecutorProgress::IncPartsByOne()
{
    FProgressBar->setValue(FProgressBar->value() + 1);
    // repaint paints at once, so the count shows even when no events are processed between parts.
    FProgressBar->repaint();
}

void TAllExecutorProgress::Realign() { CentreTruncated(this); }

QString TAllExecutorProgress::Title() const { return FPnlTitle->text(); }

void TAllExecutorProgress::SetTitle(const QString &Value) { FPnlTitle->setText(QStringLiteral("  ") + Value); }

void TAllExecutorProgress::SetIsAvailableClose(bool Value)
{
    FAvailableClose = Value;
    // Only the caption changes.
    FBtnCancel->setText(Value ? DMText(&TDM::T_CloseCaption, "닫기") : DMText(&TDM::T_CancelCaption, "취소"));
}
