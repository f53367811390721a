#include "setupwindow.h"

#include "app/sessiontest.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "transport/syncsmtpcli.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAccessibleName(text);
    return l;
}

// Headings of the example columns: blue and underlined.
QLabel* heading(const char* name, const QString& text, QWidget* parent)
{
    QLabel* l = label(name, text, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

QToolButton* button(const char* name, const QString& text, const char* colour, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAccessibleName(text);
    b->setFixedSize(80, 22);
    b->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QLatin1String(colour)));
    return b;
}

QLineEdit* edit(const char* name, const QString& accessibleName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessibleName);
    return e;
}

} // namespace

SetupWindow::SetupWindow(QWidget* parent) : QWidget(parent), m_passwords(Application::secrets())
{
    setObjectName(QStringLiteral("SetupFrom"));
    setWindowTitle(QStringLiteral("Setup"));
    setGeometry(258, 191, 341, 303);

    GroupBox1 = new QGroupBox(QStringLiteral(" Mail Server Set Up "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    Label1 = label("Label1", QStringLiteral("SMTP Host"), GroupBox1);
    HostEdit = new QLineEdit(QString::fromLatin1(kPlaceholderHost), GroupBox1);
    HostEdit->setObjectName(QStringLiteral("HostEdit"));
    HostEdit->setAccessibleName(QStringLiteral("SMTP Host"));
    Label2 = heading("Label2", QStringLiteral("Examples For SMTP"), GroupBox1);
    // Reserved example names (RFC 2606): they show the form, not a server.
    Label3 = label("Label3", QStringLiteral("smtp.example.com"), GroupBox1);
    Label5 = label("Label5", QStringLiteral("mail.example.net"), GroupBox1);
    Label6 = label("Label6", QStringLiteral("smtp.example.org"), GroupBox1);

    Label4 = label("Label4", QStringLiteral("Port"), GroupBox1);
    PortEdit = new QLineEdit(QStringLiteral("smtp"), GroupBox1);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    PortEdit->setAccessibleName(QStringLiteral("Port"));
    Label7 = heading("Label7", QStringLiteral("Port Example"), GroupBox1);
    Label8 = label("Label8", QStringLiteral("smpt"), GroupBox1);
    Label9 = label("Label9", QStringLiteral("(default for most)"), GroupBox1);

    auto* grid = new QGridLayout(GroupBox1);
    grid->setColumnStretch(0, 197);
    grid->setColumnStretch(1, 73);
    grid->setVerticalSpacing(2);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(HostEdit, 1, 0);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(Label6, 5, 0);
    grid->addWidget(Label4, 0, 1);
    grid->addWidget(PortEdit, 1, 1);
    grid->addWidget(Label7, 2, 1);
    grid->addWidget(Label8, 3, 1);
    grid->addWidget(Label9, 4, 1);
    grid->setRowMinimumHeight(1, 21);
    grid->setRowMinimumHeight(2, 24);

    SecurityLabel = label("SecurityLabel", QStringLiteral("Security"), GroupBox1);
    SecurityCombo = new QComboBox(GroupBox1);
    SecurityCombo->setObjectName(QStringLiteral("SecurityCombo"));
    SecurityCombo->setAccessibleName(QStringLiteral("Security"));
    SecurityCombo->addItems({QStringLiteral("None"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    UserLabel = label("UserLabel", QStringLiteral("User name"), GroupBox1);
    UserEdit = edit("UserEdit", QStringLiteral("User name"), GroupBox1);
    PasswordLabel = label("PasswordLabel", QStringLiteral("Password"), GroupBox1);
    PasswordEdit = edit("PasswordEdit", QStringLiteral("Password"), GroupBox1);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    TestButton = button("TestButton", QStringLiteral("Test"), "black", GroupBox1);
    connect(TestButton, &QToolButton::clicked, this, guarded([this] { TestButtonClick(); }));

    auto* account = new QGridLayout;
    account->setColumnStretch(1, 1);
    account->addWidget(SecurityLabel, 0, 0);
    account->addWidget(SecurityCombo, 0, 1);
    account->addWidget(UserLabel, 1, 0);
    account->addWidget(UserEdit, 1, 1);
    account->addWidget(PasswordLabel, 2, 0);
    account->addWidget(PasswordEdit, 2, 1);
    account->addWidget(TestButton, 2, 2);
    grid->setRowMinimumHeight(6, 8);
    grid->addLayout(account, 7, 0, 1, 2);

    ToolbarButton971 = button("ToolbarButton971", QStringLiteral("Save"), "green", this);
    ToolbarButton972 = button("ToolbarButton972", QStringLiteral("Cancel"), "red", this);
    connect(ToolbarButton971, &QToolButton::clicked, this, guarded([this] { ToolbarButton971Click(); }));
    connect(ToolbarButton972, &QToolButton::clicked, this, guarded([this] { ToolbarButton972Click(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ToolbarButton971);
    buttons->addSpacing(16);
    buttons->addWidget(ToolbarButton972);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
}

void SetupWindow::showSetup()
{
    show();
    raise();
    activateWindow();
}

void SetupWindow::ToolbarButton971Click()
{
    close();
}

void SetupWindow::ToolbarButton972Click()
{
    close();
}

void SetupWindow::SetSecurity(const QString& name)
{
    SecurityCombo->setCurrentIndex(std::max(SecurityCombo->findText(name, Qt::MatchFixedString), 0));
}

void SetupWindow::KeepPassword()
{
    if (PasswordEdit->text().isEmpty() || UserEdit->text().isEmpty())
        return;
    m_passwords.remember(HostEdit->text(), UserEdit->text(), PasswordEdit->text());
    PasswordEdit->clear();
}

QString SetupWindow::Password()
{
    KeepPassword();
    return m_passwords.password(HostEdit->text(), UserEdit->text());
}

bool SetupWindow::ApplyTo(TCustomSmtpClient& client)
{
    const QString password = Password();
    if (!UserEdit->text().isEmpty() && password.isEmpty())
        return false;
    // The choices stand in the order of TSmtpSecurity.
    static const TSmtpSecurity security[] = {smtpSecurityNone, smtpStartTls, smtpTls};
    client.Host = HostEdit->text();
    client.Port = PortEdit->text();
    client.Security = security[std::clamp(SecurityCombo->currentIndex(), 0, 2)];
    client.AuthUser = UserEdit->text();
    client.Password = password;
    return true;
}

void SetupWindow::TestButtonClick()
{
    TSyncSmtpCli client;
    if (!ApplyTo(client))
        return;
    // The wait serves the window: no second test may start inside it.
    TestButton->setEnabled(false);
    const QString report = SessionTest(client);
    TestButton->setEnabled(true);
    Application::prompts().message(report);
}

void SetupWindow::closeEvent(QCloseEvent* event)
{
    // Whichever way the window closes, a typed password is kept at once.
    runGuarded([this] { KeepPassword(); });
    QWidget::closeEvent(event);
}
