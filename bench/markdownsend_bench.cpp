// What the HTML part of a Markdown message costs a send run: pair after
// pair, `skyvane send` sends the same Markdown message of about 1 KB (a
// heading, a paragraph with a link, a list, a table and a code block) to a
// list of N addresses through smtp-sink, once as plain text and once with
// --format markdown (each message then also renders and carries its HTML
// part), each timed as a whole process in a fresh data folder. Prints each
// pair's rates, the command's CPU time per message and the ratio of the
// rates (Markdown / plain text), then the median ratio.
//
// --fields: the message fills four merge fields (the subject's and the
// greeting's name, the city, an id inside a link's target) from a CSV list,
// in both runs of a pair, so that every Markdown message is rendered anew.
//
// Usage: markdownsend_bench [pairs, default 5] [messages, default 10000] [--fields]
#include "skyvanesend.h"
#include "smtpsink.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QByteArray markdownMessageFile(bool fields)
{
    if (fields)
        return "Spring news for {{name}}\r\n"
               "# Spring news\r\n"
               "\r\n"
               "Hello **{{name}}** in {{city}}, here is what happened this month. The full notes are at\r\n"
               "[your page](https://example.com/notes/{{id}}?lang=en), and the photos at\r\n"
            + markdownMessageFile(false).mid(markdownMessageFile(false).indexOf("https://example.com/photos."));
    return "Spring news from the workshop\r\n"
           "# Spring news\r\n"
           "\r\n"
           "Hello **friend**, here is what happened this month. The full notes are at\r\n"
           "[our site](https://example.com/notes/spring?issue=4&lang=en), and the photos at\r\n"
           "https://example.com/photos.\r\n"
           "\r\n"
           "- the bench moved to the north wall\r\n"
           "- ~~two~~ three looms were mended\r\n"
           "- the open day is on *Saturday*\r\n"
           "\r\n"
           "| item | count | price |\r\n"
           "|------|------:|------:|\r\n"
           "| thread | 12 | 3.50 |\r\n"
           "| needles | 40 | 0.20 |\r\n"
           "| frames | 2 | 45.00 |\r\n"
           "\r\n"
           "```\r\n"
           "make loom\r\n"
           "./loom --warp 40 --weft 60\r\n"
           "```\r\n"
           "\r\n"
           "Thanks for reading, and see you at the open day. Bring a friend and a cup;\r\n"
           "there will be tea, and the new looms will be running all afternoon.\r\n"
           "\r\n"
           "The workshop team\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const bool fields = argc > 3 && std::strcmp(argv[3], "--fields") == 0;
    const QByteArray message = markdownMessageFile(fields);
    std::printf("%d pairs: skyvane send of a %lld-byte Markdown message%s to %d recipients through smtp-sink, "
                "as plain text, then with --format markdown\n",
                pairs, static_cast<long long>(message.size()), fields ? " with four merge fields" : "", count);
    std::vector<double> ratios;
    for (int pair = 1; pair <= pairs; ++pair) {
        double rates[2] = {0, 0};
        double cpuMicroseconds[2] = {0, 0};
        for (int markdown = 0; markdown < 2; ++markdown) {
            Sink sink;
            const SkyvaneSend run = sink.start()
                ? runSkyvaneSend(count, sink.port, message,
                                 markdown ? QStringList{"--format", "markdown"} : QStringList{}, false, fields)
                : SkyvaneSend{};
            if (!run.ok) {
                std::printf("FAILED: skyvane send did not send every message\n");
                return 1;
            }
            rates[markdown] = count / run.seconds;
            cpuMicroseconds[markdown] = run.cpuSeconds * 1e6 / count;
        }
        ratios.push_back(rates[1] / rates[0]);
        std::printf("pair %2d: plain text %6.0f messages/s (%3.0f us CPU each), Markdown %6.0f messages/s (%3.0f us), "
                    "ratio %.3f\n",
                    pair, rates[0], cpuMicroseconds[0], rates[1], cpuMicroseconds[1], ratios.back());
    }
    std::printf("ratio Markdown / plain text: median %.3f, min %.3f, max %.3f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
