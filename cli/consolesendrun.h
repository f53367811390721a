#pragma once

#include "lists/addresslist.h"
#include "mailing/listrow.h"
#include "mailing/sendrun.h"
#include "oauth/oauthprovider.h"
#include "transport/smtptypes.h"

#include <QString>
#include <QStringList>

class OAuthTokens;
class ProgressReport;

// The send run's view of the command line: the list, the message and the
// settings as read at the start, the run's report lines and every settled
// recipient to the progress report. Nothing changes under the run, and
// nothing is shown of the SMTP dialogue (the activity log has the run).
class ConsoleSendRun : public SendRunWindow {
public:
    struct Server {
        QString host;
        QString port;
        TSmtpSecurity security = smtpSecurityNone;
        QString user;
        QString password;              // for a password sign-in
        OAuthTokens* tokens = nullptr; // for OAuth 2.0
        OAuthAccount account;
    };
    struct Message {
        QString from;
        QString signOn;
        QString subject;
        QStringList bodyRows;
        QStringList attachments; // as typed, merge fields allowed
        MessageFormat format = MessageFormat::PlainText;
    };

    ConsoleSendRun(const TAddressList& list, QString listFileName, Message message, Server server, SendLimits limits,
                   listunsubscribe::Options unsubscribe, ProgressReport& progress);

    // The OAuth 2.0 refresh token was refused: only a new sign-in helps.
    bool signInNeeded() const { return m_signInNeeded; }

    qsizetype addressCount() override { return m_list.count(); }
    QString address(qsizetype index) override { return m_list.text(index); }
    QString fromAddress() override { return m_message.from; }
    QString subject() override { return m_message.subject; }
    QString signOn() override { return m_message.signOn; }
    QStringList bodyRows() override { return m_message.bodyRows; }
    QStringList attachmentPaths() override { return m_message.attachments; }
    QStringList columnNames() override { return m_list.columnNames(); }
    QStringList rowCells(qsizetype index) override { return ::rowCells(m_list, index); }
    MessageFormat messageFormat() override { return m_message.format; }
    QString host() override { return m_server.host; }
    bool applyServerSettings(TCustomSmtpClient& client) override;
    bool renewSignIn(TCustomSmtpClient& client) override;
    void showSetup() override {}
    void display(const QString& line) override;
    void displayRolling(const QString&) override {}
    bool showsDialogue() override { return false; }
    void beginProgress(const QString&) override {}
    void showProgress(const QString&) override {}
    void endProgress() override {}
    void enableAbort(bool) override {}
    QString listFileName() override { return m_listFileName; }
    SendLimits limits() override { return m_limits; }
    listunsubscribe::Options unsubscribeOptions() override { return m_unsubscribe; }
    void recipientSettled(const QString& address, const RecipientResult& result) override;

private:
    bool takeToken(TCustomSmtpClient& client, bool renew);

    const TAddressList& m_list;
    QString m_listFileName;
    Message m_message;
    Server m_server;
    SendLimits m_limits;
    listunsubscribe::Options m_unsubscribe;
    ProgressReport& m_progress;
    bool m_signInNeeded = false;
};
