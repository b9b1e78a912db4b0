// Utility library: message boxes, value helpers, bit fields, colours, folders,
// CRC-32, periods and opening written workbooks.
#include "core/services/Quorval.h"

#include "core/texts/KitTexts.h"
#include "core/texts/siLang.h"
#include "core/windows/MainContracts.h"
#include "core/windows/WindowPlaces.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

#include <zlib.h>

#include <atomic>
#include <cmath>
#include <limits>

// ===========================================================================
// Message boxes
// ===========================================================================

namespace {

// The title a box shows: the one asked for, unless it is empty or the program's file
// name; then the title of the owner's window, else the system's title.
QString MsgDlgTitle(const QString &title, const QWidget *owner)
{
    const QString t = title.trimmed();
    if (!t.isEmpty() && t != QCoreApplication::applicationName())
        return title;
    if (owner) {
        const QString own = owner->window()->windowTitle().trimmed();
        if (!own.isEmpty() && own != QCoreApplication::applicationName())
            return own;
    }
    return KitAppTitle();
}

int showMessageBox(const TMsgDlgRequest &r)
{
    QWidget *parent = r.owner ? r.owner : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(r.title);
    if (!r.caption.isEmpty() && r.caption != r.text) {
        box.setText(r.caption);
        box.setInformativeText(r.text);
    } else {
        box.setText(r.text);
    }
    if (!r.detail.isEmpty())
        box.setDetailedText(r.detail);

    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    switch (r.kind) {
    case mkQuestion:
        box.setIcon(QMessageBox::Question);
        // The answers read in the operator's language.
        yes = box.addButton(siText(QStringLiteral("TMsgDlg"), QStringLiteral("btnYes")), QMessageBox::YesRole);
        no = box.addButton(siText(QStringLiteral("TMsgDlg"), QStringLiteral("btnNo")), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        break;
    case mkWarning:
        box.setIcon(QMessageBox::Warning);
        box.addButton(siText(QStringLiteral("TMsgDlg"), QStringLiteral("btnOK")), QMessageBox::AcceptRole);
        break;
    case mkError:
        box.setIcon(QMessageBox::Critical);
        box.addButton(siText(QStringLiteral("TMsgDlg"), QStringLiteral("btnOK")), QMessageBox::AcceptRole);
        break;
    case mkInformation:
    default:
        box.setIcon(QMessageBox::Information);
        box.addButton(siText(QStringLiteral("TMsgDlg"), QStringLiteral("btnOK")), QMessageBox::AcceptRole);
        break;
    }
    box.exec();
    if (r.kind != mkQuestion)
        return mrOk;
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == static_cast<QAbstractButton *>(yes))
        return mrYes;
    if (clicked && clicked == static_cast<QAbstractButton *>(no))
        return mrNo;
    return mrCancel;
}

class DefaultMsgDlgService : public TMsgDlgService
{
public:
    int Execute(const TMsgDlgRequest &r) override
    {
        if (!qApp)
            return r.kind == mkQuestion ? mrCancel : mrOk;
        if (QThread::currentThread() == qApp->thread())
            return showMessageBox(r);
        // A worker thread waits for the box on the user-interface thread.
        int result = r.kind == mkQuestion ? mrCancel : mrOk;
        TMsgDlgRequest copy = r;
        copy.owner = nullptr; // widgets of another thread are not touched from here
        QMetaObject::invokeMethod(qApp, [&result, copy] { result = showMessageBox(copy); },
                                  Qt::BlockingQueuedConnection);
        return result;
    }
};

DefaultMsgDlgService g_defaultService;
std::atomic<TMsgDlgService *> g_service{nullptr};

} // namespace

TMsgDlgService *SetMsgDlgService(TMsgDlgService *service)
{
    return g_service.exchange(service);
}

TMsgDlgService *CurrentMsgDlgService()
{
    TMsgDlgService *s = g_service.load();
    return s ? s : &g_defaultService;
}

int ShowMsgDlg(QWidget *owner, const QString &title, const QString &text,
               const QString &caption, const QString &detail, TMsgDlgKind kind)
{
    TMsgDlgRequest r;
    r.owner = owner;
    r.title = MsgDlgTitle(title, owner);
    r.text = text;
    r.caption = caption;
    r.detail = detail;
    r.kind = kind;
    const int answer = CurrentMsgDlgService()->Execute(r);
    if (kind != mkQuestion)
        return mrOk;
    return (answer == mrYes || answer == mrNo) ? answer : mrCancel;
}

// ---------------------------------------------------------------------------

ScriptedMsgDlg::ScriptedMsgDlg(bool installNow)
{
    if (installNow)
        install();
}

ScriptedMsgDlg::~ScriptedMsgDlg()
{
    uninstall();
}

void ScriptedMsgDlg::install()
{
    QMutexLocker lock(&m_mutex);
    if (m_installed)
        return;
    m_previous = SetMsgDlgService(this);
    m_installed = true;
}

void ScriptedMsgDlg::uninstall()
{
    QMutexLocker lock(&m_mutex);
    if (!m_installed)
        return;
    // Put back what was there before, unless someone else has been installed since.
    TMsgDlgService *expected = this;
    if (!g_service.compare_exchange_strong(expected, m_previous)) {
        // Another service replaced us; leave it in place.
    }
    m_installed = false;
    m_previous = nullptr;
}

bool ScriptedMsgDlg::installed() const
{
    QMutexLocker lock(&m_mutex);
    return m_installed;
}

void ScriptedMsgDlg::enqueue(int answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.append(answer);
}

void ScriptedMsgDlg::enqueue(std::initializer_list<int> answers)
{
    QMutexLocker lock(&m_mutex);
    for (int a : answers)
        m_answers.append(a);
}

void ScriptedMsgDlg::setDefaultAnswerForTest(int answer)
{
    QMutexLocker lock(&m_mutex);
    m_defaultAnswer = answer;
}

void ScriptedMsgDlg::setResponderForTest(std::function<int(const TMsgDlgRequest &)> responder)
{
    QMutexLocker lock(&m_mutex);
    m_responder = std::move(responder);
}

QList<TMsgDlgRequest> ScriptedMsgDlg::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int ScriptedMsgDlg::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

TMsgDlgRequest ScriptedMsgDlg::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? TMsgDlgRequest() : m_requests.last();
}

int ScriptedMsgDlg::pendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_answers.size());
}

void ScriptedMsgDlg::clear()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_answers.clear();
}

int ScriptedMsgDlg::Execute(const TMsgDlgRequest &request)
{
    // Every box a test opens has its title and its caption: one without stops the
    // test at the box, naming it.
    if (request.title.trimmed().isEmpty() || request.caption.trimmed().isEmpty())
        qFatal("A message box without a %s: \"%s\"", request.title.trimmed().isEmpty() ? "title" : "caption",
               qUtf8Printable(request.text));
    std::function<int(const TMsgDlgRequest &)> responder;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        responder = m_responder;
    }
    if (responder) {
        const int a = responder(request); // outside the lock: it may show further boxes
        if (a >= 0)
            return request.kind == mkQuestion ? a : mrOk;
    }
    QMutexLocker lock(&m_mutex);
    if (request.kind != mkQuestion)
        return mrOk;
    return m_answers.isEmpty() ? m_defaultAnswer : m_answers.takeFirst();
}

// ===========================================================================
// Displays
// ===========================================================================

QRect FitOnScreen(const QRect &content, const QMargins &frame, const QRect &available)
{
    if (!available.isValid() || !content.isValid())
        return content;
    const QRect outer = content.marginsAdded(frame);
    const QSize size = outer.size().boundedTo(available.size());
    const int x = qBound(available.left(), outer.left(), available.left() + available.width() - size.width());
    const int y = qBound(available.top(), outer.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(x, y), size).marginsRemoved(frame);
}

namespace {

// The frame a window has or is about to get from the window manager.
QMargins WindowFrame(const QWidget *w)
{
    const QRect g = w->geometry();
    const QRect f = w->frameGeometry();
    if (f != g)
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    // Not framed yet (or never, off screen).
    const QString platform = QGuiApplication::platformName();
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal"))
        return QMargins();
    return QMargins(0, kAssumedTitleBar, 0, 0);
}

// The main window's widget (it keeps the whole available area), or null.
QWidget *MainWidgetOf()
{
    IMainWindow *main = FindMainWindow();
    return main ? main->MainWidget() : nullptr;
}

// The screen that holds the window's centre, else its own or the primary screen.
QScreen *ScreenOf(const QWidget *w)
{
    QScreen *target = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!target)
        target = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().first();
    return target;
}

// The area a window may take on `screen`: all of it for the main window, the free part
// (under the main window's menu bar and tool bar) for every other window.
QRect AreaFor(const QWidget *w, const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    QWidget *main = MainWidgetOf();
    if (!main || main == w || !main->isVisible())
        return available;
    return FreeScreenArea(available, MainCommandArea());
}

} // namespace

QRect FreeScreenArea(const QRect &available, const QRect &commands)
{
    if (!available.isValid() || !commands.isValid() || !commands.intersects(available))
        return available;
    QRect free = available;
    free.setTop(commands.bottom() + 1);
    if (free.height() * 2 < available.height())
        return available;
    return free;
}

QRect MainCommandArea()
{
    auto *main = qobject_cast<QMainWindow *>(MainWidgetOf());
    if (!main || !main->isVisible())
        return {};
    QRect area;
    auto add = [&area](const QWidget *w) {
        if (w && w->isVisible() && w->width() > 0 && w->height() > 0)
            area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    add(main->menuWidget());
    for (const QToolBar *bar : main->findChildren<QToolBar *>())
        if (bar->window() == main)
            add(bar);
    return area;
}

QRect CascadePlace(const QSize &content, const QMargins &frame, const QRect &free, int index)
{
    const QSize outer = content.grownBy(frame);
    if (!free.isValid() || outer.width() > free.width() || outer.height() > free.height())
        return FitOnScreen(QRect(free.topLeft() + QPoint(frame.left(), frame.top()), content), frame, free);
    // How many steps a window of this size has before it would reach past the area.
    const int steps = qMin((free.width() - outer.width()) / kCascadeStep, (free.height() - outer.height()) / kCascadeStep) + 1;
    const int n = qMax(index, 0) % steps;
    const QPoint topLeft = free.topLeft() + QPoint(n * kCascadeStep, n * kCascadeStep);
    return QRect(topLeft + QPoint(frame.left(), frame.top()), content);
}

void EnsureValidDisplay(QWidget *window)
{
    if (!window)
        return;
    QWidget *w = window->window();
    if (w->isMaximized() || w->isFullScreen() || w->isMinimized())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    QScreen *target = ScreenOf(w);
    const QRect g = w->geometry();
    const QRect fitted = FitOnScreen(g, WindowFrame(w), AreaFor(w, target));
    if (fitted != g)
        w->setGeometry(fitted);
}

namespace {

int g_cascadeIndex = 0; // user-interface thread only

// A window that nothing placed (no stored place, no designed place, not a dialog
// centred on its owner) opens at the next step of the cascade in the free area.
void PlaceUnplaced(QWidget *w)
{
    if (w->testAttribute(Qt::WA_Moved) || w->isMaximized() || w->isFullScreen() || w->isMinimized())
        return;
    if (qobject_cast<QDialog *>(w) && w->parentWidget())
        return;
    QWidget *main = MainWidgetOf();
    if (!main || main == w)
        return;
    QScreen *screen = main->screen() ? main->screen() : ScreenOf(w);
    if (!screen)
        return;
    w->setGeometry(CascadePlace(w->size(), WindowFrame(w), AreaFor(w, screen), g_cascadeIndex++));
}

} // namespace

namespace {

// Every window is put on the screen each time it is shown, after its own show event
// placed it (centred on its owner, a stored place, a designed size).
class TOnScreenFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ShowToParent && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
                && !w->testAttribute(Qt::WA_DontShowOnScreen)) {
                PlaceUnplaced(w);
                EnsureValidDisplay(w);
            }
        }
        return false;
    }
};

void InstallOnScreenFilter()
{
    if (auto *app = QCoreApplication::instance())
        app->installEventFilter(new TOnScreenFilter(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallOnScreenFilter)

// ===========================================================================
// Opening a written workbook
// ===========================================================================

namespace {

TFileOpener g_opener; // user-interface thread only, like the question before it

bool defaultOpen(const QString &fileName, const QString &program)
{
    if (!program.trimmed().isEmpty())
        return QProcess::startDetached(program, QStringList{fileName});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

} // namespace

void SetFileOpenerForTest(TFileOpener opener)
{
    g_opener = std::move(opener);
}

bool OpenExcel(QWidget *owner, const QString &fileName, const QString &spreadsheetProgram,
               const QString &question, const QString &caption)
{
    if (ShowMsgDlg(owner, QGuiApplication::applicationDisplayName(), question, caption,
                   QString(), mkQuestion)
        != mrYes)
        return false;
    if (g_opener ? g_opener(fileName, spreadsheetProgram) : defaultOpen(fileName, spreadsheetProgram))
        return true;
    // Nothing opened it (no program for workbooks on this desktop, or the program did
    // not start): the operator learns where the file was saved, to open it there.
    const QFileInfo file(fileName);
    const QString table = QStringLiteral("OpenExcel");
    ShowMsgDlg(owner, KitAppTitle(),
               siText(table, QStringLiteral("strNotOpened")).arg(file.fileName())
                   + QLatin1Char('\n') + siText(table, QStringLiteral("strSavedIn")).arg(QDir::toNativeSeparators(file.absolutePath())),
               siText(table, QStringLiteral("strNotOpenedCaption")), QDir::toNativeSeparators(file.absoluteFilePath()),
               mkWarning);
    return false;
}
