// What filling a message costs per recipient: MessageTemplate::compose for
// a 1 KB message with four fields in the subject and the body and an
// attachment named per recipient, against the same message without fields
// (which hands the draft on as it is). The attachments' files are there, so
// each compose also asks the file system once, as a run does.
#include "mailing/recipientmessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QStringList kColumns = {QStringLiteral("email"), QStringLiteral("first name"), QStringLiteral("last name"),
                              QStringLiteral("city"), QStringLiteral("id")};

MessageDraft draft(bool fields, const QString& folder)
{
    MessageDraft d;
    d.from = QStringLiteral("Shop <shop@example.com>");
    d.subject = fields ? QStringLiteral("Invoice {{id}} for {{first name}}") : QStringLiteral("Invoice 17 for Anna");
    d.bodyRows.append(fields ? QStringLiteral("Dear {{first name}} {{last name}} of {{city}},")
                             : QStringLiteral("Dear Anna Smith of Lyon,"));
    for (int i = 0; i < 15; ++i)
        d.bodyRows.append(QString(62, QLatin1Char(char('a' + i))));
    d.attachments = {folder + (fields ? QStringLiteral("/{{id}}.txt") : QStringLiteral("/17.txt"))};
    return d;
}

void compose(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("17.txt"))).open(QIODevice::WriteOnly);
    MessageTemplate message(draft(state.range(0) != 0, dir.path()));
    message.bind(kColumns);
    const QStringList row = {QStringLiteral("anna@example.com"), QStringLiteral("Anna"), QStringLiteral("Smith"),
                             QStringLiteral("Lyon"), QStringLiteral("17")};
    for (auto _ : state)
        benchmark::DoNotOptimize(message.compose(row));
    state.SetLabel(state.range(0) ? "four fields and a file per recipient" : "no fields");
}
BENCHMARK(compose)->Arg(0)->Arg(1);

} // namespace
