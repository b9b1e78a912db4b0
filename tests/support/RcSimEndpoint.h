#pragma once
// The centre-server simulator of a test program: started in-process in the byte
// order of its options, with the console's control exchanges pointed at its
// control port over the loopback address (short time-outs, short pauses between
// the requests of a list and before the disconnect: the simulator answers at once,
// and no test here is about the length of those pauses). Header only: the programs that include it link rcsimlib and centrelink.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

#include "RcSim.h"
#include "centrelink/ExchangeLogUnit.h"
#include "centrelink/RC2MMIUnit.h"
#include "centrelink/RcClientUnit.h"

namespace TestRcSim {

// Fills endpoint for a simulator's control port.
inline void PointAt(TRcEndpoint &endpoint, const rcsim::RcSim &sim, int readTimeout = 600)
{
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = sim.ctrlPort();
    endpoint.connectTimeout = 1500;
    endpoint.readTimeout = readTimeout;
    endpoint.closePause = 5;
    endpoint.framePause = 5;
}

// Starts a simulator, sets the console's server byte order to the simulator's and
// makes endpoint (which must outlive the override) the control endpoint. Null with
// *error set when the simulator does not start.
inline std::unique_ptr<rcsim::RcSim> Start(TRcEndpoint &endpoint, int readTimeout = 600,
                                           const rcsim::Options &options = rcsim::Options(),
                                           QString *error = nullptr)
{
    auto sim = std::make_unique<rcsim::RcSim>(options);
    if (!sim->start(error))
        return nullptr;
    SetServerBigEndian(options.bigEndian);
    PointAt(endpoint, *sim, readTimeout);
    SetCtrlEndpointOverride(&endpoint);
    return sim;
}

// Ends what Start began: the override is removed and the simulator stopped.
inline void Stop(std::unique_ptr<rcsim::RcSim> &sim)
{
    SetCtrlEndpointOverride(nullptr);
    SetServerBigEndian(false);
    if (sim)
        sim->stop();
    sim.reset();
}

// Whether every connection made to `port` on this machine still has its accepting
// end, read from the kernel's connection tables. A connection whose accepting end
// was reset keeps its connecting end ESTABLISHED until the kernel has delivered the
// reset to it; on a loaded machine that may take a while.
inline bool EveryConnectionHasItsPeer(quint16 port)
{
    QList<quint16> connecting; // local ports of the ends that reached port
    QSet<quint16> accepted;    // the connecting ports that port's ends still face
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> rows = f.readAll().split('\n');
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QList<QByteArray> c = rows.at(i).simplified().split(' ');
            if (c.size() < 4)
                continue;
            auto portOf = [](const QByteArray &address) {
                return quint16(address.mid(address.lastIndexOf(':') + 1).toUInt(nullptr, 16));
            };
            const quint16 local = portOf(c.at(1));
            const quint16 remote = portOf(c.at(2));
            const quint16 state = quint16(c.at(3).toUInt(nullptr, 16));
            if (remote == port && state == 0x01) // ESTABLISHED
                connecting << local;
            if (local == port)
                accepted << remote;
        }
    }
    for (quint16 end : connecting)
        if (!accepted.contains(end))
            return false;
    return true;
}

// Waits until the simulator has cut `resets` connections in all and the console's
// ends of them have taken the reset, so that the console's next write on such a
// connection fails. False when that did not happen within timeoutMs.
inline bool WaitForCutDelivered(const rcsim::RcSim &sim, int resets, int timeoutMs = 30000)
{
    if (!sim.waitForResets(resets, timeoutMs))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!EveryConnectionHasItsPeer(sim.ctrlPort())) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// While it lives, the console's exchange thread stops at the `occurrence`-th log
// line (1 for the first) that contains `marker` until the simulator has cut one more
// connection, so that the cut always comes before the thread's next write. A cut
// before a request (ResetBeforeRequest) is held until that line: the cut of a
// connection's first request then comes only after the console has seen its
// connection made, never while it is still connecting.
class TCutBeforeNextWrite
{
public:
    TCutBeforeNextWrite(rcsim::RcSim *sim, const QString &marker, int occurrence = 1)
        : FSim(sim), FReached(std::make_shared<bool>(false))
    {
        const int resets = sim->connectionsReset();
        auto seen = std::make_shared<int>(0);
        auto reached = FReached;
        sim->holdCuts(true);
        SetExchangeLogObserverForTest([sim, marker, occurrence, resets, seen, reached](const QString &line) {
            if (line.contains(marker) && ++*seen == occurrence) {
                *reached = true;
                sim->holdCuts(false);
                if (!WaitForCutDelivered(*sim, resets + 1))
                    qWarning("the simulator's cut did not reach the console");
            }
        });
    }
    // Whether the thread logged the marked line, so that the order was kept: a marker
    // that the thread never logs leaves the cut and the next write in any order.
    bool Reached() const { return *FReached; }
    ~TCutBeforeNextWrite()
    {
        SetExchangeLogObserverForTest({});
        FSim->holdCuts(false);
    }
    TCutBeforeNextWrite(const TCutBeforeNextWrite &) = delete;
    TCutBeforeNextWrite &operator=(const TCutBeforeNextWrite &) = delete;

private:
    rcsim::RcSim *FSim;
    std::shared_ptr<bool> FReached;
};

} // namespace TestRcSim
