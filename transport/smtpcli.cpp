#include "smtpcli.h"

#include "transport/mimeparts.h"
#include "transport/smtptext.h"

#include <QDateTime>
#include <QFileInfo>

using smtptext::putLine;

TSmtpCli::TSmtpCli(QObject* parent, std::unique_ptr<ClientSocket> socket) : TCustomSmtpClient(parent, std::move(socket))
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

void TSmtpCli::SetHtmlBody(const QByteArray& utf8Html)
{
    m_htmlPart.setHtml(utf8Html);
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
    m_htmlLines.clear();
    m_boundary.clear();
    m_alternativeBoundary.clear();
    if (m_emailFiles.isEmpty() && m_htmlPart.isEmpty())
        return; // the plain message
    // The boundaries name the minute (local time, whose offsets are whole
    // minutes): they are made again only when it has changed.
    const qint64 minute = QDateTime::currentMSecsSinceEpoch() / 60000;
    if (minute != m_boundaryMinute) {
        const QDateTime now = QDateTime::currentDateTime();
        m_mixedBoundaryOfMinute = mimeparts::Boundary(now);
        m_alternativeBoundaryOfMinute = mimeparts::AlternativeBoundary(now);
        m_boundaryMinute = minute;
    }
    if (!m_emailFiles.isEmpty())
        m_boundary = m_mixedBoundaryOfMinute;
    if (!m_htmlPart.isEmpty())
        m_alternativeBoundary = m_alternativeBoundaryOfMinute;
    m_mimeLines = mimeparts::Preamble();
    if (!m_boundary.isEmpty() && !m_alternativeBoundary.isEmpty())
        m_mimeLines += mimeparts::AlternativePartHeader(m_boundary, m_alternativeBoundary);
    const QString& textBoundary = m_alternativeBoundary.isEmpty() ? m_boundary : m_alternativeBoundary;
    m_mimeLines += mimeparts::PlainPartHeader(textBoundary, BodyCharSet(), BodyTransferEncoding());
    if (m_alternativeBoundary.isEmpty())
        return;
    // The HTML part may be 8-bit only where the message already goes as 8-bit data.
    const bool eightBitData = qstrcmp(BodyTransferEncoding(), "8bit") == 0;
    m_htmlLines = mimeparts::HtmlPartHeader(m_alternativeBoundary, m_htmlPart.transferEncoding(eightBitData));
    m_htmlLines += m_htmlPart.lines(eightBitData);
    m_htmlLines += mimeparts::Closing(m_alternativeBoundary);
}

const QString& TSmtpCli::OuterBoundary() const
{
    return m_boundary.isEmpty() ? m_alternativeBoundary : m_boundary;
}

void TSmtpCli::CloseOpenAttachment()
{
    if (m_fileOpen)
        CloseAttachment(m_attachmentFile);
    m_fileOpen = false;
}

void TSmtpCli::TriggerHeaderLine(char* Line, int Size)
{
    const QString& boundary = OuterBoundary();
    if (!boundary.isEmpty() && qstrnicmp(Line, "CONTENT-TYPE:", 13) == 0)
        putLine(Line, Size - 1,
                mimeparts::MultipartContentType(boundary, m_boundary.isEmpty() ? "alternative" : "mixed"));
    else if (!boundary.isEmpty() && qstrnicmp(Line, "CONTENT-TRANSFER-ENCODING:", 26) == 0)
        putLine(Line, Size - 1, mimeparts::MultipartTransferEncoding(BodyTransferEncoding()));
    TCustomSmtpClient::TriggerHeaderLine(Line, Size);
}

// The source of every line after the header: queued MIME lines first, then
// the text body, then the HTML part (queued when the text has ended), then
// each file's part.
void TSmtpCli::TriggerGetData(int /*LineNum: BodyLineNum counts the text body instead*/, char* MsgLine, int MaxLen,
                              bool& More)
{
    if (m_bodyMore && m_mimeLines.isEmpty()) {
        ++m_bodyLineNum;
        TCustomSmtpClient::TriggerGetData(m_bodyLineNum, MsgLine, MaxLen, More);
        if (More)
            return;
        m_bodyMore = false;
        m_mimeLines = std::move(m_htmlLines); // none without an HTML part
    }
    if (!m_mimeLines.isEmpty()) {
        putLine(MsgLine, MaxLen, m_mimeLines.takeFirst());
        More = true;
        return;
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
        m_mimeLines = mimeparts::FilePartHeader(m_boundary, mimeparts::PartFileName(path),
                                                mimeparts::FileMimeType(path));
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
