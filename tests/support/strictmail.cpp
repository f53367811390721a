/*
 * Hands bytes to strict_mail_check.py in a new Python process per call and turns the JSON it
 * prints into values a test can compare. Both public functions go through checked(), which feeds
 * the bytes to standard input and reads the object back. When a run fails, its reason lands in the
 * returned list of errors or defects, so a test that expects an empty list fails too.
 */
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

namespace {

// The JSON object strict_mail_check.py prints for input, or why there is none.
QJsonObject checked(const QStringList& arguments, const QByteArray& input, QString& trouble)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(SKYVANE_SOURCE_DIR "/tests/support/strict_mail_check.py")} + arguments);
    if (!python.waitForStarted(10000)) {
        trouble = QStringLiteral("the checker did not start");
        return {};
    }
    python.write(input);
    // Closing the channel gives the script its end of file after the input; a script that reads to
    // the end would wait on without it.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000)) {
        python.kill();
        python.waitForFinished();
        trouble = QStringLiteral("the checker did not finish");
        return {};
    }
    // Output that is no JSON object yields an empty one, so a script that died with a traceback
    // and one that printed nothing both take the branch below, with standard error as the reason.
    QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (result.isEmpty())
        trouble = QStringLiteral("the checker said: ") + QString::fromUtf8(python.readAllStandardError());
    return result;
}

} // namespace

QStringList html5Errors(const QByteArray& html)
{
    QString trouble;
    const QJsonObject result = checked({QStringLiteral("--html")}, html, trouble);
    QStringList errors;
    if (!trouble.isEmpty())
        errors << trouble;
    // A missing key reads as an empty array, so after trouble the reason above stays the only
    // entry.
    for (const QJsonValue error : result.value(QLatin1String("htmlErrors")).toArray())
        errors << error.toString();
    return errors;
}

StrictMail strictlyParsed(const QByteArray& message)
{
    StrictMail mail;
    QString trouble;
    const QJsonObject result = checked({}, message, trouble);
    if (!trouble.isEmpty()) {
        mail.defects << trouble;
        return mail;
    }
    for (const QJsonValue defect : result.value(QLatin1String("defects")).toArray())
        mail.defects << defect.toString();
    mail.subject = result.value(QLatin1String("subject")).toString();
    mail.fromName = result.value(QLatin1String("fromName")).toString();
    mail.fromAddress = result.value(QLatin1String("fromAddress")).toString();
    mail.toAddress = result.value(QLatin1String("toAddress")).toString();
    // Line ends become those of C++ literals: "a\r\nb" turns into "a\nb".
    mail.body = result.value(QLatin1String("body")).toString().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    mail.html = result.value(QLatin1String("html")).toString().replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QJsonValue error : result.value(QLatin1String("htmlErrors")).toArray())
        mail.htmlErrors << error.toString();
    for (const QJsonValue type : result.value(QLatin1String("structure")).toArray())
        mail.structure << type.toString();
    for (const QJsonValue part : result.value(QLatin1String("attachments")).toArray()) {
        const QJsonObject attachment = part.toObject();
        mail.attachments.append({attachment.value(QLatin1String("fileName")).toString(),
                                 attachment.value(QLatin1String("contentType")).toString()});
    }
    return mail;
}

} // namespace testsupport
