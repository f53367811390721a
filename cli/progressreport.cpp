/*
 * Counts the outcomes of a send run and shows them in one of three styles. settled() updates the
 * counters first, then redraws the terminal line or writes one record to stdout. note() puts other
 * text on stderr without garbling the terminal line, and finish() closes the output after the last
 * recipient. The counters also give the remaining number, the rate and the estimated time.
 */
#include "cli/progressreport.h"

#include "mailing/showntext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Only redraws from settled() wait for this interval; note() and finish() force theirs.
constexpr qint64 kRedrawMs = 200; // a terminal line a person can read

// Each line leaves at once, so that a reader of a pipe sees every outcome
// as it comes, and a run killed outright has told all it settled.
void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Hours are not padded or wrapped: 3725 seconds give "1:02:05".
QString clock(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressReport::ProgressReport(Style style, qsizetype recipients) : m_style(style), m_recipients(recipients)
{
    m_started.start();
}

void ProgressReport::settled(const QString& address, const RecipientResult& result)
{
    // Deferred and unknown outcomes count as failed, so sent, failed and skipped together cover
    // every settled recipient.
    switch (result.outcome) {
    case SendOutcome::Sent: ++m_sent; break;
    case SendOutcome::Skipped: ++m_skipped; break;
    case SendOutcome::Refused:
    case SendOutcome::Deferred:
    case SendOutcome::Unknown: ++m_failed; break;
    }
    switch (m_style) {
    case Style::TerminalLine: drawLine(false); break;
    case Style::Lines: {
        QByteArray line = outcomeName(result.outcome).toLatin1();
        line.append(' ').append(shown(address).toUtf8());
        // A sent recipient gets only the outcome and address; for the others a zero code or an
        // empty text is left out.
        if (result.outcome != SendOutcome::Sent) {
            if (result.code != 0)
                line.append(' ').append(QByteArray::number(result.code));
            if (!result.text.isEmpty())
                line.append(' ').append(shown(result.text).toUtf8());
        }
        writeOut(line.append('\n'));
        break;
    }
    case Style::Json: {
        const QJsonObject object{{QStringLiteral("address"), address},
                                 {QStringLiteral("outcome"), outcomeName(result.outcome)},
                                 {QStringLiteral("code"), result.code},
                                 {QStringLiteral("status"), result.status},
                                 {QStringLiteral("reply"), result.text}};
        writeOut(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        break;
    }
    }
}

void ProgressReport::note(const QString& line)
{
    // The progress line is erased first, or the note would be written over it. It is then redrawn
    // without waiting, since it is gone from the screen.
    clearLine();
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    if (m_lineShown)
        drawLine(true);
}

void ProgressReport::finish(int exitCode)
{
    if (m_style == Style::TerminalLine) {
        // Forced, because the last outcomes may have fallen within the redraw interval and not be
        // shown yet. The newline then leaves the cursor below the line.
        drawLine(true);
        std::fputs("\n", stderr);
    } else if (m_style == Style::Json) {
        const QJsonObject summary{{QStringLiteral("sent"), m_sent},
                                  {QStringLiteral("failed"), m_failed},
                                  {QStringLiteral("skipped"), m_skipped},
                                  {QStringLiteral("left"), qint64(left())},
                                  {QStringLiteral("exit"), exitCode}};
        writeOut(QJsonDocument(QJsonObject{{QStringLiteral("summary"), summary}}).toJson(QJsonDocument::Compact)
                 + '\n');
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

qsizetype ProgressReport::left() const
{
    // Never negative, even if more recipients are settled than were announced.
    return std::max<qsizetype>(0, m_recipients - m_sent - m_failed - m_skipped);
}

void ProgressReport::drawLine(bool now)
{
    // The timer is invalid until the first draw, so the first recipient shows at once. A draw that
    // comes too early is dropped, not postponed; the counters are already updated and the next
    // draw shows them.
    if (m_style != Style::TerminalLine || (!now && m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < kRedrawMs))
        return;
    m_sinceDrawn.start();
    // At least one millisecond, so the rate never divides by zero.
    const double seconds = double(std::max<qint64>(1, m_started.elapsed())) / 1000.0;
    // Skipped recipients don't count towards the rate. With 30 sent and 10 failed in 20 seconds it
    // is 2.0/s, and 60 left then give "0:00:30 left".
    const double rate = (m_sent + m_failed) / seconds;
    QString line = QStringLiteral("%1 sent / %2 failed / %3 left  %4/s")
                       .arg(m_sent)
                       .arg(m_failed)
                       .arg(left())
                       .arg(rate, 0, 'f', 1);
    if (rate > 0 && left() > 0)
        line += QStringLiteral("  %1 left").arg(clock(qint64(double(left()) / rate)));
    // The carriage return goes back to the line's start and the escape sequence erases to its end,
    // so a shorter line leaves no remains of a longer one.
    std::fputs(("\r\033[K" + line).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_lineShown = true;
}

void ProgressReport::clearLine()
{
    // m_lineShown stays set, which tells note() to draw the line again.
    if (m_style == Style::TerminalLine && m_lineShown)
        std::fputs("\r\033[K", stderr);
}
