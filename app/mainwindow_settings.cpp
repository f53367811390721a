// The settings file: read into the main window and the setup window at the
// first show, written back at close, key by key in the same order.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/setupwindow.h"
#include "mailing/mailersettings.h"
#include "mailing/messageformat.h"
#include "platform/inifile.h"
#include "platform/widgets/screenfit.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr char kWindow[] = "Window";

} // namespace

void MainWindow::readSettings()
{
    const IniFile ini(settingsFileName);
    // The saved bounds, each with the current one as the default; without a
    // saved place the window system's stands. The window then fits a screen
    // there is now: a place or size saved on a larger screen, or a garbled
    // file, cannot put it out of sight.
    if (!ini.readString(kWindow, "Top", QString()).isEmpty() || !ini.readString(kWindow, "Left", QString()).isEmpty())
        move(ini.readInteger(kWindow, "Left", x()), ini.readInteger(kWindow, "Top", y()));
    resize(ini.readInteger(kWindow, "Width", width()), ini.readInteger(kWindow, "Height", height()));
    keepOnScreen(*this);
    MailerSettings defaults;
    setupWindow->paceDefaults(defaults);
    const MailerSettings s = MailerSettings::read(ini, defaults);
    setupWindow->showSettings(s);
    fromEdit->setText(s.from);
    signOnEdit->setText(s.signOn);
    mailboxEdit->setText(s.mbxFile);
    addressFileEdit->setText(s.lstFile);
    messageFileEdit->setText(s.mtgFile);
    m_attachments.read(ini);
    showAttachments();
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
    m_attachments.write(ini);
}
