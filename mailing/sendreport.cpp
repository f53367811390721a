/*
 * Writes the outcome of each recipient as a CSV row in a file of its own. create() claims an
 * unused name, built by pathFor() from a base such as baseFor() gives, and writes the header;
 * row() then appends to that open file and does nothing while none is open. Addresses, replies and
 * statuses pass through csvField() first.
 */
#include "mailing/sendreport.h"

#include "platform/application.h"
#include "platform/fileio.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

QString SendReport::pathFor(const QString& base, const QDateTime& start, int n)
{
    // The first try has no number: base "list" gives "list-20250131-090500.csv", then
    // "list-20250131-090500-2.csv".
    const QString name = base + QLatin1Char('-') + start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return (n > 1 ? name + QLatin1Char('-') + QString::number(n) : name) + QStringLiteral(".csv");
}

QString SendReport::baseFor(const QString& listFileName)
{
    QString name;
    // Only ASCII letters, digits, dots and hyphens survive, so "März list.txt" becomes
    // "M_rz_list".
    for (const QChar c : QFileInfo(listFileName).completeBaseName())
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-')
            ? c
            : QLatin1Char('_');
    return Application::dataFolder() + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("list") : name);
}

QString SendReport::csvField(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formula = !text.isEmpty() && formulaStarts.contains(text.front());
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (!formula && !quoted)
        return text; // most fields, every row
    QString field = text;
    // The apostrophe makes a spreadsheet take the field as text. It goes in before the quoting, so
    // that it ends up inside the quotes: =1,2 becomes "'=1,2".
    if (formula)
        field.prepend(QLatin1Char('\''));
    if (quoted)
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

bool SendReport::create(const QString& base, const QDateTime& start, const std::function<void(const QString&)>& say)
{
    // Enough tries for every run one could start within a second.
    constexpr int kTries = 100;
    m_file.close();
    m_path.clear();
    for (int n = 1; n <= kTries && m_path.isEmpty(); ++n) {
        const QString path = pathFor(base, start, n);
        const fileio::DataFile opened = fileio::openDataFile(path, fileio::DataAccess::CreateNew);
        if (opened.fd < 0) {
            // Another run's report is simply passed by; anything else is said.
            if (opened.error != EEXIST || opened.symbolicLink)
                say(opened.refusal);
            if (opened.error != EEXIST)
                return false;
            // A taken name, symbolic link or not, leads to the next number.
            continue;
        }
        // The QFile owns the descriptor only once open() succeeds; until then it must be closed by
        // hand.
        if (!m_file.open(opened.fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(opened.fd);
            return false;
        }
        m_path = path;
    }
    if (m_path.isEmpty())
        return false;
    m_file.write("address,outcome,code,reply,time,status\r\n");
    m_file.flush();
    return true;
}

void SendReport::row(const QString& address, const RecipientResult& result)
{
    if (!m_file.isOpen())
        return;
    QByteArray line = csvField(address).toUtf8();
    line.append(',').append(outcomeName(result.outcome).toLatin1()).append(',');
    // Without a positive code the column stays empty, but its commas remain.
    if (result.code > 0)
        line.append(QByteArray::number(result.code));
    line.append(',').append(csvField(result.text).toUtf8()).append(',').append(m_stamp.now()).append(',');
    line.append(csvField(result.status).toUtf8()).append("\r\n");
    m_file.write(line);
    // Flushed per row, so that the rows so far outlast a crash of the program.
    m_file.flush();
}
