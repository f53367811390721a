/*
 * Builds one run ending per case, passes it to runEndNotice and compares the box text and the
 * lines that come back. Across these cases a refusal is told, both in the box and as a line, when
 * no session opened and the run was not stopped. The report is pointed to when recipients failed
 * and there is a path to show.
 */
#include "app/runendnotice.h"

#include <gtest/gtest.h>

TEST(RunEndNotice, SaysWhyNothingWasSentAndWhereTheFailedOnesAre)
{
    const QString refused = QStringLiteral("500 Connection refused (Winsock error #10061)");
    const QString report = QStringLiteral("/data/list-20261231.csv");
    // The stopped flag defaults to false, so just the closed-window case sets it; with the same
    // refusal as the first case, it must stay silent.
    auto ending = [](int sent, int failed, bool opened, const QString& failure, const QString& path,
                     bool stopped = false) {
        SendRun::Ending e;
        e.sent = sent;
        e.failed = failed;
        e.sessionOpened = opened;
        e.openingFailure = failure;
        e.reportPath = path;
        e.stopped = stopped;
        return e;
    };
    const struct {
        const char* what;
        SendRun::Ending ending;
        QString box;
        QStringList lines;
    } cases[] = {
        {"nobody could be tried",
         ending(0, 0, false, refused, ""),
         "No message was sent: " + refused,
         {"No message was sent: " + refused}},
        {"all sent", ending(3, 0, true, "", report), "", {}},
        {"some failed", ending(2, 1, true, "", report), "", {"See the report: " + report}},
        // A later session failed: some were tried, so the report tells.
        {"a later session failed", ending(1, 1, true, refused, report), "", {"See the report: " + report}},
        {"the password box cancelled", ending(0, 0, false, "", ""), "", {}},
        {"no report could be made", ending(0, 2, true, "", ""), "", {}},
        {"the window closed", ending(0, 0, false, refused, "", true), "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunEndNotice notice = runEndNotice(c.ending);
        EXPECT_EQ(notice.box, c.box);
        EXPECT_EQ(notice.lines, c.lines);
    }
}
