// Prints what the bounce reader makes of each message file named on the
// command line, one line a file, for bench/bounces.py to compare with the
// labels of a collection:
//   FILE<TAB>TYPE<TAB>KIND ADDRESS STATUS;KIND ADDRESS STATUS;...
// TYPE is ordinary, auto-reply or report; KIND hard or soft.
#include "lists/bounces.h"
#include "platform/fileio.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const QString& file : app.arguments().mid(1)) {
        QByteArray line = file.toUtf8() + '\t';
        try {
            const bounces::Reading reading = bounces::read(fileio::readFile(file, qsizetype(64) << 20));
            line += reading.type == bounces::MessageType::DeliveryReport ? "report"
                : reading.type == bounces::MessageType::AutoReply        ? "auto-reply"
                                                                         : "ordinary";
            line += '\t';
            QStringList found;
            for (const bounces::Bounce& bounce : reading.bounces)
                found.append((bounce.kind == bounces::Kind::Hard ? QStringLiteral("hard ") : QStringLiteral("soft "))
                             + bounce.address + QLatin1Char(' ') + bounce.status);
            line += found.join(QLatin1Char(';')).toUtf8();
        } catch (const std::exception& e) {
            line += "error\t" + QByteArray(e.what());
        }
        std::puts(line.constData());
    }
    return 0;
}
