// The List-Unsubscribe header of one message, and which URLs it takes.
#include "mailing/listunsubscribe.h"

#include <gtest/gtest.h>

using listunsubscribe::headerLines;
using listunsubscribe::Options;
using listunsubscribe::urlProblem;

TEST(ListUnsubscribe, NamesTheRecipientInTheMailtoSubjectAndFoldsOnlyBetweenUrls)
{
    const QString url = QStringLiteral("https://example.com/u?a={address}&list=news");
    const QString post = QStringLiteral("List-Unsubscribe-Post: List-Unsubscribe=One-Click");
    // Lines are filled up to 78 characters. The short case is 72 long and stays whole; the longer
    // one would be 83, so it breaks after the colon. With the one-click URL the first line is 77,
    // its comma included. In the mailto subject the recipient keeps its @ but + becomes %2B; in
    // the URL the @ is encoded too, as %40. The Post line comes only with an accepted URL, and the
    // last case, a recipient of 1000 characters, gives no header at all, not even a shortened one.
    const struct {
        const char* what;
        Options options;
        QString from, recipient;
        QStringList lines;
    } cases[] = {
        {"short, on one line",
         {},
         "s@x.example",
         "r@y.example",
         {"List-Unsubscribe: <mailto:s@x.example?subject=UNSUBSCRIBE%20r@y.example>"}},
        {"longer, after the colon",
         {},
         "Sender Name <sender@example.com>",
         "ann@example.com",
         {"List-Unsubscribe:", " <mailto:sender@example.com?subject=UNSUBSCRIBE%20ann@example.com>"}},
        {"specials percent-encoded",
         {},
         "a+b@x.example",
         "o'n+e&?=,<>@y.example",
         {"List-Unsubscribe:", " <mailto:a+b@x.example?subject=UNSUBSCRIBE%20o%27n%2Be%26%3F%3D%2C%3C%3E@y.example>"}},
        {"non-ASCII: UTF-8 and an A-label",
         {},
         "s@bücher.example",
         "zoë@y.example",
         {"List-Unsubscribe:", " <mailto:s@xn--bcher-kva.example?subject=UNSUBSCRIBE%20zo%C3%AB@y.example>"}},
        {"recipient inside <>",
         {},
         "s@x.example",
         "Ann <a@y.example>",
         {"List-Unsubscribe: <mailto:s@x.example?subject=UNSUBSCRIBE%20a@y.example>"}},
        {"with a one-click URL",
         {true, url},
         "s@x.example",
         "r+1@y.example",
         {"List-Unsubscribe: <mailto:s@x.example?subject=UNSUBSCRIBE%20r%2B1@y.example>,",
          " <https://example.com/u?a=r%2B1%40y.example&list=news>", post}},
        {"a URL without {address}",
         {true, "https://example.com/leave"},
         "s@x.example",
         "r@y.example",
         {"List-Unsubscribe: <mailto:s@x.example?subject=UNSUBSCRIBE%20r@y.example>,", " <https://example.com/leave>",
          post}},
        {"a refused URL is left out",
         {true, "http://example.com/u"},
         "s@x.example",
         "r@y.example",
         {"List-Unsubscribe: <mailto:s@x.example?subject=UNSUBSCRIBE%20r@y.example>"}},
        {"no From: the URL alone",
         {true, url},
         "",
         "r@y.example",
         {"List-Unsubscribe: <https://example.com/u?a=r%40y.example&list=news>", post}},
        {"no From, no URL", {}, "", "r@y.example", {}},
        {"turned off", {false, url}, "s@x.example", "r@y.example", {}},
        {"a recipient too long for a line", {true, url}, "s@x.example", QString(990, 'q') + "@y.example", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Options left as {} still give a header, so it is on unless the first member says false.
        // An empty list means that the message gets no header.
        const QStringList lines = headerLines(c.options, c.from, c.recipient);
        EXPECT_EQ(lines, c.lines);
        // Past 78 only where a URL is longer than that.
        for (const QString& line : lines)
            EXPECT_LE(line.size(), line.startsWith(" <") ? 998 : 78);
    }
}

TEST(ListUnsubscribe, TakesOnlyHttpsUrls)
{
    // An empty URL is accepted, as it stands for having none. The scheme may be in any letter
    // case, but a host must follow it. Blanks, angle brackets, line breaks and non-ASCII letters
    // are refused, since the URL goes between < and > on a header line. The last one is refused
    // for its length, 920 characters.
    const struct {
        QString url;
        bool taken;
    } cases[] = {
        {"", true},
        {"https://example.com/unsubscribe?address={address}", true},
        {"HTTPS://Example.com/u/{address}", true},
        {"https://example.com:8443/u", true},
        {"http://example.com/u?a={address}", false},
        {"mailto:leave@example.com", false},
        {"ftp://example.com/u", false},
        {"example.com/u", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com/u", false},
        {"https://example.com/u?a=<{address}>", false},
        {"https://example.com/ü", false},
        {"https://example.com/u\r\nBcc: x@y", false},
        {"https://example.com/" + QString(900, 'a'), false},
    };
    for (const auto& c : cases) {
        // An empty text means that the URL is taken; otherwise it is the message for the user,
        // which has to mention the scheme that is wanted.
        const QString problem = urlProblem(c.url);
        EXPECT_EQ(problem.isEmpty(), c.taken) << c.url.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(problem.contains("https://")) << c.url.toStdString();
        }
    }
}
