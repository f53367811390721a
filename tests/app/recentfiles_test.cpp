// The recent-files list: recording, and the walk that builds the menu.
#include "app/recentfiles.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "tests/app/mailerrun.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Slots = QStringList;

// Checks the list operation alone, without a file. An older copy is overwritten with "kill me"
// rather than taken out, so the names below it move down one slot as they would for a new name:
// recording /C over /A, /B, /C, /D leaves /D in slot 5.
TEST(RecentFiles, RecordingPutsTheNameFirstAndMarksItsOlderCopy)
{
    // The result has kSlots entries however few names there are, so the short expected lists are
    // filled up with null strings, which compare equal to empty ones.
    const auto padded = [](Slots s) {
        s.resize(recentfiles::kSlots);
        return s;
    };
    // A full list: a new name pushes /f1 to /f9 down one slot and leaves no room for /f10.
    Slots ten;
    for (int i = 1; i <= 10; ++i)
        ten.append("/f" + QString::number(i));
    const struct {
        const char* name;
        Slots before;
        QString recorded;
        Slots after;
    } cases[] = {
        {"into an empty list", {}, "/a.ema", {"/a.ema"}},
        {"already third", {"/A", "/B", "/C", "/D"}, "/C", {"/C", "/A", "/B", "kill me", "/D"}},
        {"already first", {"/A", "/B"}, "/A", {"/A", "kill me", "/B"}},
        {"letter case counts", {"/l/a.ema"}, "/L/A.ema", {"/L/A.ema", "/l/a.ema"}},
        {"the tenth drops out", ten, "/new", Slots{"/new"} + ten.mid(0, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recentfiles::recorded(c.before, c.recorded), padded(c.after)) << c.name;
}

TEST(RecentFiles, RecordingCreatesTheFileBesideTheProgramAndReportsAWriteFailure)
{
    // Must exist before filePath() is asked, as the expected path lies in this run's own folder.
    MailerRun run;
    EXPECT_EQ(recentfiles::filePath(), run.dir.path("recentfilez.ini"));
    recentfiles::record("/Lists/A.ema");
    recentfiles::record(QString::fromUtf8("/Lists/\xc3\xa4.ema"));
    // Compared byte for byte: the newest name comes first, the umlaut stays as its two UTF-8
    // bytes, and the unused slots up to 10 are written out empty.
    EXPECT_EQ(run.dir.read("recentfilez.ini"),
              "[Oldies]\r\n1=/Lists/\xc3\xa4.ema\r\n2=/Lists/A.ema\r\n"
              "3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n");

    // A folder now has the file's name, so the write has to fail, and the error must name that
    // path.
    QFile::remove(recentfiles::filePath());
    QDir(run.dir.path()).mkdir("recentfilez.ini");
    try {
        recentfiles::record("/x.ema");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + recentfiles::filePath());
    }
}

TEST(RecentFiles, ForgettingANameTakesEveryCopyOutAndClosesTheGaps)
{
    MailerRun run;
    // Recording /x.ema a second time turns its older copy into the mark, which is how "kill me"
    // gets into the list.
    for (const char* name : {"/z.ema", "/x.ema", "/y.ems", "/x.ema", "/x.emaa"})
        recentfiles::record(name);
    // /x.emaa, /x.ema, /y.ems, kill me, /z.ema
    recentfiles::forget("/x.ema");
    // Names are compared whole, so /x.emaa stays. The mark is not a copy of the name and stays as
    // well, moving up from slot 4 to 3. Removing an entry also leaves an empty line for slot 11.
    EXPECT_EQ(run.dir.read("recentfilez.ini"),
              "[Oldies]\r\n1=/x.emaa\r\n2=/y.ems\r\n3=kill me\r\n4=/z.ema\r\n"
              "5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n11=\r\n");
    recentfiles::forget("/not/listed.ema"); // changes nothing
    EXPECT_TRUE(run.dir.read("recentfilez.ini").startsWith("[Oldies]\r\n1=/x.emaa\r\n2=/y.ems\r\n"));
}

using testsupport::TempFolder;

namespace {

using Entries = QList<std::pair<int, QString>>;

// Gathers what the walk hands to its callback, in the order of the calls, with the slot number
// each path had at that moment.
Entries collect(IniFile& ini)
{
    Entries entries;
    recentfiles::collectEntries(ini, [&](int slot, const QString& path) { entries.append({slot, path}); });
    return entries;
}

// Builds the exact file text, numbering from 1. The expected text must therefore list the empty
// slots too, including the 11th where a removal has written one.
QByteArray oldies(const QList<QByteArray>& values)
{
    QByteArray text = "[Oldies]\r\n";
    for (qsizetype i = 0; i < values.size(); ++i)
        text += QByteArray::number(i + 1) + '=' + values[i] + "\r\n";
    return text;
}

} // namespace

TEST(RecentMenu, MissingFilesAndKillMeLeaveTheFileAndTheSlotsBelowMoveUp)
{
    TempFolder dir;
    const QByteArray a = dir.write("a.ema", "").toUtf8();
    const QByteArray b = dir.write("B.EMS", "").toUtf8();
    const QByteArray c = dir.write("c.mbx", "").toUtf8();
    const QByteArray gone = dir.path("gone.ema").toUtf8();
    // Slot 2 is emptied twice, of the mark and then of the first missing file, before B.EMS
    // arrives there and is reported as 2. Removing the second missing file brings the empty slot
    // up to 3, and c.mbx ends in slot 4 after three removals.
    dir.write("recentfilez.ini", oldies({a, "kill me", gone, b, gone + "2", "", c}));

    IniFile ini(dir.path("recentfilez.ini"));
    EXPECT_EQ(collect(ini), Entries({{1, a}, {2, b}}));
    // The first empty slot ends the walk: what stands below it is left alone.
    EXPECT_EQ(dir.read("recentfilez.ini"), oldies({a, b, "", c, "", "", "", "", "", "", ""}));
}

TEST(RecentMenu, NineOfTenAreShownAndAFullListOfExistingFilesIsNotRewritten)
{
    TempFolder dir;
    QList<QByteArray> values;
    Entries expected;
    // All ten files exist, so the tenth is left out for its position alone and not for being
    // missing.
    for (int i = 1; i <= 10; ++i) {
        values.append(dir.write(QStringLiteral("f%1.ema").arg(i), "").toUtf8());
        if (i <= 9)
            expected.append({i, values.last()});
    }
    dir.write("recentfilez.ini", oldies(values));
    IniFile ini(dir.path("recentfilez.ini"));
    EXPECT_EQ(collect(ini), expected);
    // A rewrite after a removal would have added the empty 11th line, so equal bytes show that
    // nothing was taken out.
    EXPECT_EQ(dir.read("recentfilez.ini"), oldies(values));
}

TEST(RecentMenu, NoFileGivesNoEntriesAndCreatesNothing)
{
    TempFolder dir;
    IniFile ini(dir.path("recentfilez.ini"));
    EXPECT_TRUE(collect(ini).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path("recentfilez.ini")));
}

TEST(RecentMenu, AFailedWriteEndsTheWalkAfterTheEntriesBeforeIt)
{
    TempFolder dir;
    const QByteArray a = dir.write("a.ema", "").toUtf8();
    // The first entry needs no write. The mark in slot 2 does, as it has to be removed, so the
    // walk fails there and never reaches the second copy of the path.
    const QString path = dir.write("recentfilez.ini", oldies({a, "kill me", a}));
    IniFile ini(path);
    // Once read, the file becomes a folder, which cannot be written over.
    ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path));
    // Declared outside the try block, and filled without collect(), so that the entries delivered
    // before the exception can still be checked.
    Entries entries;
    try {
        recentfiles::collectEntries(ini, [&](int slot, const QString& p) { entries.append({slot, p}); });
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + path);
    }
    EXPECT_EQ(entries, Entries({{1, a}}));
}

TEST(RecentMenu, CaptionsShowThePathAsStored)
{
    // The leading ampersand makes the slot digit the menu's shortcut key. Each ampersand in the
    // path is doubled so that the menu shows it instead of taking it for another shortcut: two in
    // a row become four.
    EXPECT_EQ(recentfiles::caption(3, "/home/Me/Clients.ema"), "&3 /home/Me/Clients.ema");
    EXPECT_EQ(recentfiles::caption(9, "/tmp/R&D/a&&b.ems"), "&9 /tmp/R&&D/a&&&&b.ems");
}

TEST(RecentMenu, TheExtensionDecidesWhatAnEntryOpens)
{
    using recentfiles::EntryKind;
    // The last extension of the file name counts, in any letter case. Thus list.ema.bak is Other,
    // a dot in a folder name does not matter, and a name that is nothing but .ems is still a
    // message file.
    const std::pair<const char*, EntryKind> cases[] = {
        {"/x/list.ema", EntryKind::AddressFile},
        {"/x/LIST.EMA", EntryKind::AddressFile},
        {"/x/people.csv", EntryKind::AddressFile},
        {"/x/PEOPLE.TSV", EntryKind::AddressFile},
        {"/x/msg.Ems", EntryKind::MessageFile},
        {"/x/.ems", EntryKind::MessageFile},
        {"/x/box.mbx", EntryKind::Other},
        {"/x/list.ema.bak", EntryKind::Other},
        {"/x.ema/noext", EntryKind::Other},
        {"/x/noext", EntryKind::Other},
        {"", EntryKind::Other},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(recentfiles::entryKind(path), kind) << path;
}
