#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

// What one message of the sender's mailbox says about the addresses of a
// list: a delivery report (RFC 3464, or the text forms of the common mail
// systems) naming the addresses it could not deliver to, or something else
// (an auto-reply, ordinary mail) that names none.
namespace bounces {

enum class Kind {
    Hard, // permanent: the address is gone (5.x.x, unknown user, disabled mailbox)
    Soft, // for now: a full mailbox, a delay, a 4.x.x status
};

struct Bounce {
    QString address; // an addr-spec, as the report gives it
    Kind kind = Kind::Hard;
    QString status;     // the enhanced status ("5.1.1"), else the reply code ("550"), else empty
    QString diagnostic; // the reason in one line of at most kMaxDiagnostic characters
};

inline constexpr qsizetype kMaxDiagnostic = 120;

enum class MessageType { Ordinary, AutoReply, DeliveryReport };

struct Reading {
    MessageType type = MessageType::Ordinary;
    // For a delivery report, each address it could not deliver to, once.
    QList<Bounce> bounces;
    // The day of the message's Date field, in its own zone; invalid without one.
    QDate date;
};

// The message's bytes, as a mailbox holds them (headers, blank line, body).
// A message that cannot be parsed reads as Ordinary.
Reading read(QByteArrayView message);

} // namespace bounces
