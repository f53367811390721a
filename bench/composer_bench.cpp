// The composer's Replace All over a long text with many occurrences.
#include "composer/findreplace.h"

#include <benchmark/benchmark.h>

namespace {

// Each paragraph holds one "Offer", so the item count is both paragraphs and occurrences.
void ReplaceAll(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("Dear friend, this Offer is for you and your family.") + QChar::ParagraphSeparator;
    for (auto _ : state) {
        // Built inside the timed loop: each iteration starts a new search over the full text, and
        // its setup counts in the time.
        composer::FindReplace search({text, 0, 0}, {QStringLiteral("offer"), false, true});
        while (search.replaceAndFindNext(QStringLiteral("deal"))) {}
        benchmark::DoNotOptimize(search.change());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReplaceAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
