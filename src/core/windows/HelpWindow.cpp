/*
 * A separate window that browses the HTML manual. Open turns a help file name into a page in the
 * active language, reports a missing file, and shows the page in the window the registry gives.
 * The buttons drive the browser's history, the title follows each page's title or first heading,
 * and a language change reloads the current page from the other language folder.
 */
#include "core/windows/HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/windows/HelpPages.h"
#include "core/services/Quorval.h"
#include "core/frames/WindowCore.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"

namespace {

// Text table for this window's captions and messages, also handed to TWindowCore.
const QString kTable = QStringLiteral("THelpWindow");

QString Text(const char *key)
{
    return siText(kTable, QString::fromLatin1(key));
}

} // namespace

THelpWindow::THelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("THelpWindow"));
    resize(900, 700);
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [this, bar](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    FContents = button("btnContents");
    FBack = button("btnBack");
    FForward = button("btnForward");
    bar->addStretch(1);
    FClose = button("btnClose");
    root->addLayout(bar);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("tbPage"));
    FBrowser->setOpenLinks(true);
    // Clicked links are loaded by the browser itself through setSource rather than handed to the
    // desktop, so pages link to each other inside this window.
    FBrowser->setOpenExternalLinks(false);
    root->addWidget(FBrowser, 1);

    // Back and Forward start disabled, then follow the browser's history signals.
    FBack->setEnabled(false);
    FForward->setEnabled(false);
    connect(FBrowser, &QTextBrowser::backwardAvailable, FBack, &QWidget::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, FForward, &QWidget::setEnabled);
    connect(FBack, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FForward, &QPushButton::clicked, FBrowser, &QTextBrowser::forward);
    // Contents opens index.html in the current page's folder, so it stays in the current language;
    // with no page shown it does nothing.
    connect(FContents, &QPushButton::clicked, this, [this] {
        const QString here = CurrentPath();
        if (!here.isEmpty())
            ShowPage(QFileInfo(here).absoluteDir().filePath(QStringLiteral("index.html")));
    });
    connect(FClose, &QPushButton::clicked, this, &QWidget::close);
    // Each navigation, by link or by history, renews the title.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this] { UpdateTitle(); });

    FCore = new TWindowCore(this, kTable, [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    // The open page follows the console's language (after the texts above).
    siOnLanguageChanged(this, [this] { LanguageChanged(); }, false);
}

THelpWindow *THelpWindow::Open(QWidget *owner, const QString &appPath, const QString &helpFile)
{
    const int language = TsiLangDispatcher::instance()->ActiveLanguage();
    const QString page = HelpPages::PageOf(helpFile);
    // A name that is no manual page still gets a path, only so that the error box can name the
    // file it looked for.
    const QString path = page.isEmpty() ? QDir::cleanPath(appPath + QStringLiteral("/help/") + helpFile)
                                        : HelpPages::PagePath(appPath, page, language);
    if (page.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMsgDlg(owner, siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE")), Text("strPageMissing"),
                   Text("strPageMissingCaption"), path, mkError);
        return nullptr;
    }
    bool created = false;
    auto *w = TWindowRegistry::Open<THelpWindow>([owner] { return new THelpWindow(owner); }, &created);
    if (!w)
        return nullptr;
    // The page is set before the window is shown, so it does not first appear empty.
    w->ShowPage(path);
    TWindowRegistry::Show(w);
    return w;
}

bool THelpWindow::ShowPage(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // The absolute path gives equal files the same source, which LanguageChanged relies on when it
    // compares paths.
    FBrowser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    UpdateTitle();
    return true;
}

QString THelpWindow::CurrentPath() const
{
    return FBrowser->source().toLocalFile();
}

QString THelpWindow::PageTitle() const
{
    return FBrowser->documentTitle();
}

// Serves as the title of a page that has no title of its own.
QString THelpWindow::Heading() const
{
    // The first block that is a heading of the first level.
    for (QTextBlock b = FBrowser->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 1)
            return b.text().trimmed();
    return QString();
}

void THelpWindow::Retranslate()
{
    FContents->setText(Text("btnContents.Caption"));
    FBack->setText(Text("btnBack.Caption"));
    FForward->setText(Text("btnForward.Caption"));
    FClose->setText(Text("btnClose.Caption"));
    UpdateTitle();
}

void THelpWindow::LanguageChanged()
{
    const QString here = CurrentPath();
    if (here.isEmpty())
        return;
    // help/<language>/<page>: the same page in the folder of the new language.
    const QFileInfo file(here);
    // For help/ko/map.html with English active, the path becomes help/en/map.html; if that file is
    // missing, ShowPage leaves the current page as it is.
    QDir languageDir = file.absoluteDir();
    QDir helpDir = languageDir;
    // cdUp fails when the language folder has no parent; nothing changes then.
    if (!helpDir.cdUp())
        return;
    const QString other = helpDir.filePath(HelpPages::LanguageFolder(TsiLangDispatcher::instance()->ActiveLanguage())
                                           + QLatin1Char('/') + file.fileName());
    // Skipped when the folder stays the same, so the history does not gain the same page twice.
    if (QFileInfo(other).absoluteFilePath() != file.absoluteFilePath())
        ShowPage(other);
}

void THelpWindow::UpdateTitle()
{
    const QString caption = Text("Caption");
    // The page's title, else its first heading.
    QString title = PageTitle();
    if (title.isEmpty())
        title = Heading();
    // A caption C with page title "Map" gives "C - Map"; with neither a title nor a heading, only
    // C.
    setWindowTitle(title.isEmpty() ? caption : caption + QStringLiteral(" - ") + title);
}
