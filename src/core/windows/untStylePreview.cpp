/*
 * A dialog that shows a label, a line edit, a check box and a push button painted in the style
 * named by FStyleName. The sample is built on the first show rather than in the constructor, so a
 * name set after construction is the one used. The dialog owns the QStyle made by QStyleFactory
 * and deletes it in the destructor, after the sample.
 */
#include "core/frames/ActionButton.h"
#include "core/windows/untStylePreview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

TfrmStylePreview::TfrmStylePreview(QWidget *owner) : TfrmBase(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(420, 300);
    auto *root = new QVBoxLayout(this);
    FHolder = new QWidget(this);
    FHolder->setObjectName("pnlPreview");
    new QVBoxLayout(FHolder);
    root->addWidget(FHolder, 1);
    auto *bar = new QHBoxLayout;
    QPushButton *btnClose = NewActionButton(this, "btnClose", actClose);
    bar->addStretch(1);
    bar->addWidget(btnClose);
    root->addLayout(bar);
    InitLanguage();
    // This is set after InitLanguage, so the button takes the action's text as it stands at that
    // point.
    btnClose->setText(actClose->text());
}

TfrmStylePreview::~TfrmStylePreview()
{
    // The sample goes first because its widgets still use FStyle, and setStyle does not take
    // ownership of the style.
    delete FPreview;
    delete FStyle;
}

void TfrmStylePreview::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    // The sample is built at most once. An empty name leaves the holder empty.
    if (FPreview || FStyleName.isEmpty())
        return;
    FStyle = QStyleFactory::create(FStyleName);
    // An unknown name yields nullptr. FPreview stays null, so the next show tries again.
    if (!FStyle)
        return;
    FPreview = new QGroupBox(FStyleName, FHolder);
    auto *l = new QVBoxLayout(FPreview);
    l->addWidget(new QLabel(FStyleName, FPreview));
    l->addWidget(new QLineEdit(FPreview));
    l->addWidget(new QCheckBox(FStyleName, FPreview));
    l->addWidget(new QPushButton(FStyleName, FPreview));
    FPreview->setStyle(FStyle);
    // A widget's style does not pass to its children, so each child is given the style one by one.
    for (QWidget *w : FPreview->findChildren<QWidget *>())
        w->setStyle(FStyle);
    FHolder->layout()->addWidget(FPreview);
}

void TfrmStylePreview::actCloseExecute()
{
    done(mrCancel);
}
