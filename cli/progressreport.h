#pragma once

#include "mailing/sendoutcome.h"

#include <QElapsedTimer>
#include <QString>

// What `skyvane send` shows of its run as recipients are settled: on a
// terminal one line on stderr, rewritten in place (sent / failed / left,
// rate, time left); otherwise one line per recipient on stdout ("sent
// ADDRESS", "refused ADDRESS 550 5.1.1 text"), or with --json one JSON
// object per line, and a summary object at the end.
class ProgressReport {
public:
    enum class Style { TerminalLine, Lines, Json };
    ProgressReport(Style style, qsizetype recipients);

    void settled(const QString& address, const RecipientResult& result);
    // A line of the run's own report (stderr), kept clear of the progress line.
    void note(const QString& line);
    // The last progress line, or the summary object.
    void finish(int exitCode);

    int sent() const { return m_sent; }
    int failed() const { return m_failed; }
    int skipped() const { return m_skipped; }
    qsizetype left() const;

private:
    void drawLine(bool now);
    void clearLine();

    Style m_style;
    qsizetype m_recipients;
    int m_sent = 0;
    int m_failed = 0;
    int m_skipped = 0;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceDrawn;
    bool m_lineShown = false;
};
