// The settings file: read into the main window and the setup window at the
// first show, written back at close, key by key in the same order.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/setupwindow.h"
#include "mailing/mailersettings.h"
#include "mailing/messageformat.h"
#include "platform/inifile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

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
    MailerSettings defaults;
    setupWindow->paceDefaults(defaults);
    const MailerSettings s = MailerSettings::read(ini, defaults);
    setupWindow->showSettings(s);
    fromEdit->setText(s.from);
    signOnEdit->setText(s.signOn);
    mailboxEdit->setText(s.mbxFile);
    addressFileEdit->setText(s.lstFile);
    messageFileEdit->setText(s.mtgFile);
    MessageFormat format = MessageFormat::PlainText; // also for a setting it does not know
    messageformat::fromName(s.messageFormat, format);
    setMessageFormat(format);
}

void MainWindow::writeSettings()
{
    IniFile ini(settingsFileName);
    ini.writeInteger(kWindow, "Top", y());
    ini.writeInteger(kWindow, "Left", x());
    ini.writeInteger(kWindow, "Width", width());
    ini.writeInteger(kWindow, "Height", height());
    MailerSettings s;
    setupWindow->takeSettings(s);
    s.from = fromEdit->text();
    s.signOn = signOnEdit->text();
    s.mbxFile = mailboxEdit->text();
    s.lstFile = addressFileEdit->text();
    s.mtgFile = messageFileEdit->text();
    s.messageFormat = messageformat::name(messageFormat());
    s.write(ini);
}
