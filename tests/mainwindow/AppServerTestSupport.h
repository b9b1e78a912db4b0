#pragma once
// Helpers of the tests that start the application server: a free loopback port for
// its HTTP side, and a pipe command sent until the starting server answers.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include "mainwindow/AppServerClientUnit.h"

namespace AppServerTest {

inline int FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Sends a command until the pipe answers (the server may still be starting, for as
// long as a loaded machine takes; the bound only ends a hang).
inline TAppServerResult SendWhenUp(const QString &command, const QString &pipe, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    TAppServerResult r;
    while (!(r = TAppServerClient::SendCommand(command, pipe)).Connected && t.elapsed() < timeoutMs)
        QTest::qWait(100);
    return r;
}

} // namespace AppServerTest
