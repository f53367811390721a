#include "lists/reportaddresses.h"

#include "lists/suppression.h"
#include "platform/addrspec.h"
#include "platform/error.h"
#include "platform/fileio.h"

namespace reportaddresses {

namespace {

// The fields of each row of a CSV text (RFC 4180), handed to row().
template <class F>
void forEachRow(QStringView text, F&& row)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const auto endField = [&] {
        // A field written as '=... (a formula guard) reads as it was.
        if (field.size() > 1 && field.front() == QLatin1Char('\'') &&
            QStringLiteral("=+-@\t\r").contains(field[1]))
            field.remove(0, 1);
        fields.append(field);
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endField();
            row(fields);
            fields.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty()) {
        endField();
        row(fields);
    }
}

} // namespace

std::optional<QSet<QString>> parseOutcomes(const QString& choice, QString* error)
{
    QSet<QString> outcomes;
    for (const QString& part : choice.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        if (name == QLatin1String("failed")) {
            outcomes.insert(QStringLiteral("refused"));
        } else if (kOutcomes.contains(name)) {
            outcomes.insert(name);
        } else {
            if (error != nullptr)
                *error = QStringLiteral("unknown outcome '%1': choose from failed, sent, deferred, skipped, unknown")
                             .arg(part.trimmed());
            return std::nullopt;
        }
    }
    if (outcomes.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("no outcome given: choose from failed, sent, deferred, skipped, unknown");
        return std::nullopt;
    }
    return outcomes;
}

Selection select(QByteArrayView csv, const QSet<QString>& outcomes, const QString& fileName)
{
    Selection selection;
    qsizetype addressColumn = -1;
    qsizetype outcomeColumn = -1;
    bool header = true;
    QSet<QString> seen;
    forEachRow(QString::fromUtf8(csv), [&](const QStringList& fields) {
        if (header) {
            header = false;
            addressColumn = fields.indexOf(QStringLiteral("address"));
            outcomeColumn = fields.indexOf(QStringLiteral("outcome"));
            return;
        }
        if (addressColumn < 0 || outcomeColumn < 0 || fields.size() <= std::max(addressColumn, outcomeColumn))
            return;
        ++selection.rows;
        const QString address = fields[addressColumn].trimmed();
        if (!outcomes.contains(fields[outcomeColumn].trimmed()) || !addrspec::isAddrSpec(address))
            return;
        if (!seen.contains(Suppression::key(address))) {
            seen.insert(Suppression::key(address));
            selection.addresses.append(address);
        }
    });
    if (addressColumn < 0 || outcomeColumn < 0)
        throw AppError(QStringLiteral("Not a send report: %1").arg(fileName));
    return selection;
}

Selection selectFromFile(const QString& path, const QSet<QString>& outcomes)
{
    return select(fileio::readFile(path, fileio::kMaxListFileSize), outcomes, path);
}

} // namespace reportaddresses
