#pragma once

#include <QByteArray>
#include <QDateTime>

// The current time as text, made anew only when the second has changed: a
// send run stamps a few lines for every recipient, many a second, and
// making a time's text (its zone looked up, its fields formatted) costs
// more than the rest of such a line.
class SecondStamp {
public:
    // format makes the text of a moment, given in local time.
    using Format = QByteArray (*)(const QDateTime& moment);
    explicit SecondStamp(Format format) : m_format(format) {}

    const QByteArray& now()
    {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        if (second != m_second || m_text.isNull()) {
            m_text = m_format(QDateTime::fromSecsSinceEpoch(second));
            m_second = second;
        }
        return m_text;
    }

private:
    Format m_format;
    QByteArray m_text; // the text of m_second
    qint64 m_second = 0;
};
