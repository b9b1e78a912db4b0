#pragma once
// A loopback relay in front of the fixture's MariaDB, on a thread of its own. A data
// module whose settings name the relay's port reaches the server through it; Stop()
// closes every relayed connection and the port (new connections are refused), as
// the server itself stopping would, without stopping the server the other test
// programs share. Resume() opens the same port again.
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "TestDb.h"

class TDbRelay
{
public:
    TDbRelay()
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
            QObject::connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
            QObject::connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
            QObject::connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
            QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            server->connectToHost(QHostAddress::LocalHost, quint16(TestDb::port()));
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
};
