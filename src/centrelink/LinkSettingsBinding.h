#pragma once
// The centre link's settings and look-ups taken from the data module: the link
// itself reads no data module (LinkSettings.h); the main window follows the data
// module once it exists, and the communication settings window sets the link's
// settings again after a change.

#include "centrelink/LinkSettings.h"

class TDM;

// The exchange texts: the data module's T_UpDn1..24 when dm is given, a text
// left empty there from the language table ([TDM] strUpDn1..24). User-interface
// thread.
TUpDnTexts UpDnTextsOf(const TDM *dm);

// The link settings dm holds: byte order, the centre server's address, ports and
// time-outs as read from the settings file, and the exchange texts (UpDnTextsOf).
// Without dm: the defaults of TLinkSettings and the language table's texts.
TLinkSettings LinkSettingsOf(const TDM *dm);

// Sets the link settings from dm now and again after each change of language,
// and installs the controller look-ups of the database (type and name of an
// intersection, see SetLcLookups). User-interface thread.
void FollowDataModule(TDM *dm);
