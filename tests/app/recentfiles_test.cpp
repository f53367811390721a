#include "app/recentfiles.h"
#include "app/recentmenu.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "tests/app/mailerrun.h"

#include <gtest/gtest.h>

using Slots = QList<QByteArray>;

TEST(RecentFiles, RecordingPutsTheNameFirstAndMarksItsOlderCopy)
{
    const auto padded = [](Slots s) {
        s.resize(recentfiles::kSlots);
        return s;
    };
    Slots ten;
    for (int i = 1; i <= 10; ++i)
        ten.append("/f" + QByteArray::number(i));
    const struct {
        const char* name;
        Slots before;
        QByteArray recorded;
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

TEST(RecentFiles, UpdateOldiesCreatesTheFileBesideTheProgramAndReportsAWriteFailure)
{
    MailerRun run;
    EXPECT_EQ(recentmenu::filePath(), run.dir.path("recentfilez.ini"));
    recentfiles::updateOldies("/Lists/A.ema");
    recentfiles::updateOldies(QString::fromUtf8("/Lists/\xc3\xa4.ema"));
    EXPECT_EQ(run.dir.read("recentfilez.ini"), "[Oldies]\r\n1=/Lists/\xc3\xa4.ema\r\n2=/Lists/A.ema\r\n"
                                               "3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\n9=\r\n10=\r\n");

    QFile::remove(recentmenu::filePath());
    QDir(run.dir.path()).mkdir("recentfilez.ini");
    try {
        recentfiles::updateOldies("/x.ema");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + recentmenu::filePath());
    }
}
