// The setup window's sign-in: a password, or OAuth 2.0 with a provider.
#include "setupwindow.h"

#include "app/setupcontrols.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "transport/customsmtpclient.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kPassword = QStringLiteral("Password");
const QString kOAuth = QStringLiteral("OAuth 2.0");

// The server each provider's accounts send through.
struct ProviderServer {
    const char* host;
    const char* port;
    const char* security;
};

} // namespace

QLayout* SetupWindow::createAuthenticationControls()
{
    authenticationCombo = new QComboBox(serverGroup);
    authenticationCombo->setObjectName(QStringLiteral("AuthenticationCombo"));
    authenticationCombo->setAccessibleName(QStringLiteral("Authentication"));
    authenticationCombo->addItems({kPassword, kOAuth});
    authenticationLabel = setupLabel("AuthenticationLabel", QStringLiteral("&Authentication"), serverGroup,
                                     authenticationCombo);

    oauthGroup = new QGroupBox(QStringLiteral(" OAuth 2.0 "), serverGroup);
    oauthGroup->setObjectName(QStringLiteral("OAuthGroup"));
    providerCombo = new QComboBox(oauthGroup);
    providerCombo->setObjectName(QStringLiteral("ProviderCombo"));
    providerCombo->setAccessibleName(QStringLiteral("Provider"));
    for (const OAuthProvider p : {OAuthProvider::Google, OAuthProvider::Microsoft, OAuthProvider::Custom})
        providerCombo->addItem(providerName(p));
    providerLabel = setupLabel("ProviderLabel", QStringLiteral("P&rovider"), oauthGroup, providerCombo);
    clientIdEdit = setupEdit("ClientIdEdit", QStringLiteral("Client ID"), oauthGroup);
    clientIdEdit->setToolTip(
        QStringLiteral("The client ID of your own registration with the provider (see the README)"));
    clientIdLabel = setupLabel("ClientIdLabel", QStringLiteral("Client I&D"), oauthGroup, clientIdEdit);
    clientSecretEdit = setupEdit("ClientSecretEdit", QStringLiteral("Client secret"), oauthGroup);
    clientSecretEdit->setToolTip(
        QStringLiteral("Google's desktop clients have one; Google says it is not secret there"));
    clientSecretLabel = setupLabel("ClientSecretLabel", QStringLiteral("Cl&ient secret"), oauthGroup, clientSecretEdit);
    tenantEdit = setupEdit("TenantEdit", QStringLiteral("Tenant"), oauthGroup);
    tenantEdit->setText(QStringLiteral("common"));
    tenantLabel = setupLabel("TenantLabel", QStringLiteral("Te&nant"), oauthGroup, tenantEdit);
    authorizationUrlEdit = setupEdit("AuthorizationUrlEdit", QStringLiteral("Authorization URL"), oauthGroup);
    authorizationUrlLabel = setupLabel("AuthorizationUrlLabel", QStringLiteral("Authori&zation URL"), oauthGroup,
                                       authorizationUrlEdit);
    tokenUrlEdit = setupEdit("TokenUrlEdit", QStringLiteral("Token URL"), oauthGroup);
    tokenUrlLabel = setupLabel("TokenUrlLabel", QStringLiteral("To&ken URL"), oauthGroup, tokenUrlEdit);
    scopesEdit = setupEdit("ScopesEdit", QStringLiteral("Scopes"), oauthGroup);
    scopesLabel = setupLabel("ScopesLabel", QStringLiteral("Sc&opes"), oauthGroup, scopesEdit);
    signInButton = captionButton(oauthGroup, "SignInButton", QStringLiteral("Si&gn in"));
    signInStatusLabel = new QLabel(oauthGroup);
    signInStatusLabel->setObjectName(QStringLiteral("SignInStatusLabel"));
    signInStatusLabel->setAccessibleName(QStringLiteral("Sign-in status"));

    auto* grid = new QGridLayout(oauthGroup);
    grid->setColumnStretch(1, 1);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {providerLabel, providerCombo},
        {clientIdLabel, clientIdEdit},
        {clientSecretLabel, clientSecretEdit},
        {tenantLabel, tenantEdit},
        {authorizationUrlLabel, authorizationUrlEdit},
        {tokenUrlLabel, tokenUrlEdit},
        {scopesLabel, scopesEdit},
    };
    int row = 0;
    for (const auto& [l, field] : rows) {
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(signInButton, row, 0);
    grid->addWidget(signInStatusLabel, row, 1);

    connect(authenticationCombo, &QComboBox::currentIndexChanged, this,
            guarded([this] { showAuthenticationControls(); }));
    connect(providerCombo, &QComboBox::currentIndexChanged, this, guarded([this] { showAuthenticationControls(); }));
    connect(providerCombo, &QComboBox::activated, this, guarded([this] { onProviderChosen(); }));
    connect(signInButton, &QToolButton::clicked, this, guarded([this] { onSignIn(); }));

    auto* choice = new QHBoxLayout;
    choice->addWidget(authenticationLabel);
    choice->addWidget(authenticationCombo, 1);
    auto* layout = new QVBoxLayout;
    layout->addLayout(choice);
    layout->addWidget(oauthGroup);
    showAuthenticationControls();
    return layout;
}

bool SetupWindow::usesOAuth() const
{
    return authenticationCombo->currentText() == kOAuth;
}

void SetupWindow::setAuthentication(const QString& name)
{
    authenticationCombo->setCurrentIndex(std::max(authenticationCombo->findText(name, Qt::MatchFixedString), 0));
}

void SetupWindow::setProvider(const QString& name)
{
    providerCombo->setCurrentIndex(std::max(providerCombo->findText(name, Qt::MatchFixedString), 0));
}

// Each provider shows the fields it needs; the password has no place with OAuth 2.0.
void SetupWindow::showAuthenticationControls()
{
    const bool oauth = usesOAuth();
    const OAuthProvider provider = providerNamed(providerCombo->currentText());
    passwordLabel->setVisible(!oauth);
    passwordEdit->setVisible(!oauth);
    oauthGroup->setVisible(oauth);
    for (QWidget* w : {static_cast<QWidget*>(clientSecretLabel), static_cast<QWidget*>(clientSecretEdit)})
        w->setVisible(provider == OAuthProvider::Google);
    for (QWidget* w : {static_cast<QWidget*>(tenantLabel), static_cast<QWidget*>(tenantEdit)})
        w->setVisible(provider == OAuthProvider::Microsoft);
    for (QWidget* w : std::initializer_list<QWidget*>{authorizationUrlLabel, authorizationUrlEdit, tokenUrlLabel,
                                                      tokenUrlEdit, scopesLabel, scopesEdit})
        w->setVisible(provider == OAuthProvider::Custom);
    signInStatusLabel->clear(); // until the next sign-in or show says
}

// A provider the user picks brings its server along.
void SetupWindow::onProviderChosen()
{
    static const ProviderServer servers[] = {
        {"smtp.gmail.com", "465", "TLS"},          // Google; 587 with STARTTLS serves as well
        {"smtp.office365.com", "587", "STARTTLS"}, // Microsoft 365 and Outlook.com
    };
    const int index = providerCombo->currentIndex();
    if (index < 0 || index >= int(std::size(servers)))
        return; // Custom: the user's own server
    hostEdit->setText(QLatin1String(servers[index].host));
    portEdit->setText(QLatin1String(servers[index].port));
    setSecurity(QLatin1String(servers[index].security));
}

OAuthAccount SetupWindow::oauthAccount() const
{
    OAuthAccount account;
    account.provider = providerNamed(providerCombo->currentText());
    account.clientId = clientIdEdit->text().trimmed();
    if (account.provider == OAuthProvider::Google)
        account.clientSecret = clientSecretEdit->text().trimmed();
    account.tenant = tenantEdit->text().trimmed();
    account.authorizationUrl = authorizationUrlEdit->text();
    account.tokenUrl = tokenUrlEdit->text();
    account.scopes = scopesEdit->text();
    return account;
}

void SetupWindow::showSignInStatus()
{
    if (!usesOAuth() || userEdit->text().isEmpty()) {
        signInStatusLabel->clear();
        return;
    }
    signInStatusLabel->setText(m_tokens.signedIn(oauthAccount(), userEdit->text()) ? QStringLiteral("Signed in")
                                                                                   : QStringLiteral("Not signed in"));
}

void SetupWindow::onSignIn()
{
    if (userEdit->text().isEmpty()) {
        Application::prompts().message(QStringLiteral("Enter the mailbox's address as the user name, then sign in."));
        userEdit->setFocus();
        return;
    }
    // The wait serves the window: no second sign-in may start inside it.
    signInButton->setEnabled(false);
    AuthorizationFlow flow(*browser, m_network);
    const QString failure = m_tokens.signIn(flow, oauthAccount(), userEdit->text());
    signInButton->setEnabled(true);
    showSignInStatus();
    Application::prompts().message(failure.isEmpty() ? QStringLiteral("Signed in as %1.").arg(userEdit->text())
                                                     : QStringLiteral("Sign-in failed: ") + failure);
}

bool SetupWindow::applyToken(TCustomSmtpClient& client)
{
    client.Password.clear();
    if (userEdit->text().isEmpty()) {
        Application::prompts().message(QStringLiteral("Enter the mailbox's address as the user name, then sign in."));
        return false;
    }
    const OAuthTokens::Access access = m_tokens.accessToken(oauthAccount(), userEdit->text());
    client.OAuthToken = access.token;
    if (access.token.isEmpty()) {
        Application::prompts().message(access.failure);
        return false;
    }
    return true;
}

bool SetupWindow::renewSignIn(TCustomSmtpClient& client)
{
    if (!usesOAuth() || client.OAuthToken.isEmpty() || !client.AuthRefused())
        return false;
    const OAuthTokens::Access access = m_tokens.accessToken(oauthAccount(), userEdit->text(), true);
    if (access.token.isEmpty()) {
        if (access.signInAgain)
            Application::prompts().message(access.failure);
        return false;
    }
    client.Abort(); // what is left of the refused session
    client.OAuthToken = access.token;
    return true;
}
