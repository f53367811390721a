#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/recentfiles.h"
#include "platform/inifile.h"
#include "tests/app/mailerrun.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

// Opens and closes the "&File" menu, as a user looking at it.
void openFileMenu(MailerRun& run)
{
    formControl<QMenu>(run.form(), "fileMenu")->popup(QPoint());
    formControl<QMenu>(run.form(), "fileMenu")->hide();
}

QStringList items(MailerRun& run)
{
    QStringList texts;
    for (const QAction* a : formControl<QMenu>(run.form(), "recentFilesMenu")->actions())
        texts.append(a->text());
    return texts;
}

void clickItem(MailerRun& run, int k)
{
    formControl<QMenu>(run.form(), "recentFilesMenu")->actions().at(k - 1)->trigger();
}

// The values of slots 1 to 11 as the file holds them.
QStringList stored()
{
    const IniFile ini(recentfiles::filePath());
    QStringList values;
    for (int k = 1; k <= 11; ++k)
        values.append(ini.readString("Oldies", QString::number(k), ""));
    return values;
}

// The slot values padded with empty ones to eleven.
QStringList padded(QStringList values)
{
    values.resize(11);
    return values;
}

} // namespace

TEST(RecentFilesMenu, ElevenFilesRecordedKeepTenAndShowNine)
{
    MailerRun run;
    run.start();
    QStringList files;
    for (int i = 1; i <= 11; ++i) {
        // Names keep their letter case, in the file and in the menu.
        files.prepend(run.dir.write(QStringLiteral("List%1.EMA").arg(i), ""));
        run.form().recordRecentFile(files.first());
    }
    openFileMenu(run);
    QStringList expected;
    for (int k = 1; k <= 9; ++k)
        expected.append(QStringLiteral("&%1 ").arg(k) + files[k - 1]);
    EXPECT_EQ(items(run), expected);
    EXPECT_EQ(stored(), padded(files.mid(0, 10)));
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
}

TEST(RecentFilesMenu, AnEntryOpensWhatItsExtensionSaysAndMovesToTheTop)
{
    MailerRun run;
    run.start();
    const QString list = run.dir.write("list.ema", "a@x\r\nb@x\r\n");
    const QString message = run.dir.write("note.ems", "Hello\r\nbody\r\n");
    const QString mailbox = run.dir.write("in.mbx", "");
    const QString other = run.dir.write("other.ema", "");
    for (const QString& f : {other, mailbox, message, list})
        run.form().recordRecentFile(f);
    const QString listEdit = formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text();
    const QString messageEdit = formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->text();
    openFileMenu(run);
    ASSERT_EQ(items(run).size(), 4);

    // The mailbox in slot 3 opens nothing; its old place becomes "kill me"
    // until the next rebuild closes the gap.
    clickItem(run, 3);
    EXPECT_EQ(run.form().addresses().count(), 0);
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "");
    EXPECT_EQ(stored(), padded({mailbox, list, message, "kill me", other}));
    openFileMenu(run);
    EXPECT_EQ(items(run), (QStringList{"&1 " + mailbox, "&2 " + list, "&3 " + message, "&4 " + other}));
    EXPECT_EQ(stored(), padded({mailbox, list, message, other}));

    clickItem(run, 3);
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Hello");
    clickItem(run, 3); // the list, now in slot 3 of the file though item 3 of the menu showed it in 2
    EXPECT_EQ(run.form().addresses().count(), 2);
    EXPECT_EQ(stored(), padded({list, message, mailbox, "kill me", "kill me", other}));
    // The edits name the files that were opened; the mailbox changed neither.
    EXPECT_NE(listEdit, list);
    EXPECT_NE(messageEdit, message);
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), list);
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->text(), message);
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
}

TEST(RecentFilesMenu, ADeletedFileDropsOutOfTheMenuAndTheFile)
{
    MailerRun run;
    run.start();
    const QString a = run.dir.write("a.ema", "");
    const QString b = run.dir.write("b.ems", "");
    const QString c = run.dir.write("c.mbx", "");
    for (const QString& f : {a, b, c})
        run.form().recordRecentFile(f);
    ASSERT_TRUE(QFile::remove(b));

    openFileMenu(run);
    EXPECT_EQ(items(run), (QStringList{"&1 " + c, "&2 " + a}));
    EXPECT_EQ(stored(), padded({c, a}));
    // Closing the gap writes the always empty "11" as well.
    EXPECT_TRUE(run.dir.read("recentfilez.ini").endsWith("\r\n10=\r\n11=\r\n"));
}

TEST(RecentFilesMenu, WithoutAFileThePlaceholderGoesAndNothingComes)
{
    MailerRun run;
    run.start();
    EXPECT_EQ(items(run), QStringList{"Click"});
    formControl<QMenu>(run.form(), "recentFilesMenu")->popup(QPoint());
    formControl<QMenu>(run.form(), "recentFilesMenu")->hide();
    EXPECT_EQ(items(run), QStringList{});
    EXPECT_EQ(formControl<QAction>(run.form(), "recentFilesPlaceholder"), nullptr);
    EXPECT_FALSE(QFile::exists(recentfiles::filePath()));
}

TEST(RecentFilesMenu, AnEntryWhoseSlotEmptiedMeanwhileShowsTheOpenDialogAndOnlyRecords)
{
    MailerRun run;
    run.start();
    run.form().recordRecentFile(run.dir.write("a.ema", "a@x\r\n"));
    openFileMenu(run);
    // Another copy of the program, say, has emptied the list.
    ASSERT_TRUE(QFile::remove(recentfiles::filePath()));

    const QString chosen = run.dir.write("chosen.ema", "c@x\r\n");
    run.prompts.files = {chosen, QString()};
    clickItem(run, 1);
    ASSERT_EQ(run.prompts.asked.size(), 1);
    EXPECT_EQ(run.prompts.asked[0].kind, Kind::OpenFile);
    EXPECT_EQ(run.prompts.asked[0].options.title, run.form().openDialogOptions().title);
    EXPECT_EQ(stored(), padded({chosen}));
    EXPECT_EQ(run.form().addresses().count(), 0);

    // A cancelled dialog records nothing.
    ASSERT_TRUE(QFile::remove(recentfiles::filePath()));
    clickItem(run, 1);
    EXPECT_FALSE(QFile::exists(recentfiles::filePath()));
}

TEST(RecentFilesMenu, AFileThatCannotBeWrittenEndsTheRebuildWithTheErrorBox)
{
    MailerRun run;
    run.start();
    const QString a = run.dir.write("a.ema", "");
    const QString gone = run.dir.write("gone.ema", "");
    const QString b = run.dir.write("b.ema", "");
    for (const QString& f : {a, gone, b})
        run.form().recordRecentFile(f);
    ASSERT_TRUE(QFile::remove(gone));
    const QByteArray before = run.dir.read("recentfilez.ini");
    {
        testsupport::FileSizeLimit limit(16);
        openFileMenu(run);
    }
    EXPECT_EQ(run.prompts.texts(Kind::Error), QStringList{"Unable to write to " + recentfiles::filePath()});
    EXPECT_EQ(items(run), QStringList{"&1 " + b});
    EXPECT_EQ(run.dir.read("recentfilez.ini"), before);
}

TEST(RecentFilesMenu, AnOpenedEntryNamesItsFileSoSaveWritesBackToItAndTheSettingsKeepIt)
{
    MailerRun run;
    run.start();
    const QByteArray listA = "a1@x.org\r\na2@x.org\r\n";
    const QByteArray listB = "b1@x.org\r\n";
    const QByteArray messageB = "Subject B\r\nbody B";
    const QString a = run.dir.write("a.ema", listA);
    const QString b = run.dir.write("b.ema", listB);
    const QString msgA = run.dir.write("a.ems", "Subject A\r\nbody A");
    const QString msgB = run.dir.write("b.ems", messageB);
    // A, then B, through the open dialogs: the edits name B.
    run.prompts.files = {a, msgA, b, msgB};
    for (int i = 0; i < 2; ++i) {
        run.form().onLoadAddressFile();
        run.form().onLoadMessageFile();
    }
    ASSERT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), b);
    ASSERT_EQ(stored(), padded({msgB, b, msgA, a}));

    openFileMenu(run);
    clickItem(run, 4); // Recent > a.ema
    EXPECT_EQ(entriesOf(run.form().addresses()), (QList<QByteArray>{"a1@x.org", "a2@x.org"}));
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), a);
    openFileMenu(run);
    clickItem(run, 4); // Recent > a.ems, moved down by a.ema
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Subject A");
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->text(), msgA);

    // Save writes to the files that are loaded: A's changed on disk
    // meanwhile, and Save puts the loaded text back; B's stay as they were.
    run.dir.write("a.ema", "changed\r\n");
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Subject A, edited");
    run.form().onSaveAddressFile();
    run.form().onSaveMessageFile();
    EXPECT_EQ(run.dir.read("a.ema"), listA);
    EXPECT_EQ(run.dir.read("a.ems"), "Subject A, edited\r\nbody A");
    EXPECT_EQ(run.dir.read("b.ema"), listB);
    EXPECT_EQ(run.dir.read("b.ems"), messageB);
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});

    run.stop();
    const IniFile settings(run.programFile("ini"));
    EXPECT_EQ(settings.readString("Data", "LstFile", ""), QFile::encodeName(a));
    EXPECT_EQ(settings.readString("Data", "MtgFile", ""), QFile::encodeName(msgA));
}

TEST(RecentFilesMenu, AnEntryThatFailsToLoadSaysSoAndOffersToLeaveTheMenu)
{
    const struct {
        const char* name;
        const char* file;
        bool remove; // the answer to the offer
    } cases[] = {
        {"address file, kept", "gone.ema", false},
        {"address file, removed", "gone.ema", true},
        {"message file, removed", "gone.ems", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailerRun run;
        run.start();
        const QString kept = run.dir.write("kept.ema", "k@x.org\r\n");
        const QString gone = run.dir.write(c.file, "g@x.org\r\n");
        for (const QString& f : {kept, gone})
            run.form().recordRecentFile(f);
        openFileMenu(run);
        ASSERT_TRUE(QFile::remove(gone)); // after the menu was built
        run.prompts.answers = {c.remove};
        clickItem(run, 1);

        const QString offer = "Remove " + gone + " from the Recent Files menu?";
        if (QString(c.file).endsWith(".ema")) {
            EXPECT_EQ(run.prompts.allTexts(), (QStringList{"Cannot open file " + gone, offer}));
            EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(),
                      (QStringList{"Loading from file", "Loading from file failed"}));
            EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), gone);
        } else {
            EXPECT_EQ(run.prompts.allTexts(), QStringList{offer});
            EXPECT_TRUE(run.log().contains("LoadEMailMessage failed: Cannot open file " + gone.toUtf8()));
            EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->text(), gone);
        }
        // Clicked, the entry moved to the top, its old place marked; the
        // offer takes it out of the list altogether.
        EXPECT_EQ(stored(), c.remove ? padded({"kill me", kept}) : padded({gone, "kill me", kept}));
    }
}
