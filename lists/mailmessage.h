#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One message of a mailbox, parsed by GMime (the MIME parsing of every
// mailbox format the program reads). The GMime objects stay inside: callers
// see Qt values only.
//
// What a message gives:
//   subject(), subjectAsWritten()  the Subject header, RFC 2047 decoded and unfolded
//   from(), to()                   the addr-specs of the From and To mailboxes
//   header(name)                   any other header, decoded and unfolded
//   parts()                        the MIME tree, depth first, bounded
// A part of type message/rfc822 (the returned message inside a bounce)
// carries the enclosed message's text as its body, so MailMessage::parse()
// reads its headers; its own parts follow it in parts(), one level deeper.

// One node of a message's MIME tree.
struct MailPart {
    QByteArray contentType;                   // "type/subtype" in lower case; "text/plain" when none is given
    QHash<QByteArray, QByteArray> parameters; // of the Content-Type header, names in lower case ("report-type")
    int depth = 0;                            // 0 for the message's own top part, one more inside each container
    // The content with its transfer encoding undone (base64, quoted-printable),
    // at most MaxPartBodyBytes; empty for a multipart container.
    QByteArray body;
    bool bodyCut = false; // the content was longer than what body holds
};

class MailMessage {
public:
    // Bounds that hold for any input: no deeper than MaxPartDepth levels of
    // nested containers are walked, no more than MaxParts parts listed, no
    // part's body kept beyond MaxPartBodyBytes.
    static constexpr int MaxPartDepth = 32;
    static constexpr int MaxParts = 1000;
    static constexpr qsizetype MaxPartBodyBytes = qsizetype(4) << 20;

    // Any bytes give a message: what is not a header block reads as a
    // message without headers. The header lines are read from the text
    // itself (a name counts when its colon follows it directly, as in
    // "Subject:"; lines before the first empty one); GMime parses the whole
    // message once from(), to() or parts() is first asked for.
    static MailMessage parse(QByteArray text);

    MailMessage(MailMessage&&) noexcept;
    MailMessage& operator=(MailMessage&&) noexcept;
    ~MailMessage();

    bool hasSubject() const;
    // The subject as a reader sees it: decoded, unfolded, blanks at both ends dropped.
    QString subject() const;
    // The text after "Subject:" as it stands, decoded and unfolded, the
    // blanks kept (" SUBSCRIBE a@example.org" for the usual one-blank form).
    QString subjectAsWritten() const;
    // The addr-spec of the first mailbox in From, "" when there is none.
    QString from() const;
    // The addr-specs of the mailboxes in To (groups opened), in order.
    QStringList to() const;
    // The first header called name (letter case ignored), decoded and
    // unfolded, blanks at both ends dropped; "" when there is none.
    QString header(const char* name) const;
    // The MIME tree, depth first, the top part first.
    QList<MailPart> parts() const;

private:
    struct Parsed;
    explicit MailMessage(std::unique_ptr<Parsed> parsed);
    std::unique_ptr<Parsed> m_parsed;
};
