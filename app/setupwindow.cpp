#include "setupwindow.h"

#include "app/setupcontrols.h"
#include "mailing/sendercheck.h"
#include "mailing/sendrun.h"
#include "mailing/sessiontest.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/onelineedit.h"
#include "transport/syncsmtpcli.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Headings of the example columns: blue and underlined.
QLabel* heading(const char* name, const QString& text, QWidget* parent)
{
    QLabel* l = setupLabel(name, text, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

// The colour goes into the style sheet as it stands: "green" gives "color: green; font-weight:
// bold". It must therefore be a colour the style sheet understands.
QToolButton* button(const char* name, const QString& text, const char* colour, QWidget* parent)
{
    QToolButton* b = captionButton(parent, name, text);
    b->setFixedSize(80, 22);
    b->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QLatin1String(colour)));
    return b;
}

} // namespace

SetupWindow::SetupWindow(QWidget* parent)
    : QWidget(parent), m_passwords(Application::secrets()), m_tokens(Application::secrets(), m_network)
{
    setObjectName(QStringLiteral("SetupFrom"));
    setWindowTitle(QStringLiteral("Setup"));

    serverGroup = new QGroupBox(QStringLiteral(" Mail Server Set Up "), this);
    serverGroup->setObjectName(QStringLiteral("GroupBox1"));

    hostEdit = new QLineEdit(QString::fromLatin1(kPlaceholderHost), serverGroup);
    hostEdit->setObjectName(QStringLiteral("HostEdit"));
    hostEdit->setAccessibleName(QStringLiteral("SMTP Host"));
    hostLabel = setupLabel("Label1", QStringLiteral("SMTP &Host"), serverGroup, hostEdit);
    hostExamplesHeading = heading("Label2", QStringLiteral("Examples For SMTP"), serverGroup);
    // Reserved example names (RFC 2606): they show the form, not a server.
    hostExampleComLabel = setupLabel("Label3", QStringLiteral("smtp.example.com"), serverGroup);
    hostExampleNetLabel = setupLabel("Label5", QStringLiteral("mail.example.net"), serverGroup);
    hostExampleOrgLabel = setupLabel("Label6", QStringLiteral("smtp.example.org"), serverGroup);

    portEdit = new QLineEdit(QStringLiteral("smtp"), serverGroup);
    portEdit->setObjectName(QStringLiteral("PortEdit"));
    portEdit->setAccessibleName(QStringLiteral("Port"));
    portLabel = setupLabel("Label4", QStringLiteral("&Port"), serverGroup, portEdit);
    portExampleHeading = heading("Label7", QStringLiteral("Port Example"), serverGroup);
    portExampleLabel = setupLabel("Label8", QStringLiteral("smpt"), serverGroup);
    portExampleNoteLabel = setupLabel("Label9", QStringLiteral("(default for most)"), serverGroup);

    auto* grid = new QGridLayout(serverGroup);
    grid->setColumnStretch(0, 197);
    grid->setColumnStretch(1, 73);
    grid->setVerticalSpacing(2);
    grid->addWidget(hostLabel, 0, 0);
    grid->addWidget(hostEdit, 1, 0);
    grid->addWidget(hostExamplesHeading, 2, 0);
    grid->addWidget(hostExampleComLabel, 3, 0);
    grid->addWidget(hostExampleNetLabel, 4, 0);
    grid->addWidget(hostExampleOrgLabel, 5, 0);
    grid->addWidget(portLabel, 0, 1);
    grid->addWidget(portEdit, 1, 1);
    grid->addWidget(portExampleHeading, 2, 1);
    grid->addWidget(portExampleLabel, 3, 1);
    grid->addWidget(portExampleNoteLabel, 4, 1);
    grid->setRowMinimumHeight(1, 21);
    grid->setRowMinimumHeight(2, 24);

    securityCombo = new QComboBox(serverGroup);
    securityCombo->setObjectName(QStringLiteral("SecurityCombo"));
    securityCombo->setAccessibleName(QStringLiteral("Security"));
    securityCombo->addItems({QStringLiteral("None"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    securityLabel = setupLabel("SecurityLabel", QStringLiteral("Se&curity"), serverGroup, securityCombo);
    userEdit = setupEdit("UserEdit", QStringLiteral("User name"), serverGroup);
    userLabel = setupLabel("UserLabel", QStringLiteral("&User name"), serverGroup, userEdit);
    passwordEdit = setupEdit("PasswordEdit", QStringLiteral("Password"), serverGroup);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordLabel = setupLabel("PasswordLabel", QStringLiteral("Pass&word"), serverGroup, passwordEdit);
    testButton = button("TestButton", QStringLiteral("&Test"), "black", serverGroup);
    connect(testButton, &QToolButton::clicked, this, guarded([this] { onTestSession(); }));

    auto* account = new QGridLayout;
    account->setColumnStretch(1, 1);
    account->addWidget(securityLabel, 0, 0);
    account->addWidget(securityCombo, 0, 1);
    account->addWidget(userLabel, 1, 0);
    account->addWidget(userEdit, 1, 1);
    account->addWidget(passwordLabel, 2, 0);
    account->addWidget(passwordEdit, 2, 1);
    account->addWidget(testButton, 2, 2);
    grid->setRowMinimumHeight(6, 8);
    grid->addLayout(account, 7, 0, 1, 2);
    grid->addLayout(createAuthenticationControls(), 8, 0, 1, 2);

    saveButton = button("ToolbarButton971", QStringLiteral("Sa&ve"), "green", this);
    cancelButton = button("ToolbarButton972", QStringLiteral("Canc&el"), "red", this);
    connect(saveButton, &QToolButton::clicked, this, guarded([this] { onSave(); }));
    connect(cancelButton, &QToolButton::clicked, this, guarded([this] { onCancel(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addSpacing(16);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    listUnsubscribeBox = new QCheckBox(QStringLiteral("Add List-Unsu&bscribe header"), this);
    listUnsubscribeBox->setObjectName(QStringLiteral("ListUnsubscribeBox"));
    listUnsubscribeBox->setAccessibleName(QStringLiteral("Add List-Unsubscribe header"));
    listUnsubscribeBox->setChecked(true);
    unsubscribeUrlEdit = setupEdit("UnsubscribeUrlEdit", QStringLiteral("Unsubscribe URL"), this);
    unsubscribeUrlLabel = setupLabel("UnsubscribeUrlLabel", QStringLiteral("Unsubscribe UR&L"), this,
                                     unsubscribeUrlEdit);
    unsubscribeUrlEdit->setPlaceholderText(QStringLiteral("https://example.com/unsubscribe?address={address}"));
    unsubscribeUrlEdit->setToolTip(
        QStringLiteral("Optional: a web page that unsubscribes with one click; {address} stands for the recipient. "
                       "Without it the header offers an UNSUBSCRIBE email to the From address."));
    auto* unsubscribe = new QGridLayout;
    unsubscribe->setColumnStretch(1, 1);
    unsubscribe->addWidget(listUnsubscribeBox, 0, 0, 1, 2);
    unsubscribe->addWidget(unsubscribeUrlLabel, 1, 0);
    unsubscribe->addWidget(unsubscribeUrlEdit, 1, 1);

    // The settings scroll on a screen too small for them; Save and Cancel
    // stay in view under them.
    auto* settings = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(serverGroup);
    settingsLayout->addLayout(unsubscribe);
    settingsLayout->addWidget(createPaceControls());
    m_settingsArea = new QScrollArea(this);
    m_settingsArea->setWidget(settings);
    m_settingsArea->setWidgetResizable(true);
    m_settingsArea->setFrameShape(QFrame::NoFrame);
    m_settingsArea->setAccessibleName(QStringLiteral("Mail server settings"));
    m_settingsArea->setFocusPolicy(Qt::NoFocus); // Tab goes to its fields, and scrolls them into view
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_settingsArea, 1);
    layout->addLayout(buttons);
    keepEditsOneLine(this);

    // Tab walks the window as it reads: row by row, top to bottom.
    QWidget* const readingOrder[] = {
        hostEdit,           portEdit,         securityCombo,       userEdit,
        passwordEdit,       testButton,       authenticationCombo, providerCombo,
        clientIdEdit,       clientSecretEdit, tenantEdit,          authorizationUrlEdit,
        tokenUrlEdit,       scopesEdit,       signInButton,        listUnsubscribeBox,
        unsubscribeUrlEdit, perMinuteSpin,    perDaySpin,          retriesSpin,
        saveButton,         cancelButton,
    };
    for (std::size_t i = 1; i < std::size(readingOrder); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);
}

void SetupWindow::showSetup()
{
    showSignInStatus();
    bringToFront(*this);
}

QSize SetupWindow::sizeHint() const
{
    // The window's layout as it would be with the whole of the settings in
    // place of their scroll area (whose own hint is capped), and room for
    // its scroll bar.
    const QSize settings = m_settingsArea->widget()->sizeHint();
    const QSize area = m_settingsArea->sizeHint();
    const QSize window = layout()->sizeHint();
    return {window.width() - area.width() + settings.width() + m_settingsArea->verticalScrollBar()->sizeHint().width()
                + 2 * m_settingsArea->frameWidth(),
            window.height() - area.height() + settings.height() + 2 * m_settingsArea->frameWidth()};
}

// An empty text from urlProblem() means it has no objection. Otherwise the focus returns to the
// URL so that it can be corrected at once. Nothing is written to the settings file here;
// writeSettings() does that from the edits.
void SetupWindow::onSave()
{
    const QString problem = listunsubscribe::urlProblem(unsubscribeUrlEdit->text());
    if (!problem.isEmpty()) {
        Application::prompts().message(problem);
        unsubscribeUrlEdit->setFocus();
        return;
    }
    close();
}

// Takes the same way out as a successful Save, so a typed password is kept here too and no edit is
// set back.
void SetupWindow::onCancel()
{
    close();
}

// findText() returns -1 when nothing matches, and the maximum with 0 turns that into "None". So
// "starttls" selects index 1, while an unknown "abc" gives -1 and then 0.
void SetupWindow::setSecurity(const QString& name)
{
    securityCombo->setCurrentIndex(std::max(securityCombo->findText(name, Qt::MatchFixedString), 0));
}

void SetupWindow::keepPassword()
{
    if (passwordEdit->text().isEmpty() || userEdit->text().isEmpty() || usesOAuth())
        return;
    m_passwords.remember(hostEdit->text(), userEdit->text(), passwordEdit->text());
    passwordEdit->clear();
}

// Text still in the edit has to be filed before the lookup, or password() would search without it.
QString SetupWindow::currentPassword()
{
    keepPassword();
    return m_passwords.password(hostEdit->text(), userEdit->text());
}

bool SetupWindow::applyTo(TCustomSmtpClient& client)
{
    // The choices stand in the order of TSmtpSecurity.
    static const TSmtpSecurity security[] = {smtpSecurityNone, smtpStartTls, smtpTls};
    client.Host = hostEdit->text();
    client.Port = portEdit->text();
    client.Security = security[std::clamp(securityCombo->currentIndex(), 0, 2)];
    client.AuthUser = userEdit->text();
    if (usesOAuth())
        return applyToken(client);
    const QString password = currentPassword();
    if (!userEdit->text().isEmpty() && password.isEmpty())
        return false;
    client.Password = password;
    client.OAuthToken.clear();
    return true;
}

QString SetupWindow::host() const
{
    return hostEdit->text();
}

// The URL is passed on even when the box is unchecked, so the receiver has to look at the flag
// first.
listunsubscribe::Options SetupWindow::unsubscribeOptions() const
{
    return {listUnsubscribeBox->isChecked(), unsubscribeUrlEdit->text()};
}

void SetupWindow::onTestSession()
{
    TSyncSmtpCli client;
    if (!applyTo(client))
        return;
    // The wait serves the window: no second test may start inside it.
    testButton->setEnabled(false);
    const QString report = testReport(client);
    testButton->setEnabled(true);
    Application::prompts().message(report);
}

QString SetupWindow::testReport(TSyncSmtpCli& client)
{
    const QString session = SessionTest(client, [this, &client] { return renewSignIn(client); });
    SenderCheck check;
    check.fromAddress = senderAddress ? senderAddress() : QString();
    check.loginUser = client.AuthUser;
    check.smtpHost = client.Host;
    check.nameserver = nameserver;
    const QStringList advice = check.run();
    return advice.isEmpty() ? session : session + QStringLiteral("\n\n") + advice.join(QLatin1Char('\n'));
}

void SetupWindow::closeEvent(QCloseEvent* event)
{
    // Whichever way the window closes, a typed password is kept at once.
    runGuarded([this] { keepPassword(); });
    QWidget::closeEvent(event);
}
