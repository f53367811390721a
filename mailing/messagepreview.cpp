/*
 * Builds what one recipient would get from the window's draft and list. refresh() parses the
 * draft, binds it to the columns and reads the suppression file; at() then composes a row, adds
 * the unsubscribe lines and makes the source bytes. refresh() has to run first, and again when the
 * draft or the columns change, while rows, addresses, format and unsubscribe options are taken
 * from the window at each call.
 */
#include "mailing/messagepreview.h"

#include "mailing/listunsubscribe.h"
#include "mailing/recipientsource.h"
#include "mailing/sendrun.h"
#include "platform/error.h"

void MessagePreview::refresh()
{
    m_template = MessageTemplate(
        {m_window.fromAddress(), m_window.subject(), m_window.bodyRows(), m_window.attachmentPaths()});
    m_unknownFields = m_template.hasFields() ? m_template.bind(m_window.columnNames()) : QStringList();
    m_suppressionTrouble.clear();
    try {
        m_unsubscribed = Suppression::read();
    } catch (const AppError& error) {
        // Addresses from an earlier reading are dropped; the kept error text is what tells at()
        // that the file could not be read.
        m_unsubscribed = {};
        m_suppressionTrouble = error.text();
    }
}

qsizetype MessagePreview::count() const
{
    return m_window.addressCount();
}

qsizetype MessagePreview::find(const QString& address) const
{
    const QString wanted = address.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_window.addressCount(); ++i)
        if (m_window.address(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

RecipientMessage MessagePreview::messageOf(qsizetype index) const
{
    if (!m_unknownFields.isEmpty()) {
        RecipientMessage message;
        message.refusal = m_unknownFields.join(QLatin1Char(' '));
        return message;
    }
    return m_template.compose(m_template.hasFields() ? m_window.rowCells(index) : QStringList(),
                              m_window.messageFormat());
}

MessagePreview::Shown MessagePreview::at(qsizetype index) const
{
    Shown shown;
    shown.address = m_window.address(index);
    shown.message = messageOf(index);
    if (!shown.message.refusal.isEmpty()) {
        shown.refusal = QStringLiteral("Can't send to %1: %2").arg(shown.address, shown.message.refusal);
        shown.refused = true;
        return shown;
    }
    // Made anew for each row, because a field in From can give each recipient another sender.
    const listunsubscribe::Header unsubscribe(m_window.unsubscribeOptions(), shown.message.from);
    const QStringList header = unsubscribe.lines(shown.address);
    const QByteArray html = recipientHtml(shown.message, unsubscribe.oneClickUrl(shown.address));
    const RecipientSource source = recipientSource(m_window.signOn(), shown.address, shown.message, header, html);
    if (!source.error.isEmpty()) {
        shown.refusal = QStringLiteral("Can't send to %1: %2").arg(shown.address, source.error);
        shown.refused = true;
        return shown;
    }
    // From here on refused stays false: a refusal text is a note beside a complete message. An
    // unreadable suppression file comes first, then a skipped address, then an empty field, and
    // just one of them is shown.
    shown.source = source.data;
    shown.html = html;
    // Notes of what a run does instead of sending it as shown.
    if (!m_suppressionTrouble.isEmpty()) {
        shown.refusal = m_suppressionTrouble;
    } else if (m_unsubscribed.contains(shown.address)) {
        shown.refusal = QStringLiteral("Skipping %1: unsubscribed").arg(shown.address);
    } else if (m_template.hasFields()) {
        if (const QString field = m_template.emptyField(m_window.rowCells(index)); !field.isEmpty())
            shown.refusal = QStringLiteral("No value for {{%1}}: the run asks whether to send it empty or to skip "
                                           "this recipient")
                                .arg(field);
    }
    return shown;
}
