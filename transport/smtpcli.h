#pragma once

#include "transport/customsmtpclient.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

// The SMTP client with file attachments. When EmailFiles names files, Data
// sends a multipart/mixed message: a preamble, the text part (the body of
// OnGetData or BodyRows), one base64 part per file, and the closing
// boundary. With no files the message is the plain one of TCustomSmtpClient.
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

    void Data() override;

protected:
    void TriggerHeaderLine(char* Line, int Size) override;
    void TriggerGetData(int LineNum, char* MsgLine, int MaxLen, bool& More) override;

private:
    void PrepareMime();
    void CloseOpenAttachment();

    QList<QByteArray> m_mimeLines; // lines to hand out before anything else
    QStringList m_emailFiles;
    qsizetype m_fileIndex = 0;     // the next or current attachment
    QString m_boundary;            // empty when there are no attachments
    QFile m_attachmentFile;
    bool m_fileOpen = false;
    bool m_bodyMore = false;       // the text body is still being read from OnGetData
    int m_bodyLineNum = 0;         // the LineNum passed to OnGetData
};
