// A workbook export on a worker beside a map page that loads, a hundred times:
// nothing writes the process environment once the console's threads run (the
// browser runtime starts with the application, not with the first page), so the
// workbook writer, which reads it for each sheet, never meets a write under way.
// Every write of the environment is noted here, on whatever thread of the process
// it comes from.
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebEngineView>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

#include "core/workbook/GridExport.h"
#include "mapview/MapViewControllerUnit.h"

namespace {
std::atomic<bool> gWatching{false};
std::mutex gLock;
QStringList gWrites; // the variables written while watched

void Noted(const char *what, const char *name)
{
    if (!gWatching.load())
        return;
    std::lock_guard<std::mutex> lock(gLock);
    gWrites << QStringLiteral("%1(%2)").arg(QLatin1String(what), QString::fromLocal8Bit(name ? name : ""));
}

template <typename F> F Next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

// The process's own entries in front of the C library's: each write is noted, then
// done.
extern "C" {
int setenv(const char *name, const char *value, int overwrite)
{
    Noted("setenv", name);
    static const auto next = Next<int (*)(const char *, const char *, int)>("setenv");
    return next(name, value, overwrite);
}
int unsetenv(const char *name)
{
    Noted("unsetenv", name);
    static const auto next = Next<int (*)(const char *)>("unsetenv");
    return next(name);
}
int putenv(char *text)
{
    Noted("putenv", text);
    static const auto next = Next<int (*)(char *)>("putenv");
    return next(text);
}
int clearenv()
{
    Noted("clearenv", "");
    static const auto next = Next<int (*)()>("clearenv");
    return next();
}
}

#if defined(__SANITIZE_ADDRESS__)
// The browser runtime's own teardown of a page frees an object with a sized
// delete of another size (inside the runtime's library, none of the console's):
// that one check is off in this program; every other stays as the run sets it.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

class TestExportBesidePage : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        // As a program with map pages sets up: the runtime's switches, and its start
        // now that the application object exists.
        InitMapViewRuntime();
        // From here on the console's threads run.
        gWatching = true;
    }

    void exportBesidePageLoads()
    {
        TXlsxTable table;
        table.Header = {QStringLiteral("번호"), QStringLiteral("이름")};
        for (int r = 0; r < 200; ++r) {
            table.Rows << QStringList{QString::number(r), QStringLiteral("교차로 %1").arg(r)};
            table.Values << QVariantList{r, QStringLiteral("교차로 %1").arg(r)};
        }
        std::unique_ptr<QWebEngineView> view;
        for (int round = 0; round < 100; ++round) {
            const QString file = FDir.filePath(QStringLiteral("rows%1.xlsx").arg(round % 4));
            QString error;
            bool written = false;
            std::unique_ptr<QThread> exporter(QThread::create([&] { written = WriteXlsxTable(file, table, &error); }));
            exporter->start();
            // A new page every tenth round (the first one starts the page's renderer),
            // a load of the same one otherwise.
            if (round % 10 == 0)
                view = std::make_unique<QWebEngineView>();
            bool loaded = false;
            QObject::connect(
                view.get(), &QWebEngineView::loadFinished, view.get(), [&loaded] { loaded = true; },
                Qt::SingleShotConnection);
            view->setHtml(QStringLiteral("<html><body>%1</body></html>").arg(round));
            QTRY_VERIFY_WITH_TIMEOUT(loaded, 30000);
            QVERIFY(exporter->wait(30000));
            QVERIFY2(written, qPrintable(error));
        }
        std::lock_guard<std::mutex> lock(gLock);
        QVERIFY2(gWrites.isEmpty(), qPrintable(gWrites.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestExportBesidePage)
#include "tst_export_beside_page.moc"
