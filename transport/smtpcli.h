#pragma once

#include "transport/customsmtpclient.h"
#include "transport/htmlpart.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

// The SMTP client with file attachments and an HTML twin of the text. When
// EmailFiles names files, Data sends a multipart/mixed message: a preamble,
// the text part (the body of OnGetData or BodyRows), one base64 part per
// file, and the closing boundary. With an HtmlBody the text goes as a
// multipart/alternative of the text part and then the HTML part (RFC 2046
// 5.1.4: the plainest first), on its own or as the first part of the
// multipart/mixed one. With neither the message is the plain one of
// TCustomSmtpClient.
class TSmtpCli : public TCustomSmtpClient {
public:
    explicit TSmtpCli(QObject* parent = nullptr, std::unique_ptr<ClientSocket> socket = {});
    ~TSmtpCli() override;

    QStringList EmailFiles() const { return m_emailFiles; }
    // Replaces the list: entries are trimmed and blank ones skipped. An
    // entry naming no file raises "File not found '<name>'" (the entries
    // before it stay); so does a name that would break its part's header
    // lines.
    void SetEmailFiles(const QStringList& files);

    // The HTML twin of the body, a document in UTF-8; empty (the default):
    // none. Prepared once for the messages that send it, as BodyRows are.
    QByteArray HtmlBody() const { return m_htmlPart.html(); }
    void SetHtmlBody(const QByteArray& utf8Html);

    void Data() override;

protected:
    void TriggerHeaderLine(char* Line, int Size) override;
    void TriggerGetData(int LineNum, char* MsgLine, int MaxLen, bool& More) override;

private:
    void PrepareMime();
    void CloseOpenAttachment();
    // The boundary of the message's own multipart: the mixed one, else the alternative.
    const QString& OuterBoundary() const;

    QList<QByteArray> m_mimeLines; // lines to hand out before anything else
    QList<QByteArray> m_htmlLines; // the HTML part of the message under way, queued after its text
    QStringList m_emailFiles;
    qsizetype m_fileIndex = 0;     // the next or current attachment
    QString m_boundary;            // empty when there are no attachments
    QString m_alternativeBoundary; // empty when there is no HTML part
    qint64 m_boundaryMinute = -1;  // the minute since the epoch the two below name
    QString m_mixedBoundaryOfMinute, m_alternativeBoundaryOfMinute;
    HtmlPart m_htmlPart;
    QFile m_attachmentFile;
    bool m_fileOpen = false;
    bool m_bodyMore = false; // the text body is still being read from OnGetData
    int m_bodyLineNum = 0;   // the LineNum passed to OnGetData
};
