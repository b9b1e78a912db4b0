#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a window manager, Ctrl+C) ask a
// program of the console to end the way it ends by itself. The handler only writes
// the signal's number into a socket pair; the event loop reads it and raises
// quitRequested. Further signals while the program is ending are ignored: its end
// (the logout row, the settings, its services closed) runs to its close.
#include <QObject>

class TQuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers (once; after the application object exists). The object
    // lives as long as `parent`. Null when the socket pair cannot be made.
    static TQuitSignals *Install(QObject *parent);
    // A signal has asked the program to end.
    static bool Received();

signals:
    // Raised on the thread of `parent`, once.
    void quitRequested(int signal);

private:
    explicit TQuitSignals(QObject *parent);
    void OnSignal();
};
