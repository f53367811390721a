// The send run's merge fields: the message is checked against the list's
// header before the run starts, and filled from each recipient's row.
#include "mailing/sendrun.h"

#include "mailing/activitylog.h"
#include "mailing/fieldcheck.h"
#include "mailing/showntext.h"
#include "platform/application.h"
#include "platform/prompts.h"

// The message as the window holds it now.
MessageDraft SendRun::draftNow()
{
    return {m_window.fromAddress(), m_window.subject(), m_window.bodyRows(), m_window.attachmentPaths()};
}

// Every field must be a column of the list (all unknown ones are named at
// once), and rows that leave a field without a fallback empty are counted
// and asked about once. False when the run is not to start.
bool SendRun::prepareFields(const MessageDraft& draft)
{
    m_message = MessageTemplate(draft);
    m_skipEmptyFields = false;
    m_draftRefusal.clear();
    m_fieldsChecked = m_message.hasFields();
    if (!m_fieldsChecked)
        return true;
    const QStringList unknown = m_message.bind(m_window.columnNames());
    Prompts& prompts = Application::prompts();
    if (!unknown.isEmpty()) {
        for (const QString& line : unknown)
            m_log.write(line);
        m_log.close();
        prompts.warning(unknown.join(QLatin1Char('\n')));
        return false;
    }
    qsizetype emptyRows = 0;
    QString firstEmpty;
    for (qsizetype i = 0; i < m_window.addressCount(); ++i) {
        const QString field = m_message.emptyField(m_window.rowCells(i));
        if (field.isEmpty())
            continue;
        if (emptyRows++ == 0)
            firstEmpty = field;
    }
    if (emptyRows == 0)
        return true;
    switch (prompts.yesNoCancel(fieldcheck::emptyFieldsQuestion(emptyRows, firstEmpty))) {
    case Prompts::Answer::Yes: return !ending();
    case Prompts::Answer::No: m_skipEmptyFields = true; return !ending();
    case Prompts::Answer::Cancel: break;
    }
    return false;
}

// The row's cells when the message has fields; a message without them
// never asks the window for a row.
QStringList SendRun::cellsOf(qsizetype index)
{
    return m_message.hasFields() ? m_window.rowCells(index) : QStringList();
}

// A row with an empty field, when the user chose to leave those out.
bool SendRun::skipsEmptyFields(const QString& address, const QStringList& cells)
{
    if (!m_skipEmptyFields)
        return false;
    const QString field = m_message.emptyField(cells);
    if (field.isEmpty())
        return false;
    const QString reason = QStringLiteral("no value for {{") + field + QStringLiteral("}}");
    say(QStringLiteral("Skipping ") + shown(address) + QStringLiteral(": ") + reason);
    reportRow(address, {SendOutcome::Skipped, 0, reason});
    return true;
}

// The message of one recipient from the window's draft of this moment: a
// draft changed during the run is parsed and bound anew. Fields that were
// not checked before the run (it started without any), or that the list
// does not have, refuse the recipients: nobody gets a message half-filled.
RecipientMessage SendRun::composeFor(const QStringList& cells)
{
    MessageDraft draft = draftNow();
    if (!(draft == m_message.draft())) {
        m_message = MessageTemplate(std::move(draft));
        m_draftRefusal.clear();
        if (m_message.hasFields() && !m_fieldsChecked)
            m_draftRefusal = QStringLiteral("merge fields were added to the message during the run");
        else if (m_message.hasFields())
            m_draftRefusal = m_message.bind(m_window.columnNames()).join(QStringLiteral("; "));
    }
    if (!m_draftRefusal.isEmpty())
        return {{}, {}, {}, {}, m_draftRefusal, false, {}};
    return m_message.compose(cells, m_window.messageFormat());
}
