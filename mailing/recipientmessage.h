#pragma once

#include "mailing/mergefields.h"
#include "mailing/messageformat.h"

#include <QString>
#include <QStringList>

// The message as the window holds it: sender, subject, body rows and the
// attachments' file names, each of which may hold merge fields.
struct MessageDraft {
    QString from;
    QString subject;
    QStringList bodyRows;
    QStringList attachments;

    bool operator==(const MessageDraft&) const = default;
};

// What the client gets for one recipient: the draft filled from its row.
struct RecipientMessage {
    QString from;
    QString subject;
    QStringList bodyRows;
    QStringList attachments;
    // Why this recipient cannot have its message (an attachment that is not
    // there, a value that would name a file elsewhere); empty when it can.
    QString refusal;
    // A Markdown message has an HTML part, written from these rows
    // (MessageTemplate::markdownRows).
    bool markdown = false;
    QStringList markdownRows;
};

// A draft parsed once for a run and filled for each recipient; the send
// run and the preview compose every message here.
class MessageTemplate {
public:
    MessageTemplate() = default;
    explicit MessageTemplate(MessageDraft draft);

    const MessageDraft& draft() const { return m_draft; }
    bool hasFields() const;

    // Ties the fields to the list's columns: "Unknown field ..." for each
    // name the header does not have, empty when every field is known.
    QStringList bind(const QStringList& columns);

    // The name of a field without a fallback that is empty in cells; empty
    // when the row fills every field.
    QString emptyField(const QStringList& cells) const;

    // The message for the recipient of cells. Its attachments are files
    // that are there when this is called, else refusal says which is not.
    RecipientMessage compose(const QStringList& cells) const;
    // compose() in the message's format: a Markdown message has its
    // markdownRows too.
    RecipientMessage compose(const QStringList& cells, MessageFormat format) const;
    // The body rows for the HTML part of a Markdown message: each value
    // literal for Markdown (Form::Markdown), so that it shows as it is.
    QStringList markdownRows(const QStringList& cells) const;

private:
    MessageDraft m_draft;
    mergefields::Template m_from;
    mergefields::Template m_subject;
    QList<mergefields::Template> m_rows;
    QList<mergefields::Template> m_attachments;
};

// The draft's attachment names as the journal knows the message by: the
// contents' hash of each file named without fields, the name as written
// of each that has them (its files differ by recipient).
QStringList attachmentIdentity(const QStringList& attachments);
