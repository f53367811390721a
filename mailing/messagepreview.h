#pragma once

#include "lists/suppression.h"
#include "mailing/recipientmessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class SendRunWindow;

// The final message of any recipient of the window's list, as a send run
// would make it now: the draft filled from the recipient's row, and the
// bytes the client sends after DATA. It reads the window as the run does,
// so what it shows is what a run started now sends.
class MessagePreview {
public:
    explicit MessagePreview(SendRunWindow& window) : m_window(window) {}

    // Takes the window's message and the suppression file anew, and ties
    // the message's fields to the list.
    void refresh();

    qsizetype count() const;
    // The row of address (any case, blanks around it ignored); -1 when the
    // list has none.
    qsizetype find(const QString& address) const;

    struct Shown {
        QString address;
        RecipientMessage message; // From, Subject, rows and files as a reader sees them
        // Why a run would not send this recipient its message (refused, or
        // skipped as unsubscribed), or would ask first (a field left empty);
        // empty when it sends it as shown.
        QString refusal;
        bool refused = false; // a run refuses it; else refusal is only a note
        QByteArray source;    // the bytes after DATA; empty when refused
        QByteArray html;      // a Markdown message's HTML part (UTF-8), as in source; empty when plain or refused
    };
    // The message of row index (0 <= index < count()).
    Shown at(qsizetype index) const;

    // The message of row index for a test send: refusal says why there is none.
    RecipientMessage messageOf(qsizetype index) const;

private:
    SendRunWindow& m_window;
    MessageTemplate m_template;
    QStringList m_unknownFields; // "Unknown field ..." lines: every recipient is refused
    Suppression m_unsubscribed;
    QString m_suppressionTrouble; // why the suppression file cannot be read: a run would not start
};
