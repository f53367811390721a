// The Data request: the header block, "DATA", then the header lines, the
// blank line, the body lines one at a time (pulled from OnGetData, or the
// prepared BodyRows), and the end line ".". The transfer is paced by the
// socket: one line is queued, and the next is made only when OnDataSent says
// it has gone, which is always a fresh pass of the event loop, so the call
// stack never grows with the message and the message is never put together
// as a whole.
//
// The header is 7-bit (RFC 5322, RFC 2047: see headertext.h). The body is
// sent as declared (BodyText for OnGetData's lines, what the rows are for
// BodyRows): ASCII as it is ("7bit"), short-lined 8-bit text as it is over
// 8BITMIME ("8bit"), anything else in quoted-printable, which keeps every
// line whole and every byte intact.
//
// No body line on the wire is longer than 998 characters after its
// dot-stuffing (RFC 5321 4.5.3.1.6, 4.5.2), and none is ever cut: a line
// of a 7bit or 8bit body that does not fit fails the request before the
// end of the data, as a broken promise of BodyText (cutting it would
// deliver another text than the one declared). Rows are declared by what
// they are, so theirs always fit.
#include "transport/customsmtpclient.h"

#include "transport/headertext.h"
#include "transport/messageheader.h"
#include "transport/quotedprintable.h"
#include "transport/smtptext.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstring>

void TCustomSmtpClient::Data()
{
    StartData(CheckedHeader());
}

QStringList TCustomSmtpClient::CheckedHeader()
{
    CheckReady();
    CheckConnected();
    QStringList header = headertext::address(QStringLiteral("From"), HdrFrom);
    header += headertext::address(QStringLiteral("To"), HdrTo);
    header += headertext::unstructured(QStringLiteral("Subject"), HdrSubject);
    header += {
        QStringLiteral("Mime-Version: 1.0"),
        QStringLiteral("Content-Type: text/plain; charset=\"") + BodyCharSet() + QLatin1Char('"'),
        QStringLiteral("Content-Transfer-Encoding: ") + QLatin1String(BodyTransferEncoding()),
        QStringLiteral("Date: ") + messageheader::CurrentMessageDate(),
        QStringLiteral("Message-ID: ") + messageheader::NewMessageId(MessageIdDomain()),
    };
    TriggerProcessHeader(header);
    header.append(QString()); // the blank line that ends the header
    for (const QString& line : std::as_const(header))
        if (smtptext::breaksLine(line))
            throw SmtpException(QStringLiteral("Header line holds a line break or NUL"));
    return header;
}

void TCustomSmtpClient::StartData(QStringList header)
{
    m_headerLines = std::move(header);
    // What the header declared holds for the whole message.
    m_sendingRows = BodyFromRows();
    m_rowLines = m_sendingRows ? m_plainBody.lines() : QList<QByteArray>();
    m_quotedBody = qstrcmp(BodyTransferEncoding(), "quoted-printable") == 0;
    m_dataLineNum = 0;
    m_moreData = true;
    m_itemIndex = -1;
    ExecCommand(Awaiting::DataCommand, QStringLiteral("DATA"));
}

void TCustomSmtpClient::SetBodyRows(const QStringList& rows)
{
    m_plainBody.setRows(rows);
    m_hasBodyRows = true;
}

bool TCustomSmtpClient::BodyFromRows() const
{
    return !OnGetData && m_hasBodyRows;
}

TSmtpBodyText TCustomSmtpClient::DeclaredBodyText() const
{
    return BodyFromRows() ? m_plainBody.text() : BodyText;
}

const char* TCustomSmtpClient::BodyTransferEncoding() const
{
    const TSmtpBodyText text = DeclaredBodyText();
    if (text == btAscii)
        return "7bit";
    return text == btShortLines && m_eightBitBody ? "8bit" : "quoted-printable";
}

QString TCustomSmtpClient::BodyCharSet() const
{
    return BodyFromRows() ? m_plainBody.charSet() : CharSet;
}

QString TCustomSmtpClient::MessageIdDomain() const
{
    QString domain = messageheader::MessageIdDomain(headertext::asciiDomain(headertext::addrSpec(HdrFrom)));
    if (!domain.isEmpty() && headertext::isAscii(domain))
        return domain;
    try {
        return m_socket->LocalHostName();
    } catch (const SocketException&) {
        return QStringLiteral("localhost");
    }
}

// DATA was answered with 354: the message follows.
void TCustomSmtpClient::DataCommandReplied()
{
    DataNext();
}

// Run first by the go-ahead for the data, then each time the previous line has gone.
void TCustomSmtpClient::DataNext()
{
    if (!m_connected) {
        // The session closed under the transfer and has failed the request.
        m_socket->OnDataSent = nullptr;
        return;
    }

    ++m_itemIndex;
    if (m_itemIndex < m_headerLines.size()) {
        SendHeaderLine(m_headerLines[m_itemIndex]);
        return;
    }

    if (m_moreData) {
        ++m_dataLineNum;
        m_lineBuffer[0] = '\0'; // a handler that writes nothing sends an empty line
        m_textLine = false;
        // A failure in here must not end the message with ".", which would
        // deliver it cut short: it reaches RunEventHandler, which drops the
        // connection, so the server discards the message.
        TriggerGetData(m_dataLineNum, m_lineBuffer.data(), MaxLineLength, m_moreData);
    }
    if (m_moreData) {
        SendBodyLine();
        return;
    }

    m_socket->OnDataSent = nullptr;
    TriggerEndOfData();
    if (!m_connected)
        return; // the handler ended the session, which has failed the request
    m_transaction.dataEndSent = true;
    ExecCommand(Awaiting::DataEnd, QStringLiteral("."));
}

void TCustomSmtpClient::LineSent()
{
    SetState(csBetweenSteps, false); // no state change is reported for each line
    DataNext();
}

// The line is encoded straight into the line buffer (ASCII, but for
// SMTPUTF8 addresses, RFC 6532). A header line longer than the usual buffer
// gets a buffer that holds it, so it goes out whole.
void TCustomSmtpClient::SendHeaderLine(const QString& text)
{
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const size_t room = size_t(toUtf8.requiredSpace(text.size())) + 1;
    if (m_lineBuffer.size() < room)
        m_lineBuffer.resize(room);
    char* buffer = m_lineBuffer.data();
    const qsizetype length = toUtf8.appendToBuffer(buffer, text) - buffer;
    buffer[length] = '\0';
    const int size = std::max<int>(LineBufferSize, int(length) + 1);
    TriggerHeaderLine(buffer, size);
    m_socket->OnDataSent = m_lineSentHook;
    m_socket->PutDataInSendBuffer(buffer, qsizetype(strnlen(buffer, size_t(size))));
    m_socket->Send("\r\n", 2);
}

// A line of the body's text (or a MIME line of the client's own), as it is,
// or in quoted-printable.
void TCustomSmtpClient::SendBodyLine()
{
    m_socket->OnDataSent = m_lineSentHook;
    if (m_textLine && m_quotedBody) {
        SendQuotedPrintable();
        return;
    }
    const char* line = m_lineBuffer.data();
    const qsizetype length = qsizetype(strnlen(line, MaxLineLength));
    if (length + (line[0] == '.' ? 1 : 0) > MaxWireLineLength)
        throw SmtpException(QStringLiteral("Body line longer than 998 characters in a ")
                            + QLatin1String(BodyTransferEncoding()) + QStringLiteral(" body"));
    SendBodyPiece(line, length, true);
}

// A text line that fills the whole buffer goes on in the next one.
void TCustomSmtpClient::SendQuotedPrintable()
{
    const char* line = m_lineBuffer.data();
    const qsizetype length = qsizetype(strnlen(line, MaxLineLength));
    const QList<QByteArray> wire = quotedprintable::encodeLine(QByteArrayView(line, length), length == MaxLineLength);
    for (qsizetype i = 0; i < wire.size(); ++i)
        SendBodyPiece(wire[i].constData(), wire[i].size(), i + 1 == wire.size());
}

// A piece that starts with "." gets one more in front (the transparency of
// RFC 5321), so that it cannot end the message.
void TCustomSmtpClient::SendBodyPiece(const char* piece, qsizetype size, bool last)
{
    const bool stuffed = size > 0 && piece[0] == '.';
    // The trace is put together as bytes and decoded once: one new string a line.
    m_shownLine.resize(0); // keeps its capacity for the next line
    m_shownLine.append(stuffed ? "> ." : "> ").append(piece, size);
    TriggerDisplay(QString::fromUtf8(m_shownLine));
    if (stuffed)
        m_socket->PutDataInSendBuffer(".", 1);
    m_socket->PutDataInSendBuffer(piece, size);
    if (last)
        m_socket->Send("\r\n", 2);
    else
        m_socket->PutDataInSendBuffer("\r\n", 2);
}
