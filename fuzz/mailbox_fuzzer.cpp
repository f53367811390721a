// Any file as a mailbox of any format: the reader, GMime's parsing and the
// reading of subscribe and unsubscribe requests, message by message as the
// commands run them, must end with a result or a reader error, never crash,
// and stay within the reader's bounds.
#include "lists/mailboxreader.h"
#include "lists/messageassembler.h"
#include "lists/unsubscriberequests.h"
#include "mailbox/mbxhandler.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

QString g_path;

void readAll(MailboxReader& mailbox)
{
    while (const std::optional<QByteArray> text = mailbox.nextText()) {
        if (text->size() > MessageAssembler::MaxMessageBytes)
            std::abort();
        const MailMessage message = MailMessage::parse(*text);
        (void)message.subjectAsWritten();
        (void)message.to();
        (void)unsubscribeAddress(message);
        const QList<MailPart> parts = message.parts();
        if (parts.size() > MailMessage::MaxParts)
            std::abort();
        for (const MailPart& part : parts) {
            if (part.depth > MailMessage::MaxPartDepth || part.body.size() > MailMessage::MaxPartBodyBytes)
                std::abort();
        }
        (void)mailbox.messageCount();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char name[] = "/tmp/fuzz_mailbox.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    g_path = QString::fromLocal8Bit(name);
    std::atexit([] { std::remove(g_path.toLocal8Bit().constData()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(g_path.toLocal8Bit().constData(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    TMbxHandler mbx;
    try {
        MailboxReader mailbox(g_path, mbx);
        readAll(mailbox);
    } catch (const MbxException&) {
    }
    mbx.SetActive(false);
    return 0;
}
