/*
 * Builds the message for one recipient from a draft whose sender, subject, body rows and
 * attachment names are each parsed as a merge template. bind() has to run before emptyField() and
 * compose() when there are fields. compose() fills the texts, checks the attachments and puts the
 * reason against sending into the refusal text; its second form adds the Markdown rows.
 * attachmentIdentity() stands apart and describes files by their contents, so that a changed file
 * gives another result.
 */
#include "mailing/recipientmessage.h"

#include "platform/pathseparator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using mergefields::Form;
using mergefields::Template;

namespace {

QList<Template> parsed(const QStringList& texts)
{
    QList<Template> templates;
    templates.reserve(texts.size());
    for (const QString& text : texts)
        templates.append(Template(text));
    return templates;
}

// A value with line breaks (CR LF, CR or LF) makes rows of its own.
void appendRows(QStringList& rows, const QString& filled)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < filled.size(); ++i) {
        const QChar c = filled[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        rows.append(filled.mid(from, i - from));
        if (c == QLatin1Char('\r') && i + 1 < filled.size() && filled[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    // Reached for a text without breaks too, so an empty value still makes one empty row. "Dear
    // {{x}}!" with the value "A", CR LF, "B" gives the rows "Dear A" and "B!".
    rows.append(from == 0 ? filled : filled.mid(from));
}

// A value that would make a file name point into another folder.
bool namesAPath(const QString& value)
{
    // ".." holds no separator but would still climb to the parent folder when the draft puts it
    // between two.
    return lastPathSeparator(value) >= 0 || value.trimmed() == QLatin1String("..");
}

// The contents' hash, read in slices; a file that cannot be read is known
// by its name (no recipient gets it then).
QString contentsHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Tested left to right: not a plain file, not to be opened, or failing midway through the
    // read. The prefixes keep a name from being taken for a hash.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unread:") + path;
    return QStringLiteral("sha256:") + QString::fromLatin1(hash.result().toHex());
}

} // namespace

// Members are initialised in the order they are declared, so m_draft must be declared first: the
// others read it after the draft has been moved into it.
MessageTemplate::MessageTemplate(MessageDraft draft)
    : m_draft(std::move(draft)),
      m_from(m_draft.from),
      m_subject(m_draft.subject),
      m_rows(parsed(m_draft.bodyRows)),
      m_attachments(parsed(m_draft.attachments))
{
}

bool MessageTemplate::hasFields() const
{
    const auto any = [](const QList<Template>& list) {
        return std::any_of(list.cbegin(), list.cend(), [](const Template& t) { return t.hasFields(); });
    };
    return m_from.hasFields() || m_subject.hasFields() || any(m_rows) || any(m_attachments);
}

QStringList MessageTemplate::bind(const QStringList& columns)
{
    QStringList unknown;
    const auto bindOne = [&](Template& text) {
        for (const QString& name : text.bind(columns))
            if (!unknown.contains(name))
                unknown.append(name);
    };
    bindOne(m_from);
    bindOne(m_subject);
    std::for_each(m_rows.begin(), m_rows.end(), bindOne);
    std::for_each(m_attachments.begin(), m_attachments.end(), bindOne);
    return mergefields::unknownFieldLines(unknown, columns);
}

QString MessageTemplate::emptyField(const QStringList& cells) const
{
    for (const Template* text : {&m_from, &m_subject})
        if (QString name = text->emptyField(cells); !name.isEmpty())
            return name;
    for (const QList<Template>* list : {&m_rows, &m_attachments})
        for (const Template& text : *list)
            if (QString name = text.emptyField(cells); !name.isEmpty())
                return name;
    return {};
}

QStringList MessageTemplate::markdownRows(const QStringList& cells) const
{
    if (!hasFields())
        return m_draft.bodyRows;
    QStringList rows;
    rows.reserve(m_rows.size());
    // Not split at line breaks as in compose(), so there is one entry for each row of the draft.
    for (const Template& row : m_rows)
        rows.append(row.fill(cells, Form::Markdown));
    return rows;
}

RecipientMessage MessageTemplate::compose(const QStringList& cells) const
{
    RecipientMessage message;
    if (!hasFields()) {
        message = {m_draft.from, m_draft.subject, m_draft.bodyRows, m_draft.attachments, {}, false, {}};
    } else {
        message.from = m_from.fill(cells, Form::Header);
        message.subject = m_subject.fill(cells, Form::Header);
        message.bodyRows.reserve(m_rows.size());
        for (const Template& row : m_rows) {
            // Such a row stays one row; fill() is still needed to make "{{{{" a "{{".
            if (!row.hasFields()) {
                message.bodyRows.append(row.fill(cells, Form::Body));
                continue;
            }
            appendRows(message.bodyRows, row.fill(cells, Form::Body));
        }
        for (const Template& name : m_attachments) {
            const QString file = name.fill(cells, Form::Header);
            // Looks at the cells and not at the filled name, so the draft's own folders pass:
            // "docs/{{name}}.pdf" is refused for "a/b" and goes on for "a".
            if (name.anyCell(cells, namesAPath)) {
                message.refusal = QStringLiteral("attachment %1: a field's value names another folder").arg(file);
                return message;
            }
            message.attachments.append(file);
        }
    }
    for (const QString& file : std::as_const(message.attachments)) {
        // A blank name, as an empty cell can leave, is passed over; otherwise the first missing
        // file alone is named.
        if (!file.trimmed().isEmpty() && !QFileInfo(file.trimmed()).isFile()) {
            message.refusal = QStringLiteral("attachment %1 not found").arg(file.trimmed());
            break;
        }
    }
    return message;
}

RecipientMessage MessageTemplate::compose(const QStringList& cells, MessageFormat format) const
{
    RecipientMessage message = compose(cells);
    message.markdown = format == MessageFormat::Markdown;
    if (message.markdown)
        message.markdownRows = markdownRows(cells);
    return message;
}

QStringList attachmentIdentity(const QStringList& attachments)
{
    QStringList identity;
    // A name with fields can lead to another file for each recipient, so the template's text
    // stands for it; other names are trimmed as in compose().
    for (const QString& name : attachments)
        identity.append(Template(name).hasFields() ? QStringLiteral("fields:") + name : contentsHash(name.trimmed()));
    return identity;
}
