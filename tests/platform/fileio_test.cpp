#include "platform/error.h"
#include "platform/fileio.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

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

// Bytes are looked at eight at a time: a line end, or a byte that is close
// to one, at every place of a word and across two, splits as in a text of
// characters, which is looked at one by one.
TEST(FileIo, SplitLinesOfBytesFindsLineEndsAtEveryPlace)
{
    const QByteArray ends[] = {"\r", "\n", "\r\n", "\n\r"};
    const QByteArray nearMisses[] = {QByteArray(1, '\0'), "\t", "\x0b", "\x0c", "\x0e", "\x8a", "\x8d", "\xff"};
    for (int size = 0; size <= 20; ++size) {
        for (int at = 0; at <= size; ++at) {
            for (const QByteArray& end : ends) {
                for (const QByteArray& other : nearMisses) {
                    QByteArray text(size, 'a');
                    text.insert(at, end);
                    text.insert(size / 2, other);
                    QList<QByteArray> byChars;
                    for (const QString& line : fileio::splitLines(QString::fromLatin1(text)))
                        byChars.append(line.toLatin1());
                    ASSERT_EQ(fileio::splitLines(text), byChars) << text.toHex().toStdString();
                }
            }
        }
    }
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

namespace {

// The text of the error that reading the file throws, empty when none.
QString readError(const QString& path, qsizetype maxSize)
{
    try {
        fileio::readFile(path, maxSize);
    } catch (const AppError& e) {
        return e.text();
    }
    return QString();
}

} // namespace

TEST(FileIo, OnlyRegularFilesAreReadAndAFifoDoesNotWait)
{
    TempFolder dir;
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("list.ema"));
    ASSERT_FALSE(fifo.isEmpty());
    // Without a writer, an open that waited would never return.
    EXPECT_EQ(readError(fifo, 1024), "Cannot open file " + fifo + ": not a regular file");
    EXPECT_EQ(readError("/dev/zero", 1024), "Cannot open file /dev/zero: not a regular file");
}

TEST(FileIo, AFileLargerThanTheBoundIsRefusedBeforeItIsRead)
{
    TempFolder dir;
    const QString exact = dir.write("exact.txt", QByteArray(1024, 'x'));
    EXPECT_EQ(fileio::readFile(exact, 1024), QByteArray(1024, 'x'));
    EXPECT_EQ(readError(exact, 1023), "Cannot open file " + exact + ": larger than 1023 bytes");
    EXPECT_THROW(fileio::readFile(exact, 1023), fileio::FileTooLargeError);

    // A sparse file of 2 GB takes no room on the disk; reading it would take 2 GB.
    const QString sparse = dir.write("sparse.ems", "");
    ASSERT_TRUE(QFile::resize(sparse, qint64(2) << 30));
    EXPECT_EQ(readError(sparse, qsizetype(256) << 20), "Cannot open file " + sparse + ": larger than 256 MB");
}

// Every way to open a file of the data folder, against everything that can
// stand at its name: a link is never followed (the target stays as it was,
// a dangling link makes no file elsewhere), a FIFO never waits, only a
// regular file is used, and a new file is never one that is there.
TEST(FileIo, TheDataFoldersFilesAreNeverLinksFifosOrOthersFiles)
{
    TempFolder dir;
    TempFolder elsewhere;
    const QString target = elsewhere.write(QStringLiteral("target"), "kept");
    const QString regular = dir.write(QStringLiteral("regular"), "ours");
    const QString link = dir.path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.path(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("made")), dangling));
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("fifo"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString missing = dir.path(QStringLiteral("missing"));

    using A = fileio::DataAccess;
    const QString isLink = QStringLiteral("a symbolic link");
    const QString notRegular = QStringLiteral("not a regular file");
    const struct {
        QString path;
        A access;
        QString reason; // empty: opened
    } cases[] = {
        {regular, A::Read, ""},
        {regular, A::Append, ""},
        {regular, A::CreateNew, "File exists"},
        {link, A::Read, isLink},
        {link, A::Append, isLink},
        {link, A::CreateNew, isLink},
        {dangling, A::Read, isLink},
        {dangling, A::Append, isLink},
        {dangling, A::CreateNew, isLink},
        {fifo, A::Read, notRegular},
        {fifo, A::Append, notRegular},
        {fifo, A::CreateNew, "File exists"},
        {missing, A::Read, "No such file or directory"},
        {dir.path("new"), A::CreateNew, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(int(c.access)));
        const fileio::DataFile file = fileio::openDataFile(c.path, c.access);
        if (file.fd >= 0)
            ::close(file.fd);
        EXPECT_EQ(file.fd >= 0, c.reason.isEmpty());
        EXPECT_EQ(file.refusal, c.reason.isEmpty() ? QString() : "Cannot use " + c.path + ": " + c.reason);
        EXPECT_EQ(file.symbolicLink, c.reason == isLink);
    }
    EXPECT_EQ(elsewhere.read(QStringLiteral("target")), "kept");
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"target"});

    // Read whole, a missing file is empty and a refused one says why.
    EXPECT_EQ(fileio::readDataFile(regular, 16), "ours");
    EXPECT_EQ(fileio::readDataFile(missing, 16), "");
    EXPECT_THROW(fileio::readDataFile(link, 16), AppError);
    EXPECT_THROW(fileio::readDataFile(regular, 2), fileio::FileTooLargeError);
}

// The folder itself is checked once, before its files are opened by path.
TEST(FileIo, TheDataFolderIsAFolderAndNoLink)
{
    TempFolder dir;
    const QString file = dir.write(QStringLiteral("file"), "");
    const QString link = dir.path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(dir.path(QString()), link));
    EXPECT_EQ(fileio::dataFolderRefusal(dir.path(QString())), QString());
    EXPECT_EQ(fileio::dataFolderRefusal(link), "Cannot use " + link + ": a symbolic link");
    EXPECT_EQ(fileio::dataFolderRefusal(file), "Cannot use " + file + ": not a folder");
    EXPECT_EQ(fileio::dataFolderRefusal(dir.path("none")),
              "Cannot use " + dir.path("none") + ": No such file or directory");
}
