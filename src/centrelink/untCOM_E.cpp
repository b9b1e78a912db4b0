/*
 * Edits the centre-server link settings: the address, the control and monitoring ports, the
 * monitoring period and retry period, the style and the controller-monitoring option.
 * TComEnvSettings carries these values between DM, the dialog and the settings file. FromDM reads
 * them, ToDM writes them back and republishes the link settings, and WriteIni stores them in the
 * COM-ENV section. The dialog edits a working copy FSettings, which LoadValues shows. On OK,
 * ApplyChanges checks the fields, collects what differs, writes the file first and only then
 * adopts the values, pushing them to DM when bound. Periods are kept in milliseconds but edited
 * and stored in whole seconds.
 */
#include "centrelink/untCOM_E.h"

#include "centrelink/LinkSettingsBinding.h"
#include "foundation/IniFile.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridBounds.h"
#include "core/windows/untStylePreview.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("COM-ENV");
}

bool ParseServerAddress(const QString &text)
{
    // Four decimal parts of 0..255 each, nothing else: the link connects to the
    // address as it stands, so "5" or "999.999.999.999" is no server.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    bool anyNonZero = false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int value = part.toInt();
        if (value > 255)
            return false;
        anyNonZero = anyNonZero || value != 0;
    }
    return anyNonZero; // 0.0.0.0 names no host
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

TComEnvSettings TComEnvSettings::FromDM()
{
    // With no DM the defaults of TComEnvSettings come back unchanged.
    TComEnvSettings s;
    if (!DM)
        return s;
    s.G_HOST = DM->G_HOST;
    s.G_RC_CTRL_PORT = DM->G_RC_CTRL_PORT;
    s.G_RC_MNTR_PORT = DM->G_RC_MNTR_PORT;
    s.G_RC_MNTR_PERIOD = DM->G_RC_MNTR_PERIOD;
    s.G_RC_MNTR_RETRYPERIOD = DM->G_RC_MNTR_RETRYPERIOD;
    s.G_THEME_NAME = DM->G_THEME_NAME;
    s.G_LC_MNTR_OPTION = int(DM->G_LC_MNTR_OPTION);
    s.G_SERVER_BIGENDIAN = DM->G_SERVER_BIGENDIAN;
    return s;
}

void TComEnvSettings::ToDM() const
{
    if (!DM)
        return;
    DM->G_HOST = G_HOST;
    DM->G_RC_CTRL_PORT = G_RC_CTRL_PORT;
    DM->G_RC_MNTR_PORT = G_RC_MNTR_PORT;
    DM->G_RC_MNTR_PERIOD = G_RC_MNTR_PERIOD;
    DM->G_RC_MNTR_RETRYPERIOD = G_RC_MNTR_RETRYPERIOD;
    DM->G_THEME_NAME = G_THEME_NAME;
    // The option 0 maps to lcmoSingle; any other value maps to lcmoMulti.
    DM->G_LC_MNTR_OPTION = G_LC_MNTR_OPTION == 0 ? lcmoSingle : lcmoMulti;
    // The exchange connects to the new address and ports from now on.
    SetLinkSettings(LinkSettingsOf(DM));
}

bool TComEnvSettings::WriteIni(const QString &iniFile) const
{
    TIniFile ini(iniFile);
    // Every write runs even after one fails, because ok is combined after each call; the result is
    // false if any write failed. Periods go out in whole seconds, so 1500 ms is stored as 1.
    bool ok = ini.WriteString(kSection, QStringLiteral("RC_IP"), G_HOST);
    ok = ini.WriteInteger(kSection, QStringLiteral("RC_CTRL_PORT"), G_RC_CTRL_PORT) && ok;
    ok = ini.WriteInteger(kSection, QStringLiteral("RC_MNTR_PORT"), G_RC_MNTR_PORT) && ok;
    ok = ini.WriteInteger(kSection, QStringLiteral("RC_MNTR_PERIOD"), G_RC_MNTR_PERIOD / 1000) && ok;
    ok = ini.WriteInteger(kSection, QStringLiteral("RC_MNTR_RETRYPERIOD"), G_RC_MNTR_RETRYPERIOD / 1000) && ok;
    ok = ini.WriteString(kSection, QStringLiteral("THEME_NAME"), G_THEME_NAME) && ok;
    ok = ini.WriteInteger(kSection, QStringLiteral("LC_MNTR_OPTION"), G_LC_MNTR_OPTION) && ok;
    return ok;
}

// ---------------------------------------------------------------------------
// Dialog
// ---------------------------------------------------------------------------

TfrmCOM_E::TfrmCOM_E(QWidget *owner)
    : QDialog(owner), FSettings(TComEnvSettings::FromDM()), FIniFile(DM ? DM->IniFileName() : QString()),
      FBoundToDM(true)
{
    Build();
}

// Uses the given settings and file instead of DM's; only the other constructor sets FBoundToDM.
TfrmCOM_E::TfrmCOM_E(const TComEnvSettings &settings, const QString &iniFile, QWidget *owner)
    : QDialog(owner), FSettings(settings), FIniFile(iniFile)
{
    Build();
}

void TfrmCOM_E::Build()
{
    setObjectName(QStringLiteral("frmCOM_E"));

    auto *grpComm = new QGroupBox(this);
    grpComm->setObjectName(QStringLiteral("grpCommunication"));
    ipaRCIP = new QLineEdit(grpComm);
    ipaRCIP->setObjectName(QStringLiteral("ipaRCIP"));
    // The validator only limits typing to at most four dot-separated groups of up to three digits,
    // so partial input like "10.0." is accepted while editing. The full check is
    // ParseServerAddress, run at OK.
    ipaRCIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,3}(\\.[0-9]{0,3}){0,3}$")), ipaRCIP));
    // Each box accepts 0 to max. The narrower bounds (kMinPort, kMinPeriodSeconds and the like)
    // are enforced by FirstRefusal at OK, not by the box.
    auto spin = [grpComm](const char *name, int max) {
        auto *s = new QSpinBox(grpComm);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        return s;
    };
    edtCtrlPort = spin("edtCtrlPort", 65535);
    edtMntrPort = spin("edtMntrPort", 65535);
    edtMntrPeriod = spin("edtMntrPeriod", 86400);
    edtMntrRetryPeriod = spin("edtMntrRetryPeriod", 86400);
    txtRCSystem = new QLineEdit(grpComm);
    txtRCSystem->setObjectName(QStringLiteral("txtRCSystem"));
    // Read-only; it shows the server description built by CommLogFormatServer.
    txtRCSystem->setReadOnly(true);

    auto label = [grpComm](const char *name, QWidget *buddy) {
        auto *l = new QLabel(grpComm);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    auto *form = new QFormLayout(grpComm);
    form->addRow(label("lblRCIP", ipaRCIP), ipaRCIP);
    form->addRow(label("lblCtrlPort", edtCtrlPort), edtCtrlPort);
    form->addRow(label("lblMntrPort", edtMntrPort), edtMntrPort);
    form->addRow(label("lblMntrPeriod", edtMntrPeriod), edtMntrPeriod);
    form->addRow(label("lblMntrRetryPeriod", edtMntrRetryPeriod), edtMntrRetryPeriod);
    form->addRow(txtRCSystem);

    auto *grpTheme = new QGroupBox(this);
    grpTheme->setObjectName(QStringLiteral("grpTheme"));
    cbxStyleList = new QComboBox(grpTheme);
    cbxStyleList->setObjectName(QStringLiteral("cbxStyleList"));
    btnPreview = new QPushButton(grpTheme);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    auto *themeRow = new QHBoxLayout(grpTheme);
    themeRow->addWidget(cbxStyleList, 1);
    themeRow->addWidget(btnPreview);

    grpLCMoniteringOption = new QGroupBox(this);
    grpLCMoniteringOption->setObjectName(QStringLiteral("grpLCMoniteringOption"));
    rbSingle = new QRadioButton(grpLCMoniteringOption);
    rbSingle->setObjectName(QStringLiteral("rbSingle"));
    rbMulti = new QRadioButton(grpLCMoniteringOption);
    rbMulti->setObjectName(QStringLiteral("rbMulti"));
    // The button ids 0 and 1 are the stored G_LC_MNTR_OPTION values, so checkedId can be saved as
    // it is.
    FOptionGroup = new QButtonGroup(this);
    FOptionGroup->addButton(rbSingle, 0);
    FOptionGroup->addButton(rbMulti, 1);
    auto *optionRow = new QHBoxLayout(grpLCMoniteringOption);
    optionRow->addWidget(rbSingle);
    optionRow->addWidget(rbMulti);

    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpComm);
    layout->addWidget(grpTheme);
    layout->addWidget(grpLCMoniteringOption);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCOM_E::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCOM_E::btnCancelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmCOM_E::btnCloseClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmCOM_E::btnPreviewClick);

    // Creation: the names of the available styles, sorted.
    QStringList styles = QStyleFactory::keys();
    // "Windows" is added when the platform lists no such style, so that name can always be chosen;
    // btnPreviewClick refuses to preview it.
    bool haveWindows = false;
    for (const QString &s : std::as_const(styles))
        haveWindows = haveWindows || s.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0;
    if (!haveWindows)
        styles << QStringLiteral("Windows");
    styles.sort(Qt::CaseInsensitive);
    cbxStyleList->addItems(styles);

    // The callback given to TWindowCore rebuilds the server line from the translated IDS_5 text.
    FCore = new TWindowCore(this, QStringLiteral("TfrmCOM_E"), [this] {
        txtRCSystem->setText(CommLogFormatServer());
    });
    FCore->Lang()->Retranslate();
    // Runs after Retranslate, so the fields are filled once the texts are in place.
    LoadValues();
}

QString TfrmCOM_E::CommLogFormatServer() const
{
    // Without FCore the text is empty and nothing is replaced.
    QString text = FCore ? FCore->Lang()->Text(QStringLiteral("IDS_5")) : QString();
    const QString order = FSettings.G_SERVER_BIGENDIAN ? QStringLiteral("Big-endian")
                                                       : QStringLiteral("Little-endian");
    // The first "%s" becomes "64" and the second becomes the byte order; e.g. "a %s b %s" on a
    // big-endian server gives "a 64 b Big-endian". A text with one "%s" gets only the "64".
    const int first = text.indexOf(QLatin1String("%s"));
    if (first >= 0) {
        text.replace(first, 2, QStringLiteral("64"));
        // Searching from first + 2 is right because "64" is as long as "%s", so the search starts
        // just past the replaced text.
        const int second = text.indexOf(QLatin1String("%s"), first + 2);
        if (second >= 0)
            text.replace(second, 2, order);
    }
    return text;
}

void TfrmCOM_E::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing reloads the fields from FSettings, so edits left from an earlier showing that
    // was closed are dropped.
    txtRCSystem->setText(CommLogFormatServer());
    LoadValues();
}

void TfrmCOM_E::LoadValues()
{
    ipaRCIP->setText(FSettings.G_HOST);
    edtCtrlPort->setValue(FSettings.G_RC_CTRL_PORT);
    edtMntrPort->setValue(FSettings.G_RC_MNTR_PORT);
    // Milliseconds are shown as whole seconds by truncating, so 1500 ms shows as 1; ApplyChanges
    // compares the same way.
    edtMntrPeriod->setValue(FSettings.G_RC_MNTR_PERIOD / 1000);
    edtMntrRetryPeriod->setValue(FSettings.G_RC_MNTR_RETRYPERIOD / 1000);
    // The active style's name; the stored theme when the application has none of them.
    QString active = FSettings.G_THEME_NAME;
    // MatchFixedString compares without case. If neither the stored nor the current style is
    // listed, index stays -1 and the combo has no selection; ApplyChanges then sees empty text and
    // keeps the stored theme.
    int index = cbxStyleList->findText(active, Qt::MatchFixedString);
    if (index < 0 && QApplication::style())
        index = cbxStyleList->findText(QApplication::style()->name(), Qt::MatchFixedString);
    cbxStyleList->setCurrentIndex(index);
    // Stored 0 checks rbSingle; any other value checks rbMulti.
    if (QAbstractButton *b = FOptionGroup->button(FSettings.G_LC_MNTR_OPTION == 0 ? 0 : 1))
        b->setChecked(true);
}

int TfrmCOM_E::LcOptionIndex() const
{
    const int id = FOptionGroup->checkedId();
    // checkedId is -1 when no button is checked, and then the stored option is kept.
    return id < 0 ? FSettings.G_LC_MNTR_OPTION : id;
}

QString TfrmCOM_E::AppTitle() const
{
    if (DM && !DM->G_APP_TITLE.isEmpty())
        return DM->G_APP_TITLE;
    return QApplication::applicationDisplayName();
}

QString TfrmCOM_E::FirstRefusal(QString *caption) const
{
    const auto lang = FCore->Lang();
    // A label with no translated text falls back to its key, so the message still names the field.
    const auto label = [&](const char *key) {
        QString text = lang->Text(QLatin1String(key));
        return text.isEmpty() ? QString::fromLatin1(key) : text;
    };
    // Only the first bad field is reported, checked in this order: address, control port,
    // monitoring port, period, retry period.
    if (!ParseServerAddress(ipaRCIP->text())) {
        *caption = lang->Text(QStringLiteral("IDS_31"));
        return lang->Text(QStringLiteral("IDS_30")).arg(label("lblRCIP.Caption"), ipaRCIP->text().trimmed());
    }
    struct TRange
    {
        QSpinBox *Box;
        const char *Label;
        int Min, Max;
    };
    const TRange ranges[] = {{edtCtrlPort, "lblCtrlPort.Caption", kMinPort, kMaxPort},
                             {edtMntrPort, "lblMntrPort.Caption", kMinPort, kMaxPort},
                             {edtMntrPeriod, "lblMntrPeriod.Caption", kMinPeriodSeconds, kMaxPeriodSeconds},
                             {edtMntrRetryPeriod, "lblMntrRetryPeriod.Caption", kMinPeriodSeconds, kMaxPeriodSeconds}};
    for (const TRange &r : ranges) {
        if (r.Box->value() >= r.Min && r.Box->value() <= r.Max)
            continue;
        *caption = BoundRefusalCaption();
        return BoundText(label(r.Label), r.Min, r.Max);
    }
    return QString();
}

// It must keep FirstRefusal's order. It is called only after FirstRefusal refused something, so
// the retry box is returned without its own test.
QWidget *TfrmCOM_E::FirstRefusedBox() const
{
    if (!ParseServerAddress(ipaRCIP->text()))
        return ipaRCIP;
    if (edtCtrlPort->value() < kMinPort || edtCtrlPort->value() > kMaxPort)
        return edtCtrlPort;
    if (edtMntrPort->value() < kMinPort || edtMntrPort->value() > kMaxPort)
        return edtMntrPort;
    if (edtMntrPeriod->value() < kMinPeriodSeconds || edtMntrPeriod->value() > kMaxPeriodSeconds)
        return edtMntrPeriod;
    return edtMntrRetryPeriod;
}

bool TfrmCOM_E::ApplyChanges()
{
    // A value the link cannot work with is named and nothing is taken.
    QString caption;
    // The caption is set only when a refusal is returned.
    const QString refusal = FirstRefusal(&caption);
    if (!refusal.isEmpty()) {
        QWidget *box = FirstRefusedBox();
        ShowMsgDlg(this, AppTitle(), refusal, caption, QString(), mkError);
        box->setFocus();
        return false;
    }
    TComEnvSettings next = FSettings;
    bool changed = false;
    // The address is stored trimmed, as ParseServerAddress checked it.
    const QString host = ipaRCIP->text().trimmed();
    if (host != next.G_HOST) {
        next.G_HOST = host;
        changed = true;
    }
    if (edtCtrlPort->value() != next.G_RC_CTRL_PORT) {
        next.G_RC_CTRL_PORT = edtCtrlPort->value();
        changed = true;
    }
    if (edtMntrPort->value() != next.G_RC_MNTR_PORT) {
        next.G_RC_MNTR_PORT = edtMntrPort->value();
        changed = true;
    }
    // Whole seconds against whole seconds: an untouched 1500 ms stays 1500 ms.
    if (edtMntrPeriod->value() != next.G_RC_MNTR_PERIOD / 1000) {
        // Seconds go back to milliseconds only for a changed field; e.g. 2 s becomes 2000 ms.
        next.G_RC_MNTR_PERIOD = edtMntrPeriod->value() * 1000;
        changed = true;
    }
    if (edtMntrRetryPeriod->value() != next.G_RC_MNTR_RETRYPERIOD / 1000) {
        next.G_RC_MNTR_RETRYPERIOD = edtMntrRetryPeriod->value() * 1000;
        changed = true;
    }
    const QString style = cbxStyleList->currentText();
    // Empty style text never counts as a change, and a change in letter case only is ignored.
    const bool styleChanged = !style.isEmpty() && style.compare(next.G_THEME_NAME, Qt::CaseInsensitive) != 0;
    if (styleChanged) {
        next.G_THEME_NAME = style;
        changed = true;
    }
    const int option = LcOptionIndex();
    if (option != next.G_LC_MNTR_OPTION) {
        next.G_LC_MNTR_OPTION = option;
        changed = true;
    }
    // With nothing changed ApplyChanges returns false, so OK leaves the dialog open.
    if (!changed)
        return false;
    // The settings file first: settings it does not hold would be lost at the next
    // start, so a write that fails changes nothing and says so; the edits stay.
    if (!FIniFile.isEmpty() && !next.WriteIni(FIniFile)) {
        ShowMsgDlg(this, AppTitle(),
                   FCore->Lang()->Text(QStringLiteral("IDS_32")).arg(QDir::toNativeSeparators(FIniFile)),
                   FCore->Lang()->Text(QStringLiteral("IDS_33")), QString(), mkError);
        return false;
    }
    // Reached after a successful write, or when there is no file name to write; only now does the
    // working copy change.
    FSettings = next;
    // ToDM also republishes the link settings, so later connections use the new address and ports.
    if (FBoundToDM)
        FSettings.ToDM();
    if (styleChanged) // The style is applied at the next start.
        ShowMsgDlg(this, AppTitle(), FCore->Lang()->Text(QStringLiteral("IDS_0")),
                   FCore->Lang()->Text(QStringLiteral("IDS_1")), QString(), mkInformation);
    return true;
}

void TfrmCOM_E::btnOKClick()
{
    if (ApplyChanges())
        accept();
}

void TfrmCOM_E::btnCancelClick()
{
    // Cancel does not close the dialog. Bound to DM, it restores the fields from DM's current
    // values; otherwise it restores them from FSettings as last applied.
    if (FBoundToDM)
        FSettings = TComEnvSettings::FromDM();
    LoadValues();
}

// Close rejects without applying anything; edits are dropped at the next showing by showEvent.
void TfrmCOM_E::btnCloseClick() { reject(); }

void TfrmCOM_E::btnPreviewClick()
{
    const QString style = cbxStyleList->currentText();
    // The "Windows" entry is not previewed; an information message is shown instead.
    if (style.compare(QLatin1String("Windows"), Qt::CaseInsensitive) == 0) {
        ShowMsgDlg(this, AppTitle(), FCore->Lang()->Text(QStringLiteral("IDS_2")), FCore->Lang()->Text(QStringLiteral("IDS_3")),
                   QString(), mkInformation);
        return;
    }
    // The preview runs modally with the selected style name and returns when it is closed.
    TfrmStylePreview preview(this);
    preview.FStyleName = style;
    preview.setWindowTitle(FCore->Lang()->Text(QStringLiteral("IDS_3")));
    preview.exec();
}
