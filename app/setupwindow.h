#pragma once

#include "app/desktopbrowser.h"
#include "mailing/listunsubscribe.h"
#include "mailing/sendpace.h"
#include "oauth/oauthtokens.h"
#include "platform/keyring.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class TCustomSmtpClient;
class QLabel;
class QLineEdit;
class QGroupBox;
class QToolButton;
class QScrollArea;
class QSpinBox;
class TSyncSmtpCli;
struct MailerSettings;

// The mail-server setup window: its edits are the server settings
// themselves, read by the send run and saved by the main window at close.
// Save and Cancel only hide the window; what was typed stays in force.
//
// The password is the one exception: it never stays in the window or goes
// to the settings. Once typed, it is kept in the keyring under the host and
// user name (in memory only when no keyring answers) and the edit is emptied.
// With OAuth 2.0 there is no password: the user signs in once in the
// browser, and the refresh token is kept as the password would be.
class SetupWindow : public QWidget {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    explicit SetupWindow(QWidget* parent = nullptr);

    // Shows the window without blocking and brings it to the front.
    void showSetup();

    // Refuses an Unsubscribe URL that is not https, saying why, and keeps
    // the window open; else hides it.
    void onSave();
    void onCancel();

    // Selects a security by its caption, in any letter case; any other text
    // selects "None".
    void setSecurity(const QString& name);
    // A password typed into the password edit is kept for the current host and
    // user name, and the edit is emptied. Without a user name the typed text
    // stays where it is.
    void keepPassword();
    // The password for the current host and user name: typed, kept earlier,
    // from the keyring, or asked for in a masked box. Empty without a user
    // name or when the box is cancelled.
    QString currentPassword();

    // Puts the server settings into a client: host, port, security, user
    // name and password. False, and the client is left alone, when a
    // password is wanted and its box was cancelled.
    bool applyTo(TCustomSmtpClient& client);

    // The settings file's values of this window's controls
    // (setupwindow_settings.cpp): shown, taken back, and the pace's
    // defaults, which are the spin boxes' values at start-up (a value out
    // of their range is clamped).
    void showSettings(const MailerSettings& settings);
    void takeSettings(MailerSettings& settings) const;
    void paceDefaults(MailerSettings& settings) const;

    // The mail server's host as typed.
    QString host() const;
    // The List-Unsubscribe header as the controls set it.
    listunsubscribe::Options unsubscribeOptions() const;
    // The pace, the day's limit and the retries as set.
    SendLimits limits() const;

    // Tries a session with the current settings and shows how it went.
    void onTestSession();
    // What Test says of a session with client, which applyTo has set.
    QString testReport(TSyncSmtpCli& client);
    // The From address the sender check looks at; none when not set.
    void setSenderAddress(std::function<QString()> address) { senderAddress = std::move(address); }
    // The DNS server the sender check asks; null: the system's.
    void setNameserver(const QHostAddress& server) { nameserver = server; }

    // OAuth 2.0 (setupwindow_oauth.cpp).
    bool usesOAuth() const;
    // Selects by caption, in any letter case; another text selects the first.
    void setAuthentication(const QString& name);
    void setProvider(const QString& name);
    OAuthAccount oauthAccount() const;
    // Signs in through the browser for the current user name and says how it went.
    void onSignIn();
    // After the server refused the token of client's session: a fresh token
    // into client, once. False when there is none, or the server refused
    // something else; a sign-in that must be done again is said in a box.
    bool renewSignIn(TCustomSmtpClient& client);
    // The browser the sign-in opens: the desktop's, or a test's.
    void setBrowser(Browser* opened) { browser = opened; }

    // The size with all of the settings in view; on a smaller screen they
    // scroll.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* serverGroup;
    QLabel* hostLabel;
    QLineEdit* hostEdit;
    QLabel* hostExamplesHeading;
    QLabel* hostExampleComLabel;
    QLabel* hostExampleNetLabel;
    QLabel* hostExampleOrgLabel;
    QLabel* portLabel;
    QLineEdit* portEdit;
    QLabel* portExampleHeading;
    QLabel* portExampleLabel;
    QLabel* portExampleNoteLabel;
    // The secure session, below the host and port.
    QLabel* securityLabel;
    QComboBox* securityCombo; // "None", "STARTTLS", "TLS"
    QLabel* userLabel;
    QLineEdit* userEdit;
    QLabel* passwordLabel;
    QLineEdit* passwordEdit; // masked
    QToolButton* testButton; // "Test"
    // How the session signs in (setupwindow_oauth.cpp).
    QLabel* authenticationLabel;
    QComboBox* authenticationCombo; // "Password", "OAuth 2.0"
    QGroupBox* oauthGroup;          // shown for OAuth 2.0
    QLabel* providerLabel;
    QComboBox* providerCombo; // "Google", "Microsoft 365 / Outlook.com", "Custom"
    QLabel* clientIdLabel;
    QLineEdit* clientIdEdit;
    QLabel* clientSecretLabel;
    QLineEdit* clientSecretEdit; // Google only: its desktop clients' secret, not secret there
    QLabel* tenantLabel;
    QLineEdit* tenantEdit; // Microsoft only; "common" at start
    QLabel* authorizationUrlLabel;
    QLineEdit* authorizationUrlEdit; // Custom only
    QLabel* tokenUrlLabel;
    QLineEdit* tokenUrlEdit; // Custom only
    QLabel* scopesLabel;
    QLineEdit* scopesEdit;     // Custom only
    QToolButton* signInButton; // "Sign in"
    QLabel* signInStatusLabel;
    // The List-Unsubscribe header of every message, below the server.
    QCheckBox* listUnsubscribeBox; // "Add List-Unsubscribe header", checked at start
    QLabel* unsubscribeUrlLabel;
    QLineEdit* unsubscribeUrlEdit; // https only; empty: mailto only
    // How fast and how much a send run sends (setupwindow_pace.cpp).
    QGroupBox* paceGroup;
    QLabel* perMinuteLabel;
    QSpinBox* perMinuteSpin; // 0: as fast as the server answers
    QLabel* perDayLabel;
    QSpinBox* perDaySpin; // 0: no limit
    QLabel* retriesLabel;
    QSpinBox* retriesSpin;       // attempts in all for a recipient refused for now
    QScrollArea* m_settingsArea; // everything above Save and Cancel
    QToolButton* saveButton;     // "Save"
    QToolButton* cancelButton;   // "Cancel"

    std::function<QString()> senderAddress;
    QHostAddress nameserver;
    Browser* browser = &m_desktopBrowser;

    QGroupBox* createPaceControls();
    QLayout* createAuthenticationControls();
    void showAuthenticationControls();
    void onProviderChosen();
    void showSignInStatus();
    bool applyToken(TCustomSmtpClient& client);

    Passwords m_passwords;
    DesktopBrowser m_desktopBrowser;
    QNetworkAccessManager m_network;
    OAuthTokens m_tokens;
};
