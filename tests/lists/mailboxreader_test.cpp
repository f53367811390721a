/*
 * Reads mailboxes of each supported format through MailboxReader and checks that the same messages
 * come out and the files stay untouched. A table of writers produces the formats, by Python's
 * mailbox module, by hand-built bytes or by mbxwriter; readAll then drains the reader into plain
 * values to compare with Messages. Other tests feed it single messages, things that are no
 * mailbox, oversized or deeply nested mail, and a Maildir filled by a private Postfix. The last
 * one removes a file between opening the reader and the first next().
 */
#include "lists/mailboxreader.h"
#include "lists/messageassembler.h"
#include "mailbox/mbxhandler.h"
#include "tests/support/mbxwriter.h"
#include "tests/support/strictpostfix.h"
#include "tests/support/testsupport.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The three messages every format holds, as a reader sees them.
struct Expected {
    QString subject;
    QString from;
    QByteArray body; // of the first text part, line ends as LF
};
// The first body has a line that starts with "From ", which an mbox writer has to quote and the
// reader has to restore. The second subject needs encoding in a header. Tests refer to the entries
// by index, so their order matters.
const QList<Expected> Messages = {
    {QStringLiteral("SUBSCRIBE ann@x.example"), QStringLiteral("ann@x.example"), "Hello\nFrom the start of a line\n"},
    {QStringLiteral("Grüße aus Köln"), QStringLiteral("bob@x.example"), "Second\n"},
    {QStringLiteral("UNSUBSCRIBE carol@x.example"), QStringLiteral("carol@x.example"), "Third\n"},
};

// Python's mailbox module writes the mailbox: the way most tools of this
// system would. Its argument is the path.
void writeWithPython(const QString& path, const char* box, const char* extra = "")
{
    // %1 is the mailbox class, %2 an extra constructor argument and %3 whether the second message
    // is moved to cur/ with the S flag. A non-empty extra switches on both, as for Maildir. For
    // mbox the condition ends at False, so the Maildir-only calls are not reached. The path is
    // sys.argv[1] because argv[0] is "-c".
    const QString script = QStringLiteral(R"(
import mailbox, sys
from email.message import EmailMessage
box = mailbox.%1(sys.argv[1]%2)
for subject, sender, body in [
    ("SUBSCRIBE ann@x.example", "Ann <ann@x.example>", "Hello\nFrom the start of a line\n"),
    ("Grüße aus Köln", "bob@x.example", "Second\n"),
    ("UNSUBSCRIBE carol@x.example", "carol@x.example", "Third\n"),
]:
    m = EmailMessage()
    m["From"] = sender
    m["To"] = "list@x.example"
    m["Subject"] = subject
    m.set_content(body)
    key = box.add(m)
    if %3 and subject.startswith("Gr"):
        kept = box.get_message(key)
        kept.set_subdir("cur")
        kept.add_flag("S")
        box[key] = kept
box.flush()
box.close()
)")
                               .arg(QLatin1String(box), QLatin1String(*extra ? ", create=True" : ""),
                                    QLatin1String(*extra ? "True" : "False"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // ASSERT leaves only this function, which must return void for it. The writer that called it
    // still returns its path, and the test goes on to fail on the reading.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// The messages by hand, in the forms of other writers: each header block
// as given, the subject encoded and folded, lines ending as eol says.
QList<QByteArray> handWritten(const char* eol, const char* quotedFrom = "From the start of a line")
{
    // The second subject is two encoded words on a folded line. White space between adjacent
    // encoded words is dropped and "_" stands for a space, so they join to the same subject as in
    // Messages.
    const QList<QByteArray> messages = {
        QByteArray("From: Ann <ann@x.example>\nSubject: SUBSCRIBE ann@x.example\nTo: list@x.example\n\nHello\n")
            + quotedFrom + "\n",
        "From: bob@x.example\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n =?UTF-8?Q?_aus_K=C3=B6ln?=\n"
        "Content-Type: text/plain; charset=utf-8\n\nSecond\n",
        "From: carol@x.example\nSubject: UNSUBSCRIBE carol@x.example\n\nThird\n",
    };
    QList<QByteArray> written;
    // Takes a copy of each message, because replace() works in place and the list is const.
    for (QByteArray m : messages)
        written.append(m.replace("\n", eol));
    return written;
}

// fromLine comes without a line end and gets eol; extraHeaders must bring its own, as it runs
// straight into the message's headers. The messages already end in a line end, so the eol added
// after each makes the empty line before the next "From ".
QByteArray mboxOf(const QList<QByteArray>& messages, const QByteArray& fromLine, const QByteArray& extraHeaders,
                  const char* eol)
{
    QByteArray mbox;
    for (const QByteArray& m : messages)
        mbox += fromLine + eol + extraHeaders + m + eol;
    return mbox;
}

using Writer = std::function<QString(const TempFolder&)>;

struct FormatCase {
    const char* name;
    // Creates the mailbox in the given folder and returns its path, a file or a Maildir folder.
    Writer write;
    MailboxReader::Format format;
};

// Some names mislead on purpose: an mbox is called Inbox.mbx and an MBX file mail.mbox, so the
// format has to come from the content. The hand-written mbox cases quote the body line as ">From",
// and the ">" must be gone after reading.
const FormatCase FormatCases[] = {
    {"mbox written by Python's mailbox (mboxo quoting)",
     [](const TempFolder& dir) {
         QString path = dir.path(QStringLiteral("Inbox"));
         writeWithPython(path, "mbox");
         return path;
     },
     MailboxReader::Format::Mbox},
    {"Maildir written by Python's mailbox (new/ and cur/)",
     [](const TempFolder& dir) {
         QString path = dir.path(QStringLiteral("Maildir"));
         writeWithPython(path, "Maildir", "create");
         return path;
     },
     MailboxReader::Format::Maildir},
    {"Thunderbird's local folder",
     [](const TempFolder& dir) {
         return dir.write(QStringLiteral("Inbox.mbx"),
                          mboxOf(handWritten("\n", ">From the start of a line"), "From - Thu Dec 31 20:00:00 2026",
                                 "X-Mozilla-Status: 0001\nX-Mozilla-Status2: 00000000\n", "\n"));
     },
     MailboxReader::Format::Mbox},
    {"Google Takeout's mbox (mboxrd quoting, CR LF)",
     [](const TempFolder& dir) {
         return dir.write(QStringLiteral("All mail Including Spam and Trash.mbox"),
                          mboxOf(handWritten("\r\n", ">From the start of a line"),
                                 "From 1786543210987654321@xxx Thu Dec 31 20:00:00 +0000 2026",
                                 "X-GM-THRID: 1786543210987654321\r\nX-Gmail-Labels: Inbox\r\n", "\r\n"));
     },
     MailboxReader::Format::Mbox},
    {"MBX",
     [](const TempFolder& dir) {
         std::vector<std::string> records;
         for (const QByteArray& m : handWritten("\r\n"))
             records.push_back(m.toStdString());
         return dir.write(QStringLiteral("mail.mbox"), QByteArray::fromStdString(mbxwriter::mailbox(records)));
     },
     MailboxReader::Format::Mbx},
};

struct Read {
    MailboxReader::Format format;
    QList<Expected> messages;
    int count = 0;
};

Read readAll(const QString& path)
{
    // Declared before the reader that is given it, so it is destroyed after the reader.
    TMbxHandler mbx;
    MailboxReader mailbox(path, mbx);
    Read read{mailbox.format(), {}};
    while (const std::optional<MailMessage> message = mailbox.next()) {
        // Stays empty when the message has no text/plain part. The break keeps a later text part
        // from replacing the first.
        QByteArray body;
        for (const MailPart& part : message->parts()) {
            if (part.contentType == "text/plain") {
                body = part.body;
                break;
            }
        }
        // CR LF becomes LF, so one expected body serves the formats of both line ends.
        read.messages.append({message->subject(), message->from(), body.replace("\r\n", "\n")});
    }
    read.count = mailbox.messageCount();
    return read;
}

// Every file of a folder and its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Hidden entries and folders are listed too, so a new dot file or an added subfolder would
    // also show as a difference. A folder cannot be opened as a file and gets the fixed text
    // "(folder)".
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder)"));
    }
    return files;
}

bool sameMessage(const Expected& a, const Expected& b)
{
    return a.subject == b.subject && a.from == b.from && a.body == b.body;
}

} // namespace

TEST(MailboxReader, EveryFormatGivesTheSameMessagesWhateverItsName)
{
    for (const FormatCase& c : FormatCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = c.write(dir);
        // Taken after the writer has finished and before the reader opens the path, so a
        // difference can only come from reading.
        const QMap<QString, QByteArray> before = snapshot(dir.path());
        const Read read = readAll(path);
        EXPECT_EQ(read.format, c.format);
        // Stops the test on a wrong count, since the loop further down indexes read.messages by
        // the size of Messages.
        ASSERT_EQ(read.messages.size(), Messages.size());
        EXPECT_EQ(read.count, Messages.size());
        // A Maildir's files come in name order, which is not the order of writing.
        for (const Expected& expected : Messages) {
            EXPECT_TRUE(std::any_of(read.messages.begin(), read.messages.end(), [&](const Expected& m) {
                return sameMessage(m, expected);
            })) << expected.subject.toStdString();
        }
        // The other formats keep their messages in one file, so here the order must match as well.
        if (c.format != MailboxReader::Format::Maildir) {
            for (qsizetype i = 0; i < Messages.size(); ++i)
                EXPECT_TRUE(sameMessage(read.messages[i], Messages[i]))
                    << read.messages[i].subject.toStdString() << " | " << read.messages[i].from.toStdString() << " | "
                    << read.messages[i].body.toStdString();
        }
        EXPECT_EQ(snapshot(dir.path()), before); // nothing written, renamed or moved
    }
}

TEST(MailboxReader, ASingleMessageAndAnEmptyMbox)
{
    TempFolder dir;
    // The bytes begin with "From: bob", a header with a colon and not the "From " line of an mbox,
    // so this is one message and its format is Eml.
    const Read one = readAll(dir.write(QStringLiteral("message.txt"), handWritten("\r\n")[1]));
    EXPECT_EQ(one.format, MailboxReader::Format::Eml);
    ASSERT_EQ(one.messages.size(), 1);
    EXPECT_TRUE(sameMessage(one.messages[0], Messages[1]));

    // An empty file counts as an mbox without messages and is no error.
    const Read none = readAll(dir.write(QStringLiteral("Empty"), QByteArray()));
    EXPECT_EQ(none.format, MailboxReader::Format::Mbox);
    EXPECT_TRUE(none.messages.isEmpty());
    EXPECT_EQ(none.count, 0);
}

TEST(MailboxReader, WhatIsNoMailboxIsRefusedWithTheReadersTexts)
{
    TempFolder dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // Opening a fifo for reading normally waits for a writer, so the reader has to refuse it
    // without getting stuck there.
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("fifo"));
    // "blank.eml" starts with a space, which marks a continuation line, but there is no header
    // before it to continue. The folder is empty and so has nothing of a Maildir.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.write(QStringLiteral("notes.mbox"), "Just some text\nthat is no mail\n"),
         QStringLiteral("Not an EMail file")},
        {dir.write(QStringLiteral("blank.eml"), " Subject: x\n"), QStringLiteral("Not an EMail file")},
        {dir.path(QStringLiteral("folder")), QStringLiteral("Not an EMail file")},
        {dir.path(QStringLiteral("missing")),
         QStringLiteral("Cannot open file ") + dir.path(QStringLiteral("missing"))},
        {fifo, QStringLiteral("Cannot open file ") + fifo + QStringLiteral(": not a regular file")},
    };
    for (const auto& c : cases) {
        // A new handler for each case, so that Active() below speaks of this attempt alone: a
        // refused path must not leave it open.
        TMbxHandler mbx;
        try {
            MailboxReader mailbox(c.path, mbx);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const MbxException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.error);
        }
        EXPECT_FALSE(mbx.Active());
    }
}

TEST(MailboxReader, HostileSizesStayWithinTheBounds)
{
    TempFolder dir;
    // The header is 3 MB long and the body exceeds MaxMessageBytes by 4 MB, so the first message
    // passes both the header bound and the message bound.
    const QByteArray longHeader = "X-Long: " + QByteArray(3 << 20, 'h') + "\n";
    const QByteArray longBody(MessageAssembler::MaxMessageBytes + (4 << 20), 'b'); // one line, no line end
    // The second "From " line follows the long body directly, without an empty line between, and
    // must still start a new message.
    const QByteArray mbox = "From a\nSubject: first\n" + longHeader + "To: dropped@x.example\n\n" + longBody
        + "\nFrom b\nSubject: second\nTo: kept@x.example\n\nok\n";
    const QString path = dir.write(QStringLiteral("big"), mbox);

    TMbxHandler mbx;
    MailboxReader texts(path, mbx);
    // nextText() gives the message's bytes before parsing, so their size can be held against the
    // bound.
    const std::optional<QByteArray> first = texts.nextText();
    ASSERT_TRUE(first);
    EXPECT_LE(first->size(), MessageAssembler::MaxMessageBytes);
    EXPECT_FALSE(first->contains("X-Long")); // past the header bound, not cut short
    const MailMessage parsed = MailMessage::parse(*first);
    EXPECT_EQ(parsed.subject(), "first");
    // The To line stands after the header that passed the bound and is dropped with it, while the
    // Subject before it is kept.
    EXPECT_TRUE(parsed.to().isEmpty());
    // The cut first message must not cost the next one anything: its subject and recipient arrive
    // whole.
    const std::optional<MailMessage> second = texts.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->subject(), "second");
    EXPECT_EQ(second->to(), QStringList({QStringLiteral("kept@x.example")}));
    EXPECT_FALSE(texts.next());

    // Containers nested far deeper than any mail needs.
    QByteArray nested = "Content-Type: multipart/mixed; boundary=b0\n\n";
    // Round i opens a part of boundary b(i) that is itself a multipart with boundary b(i+1), which
    // makes 200 levels below the top one.
    for (int i = 0; i < 200; ++i)
        nested += "--b" + QByteArray::number(i) + "\nContent-Type: multipart/mixed; boundary=b"
            + QByteArray::number(i + 1) + "\n\n";
    const QList<MailPart> parts = MailMessage::parse(nested).parts();
    // Depths run from 0 to MaxPartDepth, hence one part more than the limit; the levels below are
    // not listed.
    EXPECT_EQ(parts.size(), MailMessage::MaxPartDepth + 1);
    EXPECT_EQ(parts.last().depth, MailMessage::MaxPartDepth);
}

TEST(MailboxReader, APartsTreeAsABounceCarriesIt)
{
    const QByteArray bounce = "From: MAILER-DAEMON@x.example\nSubject: Undelivered Mail Returned to Sender\n"
                              "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\n\n"
                              "--B\nContent-Type: text/plain\n\nThe mail could not be delivered.\n"
                              "--B\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; x.example\n\n"
                              "Final-Recipient: rfc822; gone@y.example\nAction: failed\nStatus: 5.1.1\n"
                              "--B\nContent-Type: message/rfc822\n\nFrom: list@x.example\nTo: gone@y.example\n"
                              "Subject: News\nContent-Transfer-Encoding: base64\n\nSGVsbG8=\n--B--\n";
    const QList<MailPart> parts = MailMessage::parse(bounce).parts();
    QStringList shape;
    for (const MailPart& p : parts)
        shape.append(QString::number(p.depth) + QLatin1Char(' ') + QString::fromLatin1(p.contentType));
    // Each container comes before its content. The returned message is listed at depth 1 and its
    // text again at depth 2, as text/plain because it names no type of its own.
    EXPECT_EQ(shape,
              QStringList({"0 multipart/report", "1 text/plain", "1 message/delivery-status", "1 message/rfc822",
                           "2 text/plain"}));
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0].parameters.value("report-type"), "delivery-status");
    EXPECT_TRUE(parts[2].body.contains("Final-Recipient: rfc822; gone@y.example"));
    // The body of the message/rfc822 part is a complete message and can be parsed again to find
    // the original recipient.
    EXPECT_EQ(MailMessage::parse(parts[3].body).to(), QStringList({QStringLiteral("gone@y.example")}));
    EXPECT_EQ(parts[4].body, "Hello"); // its transfer encoding undone
}

// A Maildir as Postfix's own delivery writes it: two messages sent over
// SMTP by Python's smtplib to the tests' private Postfix.
TEST(MailboxReader, AMaildirThatPostfixDelivered)
{
    const QString unavailable = testsupport::StrictPostfix::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    testsupport::StrictPostfix postfix;
    ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
    // The Message-ID is built from the subject's length, 40 and 25 here, so the two differ. A
    // changed subject must keep the lengths apart.
    const QString script = QStringLiteral(R"(
import smtplib, sys
from email.message import EmailMessage
with smtplib.SMTP("127.0.0.1", int(sys.argv[1]), local_hostname="client.example.com", timeout=30) as smtp:
    for subject in ["Re: unsubscribe <ann@example.org> please", "SUBSCRIBE bob@example.org"]:
        m = EmailMessage()
        m["From"] = "sender@example.net"
        m["To"] = "list@example.com"
        m["Subject"] = subject
        m["Date"] = "Thu, 31 Dec 2026 20:00:00 +0000"
        m["Message-ID"] = "<" + str(len(subject)) + "@example.net>"
        m.set_content("Hello\n")
        smtp.send_message(m)
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, postfix.portText()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString() << postfix.log().toStdString();
    // An accepted SMTP message is not yet in the Maildir, so the test waits for both files before
    // it opens the reader.
    ASSERT_EQ(postfix.waitForDelivered(2).size(), 2) << postfix.log().toStdString();

    TMbxHandler mbx;
    MailboxReader mailbox(postfix.maildir(), mbx);
    EXPECT_EQ(mailbox.format(), MailboxReader::Format::Maildir);
    // Asked before the first next(): the count does not depend on having read the messages.
    EXPECT_EQ(mailbox.messageCount(), 2);
    QStringList subjects;
    while (const std::optional<MailMessage> message = mailbox.next()) {
        subjects.append(message->subject());
        EXPECT_EQ(message->to(), QStringList({QStringLiteral("list@example.com")}));
    }
    // Maildir files come in name order, which need not be the order of sending, so the subjects
    // are sorted before the comparison.
    subjects.sort();
    EXPECT_EQ(subjects, QStringList({"Re: unsubscribe <ann@example.org> please", "SUBSCRIBE bob@example.org"}));
}

// A mail client may move a message from new/ to cur/ while the folder is
// read: the name listed at the start and gone since is passed over. What
// tmp/ holds is still being delivered, and a dot file is no message.
TEST(MailboxReader, AMaildirFileMovedMeanwhileIsPassedOver)
{
    TempFolder dir;
    // Only new/ and tmp/ are made: a Maildir without cur/ has to be recognised too.
    QDir(dir.path()).mkpath(QStringLiteral("box/new"));
    QDir(dir.path()).mkpath(QStringLiteral("box/tmp"));
    dir.write(QStringLiteral("box/new/1.host"), "Subject: one\n\n");
    dir.write(QStringLiteral("box/new/2.host"), "Subject: two\n\n");
    dir.write(QStringLiteral("box/new/.index"), "Subject: a client's own file\n\n");
    dir.write(QStringLiteral("box/tmp/3.host"), "Subject: half delivered\n\n");
    TMbxHandler mbx;
    MailboxReader mailbox(dir.path(QStringLiteral("box")), mbx);
    // Must come after the reader is built and before the first next(): the reader then has the
    // name listed, but the file is gone.
    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("box/new/1.host"))));
    const std::optional<MailMessage> message = mailbox.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->subject(), "two");
    // The end comes right after "two", so neither .index nor the file in tmp/ was given out as a
    // message.
    EXPECT_FALSE(mailbox.next());
}
