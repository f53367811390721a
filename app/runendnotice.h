#pragma once

#include "mailing/sendrun.h"

#include <QString>
#include <QStringList>

// What the main window says once a send run has ended, beyond the run's own
// lines, so that a failure is in view where the user looks: when nobody
// could be tried, why, in a box and as the display's last line; when some
// recipients failed, the report under the counts.
struct RunEndNotice {
    QString box;       // empty: no box
    QStringList lines; // for the display area, after the counts
};

RunEndNotice runEndNotice(const SendRun::Ending& ending);
