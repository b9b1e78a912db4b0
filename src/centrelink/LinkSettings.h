#pragma once
// The settings the centre link works with, as one value: the centre server's byte
// order, its address, ports and time-outs, and the exchange threads' texts in the
// active language. The link reads no settings file and no window: whoever owns
// the console's settings sets the value when they are loaded and after every
// change (the main window follows the data module, see LinkSettingsBinding.h);
// the packets and the exchange threads read it.
//
// Threads: SetLinkSettings belongs to the user-interface thread; CurrentLinkSettings
// may be called from any thread (the worker threads take the byte order).

#include <QString>

// The exchange threads' texts, index 1..24 (T_UpDn1 .. T_UpDn24).
struct TUpDnTexts
{
    QString t[25];
    const QString &operator[](int i) const { return t[(i >= 1 && i <= 24) ? i : 0]; }
    // The texts of the current link settings. Call on the user-interface thread.
    static TUpDnTexts Current();
};

struct TLinkSettings
{
    bool ServerBigEndian = false;   // header fields in big-endian order
    QString Host = QStringLiteral("127.0.0.1"); // the centre server's address
    int CtrlPort = 12000;           // control port
    int MntrPort = 12000;           // monitoring port
    int ConnectTimeout = 3000;      // ms
    int ReadTimeout = 5000;         // ms
    TUpDnTexts Texts;
};

void SetLinkSettings(const TLinkSettings &settings);
TLinkSettings CurrentLinkSettings();
// The byte order of the current settings (read without copying the value).
bool LinkServerBigEndian();
