#pragma once
// A loopback relay in front of the fixture's MariaDB, on a thread of its own. A data
// module whose settings name the relay's port reaches the server through it; Stop()
// closes every relayed connection and the port (new connections are refused), as
// the server itself stopping would, without stopping the server the other test
// programs share. Resume() opens the same port again. CutAtNextCommit() makes the
// relay drop the connection that next sends a COMMIT, before the server gets it: the
// client's commit goes out and is never answered. HoldNext(text) keeps back the
// next statement whose text begins so (its connection waits for its answer) until
// Release(); Held() says whether it came. AtStatement(n, hold) calls `hold`
// on the relay's thread just before the n-th statement any client sends from then on
// (a text run, a prepare or a prepared statement's execution) goes to the server,
// whichever thread of the client sent it: a test pauses the server there.
// StatementsVia(port) counts the statements sent so far over the relayed connection
// whose side towards the server has that local port (the HOST the server shows
// for the session).
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <functional>

#include "TestDb.h"

class TDbRelay
{
public:
    // `target`: the server's port (0: the fixture's).
    explicit TDbRelay(int target = 0) : FTarget(target ? target : TestDb::port())
    {
        FThread.start();
        FServer = new QTcpServer;
        FServer->moveToThread(&FThread);
        Run([this] {
            QObject::connect(FServer, &QTcpServer::newConnection, FServer, [this] { Accept(); });
            if (FServer->listen(QHostAddress::LocalHost, 0))
                FPort = FServer->serverPort();
        });
    }
    ~TDbRelay()
    {
        Run([this] {
            FServer->close();
            Drop();
        });
        FThread.quit();
        FThread.wait();
        delete FServer; // its thread has ended

    }
    // The loopback port to connect to; 0 when the relay could not listen.
    int Port() const { return FPort; }
    void Stop()
    {
        Run([this] {
            FServer->close();
            Drop();
        });
    }
    void CutAtNextCommit() { FCutCommit = true; }
    void HoldNext(const QByteArray &text)
    {
        Run([this, text] {
            FHoldText = text.toUpper();
            FHeld = false;
        });
    }
    bool Held() const { return FHeld; }
    void Release()
    {
        Run([this] {
            FHoldText.clear();
            if (FHeldTo)
                FHeldTo->write(FHeldData);
            FHeldData.clear();
            FHeldTo = nullptr;
        });
    }
    int StatementsVia(int port)
    {
        int n = 0;
        Run([&] { n = FSent.value(port); });
        return n;
    }
    void AtStatement(int n, std::function<void()> hold)
    {
        Run([&] {
            FHoldIn = n;
            FHold = std::move(hold);
        });
    }
    bool Resume()
    {
        bool ok = false;
        Run([&] { ok = FServer->listen(QHostAddress::LocalHost, quint16(FPort)); });
        return ok;
    }

private:
    template <typename F> void Run(F f)
    {
        QMetaObject::invokeMethod(FServer, f, Qt::BlockingQueuedConnection);
    }
    void Accept()
    {
        while (QTcpSocket *client = FServer->nextPendingConnection()) {
            auto *server = new QTcpSocket(FServer);
            client->setParent(FServer);
            FSockets << client << server;
            QObject::connect(client, &QTcpSocket::readyRead, server, [this, client, server] {
                const QByteArray data = client->readAll();
                // A statement packet (command 3) whose text is COMMIT.
                if (FCutCommit && data.toUpper().contains(QByteArray("\x03" "COMMIT"))) {
                    FCutCommit = false;
                    client->abort();
                    server->abort();
                    return;
                }
                // A command packet (sequence 0) of a statement: COM_QUERY, COM_STMT_PREPARE,
                // COM_STMT_EXECUTE.
                const bool statement = data.size() > 4 && data.at(3) == 0
                    && (data.at(4) == 0x03 || data.at(4) == 0x16 || data.at(4) == 0x17);
                if (statement)
                    ++FSent[server->localPort()];
                if (FHold && statement && --FHoldIn <= 0) {
                    const std::function<void()> hold = std::move(FHold);
                    FHold = nullptr;
                    hold();
                }
                if (!FHoldText.isEmpty() && data.toUpper().contains(QByteArray("\x03") + FHoldText)) {
                    FHoldText.clear();
                    FHeldTo = server;
                    FHeldData = data;
                    FHeld = true;
                    return;
                }
                server->write(data);
            });
            QObject::connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
            QObject::connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
            QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            // A server that is not there (stopped): the client learns at once, not at its time-out.
            QObject::connect(server, &QTcpSocket::errorOccurred, client, [client, server] {
                if (server->state() != QAbstractSocket::ConnectedState)
                    client->abort();
            });
            server->connectToHost(QHostAddress::LocalHost, quint16(FTarget));
        }
    }
    void Drop()
    {
        for (const QPointer<QTcpSocket> &s : FSockets)
            if (s) {
                s->abort();
                s->deleteLater();
            }
        FSockets.clear();
    }

    QThread FThread;
    QTcpServer *FServer = nullptr;
    QList<QPointer<QTcpSocket>> FSockets;
    int FPort = 0;
    int FTarget = 0;
    std::atomic<bool> FCutCommit{false};
    // On the relay's thread.
    QByteArray FHoldText, FHeldData;
    QPointer<QTcpSocket> FHeldTo;
    std::atomic<bool> FHeld{false};
    int FHoldIn = 0; // the relay's thread
    std::function<void()> FHold;
    QHash<int, int> FSent; // statements by the local port of the side towards the server
};
