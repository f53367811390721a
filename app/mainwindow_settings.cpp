// The settings file: read into the main window and the setup window at the
// first show, written back at close, key by key in the same order.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/setupwindow.h"
#include "platform/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>

namespace {

constexpr char kWindow[] = "Window";
constexpr char kData[] = "Data";

// Defaults for a first run. The host and the sender are reserved names
// (RFC 2606) that reach no real server; the host differs from the setup
// window's own placeholder, so a first run gets as far as trying it.
constexpr char kDefaultMailServer[] = "mail.example.invalid";
constexpr char kDefaultFrom[] = "you@example.invalid";

} // namespace

struct MainWindow::TextSetting {
    const char* key;
    QLineEdit* edit;
    const char* defaultValue;
};

// The first seven keys of section "Data", in the order they are read and
// written; "Security" and "AuthUser" follow them, then the List-Unsubscribe
// header's "ListUnsubscribe" (1 or 0) and "UnsubscribeUrl", then the pace keys.
QList<MainWindow::TextSetting> MainWindow::dataSettings() const
{
    return {
        {"MailServer", setupWindow->hostEdit, kDefaultMailServer},
        {"SmtpPort", setupWindow->portEdit, "smtp"},
        {"From", fromEdit, kDefaultFrom},
        {"SignOn", signOnEdit, "Your full name"},
        {"MbxFile", mailboxEdit, ""},
        {"LstFile", addressFileEdit, "c:\\uemp\\emails.ema"},
        {"MtgFile", messageFileEdit, "c:\\uemp\\emailmsg.ems"},
    };
}

struct MainWindow::PaceSetting {
    const char* key;
    QSpinBox* spin; // its value at start-up is the default; out of range is clamped
};

// After "AuthUser", in this order.
QList<MainWindow::PaceSetting> MainWindow::paceSettings() const
{
    return {
        {"MessagesPerMinute", setupWindow->perMinuteSpin},
        {"MessagesPerDay", setupWindow->perDaySpin},
        {"Retries", setupWindow->retriesSpin},
    };
}

// After the pace keys, "Authentication" and "OAuthProvider" (by caption),
// then these. Nothing secret: the refresh token lives in the keyring, and
// Google's desktop client secret is not secret, as Google says.
QList<MainWindow::TextSetting> MainWindow::oauthSettings() const
{
    return {
        {"OAuthClientId", setupWindow->clientIdEdit, ""},
        {"OAuthClientSecret", setupWindow->clientSecretEdit, ""},
        {"OAuthTenant", setupWindow->tenantEdit, "common"},
        {"OAuthAuthorizationUrl", setupWindow->authorizationUrlEdit, ""},
        {"OAuthTokenUrl", setupWindow->tokenUrlEdit, ""},
        {"OAuthScopes", setupWindow->scopesEdit, ""},
    };
}

void MainWindow::readSettings()
{
    const IniFile ini(settingsFileName);
    // Each bound applies at once, with the current one as the default. A
    // size never exceeds what the screens can show, so a garbled file cannot
    // make a window too large to draw.
    const QSize screens = screen()->availableVirtualSize();
    move(x(), ini.readInteger(kWindow, "Top", y()));
    move(ini.readInteger(kWindow, "Left", x()), y());
    resize(std::min(ini.readInteger(kWindow, "Width", width()), screens.width()), height());
    resize(width(), std::min(ini.readInteger(kWindow, "Height", height()), screens.height()));
    for (const TextSetting& s : dataSettings())
        s.edit->setText(ini.readString(kData, s.key, s.defaultValue));
    setupWindow->setSecurity(ini.readString(kData, "Security", "None"));
    setupWindow->userEdit->setText(ini.readString(kData, "AuthUser", ""));
    setupWindow->listUnsubscribeBox->setChecked(ini.readInteger(kData, "ListUnsubscribe", 1) != 0);
    setupWindow->unsubscribeUrlEdit->setText(ini.readString(kData, "UnsubscribeUrl", ""));
    for (const PaceSetting& s : paceSettings())
        s.spin->setValue(ini.readInteger(kData, s.key, s.spin->value()));
    setupWindow->setAuthentication(ini.readString(kData, "Authentication", "Password"));
    setupWindow->setProvider(ini.readString(kData, "OAuthProvider", "Google"));
    for (const TextSetting& s : oauthSettings())
        s.edit->setText(ini.readString(kData, s.key, s.defaultValue));
}

void MainWindow::writeSettings()
{
    IniFile ini(settingsFileName);
    ini.writeInteger(kWindow, "Top", y());
    ini.writeInteger(kWindow, "Left", x());
    ini.writeInteger(kWindow, "Width", width());
    ini.writeInteger(kWindow, "Height", height());
    for (const TextSetting& s : dataSettings())
        ini.writeString(kData, s.key, s.edit->text());
    ini.writeString(kData, "Security", setupWindow->securityCombo->currentText());
    ini.writeString(kData, "AuthUser", setupWindow->userEdit->text());
    ini.writeInteger(kData, "ListUnsubscribe", setupWindow->listUnsubscribeBox->isChecked() ? 1 : 0);
    ini.writeString(kData, "UnsubscribeUrl", setupWindow->unsubscribeUrlEdit->text());
    for (const PaceSetting& s : paceSettings())
        ini.writeInteger(kData, s.key, s.spin->value());
    ini.writeString(kData, "Authentication", setupWindow->authenticationCombo->currentText());
    ini.writeString(kData, "OAuthProvider", setupWindow->providerCombo->currentText());
    for (const TextSetting& s : oauthSettings())
        ini.writeString(kData, s.key, s.edit->text());
}
