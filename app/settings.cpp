// The settings file: read into the main window and the setup window at the
// first show, written back at close, key by key in the same order.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/paths.h"
#include "app/setupwindow.h"
#include "platform/inifile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

namespace {

constexpr char kWindow[] = "Window";
constexpr char kData[] = "Data";

// Defaults for a first run. The host and the sender are reserved names
// (RFC 2606) that reach no real server; the host differs from the setup
// window's own placeholder, so a first run gets as far as trying it.
constexpr char kDefaultMailServer[] = "mail.example.invalid";
constexpr char kDefaultFrom[] = "you@example.invalid";

struct TextSetting {
    const char* key;
    QLineEdit* edit;
    QByteArray defaultValue;
    bool isPath; // stored in the file system's encoding, not the 8-bit code page
};

// The first seven keys of section "Data", in the order they are read and
// written; "Security" and "AuthUser" follow them.
QList<TextSetting> dataSettings(const MainWindow& form)
{
    return {
        {"MailServer", form.setupWindow->hostEdit, kDefaultMailServer, false},
        {"SmtpPort", form.setupWindow->portEdit, "smtp", false},
        {"From", form.fromEdit, kDefaultFrom, false},
        {"SignOn", form.signOnEdit, "Your full name", false},
        {"MbxFile", form.mailboxEdit, "", true},
        {"LstFile", form.addressFileEdit, "c:\\uemp\\emails.ema", true},
        {"MtgFile", form.messageFileEdit, "c:\\uemp\\emailmsg.ems", true},
    };
}

QString decoded(const TextSetting& s, const QByteArray& value)
{
    return s.isPath ? paths::fromStored(value) : QString::fromLatin1(value);
}

QByteArray encoded(const TextSetting& s, const QString& text)
{
    return s.isPath ? paths::toStored(text) : text.toLatin1();
}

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
    for (const TextSetting& s : dataSettings(*this))
        s.edit->setText(decoded(s, ini.readString(kData, s.key, s.defaultValue)));
    setupWindow->setSecurity(QString::fromLatin1(ini.readString(kData, "Security", "None")));
    setupWindow->userEdit->setText(QString::fromLatin1(ini.readString(kData, "AuthUser", "")));
}

void MainWindow::writeSettings()
{
    IniFile ini(settingsFileName);
    ini.writeInteger(kWindow, "Top", y());
    ini.writeInteger(kWindow, "Left", x());
    ini.writeInteger(kWindow, "Width", width());
    ini.writeInteger(kWindow, "Height", height());
    for (const TextSetting& s : dataSettings(*this))
        ini.writeString(kData, s.key, encoded(s, s.edit->text()));
    ini.writeString(kData, "Security", setupWindow->securityCombo->currentText().toLatin1());
    ini.writeString(kData, "AuthUser", setupWindow->userEdit->text().toLatin1());
}
