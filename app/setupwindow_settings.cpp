// The setup window's part of the settings file.
#include "setupwindow.h"

#include "mailing/mailersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

void SetupWindow::showSettings(const MailerSettings& s)
{
    hostEdit->setText(s.mailServer);
    portEdit->setText(s.smtpPort);
    setSecurity(s.security);
    userEdit->setText(s.authUser);
    listUnsubscribeBox->setChecked(s.listUnsubscribe);
    unsubscribeUrlEdit->setText(s.unsubscribeUrl);
    perMinuteSpin->setValue(s.messagesPerMinute);
    perDaySpin->setValue(s.messagesPerDay);
    retriesSpin->setValue(s.retries);
    setAuthentication(s.authentication);
    setProvider(s.oauthProvider);
    clientIdEdit->setText(s.oauthClientId);
    clientSecretEdit->setText(s.oauthClientSecret);
    tenantEdit->setText(s.oauthTenant);
    authorizationUrlEdit->setText(s.oauthAuthorizationUrl);
    tokenUrlEdit->setText(s.oauthTokenUrl);
    scopesEdit->setText(s.oauthScopes);
}

void SetupWindow::takeSettings(MailerSettings& s) const
{
    s.mailServer = hostEdit->text();
    s.smtpPort = portEdit->text();
    s.security = securityCombo->currentText();
    s.authUser = userEdit->text();
    s.listUnsubscribe = listUnsubscribeBox->isChecked();
    s.unsubscribeUrl = unsubscribeUrlEdit->text();
    s.messagesPerMinute = perMinuteSpin->value();
    s.messagesPerDay = perDaySpin->value();
    s.retries = retriesSpin->value();
    s.authentication = authenticationCombo->currentText();
    s.oauthProvider = providerCombo->currentText();
    s.oauthClientId = clientIdEdit->text();
    s.oauthClientSecret = clientSecretEdit->text();
    s.oauthTenant = tenantEdit->text();
    s.oauthAuthorizationUrl = authorizationUrlEdit->text();
    s.oauthTokenUrl = tokenUrlEdit->text();
    s.oauthScopes = scopesEdit->text();
}

void SetupWindow::paceDefaults(MailerSettings& s) const
{
    s.messagesPerMinute = perMinuteSpin->value();
    s.messagesPerDay = perDaySpin->value();
    s.retries = retriesSpin->value();
}
