#include "smtpcli.h"

#include "transport/mimeparts.h"
#include "transport/smtptext.h"

#include <QDateTime>
#include <QFileInfo>

using smtptext::putLine;

TSmtpCli::TSmtpCli(QObject* parent, std::unique_ptr<ClientSocket> socket)
    : TCustomSmtpClient(parent, std::move(socket))
{
}

TSmtpCli::~TSmtpCli()
{
    CloseOpenAttachment();
}

void TSmtpCli::SetEmailFiles(const QStringList& files)
{
    m_emailFiles.clear();
    for (const QString& entry : files) {
        const QString name = smtptext::trimmed(entry);
        if (name.isEmpty())
            continue;
        if (!QFileInfo(name).isFile())
            throw SmtpException(QStringLiteral("File not found '") + name + QLatin1Char('\''));
        if (smtptext::breaksLine(mimeparts::PartFileName(name)))
            throw SmtpException(QStringLiteral("Header line holds a line break or NUL"));
        m_emailFiles.append(name);
    }
}

// The MIME state of the last message changes only once nothing can refuse the call.
void TSmtpCli::Data()
{
    QStringList header = CheckedHeader();
    PrepareMime();
    StartData(std::move(header));
}

void TSmtpCli::PrepareMime()
{
    CloseOpenAttachment(); // one that a failed transfer left open
    m_bodyMore = true;
    m_fileIndex = 0;
    m_bodyLineNum = 0;
    m_mimeLines.clear();
    if (m_emailFiles.isEmpty()) {
        m_boundary.clear();
        return;
    }
    m_boundary = mimeparts::Boundary(QDateTime::currentDateTime());
    m_mimeLines = mimeparts::TextPartHeader(m_boundary, BodyCharSet(), BodyTransferEncoding());
}

void TSmtpCli::CloseOpenAttachment()
{
    if (m_fileOpen)
        CloseAttachment(m_attachmentFile);
    m_fileOpen = false;
}

void TSmtpCli::TriggerHeaderLine(char* Line, int Size)
{
    if (!m_boundary.isEmpty() && qstrnicmp(Line, "CONTENT-TYPE:", 13) == 0)
        putLine(Line, Size - 1, mimeparts::MultipartContentType(m_boundary));
    else if (!m_boundary.isEmpty() && qstrnicmp(Line, "CONTENT-TRANSFER-ENCODING:", 26) == 0)
        putLine(Line, Size - 1, mimeparts::MultipartTransferEncoding(BodyTransferEncoding()));
    TCustomSmtpClient::TriggerHeaderLine(Line, Size);
}

// The source of every line after the header: queued MIME lines first, then
// the text body, then each file's part.
void TSmtpCli::TriggerGetData(int /*LineNum: BodyLineNum counts the text body instead*/, char* MsgLine,
                              int MaxLen, bool& More)
{
    if (!m_mimeLines.isEmpty()) {
        putLine(MsgLine, MaxLen, m_mimeLines.takeFirst());
        More = true;
        return;
    }
    if (m_bodyMore) {
        ++m_bodyLineNum;
        TCustomSmtpClient::TriggerGetData(m_bodyLineNum, MsgLine, MaxLen, More);
        if (More)
            return;
        m_bodyMore = false;
    }
    if (!m_fileOpen) {
        if (m_fileIndex >= m_emailFiles.size()) {
            More = false; // the message ends
            return;
        }
        putLine(MsgLine, MaxLen, QByteArray()); // the empty line before each part
        const QString& path = m_emailFiles[m_fileIndex];
        OpenAttachment(m_attachmentFile, path);
        m_fileOpen = true;
        m_mimeLines = mimeparts::FilePartHeader(m_boundary, mimeparts::PartFileName(path), mimeparts::FileMimeType(path));
        More = true;
        return;
    }
    QByteArray line;
    bool fileMore = false;
    EncodeAttachmentLine(m_attachmentFile, line, fileMore);
    putLine(MsgLine, MaxLen, line);
    More = true; // the last encoded line goes out in this call too
    if (!fileMore) {
        CloseOpenAttachment();
        ++m_fileIndex;
        if (m_fileIndex >= m_emailFiles.size())
            m_mimeLines = mimeparts::Closing(m_boundary);
    }
}
