#pragma once
// THelpWindow: the console's manual in a window of its own (one at a time,
// registered like every window the main window opens). It shows the manual's
// HTML pages with their links between pages, Back and Forward, and follows the
// console's language: a page open when the language changes is shown again in
// the other language.
//
//     THelpWindow::Open(this, DM->G_APP_PATH, QString::fromLatin1(HelpPages::kUserManualFile));
#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class TWindowCore;

class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *owner = nullptr);

    // Opens the page that `helpFile` stands for (HelpPages::PageOf) in the console's
    // current language, below the program folder `appPath`, in the help window
    // (brought to the front when it is open already). A page that does not exist is
    // reported in an error box that names the file, and no window opens. Returns
    // the window, or nullptr when nothing was shown.
    static THelpWindow *Open(QWidget *owner, const QString &appPath, const QString &helpFile);

    // Shows a page file; false when it does not exist.
    bool ShowPage(const QString &path);
    // The file shown, the page's title and its first heading.
    QString CurrentPath() const;
    QString PageTitle() const;
    QString Heading() const;
    QTextBrowser *BrowserForTest() const { return FBrowser; }

private:
    void Retranslate();
    void LanguageChanged();
    void UpdateTitle();

    TWindowCore *FCore = nullptr;
    QTextBrowser *FBrowser = nullptr;
    QPushButton *FContents = nullptr, *FBack = nullptr, *FForward = nullptr, *FClose = nullptr;
};
