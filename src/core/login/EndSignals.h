#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a window manager, Ctrl+C) end the
// console through its normal shutdown, as its exit action does but without the
// closing question. The handler only writes the signal's number into a socket pair;
// the event loop reads it and asks the console to end. A second signal while the
// console is still ending ends it at once.
#include <QObject>

class TEndSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers (once; after the application object exists). The object
    // lives as long as `parent`.
    static TEndSignals *Install(QObject *parent);
    // A signal has asked the console to end (the closing question is not asked).
    static bool Received();

signals:
    // Raised on the user-interface thread.
    void endRequested(int signal);

private:
    explicit TEndSignals(QObject *parent);
    void OnSignal();
};

// Ends the console after a signal: the modal windows open now are closed (the login
// is cancelled), then `main` (null: no main window yet, nothing more) is closed
// without its question and the message loop ends.
void EndConsoleBySignal(QWidget *main);
