#pragma once
// The console ended by SIGTERM, SIGINT or SIGHUP (foundation/QuitSignals.h) runs its
// normal shutdown, as its exit action does but without the closing question.
class QWidget;

// Ends the console after a signal: the modal windows open now are closed (the login
// is cancelled), then `main` (null: no main window yet, nothing more) is closed
// without its question and the message loop ends.
void EndConsoleBySignal(QWidget *main);
