#include "app/runendnotice.h"

RunEndNotice runEndNotice(const SendRun::Ending& ending)
{
    RunEndNotice notice;
    // A window that closed under the run has nobody to tell.
    if (ending.stopped)
        return notice;
    if (!ending.sessionOpened && !ending.openingFailure.isEmpty()) {
        notice.box = QStringLiteral("No message was sent: ") + ending.openingFailure;
        notice.lines.append(notice.box);
    }
    if (ending.failed > 0 && !ending.reportPath.isEmpty())
        notice.lines.append(QStringLiteral("See the report: ") + ending.reportPath);
    return notice;
}
