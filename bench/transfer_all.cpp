// An all-download and an all-upload of the four-lamp 2010 controller of the transfer fixture from
// the controller database window (offscreen) against the centre-server simulator
// over loopback, with the real pauses: 100 ms between the frames of a run and
// before each disconnect, and the walk's two 100 ms pauses around every button.
// Prints for each, from one run, the time, frames, connections and the sum of those
// prescribed waits (the limit), and the ratio time / limit.
//
// It needs the tests' MariaDB running (after a ctest run it is stopped again):
//   bash tests/fixture/mariadb.sh start build/testdb && build/bin/bench-transfer_all
//
//   bench-transfer_all [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "RcCtrlDb.h"
#include "RcSim.h"
#include "RcSimEndpoint.h"
#include "TestConsoleFolder.h"
#include "TestDb.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "transfer/HolydayAllDownloadDlgForm.h"
#include "transfer/untTCDV_C_DBUpDn.h"

namespace {
const QString kDb = QStringLiteral("bench_transfer_all");
constexpr int kLc = 903;        // the four-lamp 2010 controller of the fixture
constexpr int kPauseMs = 100;   // between frames, before a disconnect, around a walked button
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 1;

    QTemporaryDir dir;
    QString error;
    if (!TestConsole::LoadLanguage()) {
        std::fprintf(stderr, "the language file does not load\n");
        return 1;
    }
    if (!TestDb::create(kDb, false)
        || !TestDb::runScriptFile(kDb, TestDb::sourceDir() + QStringLiteral("/tests/transfer/transfer-fixture.sql"),
                                  &error)) {
        std::fprintf(stderr, "no fixture database (is the tests' MariaDB running?) %s\n", qPrintable(error));
        return 1;
    }
    DM = TestConsole::OpenDataModule(dir.path(), kDb);
    if (!DM) {
        std::fprintf(stderr, "the data module does not open\n");
        return 1;
    }
    TRcEndpoint endpoint;
    std::unique_ptr<rcsim::RcSim> sim = TestRcSim::Start(endpoint, 2000, rcsim::Options(), &error);
    if (!sim) {
        std::fprintf(stderr, "rcsim: %s\n", qPrintable(error));
        return 1;
    }
    endpoint.closePause = kPauseMs; // the console's own pause before a disconnect
    rcsim::CtrlDbSource source;
    source.database = kDb;
    source.port = TestDb::port();
    source.user = TestDb::user();
    source.password = TestDb::password();
    rcsim::ControllerDb store(source);
    store.install(*sim);
    ScriptedMsgDlg answers;
    answers.setDefaultAnswerForTest(mrYes);

    // One all-run by its button (tag 1 download, 2 upload) and its figures.
    const auto measure = [&](TfrmTCDV_C_DBUpDn &w, const char *what, const char *buttonName, int tag, int r) {
        // The buttons the walk clicks: the tag, not hidden, on the visible tabs; the
        // day-plan tab is walked for each of its ten plans by the download (the
        // upload sends the ticked plans from one button), the signal-map tab for
        // each plan class.
        int walked = 0;
        QTabWidget *tabs = w.PageControl();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            QWidget *page = tabs->widget(i);
            int tagged = 0;
            for (QPushButton *b : page->findChildren<QPushButton *>())
                tagged += b->property("Tag").toInt() == tag && b->isVisibleTo(page);
            const int times = i == ttDayPlan && tag == 1 ? 10 : i == ttSignalMap ? int(w.GennType()->count()) : 1;
            walked += tagged * times;
        }
        sim->clearCapture();
        const int connections = sim->connectionsAccepted();
        QElapsedTimer t;
        t.start();
        w.Button(QString::fromLatin1(buttonName))->click();
        const double ms = double(t.nsecsElapsed()) / 1e6;

        int frames = 0;
        QList<int> framesPerConnection;
        int last = -1;
        for (const rcsim::CapturedPacket &p : sim->captured()) {
            if (!p.control || p.head.isClosing())
                continue;
            if (p.connection != last) {
                framesPerConnection << 0;
                last = p.connection;
            }
            ++framesPerConnection.last();
            ++frames;
        }
        const int conns = sim->connectionsAccepted() - connections;
        double waits = 0;
        for (int f : framesPerConnection)
            waits += double(f - 1) * kPauseMs + kPauseMs; // between frames, before the disconnect
        waits += double(walked) * 2 * kPauseMs;          // the walk's pauses around each button
        std::printf("%s of the four-lamp 2010 controller over loopback (run %d of %d)\n", what, r + 1, runs);
        std::printf("  time %9.1f ms   frames %d   connections %d   walked buttons %d\n", ms, frames, conns, walked);
        std::printf("  prescribed waits (limit) %9.1f ms\n", waits);
        std::printf("  ratio time / limit: %6.3f\n", ms / qMax(1.0, waits));
    };

    for (int r = 0; r < runs; ++r) {
        TfrmTCDV_C_DBUpDn w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.Executor().ShowProgress = false;
        w.show();
        w.SetTCDV_ID(kLc);
        w.ShowTab(ttSignalMap); // the plan classes of the controller type
        measure(w, "all-download", "btnAllDownload", 1, r);
        delete FormHolydayAllDownloadDlg;
        measure(w, "all-upload", "btnAllUpload", 2, r);
    }
    TestRcSim::Stop(sim);
    delete DM;
    DM = nullptr;
    return 0;
}
