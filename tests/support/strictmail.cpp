#include "strictmail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace testsupport {

void PrintTo(const StrictAttachment& attachment, std::ostream* os)
{
    *os << '"' << attachment.fileName.toStdString() << "\" " << attachment.contentType.toStdString();
}

StrictMail strictlyParsed(const QByteArray& message)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SKYVANE_SOURCE_DIR "/tests/support/strict_mail_check.py")});
    StrictMail mail;
    if (!python.waitForStarted(10000)) {
        mail.defects << QStringLiteral("the checker did not start");
        return mail;
    }
    python.write(message);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000)) {
        python.kill();
        python.waitForFinished();
        mail.defects << QStringLiteral("the checker did not finish");
        return mail;
    }
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (result.isEmpty())
        mail.defects << QStringLiteral("the checker said: ") + QString::fromUtf8(python.readAllStandardError());
    for (const QJsonValue defect : result.value(QLatin1String("defects")).toArray())
        mail.defects << defect.toString();
    mail.subject = result.value(QLatin1String("subject")).toString();
    mail.fromName = result.value(QLatin1String("fromName")).toString();
    mail.fromAddress = result.value(QLatin1String("fromAddress")).toString();
    mail.toAddress = result.value(QLatin1String("toAddress")).toString();
    mail.body = result.value(QLatin1String("body")).toString().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QJsonValue part : result.value(QLatin1String("attachments")).toArray()) {
        const QJsonObject attachment = part.toObject();
        mail.attachments.append({attachment.value(QLatin1String("fileName")).toString(),
                                 attachment.value(QLatin1String("contentType")).toString()});
    }
    return mail;
}

} // namespace testsupport
