#include "platform/error.h"
#include "platform/fileio.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(FileIo, SplitLinesAcceptsEveryLineEnd)
{
    using L = QList<QByteArray>;
    const struct {
        QByteArray text;
        L lines;
    } cases[] = {
        {"", L{}},
        {"a", L{"a"}},
        {"a\r\nb\r\n", L{"a", "b"}},
        {"a\rb\r", L{"a", "b"}},
        {"a\nb", L{"a", "b"}},
        {"a\r\n\r\nb", L{"a", "", "b"}},
        {"a\n\rb", L{"a", "", "b"}},
        {QByteArray("a\0b\n", 4), L{QByteArray("a\0b", 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileio::splitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(FileIo, JoinLinesEndsEachWithCrLf)
{
    EXPECT_EQ(fileio::joinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(fileio::joinLines({}), "");
}

TEST(FileIo, ReadFailuresNameTheFile)
{
    TempFolder dir;
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.path("missing.txt"), "Cannot open file " + dir.path("missing.txt")},
        {dir.path(), "Cannot open file " + dir.path() + ": not a regular file"},
    };
    for (const auto& [path, error] : cases) {
        try {
            fileio::readFile(path, 1024);
            FAIL() << "no error for " << path.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.text(), error);
        }
    }
}

TEST(FileIo, SaveReplacesWholeAndFailureKeepsTheOldFile)
{
    TempFolder dir;
    const QString path = dir.write("f.txt", "old");
    fileio::saveFile(path, "new text");
    EXPECT_EQ(dir.read("f.txt"), "new text");
    try {
        fileio::saveFile(dir.path("nofolder/f.txt"), "x");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Cannot create file " + dir.path("nofolder/f.txt"));
    }
    {
        // A short write small enough to wait in the file's buffer until the
        // end is caught as well.
        testsupport::FileSizeLimit limit(4);
        EXPECT_THROW(fileio::saveFile(path, "more than four bytes"), AppError);
    }
    EXPECT_EQ(dir.read("f.txt"), "new text");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.txt"}); // no temporary file left
    if (!testsupport::runningAsRoot()) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_THROW(fileio::saveFile(path, "lost"), AppError);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(dir.read("f.txt"), "new text");
    }
}
