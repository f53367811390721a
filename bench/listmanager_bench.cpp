// Sorting and duplicate removal of a large address list in the list manager.
#include "listmanager/entryrules.h"

#include <benchmark/benchmark.h>

namespace {

QStringList addresses(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) // about one in ten repeats, in another letter case
        list.append(QString(i % 10 ? "user%1@example.org" : "USER%1@Example.org").arg((i * 7919) % (count * 9 / 10)));
    return list;
}

void Dupes(benchmark::State& state)
{
    const QStringList list = addresses(int(state.range(0)));
    const listmanager::EntryOrder order;
    for (auto _ : state)
        benchmark::DoNotOptimize(order.sortedWithoutDuplicates(list));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Dupes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void FindAsYouType(benchmark::State& state)
{
    const QStringList list = addresses(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(listmanager::findTyped(list, "zz"));
}
BENCHMARK(FindAsYouType)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
