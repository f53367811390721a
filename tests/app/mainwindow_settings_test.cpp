#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "platform/inifile.h"
#include "tests/app/mailerrun.h"
#include "tests/mailing/sendrunsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QByteArray kFirstRunData =
    "[Data]\r\nMailServer=mail.example.invalid\r\nSmtpPort=smtp\r\nFrom=you@example.invalid\r\n"
    "SignOn=\r\nMbxFile=\r\nLstFile=\r\nMtgFile=\r\n"
    "Security=None\r\nAuthUser=\r\nListUnsubscribe=1\r\nUnsubscribeUrl=\r\nMessagesPerMinute=0\r\n"
    "MessagesPerDay=0\r\nRetries=3\r\nAuthentication=Password\r\nOAuthProvider=Google\r\nOAuthClientId=\r\n"
    "OAuthClientSecret=\r\nOAuthTenant=common\r\nOAuthAuthorizationUrl=\r\nOAuthTokenUrl=\r\nOAuthScopes=\r\n"
    "MessageFormat=Plain text\r\n";

// The settings a first run writes, with the place the window system gave it.
QByteArray firstRunSettings(QPoint place)
{
    return "[Window]\r\nTop=" + QByteArray::number(place.y()) + "\r\nLeft=" + QByteArray::number(place.x())
        + "\r\nWidth=531\r\nHeight=406\r\n\r\n" + kFirstRunData;
}

// Where the window system puts the window of a first run.
QPoint systemPlace()
{
    MailerRun run;
    run.start();
    return run.form().pos();
}

} // namespace

TEST(Settings, FirstRunShowsTheDefaultsAndCloseWritesTwentySevenKeysInOrder)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    EXPECT_EQ(f.windowTitle(), "Skyvane Bulk Message Mailer V 1.01");
    EXPECT_EQ(f.size(), QSize(531, 406));
    // Where the window system puts any new window: no fixed place.
    QWidget plain;
    plain.resize(531, 406);
    plain.show();
    EXPECT_EQ(f.pos(), plain.pos());
    const QPoint place = f.pos();
    EXPECT_EQ(formControl<QLineEdit>(*f.setup(), "hostEdit")->text(), "mail.example.invalid");
    EXPECT_NE(formControl<QLineEdit>(*f.setup(), "hostEdit")->text(), kPlaceholderHost);
    EXPECT_EQ(formControl<QLineEdit>(f, "fromEdit")->text(), "you@example.invalid");
    EXPECT_EQ(formControl<QLineEdit>(f, "mailboxEdit")->text(), "");
    EXPECT_EQ(formControl<DoubleClickEdit>(f, "addressFileEdit")->text(), "");
    run.stop();
    EXPECT_EQ(run.dir.read("skyvane-mailer.ini"), firstRunSettings(place));
}

// A first start: empty edits that say what they are for, a display that
// says what to do first, and a log without a failure.
TEST(Settings, AFirstStartSaysWhatToDoFirstAndHasNothingFailed)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    for (const char* name : {"addressFileEdit", "messageFileEdit", "signOnEdit"}) {
        SCOPED_TRACE(name);
        const auto* edit = formControl<QLineEdit>(f, name);
        EXPECT_EQ(edit->text(), "");
        EXPECT_FALSE(edit->placeholderText().isEmpty());
    }
    EXPECT_EQ(formControl<QLineEdit>(f, "signOnEdit")->placeholderText(), "A domain name, or empty");
    EXPECT_TRUE(formControl<QLineEdit>(f, "signOnEdit")->toolTip().contains("domain name"));
    const auto* display = formControl<DisplayArea>(f, "displayArea");
    EXPECT_EQ(display->lines(), QStringList{});
    EXPECT_TRUE(display->placeholderText().startsWith("Welcome! First click SetUp"));
    EXPECT_TRUE(display->placeholderText().contains("Test"));
    EXPECT_EQ(formControl<QLineEdit>(f, "subjectEdit")->text(), "");
    EXPECT_EQ(formControl<QPlainTextEdit>(f, "messageBody")->toPlainText(), "");
    EXPECT_EQ(sendrunsupport::logTexts(run.log()), QStringList{"---- Start ----"});
    run.stop();

    // The second start greets no more.
    MailerRun again;
    again.dir.write("skyvane-mailer.ini", run.dir.read("skyvane-mailer.ini"));
    again.start();
    EXPECT_EQ(formControl<DisplayArea>(again.form(), "displayArea")->placeholderText(), "");
}

TEST(Settings, APreviousRunIsRestoredAndWhatChangedIsWrittenBack)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.ini",
                  "; kept\r\n[Window]\r\nTop=40\r\nLeft=50\r\nWidth=500\r\nHeight=380\r\n"
                  "[Data]\r\nMailServer=smtp.test.invalid\r\nSmtpPort=2525\r\nFrom=me@test.invalid\r\n"
                  "SignOn=Me Myself\r\nMbxFile=/m/in.mbx\r\nLstFile=/l/\xc3\xa4.ema\r\nMtgFile=/m/msg.ems\r\n");
    run.start();
    MainWindow& f = run.form();
    EXPECT_EQ(f.pos(), QPoint(50, 40));
    EXPECT_EQ(f.size(), QSize(500, 380));
    EXPECT_EQ(formControl<QLineEdit>(*f.setup(), "hostEdit")->text(), "smtp.test.invalid");
    EXPECT_EQ(formControl<QLineEdit>(*f.setup(), "portEdit")->text(), "2525");
    EXPECT_EQ(formControl<QLineEdit>(f, "signOnEdit")->text(), "Me Myself");
    EXPECT_EQ(formControl<QLineEdit>(f, "mailboxEdit")->text(), "/m/in.mbx");
    EXPECT_EQ(formControl<DoubleClickEdit>(f, "addressFileEdit")->text(),
              QString::fromUtf8("/l/\xc3\xa4.ema")); // a file name in UTF-8
    EXPECT_EQ(formControl<DoubleClickEdit>(f, "messageFileEdit")->text(), "/m/msg.ems");
    formControl<QLineEdit>(*f.setup(), "hostEdit")->setText("other.test.invalid");
    formControl<QLineEdit>(f, "fromEdit")->setText(QString::fromUtf8("J\xc3\xb6rg@test.invalid"));
    run.stop();
    // The file was read as UTF-8 and is written so.
    const QByteArray written = run.dir.read("skyvane-mailer.ini");
    EXPECT_TRUE(written.startsWith("; kept\r\n[Window]\r\nTop=40\r\nLeft=50\r\nWidth=500\r\nHeight=380\r\n"));
    EXPECT_TRUE(written.contains("\r\nMailServer=other.test.invalid\r\nSmtpPort=2525\r\n"
                                 "From=J\xc3\xb6rg@test.invalid\r\n"));
    EXPECT_TRUE(written.contains("\r\nLstFile=/l/\xc3\xa4.ema\r\n"));
}

TEST(Settings, GarbledFilesGiveDefaultsAndAreWrittenOver)
{
    QByteArray junk(10 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    const QPoint system = systemPlace();
    const struct {
        const char* name;
        QByteArray text;
        QPoint pos;
        QString from;
    } cases[] = {
        {"empty", "", system, "you@example.invalid"},
        {"binary", QByteArray("\0\xff\xfe[Window\0]\r\nTop\0=1\r\n\x1b=\x07", 24), system, "you@example.invalid"},
        {"not numbers", "[Window]\r\nTop=abc\r\nLeft=12x\r\nWidth=\r\n", system, "you@example.invalid"},
        {"other letter case",
         "[WINDOW]\r\ntop=60\r\nLEFT=70\r\n[data]\r\nfrom=a@b.invalid\r\n",
         {70, 60},
         "a@b.invalid"},
        {"10 MB of junk", junk, system, "you@example.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailerRun run;
        run.dir.write("skyvane-mailer.ini", c.text);
        run.start();
        EXPECT_EQ(run.form().pos(), c.pos);
        EXPECT_EQ(formControl<QLineEdit>(run.form(), "fromEdit")->text(), c.from);
        EXPECT_TRUE(run.prompts.asked.isEmpty());
        run.stop();
        const IniFile written(run.programFile("ini"));
        EXPECT_EQ(written.readInteger("Window", "Top", -1), c.pos.y());
        EXPECT_EQ(written.readString("Data", "From", ""), c.from.toLatin1());
        EXPECT_EQ(written.readString("Data", "MbxFile", "missing"), "");
    }
}

// A place or size saved on a larger screen, or garbled, puts the window
// whole on the screen there is now.
TEST(Settings, SavedBoundsBeyondTheScreenAreBroughtOntoIt)
{
    const struct {
        const char* what;
        QByteArray window;
    } cases[] = {
        {"too wide, negative height", "Width=1000000\r\nHeight=-40"},
        {"a place of a larger screen", "Left=1700\r\nTop=1000"},
        {"left of and above the screen", "Left=-3000\r\nTop=-2000\r\nWidth=531\r\nHeight=406"},
        {"larger and beyond", "Left=5000\r\nTop=5000\r\nWidth=4000\r\nHeight=3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailerRun run;
        run.dir.write("skyvane-mailer.ini", "[Window]\r\n" + c.window + "\r\n");
        run.start();
        const QRect screen = run.form().screen()->availableGeometry();
        const QRect frame = run.form().frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_GT(run.form().height(), 0);
    }
}

TEST(Settings, AnUnwritableSettingsFileEndsTheCloseWithTheError)
{
    MailerRun run;
    QDir(run.dir.path()).mkdir("skyvane-mailer.ini"); // neither readable nor replaceable as a file
    run.start();
    run.stop();
    EXPECT_EQ(run.prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"Unable to write to " + run.programFile("ini")});
    EXPECT_TRUE(run.log().endsWith(" Stop\r\n"));
    EXPECT_FALSE(QFile::exists(run.programFile("txt"))); // the working message comes after the settings
}

TEST(Settings, APastedLineBreakAddsNoLineAndSecuritySurvivesTheRestart)
{
    MailerRun run;
    run.start();
    formControl<QComboBox>(*run.form().setup(), "securityCombo")->setCurrentText(QStringLiteral("STARTTLS"));
    formControl<QLineEdit>(run.form(), "fromEdit")->setText("me2@example.com\n[Window]\nTop=-5000");
    formControl<QLineEdit>(run.form(), "signOnEdit")->setCursorPosition(0);
    formControl<QLineEdit>(run.form(), "signOnEdit")->setText("so\r\nSecurity=None");
    run.stop();
    const QByteArray written = run.dir.read("skyvane-mailer.ini");
    EXPECT_EQ(written.count("From="), 1);
    EXPECT_TRUE(written.contains("\r\nFrom=me2@example.com\r\nSignOn=so\r\n"));
    EXPECT_EQ(written.count("Security="), 1);
    EXPECT_EQ(written.count("[Window]"), 1);

    run.start();
    EXPECT_EQ(formControl<QComboBox>(*run.form().setup(), "securityCombo")->currentText(), "STARTTLS");
    EXPECT_EQ(run.form().pos(), systemPlace()); // no Top line came in
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "fromEdit")->text(), "me2@example.com");
}

// The message's format survives the restart beside the working message; a
// format the program does not know reads as plain text.
TEST(Settings, TheMessageFormatSurvivesTheRestart)
{
    MailerRun run;
    run.start();
    QComboBox* format = formControl<QComboBox>(run.form(), "formatBox");
    EXPECT_EQ(format->currentText(), "Plain text");
    EXPECT_EQ(format->accessibleName(), "Message format");
    format->setCurrentText(QStringLiteral("Markdown"));
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText(QStringLiteral("# Title\n\n- item"));
    run.stop();
    EXPECT_TRUE(run.dir.read("skyvane-mailer.ini").contains("\r\nMessageFormat=Markdown\r\n"));

    run.start();
    EXPECT_EQ(formControl<QComboBox>(run.form(), "formatBox")->currentText(), "Markdown");
    EXPECT_EQ(run.form().messageFormat(), MessageFormat::Markdown);
    // The composer offers its Markdown preview while the format is Markdown.
    QToolButton* preview = run.windows->composer->findChild<QToolButton*>(QStringLiteral("PreviewButton"));
    EXPECT_TRUE(preview->isEnabled());
    formControl<QComboBox>(run.form(), "formatBox")->setCurrentText(QStringLiteral("Plain text"));
    EXPECT_FALSE(preview->isEnabled());
    formControl<QComboBox>(run.form(), "formatBox")->setCurrentText(QStringLiteral("Markdown"));
    EXPECT_EQ(run.form().bodyLines(), (QStringList{"# Title", "", "- item"}));
    run.stop();

    QByteArray settings = run.dir.read("skyvane-mailer.ini");
    run.dir.write("skyvane-mailer.ini", settings.replace("MessageFormat=Markdown", "MessageFormat=HTML"));
    run.start();
    EXPECT_EQ(run.form().messageFormat(), MessageFormat::PlainText);
}

TEST(Settings, ALatin1FileIsReadAndWrittenBackByteForByte)
{
    MailerRun run;
    run.start();
    formControl<QLineEdit>(run.form(), "signOnEdit")->setText(QString::fromLatin1("J\xf6rg"));
    run.stop();
    // Written by a first run in UTF-8; an older copy wrote the same in Latin-1.
    QByteArray latin = run.dir.read("skyvane-mailer.ini");
    latin.replace("J\xc3\xb6rg", "J\xf6rg");
    run.dir.write("skyvane-mailer.ini", latin);
    run.start();
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "signOnEdit")->text(), QString::fromLatin1("J\xf6rg"));
    run.stop();
    EXPECT_EQ(run.dir.read("skyvane-mailer.ini"), latin);

    run.start();
    formControl<QLineEdit>(run.form(), "signOnEdit")->setText(QString::fromUtf8("J\xc3\xb6rg \xe2\x82\xac"));
    run.stop();
    EXPECT_TRUE(run.dir.read("skyvane-mailer.ini").contains("\r\nSignOn=J\xc3\xb6rg \xe2\x82\xac\r\n"));
}
