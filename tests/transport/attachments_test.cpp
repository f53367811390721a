// Messages with attachments, sent to a real server (aiosmtpd on loopback)
// and read back with a standard MIME parser (Python's email package).
#include "clientevents.h"
#include "tests/support/strictmail.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;
using testsupport::TlsSmtpd;

// Sends messages with files attached and compares what comes back with what went in, down to the
// byte. The fixture opens a session to its own server. A test sets the files and the body handler
// on the client first, then calls send() for the stored message. The layout is checked line by
// line once, the content through Python parsers. The last tests cover the checks made when the
// list is assigned, and failures in the middle of a transfer, after which the session must be
// opened anew.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The body comes from OnGetData here, so a test that sends must hook it before send().
class AttachmentsTest : public ::testing::Test {
protected:
    // Declared before the client, so that it is destroyed after it and outlives the session.
    TlsSmtpd server{TlsSmtpd::plainOptions()};
    TempFolder folder;
    TSyncSmtpCli client;

    void SetUp() override
    {
        aim(client, server.port());
        client.HdrFrom = QStringLiteral("a@test");
        client.HdrTo = QStringLiteral("b@test");
        client.HdrSubject = QStringLiteral("files");
        ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
    }

    // Sends one message and returns what the server stored.
    QByteArray send()
    {
        // Without this count a failed send would return the message before it, and the checks
        // would run on the wrong one.
        const qsizetype before = server.messages().size();
        EXPECT_TRUE(client.SendMailSync()) << client.ErrorMessage().toStdString();
        const QList<QByteArray> messages = server.messages();
        return messages.size() > before ? messages.last() : QByteArray();
    }
};

TEST_F(AttachmentsTest, TheMultipartMessageLineByLine)
{
    // The second file lies in a subfolder to show that the message names it "b.bin", without its
    // folder.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    // 45 bytes make exactly one base64 line of 60 characters. 46 bytes make 64 characters, so the
    // second file needs another line with the last 4, which end in "==".
    const QByteArray first = randomBytes(45), second = randomBytes(46);
    client.SetEmailFiles(
        {folder.write(QStringLiteral("a.bin"), first), folder.write(QStringLiteral("sub/b.bin"), second)});
    client.OnGetData = bodyOf({"hello"});
    const QByteArray message = send();

    const QRegularExpression boundaryLine(QStringLiteral("\r\n\tboundary=\"(= Multipart Boundary \\d{10})\"\r\n"));
    const QRegularExpressionMatch match = boundaryLine.match(QString::fromLatin1(message));
    ASSERT_TRUE(match.hasMatch()) << message.constData();
    const QByteArray b = match.captured(1).toLatin1();
    const QByteArray second64 = second.toBase64();
    ASSERT_EQ(first.toBase64().size(), 60);

    // The first two entries belong to the message's header and the others start at the empty line
    // after it. The two pieces are compared separately below, because the encoding, Date and
    // Message-ID lines stand between them.
    const QByteArrayList expected = {
        "Content-Type: multipart/mixed;",
        "\tboundary=\"" + b + "\"",
        "", // after the Date and Message-ID lines
        "This is a multipart MIME message.",
        "",
        "--" + b,
        "Content-Type: text/plain; charset=\"utf-8\"",
        "Content-Transfer-Encoding: quoted-printable",
        "",
        "hello",
        "",
        "--" + b,
        "Content-Type: application/octet-stream;",
        "\tname=\"a.bin\"",
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        "\tfilename=\"a.bin\"",
        "",
        first.toBase64(),
        "",
        "--" + b,
        "Content-Type: application/octet-stream;",
        "\tname=\"b.bin\"",
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        "\tfilename=\"b.bin\"",
        "",
        second64.left(60),
        second64.mid(60),
        "",
        "--" + b + "--",
        "",
    };
    QByteArrayList lines = message.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 4), QByteArrayList({"From: a@test", "To: b@test", "Subject: files", "Mime-Version: 1.0"}));
    // A multipart message is 7-bit as a whole: its text part is quoted-printable.
    EXPECT_EQ(lines[6], "Content-Transfer-Encoding: 7bit");
    EXPECT_TRUE(lines[7].startsWith("Date: ") && lines[8].startsWith("Message-ID: ")) << message.constData();
    EXPECT_EQ(lines.mid(4, 2), expected.mid(0, 2));
    EXPECT_EQ(lines.mid(9), expected.mid(2));
    // This checks the sample itself: the second base64 line is the short, padded one the test is
    // about.
    EXPECT_EQ(second64.mid(60).size(), 4);
    EXPECT_TRUE(second64.endsWith("=="));
}

TEST_F(AttachmentsTest, AStandardParserGetsEveryFileBackByteForByte)
{
    QMap<QString, QByteArray> files;
    // Sizes 1, 2 and 3 go through the three base64 paddings, 44 to 46 lie around one full line, 90
    // fills two lines exactly, and 0 is a file without content.
    for (const int size : {0, 1, 2, 3, 44, 45, 46, 90, 1000, 70000})
        files.insert(QStringLiteral("f%1.bin").arg(size), randomBytes(size));
    // Lines made of dots, and no line end after the last, would show a dot added or lost on the
    // way.
    files.insert(QStringLiteral("dots.txt"), "\r\n.\r\n..\r\n.");
    QStringList paths;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        paths << folder.write(it.key(), it.value());

    // The first body holds a lone ".", which would end the message early if it were not doubled on
    // the wire. The second has no lines at all.
    for (const QByteArrayList& body : {QByteArrayList{"text", ".", "more"}, QByteArrayList{}}) {
        client.SetEmailFiles(paths);
        client.OnGetData = bodyOf(body);
        const QByteArray message = send();
        const QString eml = folder.write(QStringLiteral("message.eml"), message);
        const QString out = folder.path(QStringLiteral("out"));
        // The files of the first round would otherwise still be there and could pass for those of
        // the second.
        QDir(out).removeRecursively();
        QDir().mkpath(out);

        QProcess python;
        // The script writes the decoded text part to its standard output and each further part to
        // the folder under its own file name. A failed assert ends Python with a non-zero exit
        // code, which is checked below.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import email, os, sys\n"
                                     "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
                                     "assert m.get_content_type() == 'multipart/mixed'\n"
                                     "parts = m.get_payload()\n"
                                     "assert parts[0].get_content_type() == 'text/plain'\n"
                                     "sys.stdout.buffer.write(parts[0].get_payload(decode=True))\n"
                                     "for p in parts[1:]:\n"
                                     "    open(os.path.join(sys.argv[2], p.get_filename()), 'wb')"
                                     ".write(p.get_payload(decode=True))\n"),
                      eml, out});
        // This is also false when Python could not be started.
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
        // The text part as the parser decodes it: its lines, each ended by LF.
        QByteArray text;
        for (const QByteArray& line : body)
            text += line + "\n";
        EXPECT_EQ(python.readAllStandardOutput(), text);
        const QStringList received = QDir(out).entryList(QDir::Files, QDir::Name);
        // The map's keys are sorted, and so is the folder's listing, so the lists can be compared
        // directly. A missing file shows here, and so does one too many.
        EXPECT_EQ(received, QStringList(files.keys()));
        for (const QString& name : received)
            EXPECT_EQ(folder.read(QStringLiteral("out/") + name), files.value(name)) << name.toStdString();
    }
}

// A file name beyond ASCII goes by RFC 2231, the part's type is the one the
// system's MIME database gives the file, and a strict reader gets both.
TEST_F(AttachmentsTest, AStrictParserReadsEachFileNameAndTypeAsTheyAre)
{
    const QString pdf = QStringLiteral("Zürich café.pdf"), png = QStringLiteral("chart.png");
    // Both files start with the signature of their format, so name and content point to the same
    // type. The PNG needs its length of 16 because it contains NULs.
    client.SetEmailFiles({folder.write(pdf, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n"),
                          folder.write(png, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16))});
    client.OnGetData = bodyOf({"see the files"});
    const QByteArray message = send();

    // The name goes as percent-encoded UTF-8: ü is C3 BC, é is C3 A9 and the blank is %20.
    EXPECT_TRUE(message.contains("\r\n\tfilename*=utf-8''Z%C3%BCrich%20caf%C3%A9.pdf\r\n")) << message.constData();
    const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
    EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
    EXPECT_EQ(mail.body, QStringLiteral("see the files\n"));
    EXPECT_EQ(mail.attachments,
              (QList<testsupport::StrictAttachment>{{pdf, QStringLiteral("application/pdf")},
                                                    {png, QStringLiteral("image/png")}}));
}

TEST_F(AttachmentsTest, AssigningTheListChecksEachEntry)
{
    const QString a = folder.write(QStringLiteral("a.txt"), "a");
    const QString b = folder.write(QStringLiteral("b.txt"), "b");
    // The blanks and the tab around the first path are trimmed, and the empty and blank entries
    // are dropped, so four entries leave two.
    client.SetEmailFiles({QStringLiteral("  ") + a + QStringLiteral("\t"), QString(), QStringLiteral("   "), b});
    EXPECT_EQ(client.EmailFiles(), QStringList({a, b}));

    const QString missing = folder.path(QStringLiteral("missing.txt"));
    // A try block and not EXPECT_THROW, because the exception's text is checked too. The text has
    // the path already trimmed.
    try {
        client.SetEmailFiles({a, QStringLiteral(" ") + missing, b});
        ADD_FAILURE() << "a missing file was taken";
    } catch (const SmtpException& e) {
        EXPECT_EQ(e.text(), QStringLiteral("File not found '") + missing + QLatin1Char('\''));
    }
    EXPECT_EQ(client.EmailFiles(), QStringList({a})); // the entries before it stay

    // A name that would break the part's header lines.
    const QString broken = folder.write(QStringLiteral("x\r\nBcc: c@test"), "x");
    // The file does exist under this name, so the exception is about the name and not about a
    // missing file.
    EXPECT_THROW(client.SetEmailFiles({broken}), SmtpException);

    // With an empty list the next message is no multipart: its own header has the text/plain type.
    client.SetEmailFiles({});
    EXPECT_TRUE(client.EmailFiles().isEmpty());
    client.OnGetData = bodyOf({"plain"});
    EXPECT_TRUE(send().contains("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"));
}

// A message whose body or attachment fails in mid-transfer is never ended
// with ".": the connection is dropped, so the server keeps nothing of it.
TEST_F(AttachmentsTest, AFailureInMidTransferDeliversNothing)
{
    const QString gone = folder.write(QStringLiteral("gone.bin"), "soon gone");
    // Each arrange runs just before its send and sets both the files and the body handler, so no
    // case depends on what the one before left behind.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString errorMessage;
    } const cases[] = {
        {"an attachment removed after it was listed",
         [&] {
             // The file has to exist while the list is assigned, as that call refuses missing
             // ones. Removed afterwards, it fails when the transfer comes to open it.
             client.SetEmailFiles({gone});
             QFile::remove(gone);
             client.OnGetData = bodyOf({"text"});
         },
         QStringLiteral("Cannot open file ") + gone},
        {"a body handler that fails",
         [&] {
             client.SetEmailFiles({});
             client.OnGetData = [](TCustomSmtpClient*, int lineNum, char* line, int, bool&) {
                 // The exception's own text must come back as the client's ErrorMessage, with
                 // nothing added.
                 if (lineNum == 3)
                     throw std::runtime_error("body failed");
                 qstrcpy(line, "line");
             };
         },
         QStringLiteral("body failed")},
    };
    for (const Case& c : cases) {
        // SetUp opened the session for the first case. The failure closes it, so the next case
        // needs a new one.
        if (!client.Connected()) {
            ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
        }
        c.arrange();
        EXPECT_FALSE(client.SendMailSync()) << c.what;
        EXPECT_EQ(client.ErrorMessage(), c.errorMessage) << c.what;
        EXPECT_FALSE(client.Connected()) << c.what;
    }
    // The server is this test's own, so an empty list means that neither case left a message, not
    // even a part of one.
    EXPECT_TRUE(server.messages().isEmpty());

    // The client is whole afterwards: the next session delivers.
    ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
    // This replaces the handler that throws. The file list is already empty from the second case,
    // so the message is a plain one.
    client.OnGetData = bodyOf({"fine"});
    // The empty line that ends the header, then the single body line: nothing of the failed bodies
    // is left in front of it.
    EXPECT_TRUE(send().endsWith("\r\n\r\nfine\r\n"));
}

} // namespace
