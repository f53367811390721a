#include "platform/error.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(IniFile, MissingFileReadsAsEmptyAndWriteCreatesTheWindowsLayout)
{
    TempFolder dir;
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readString("Data", "From", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Window", "Top", 147), 147);
    ini.writeInteger("Window", "Top", 10);
    ini.writeString("Window", "Left", "20");
    ini.writeString("Data", "LstFile", "c:\\uemp\\emails.ema");
    EXPECT_EQ(dir.read("s.ini"), "[Window]\r\nTop=10\r\nLeft=20\r\n\r\n[Data]\r\nLstFile=c:\\uemp\\emails.ema\r\n");
    IniFile again(dir.path("s.ini"));
    EXPECT_EQ(again.readString("data", "LSTFILE", ""), "c:\\uemp\\emails.ema");
    EXPECT_EQ(again.readInteger("WINDOW", "top", 0), 10);
}

TEST(IniFile, WritingOneKeyKeepsEveryOtherLine)
{
    TempFolder dir;
    const QByteArray text = "; comment\n[Other]\nx = 1\n\n[data]\nFROM=a@b\ngarbage line\n";
    dir.write("s.ini", text);
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readString("Data", "From", ""), "a@b");
    EXPECT_EQ(ini.readString("Other", "X", ""), "1");
    ini.writeString("Data", "From", "c@d");
    ini.writeString("Data", "SignOn", "Me");
    // FROM is replaced where it stood and takes the caller's spelling; SignOn goes below the
    // garbage line, at the section's end.
    EXPECT_EQ(dir.read("s.ini"),
              "; comment\r\n[Other]\r\nx = 1\r\n\r\n[data]\r\nFrom=c@d\r\ngarbage line\r\nSignOn=Me\r\n");
}

TEST(IniFile, GarbledValuesGiveDefaults)
{
    TempFolder dir;
    // The length is given because the text holds a NUL, where a constructor that gets only the
    // pointer would stop.
    QByteArray text("[Window]\r\nTop=abc\r\nLeft=12x\r\nWidth=\r\nHeight=-5\r\n\0\xff\x01=\x02\r\n", 52);
    dir.write("s.ini", text);
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readInteger("Window", "Top", 147), 147);
    // Digits followed by other text are no number: 12x gives 224, not 12.
    EXPECT_EQ(ini.readInteger("Window", "Left", 224), 224);
    EXPECT_EQ(ini.readInteger("Window", "Width", 531), 531);
    EXPECT_EQ(ini.readInteger("Window", "Height", 406), -5);
}

TEST(IniFile, LargeGarbageFileIsReadAndKept)
{
    TempFolder dir;
    QByteArray junk(10 * 1024 * 1024, '\0');
    // 251 is prime and does not divide 7919, so the bytes run through 0 to 250 and repeat, with
    // line breaks, brackets and equals signs among them.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 251);
    dir.write("s.ini", junk);
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readString("Data", "From", "dflt"), "dflt");
    ini.writeString("Data", "From", "x@y");
    EXPECT_EQ(IniFile(dir.path("s.ini")).readString("Data", "From", ""), "x@y");
}

TEST(IniFile, UnwritableTargetRaisesUnableToWrite)
{
    TempFolder dir;
    // A path below a plain file cannot be created, not even by root.
    dir.write("blocker", "x");
    const QString path = dir.path("blocker/s.ini");
    IniFile ini(path);
    try {
        ini.writeString("Data", "From", "new");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Unable to write to " + path);
    }
    EXPECT_EQ(dir.read("blocker"), "x");
}

TEST(IniFile, ALineBreakOrNulInANameOrValueIsRefusedAndTheOtherKeysAreWritten)
{
    TempFolder dir;
    dir.write("s.ini", "[Data]\r\nSecurity=STARTTLS\r\nFrom=old@x\r\n");
    IniFile ini(dir.path("s.ini"));
    // Written as they are, these would break out of their line: the first would add a Window
    // section with its own Top.
    const struct {
        QString section, key, value;
    } refused[] = {
        {"Data", "From", "me2@example.com\n[Window]\nTop=-5000"},
        {"Data", "From", "a\rSecurity=None"},
        {"Data", "From", QStringLiteral("a") + QChar(0) + "b"},
        {"Data", "Security\n", "None"},
        {"Data]\r\n[Window", "Top", "1"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.value.toStdString();
    EXPECT_TRUE(ini.writeString("Data", "SignOn", "so"));
    EXPECT_EQ(dir.read("s.ini"), "[Data]\r\nSecurity=STARTTLS\r\nFrom=old@x\r\nSignOn=so\r\n");
}

TEST(IniFile, TheFirstOfTwoEqualKeysWins)
{
    TempFolder dir;
    dir.write("s.ini", "[Data]\r\nSignOn=so\r\nsignon=second\r\n[Other]\r\nSignOn=other\r\n");
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readString("Data", "SignOn", ""), "so");
    // Only the first match is rewritten; the duplicate below it and the same key in another
    // section stay.
    ini.writeString("Data", "SIGNON", "new");
    EXPECT_EQ(dir.read("s.ini"), "[Data]\r\nSIGNON=new\r\nsignon=second\r\n[Other]\r\nSignOn=other\r\n");
}

TEST(IniFile, ALatin1FileStaysLatin1UntilAValueNeedsUtf8)
{
    TempFolder dir;
    const QByteArray latin = "[Data]\r\nSignOn=J\xf6rg \xa0\r\nFrom=a@b\r\n";
    dir.write("s.ini", latin);
    IniFile ini(dir.path("s.ini"));
    EXPECT_EQ(ini.readString("Data", "SignOn", ""), QString::fromLatin1("J\xf6rg \xa0")); // no-break space kept
    ini.writeString("Data", "From", "a@b");
    EXPECT_EQ(dir.read("s.ini"), latin);
    // Latin-1 has no euro sign, so the whole file changes encoding: the untouched SignOn line goes
    // from F6 to C3 B6 and from A0 to C2 A0.
    ini.writeString("Data", "From", QString::fromUtf8("\xe2\x82\xac@b"));
    EXPECT_EQ(dir.read("s.ini"), "[Data]\r\nSignOn=J\xc3\xb6rg \xc2\xa0\r\nFrom=\xe2\x82\xac@b\r\n");
    EXPECT_EQ(IniFile(dir.path("s.ini")).readString("Data", "SignOn", ""), QString::fromLatin1("J\xf6rg \xa0"));
}
