/*
 * Builds a fixed-size program information dialog: a standard computer icon, a bold program label,
 * a version label and three word-wrapped rich-text labels, with a close button at the bottom
 * right. A link clicked in any of the three labels goes to QDesktopServices::openUrl. The close
 * button runs actCloseExecute, which ends the dialog with mrOK. InitLanguage is called last, once
 * every widget exists and has its object name.
 */
#include "core/windows/ProgramInfoUnit.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

TProgramInfoForm::TProgramInfoForm(QWidget *owner) : TfrmBase(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(292, 219);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setObjectName("imgIcon");
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    lblProgram = new QLabel(this);
    lblProgram->setObjectName("lblProgram");
    QFont f = lblProgram->font();
    f.setBold(true);
    lblProgram->setFont(f);
    lblVersion = new QLabel(QStringLiteral("Version 1.0"), this);
    lblVersion->setObjectName("lblVersion");
    texts->addWidget(lblProgram);
    texts->addWidget(lblVersion);
    for (const char *name : {"lblNotice", "lblIconCredit", "lblContact"}) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::RichText);
        // With external links off, a click emits linkActivated instead of opening the link, and
        // the lambda below opens it.
        l->setOpenExternalLinks(false);
        l->setWordWrap(true);
        connect(l, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
        // LinkLabels holds the three labels in loop order: lblNotice, lblIconCredit, lblContact.
        LinkLabels << l;
        texts->addWidget(l);
    }
    top->addLayout(texts, 1);
    root->addLayout(top, 1);
    auto *bar = new QHBoxLayout;
    auto *btnClose = new QPushButton(this);
    btnClose->setObjectName("btnClose");
    connect(btnClose, &QPushButton::clicked, this, [this] { actCloseExecute(); });
    bar->addStretch(1);
    bar->addWidget(btnClose);
    root->addLayout(bar);
    InitLanguage();
}

void TProgramInfoForm::actCloseExecute()
{
    done(mrOK);
}
