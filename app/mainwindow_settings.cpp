// The settings file: read into the main window and the setup window at the
// first show, written back at close, key by key in the same order.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/setupwindow.h"
#include "mailing/mailersettings.h"
#include "platform/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>

namespace {

constexpr char kWindow[] = "Window";

} // namespace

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
    // The pace's defaults are the spin boxes' values at start-up; a value
    // out of their range is clamped.
    MailerSettings defaults;
    defaults.messagesPerMinute = setupWindow->perMinuteSpin->value();
    defaults.messagesPerDay = setupWindow->perDaySpin->value();
    defaults.retries = setupWindow->retriesSpin->value();
    const MailerSettings s = MailerSettings::read(ini, defaults);
    setupWindow->hostEdit->setText(s.mailServer);
    setupWindow->portEdit->setText(s.smtpPort);
    fromEdit->setText(s.from);
    signOnEdit->setText(s.signOn);
    mailboxEdit->setText(s.mbxFile);
    addressFileEdit->setText(s.lstFile);
    messageFileEdit->setText(s.mtgFile);
    setupWindow->setSecurity(s.security);
    setupWindow->userEdit->setText(s.authUser);
    setupWindow->listUnsubscribeBox->setChecked(s.listUnsubscribe);
    setupWindow->unsubscribeUrlEdit->setText(s.unsubscribeUrl);
    setupWindow->perMinuteSpin->setValue(s.messagesPerMinute);
    setupWindow->perDaySpin->setValue(s.messagesPerDay);
    setupWindow->retriesSpin->setValue(s.retries);
    setupWindow->setAuthentication(s.authentication);
    setupWindow->setProvider(s.oauthProvider);
    setupWindow->clientIdEdit->setText(s.oauthClientId);
    setupWindow->clientSecretEdit->setText(s.oauthClientSecret);
    setupWindow->tenantEdit->setText(s.oauthTenant);
    setupWindow->authorizationUrlEdit->setText(s.oauthAuthorizationUrl);
    setupWindow->tokenUrlEdit->setText(s.oauthTokenUrl);
    setupWindow->scopesEdit->setText(s.oauthScopes);
}

void MainWindow::writeSettings()
{
    IniFile ini(settingsFileName);
    ini.writeInteger(kWindow, "Top", y());
    ini.writeInteger(kWindow, "Left", x());
    ini.writeInteger(kWindow, "Width", width());
    ini.writeInteger(kWindow, "Height", height());
    MailerSettings s;
    s.mailServer = setupWindow->hostEdit->text();
    s.smtpPort = setupWindow->portEdit->text();
    s.from = fromEdit->text();
    s.signOn = signOnEdit->text();
    s.mbxFile = mailboxEdit->text();
    s.lstFile = addressFileEdit->text();
    s.mtgFile = messageFileEdit->text();
    s.security = setupWindow->securityCombo->currentText();
    s.authUser = setupWindow->userEdit->text();
    s.listUnsubscribe = setupWindow->listUnsubscribeBox->isChecked();
    s.unsubscribeUrl = setupWindow->unsubscribeUrlEdit->text();
    s.messagesPerMinute = setupWindow->perMinuteSpin->value();
    s.messagesPerDay = setupWindow->perDaySpin->value();
    s.retries = setupWindow->retriesSpin->value();
    s.authentication = setupWindow->authenticationCombo->currentText();
    s.oauthProvider = setupWindow->providerCombo->currentText();
    s.oauthClientId = setupWindow->clientIdEdit->text();
    s.oauthClientSecret = setupWindow->clientSecretEdit->text();
    s.oauthTenant = setupWindow->tenantEdit->text();
    s.oauthAuthorizationUrl = setupWindow->authorizationUrlEdit->text();
    s.oauthTokenUrl = setupWindow->tokenUrlEdit->text();
    s.oauthScopes = setupWindow->scopesEdit->text();
    s.write(ini);
}
