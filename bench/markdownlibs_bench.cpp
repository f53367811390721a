// The two CommonMark libraries Debian offers, on the program's work: one
// newsletter, and 10,000 small messages (each parsed and rendered on its
// own, as a send run with fields renders each recipient's message). Both
// run with tables, autolinks and strikethrough, and raw HTML turned off.
#include <benchmark/benchmark.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <md4c-html.h>

#include <string>
#include <vector>

namespace {

std::string newsletter()
{
    std::string text = "# Skyvane Weekly: the spring issue\n\n"
                       "Hello **friend**, here is what happened at the workshop this month.\n\n";
    // Every section repeats the same constructs, emphasis, strikethrough, a bare URL, a link,
    // code, a list and a table, so each enabled extension has work to do; the number keeps
    // headings and URLs distinct.
    for (int section = 1; section <= 6; ++section) {
        text += "## Section " + std::to_string(section) + "\n\n";
        text += "We moved the *bench* to the north wall, fixed ~~two~~ three looms and wrote it up at "
                "https://example.com/notes/"
            + std::to_string(section)
            + " for everyone who asked. "
              "The long paragraph goes on for a while, as newsletters do, with a [link](https://example.org/a?b=c) "
              "and some `inline code` in it.\n\n";
        text += "- first point of the section\n- second point, with **bold**\n- third point\n\n";
        text += "| item | count | price |\n|---|---:|---:|\n| thread | 12 | 3.50 |\n| needles | 40 | 0.20 |\n\n";
        text += "```\nmake loom\n./loom --warp 40\n```\n\n";
    }
    text += "Thanks for reading. <b>Raw HTML</b> stays text.\n";
    return text;
}

// The number goes into the heading, the order and the URL, so no two messages are equal: 7 gives
// member 7, order 1007 and track/7.
std::string smallMessage(int i)
{
    return "# Hello member " + std::to_string(i) + "\n\nYour order **" + std::to_string(1000 + i)
        + "** has shipped: see https://example.com/track/" + std::to_string(i)
        + ".\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n";
}

// md4c hands over its HTML in pieces that are not zero-terminated, so the size must be passed on;
// out is the string given to md_html as user data.
void appendOutput(const MD_CHAR* text, MD_SIZE size, void* out)
{
    static_cast<std::string*>(out)->append(text, size);
}

std::string md4cRender(const std::string& markdown)
{
    std::string html;
    // Room for twice the input, so that appending the pieces seldom has to reallocate.
    html.reserve(markdown.size() * 2);
    md_html(markdown.data(), MD_SIZE(markdown.size()), appendOutput, &html,
            MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML, 0);
    return html;
}

// Holds the looked-up extensions for all renders. The pointers belong to the library's registry,
// so nothing here frees them.
struct Cmark {
    Cmark()
    {
        // Must come before the lookup, which finds only registered extensions.
        cmark_gfm_core_extensions_ensure_registered();
        for (const char* name : {"table", "strikethrough", "autolink", "tagfilter"})
            extensions.push_back(cmark_find_syntax_extension(name));
    }
    std::string render(const std::string& markdown) const
    {
        // A parser serves one document, so each call makes its own, and its setup is part of the
        // time measured.
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        cmark_llist* list = nullptr;
        // The extensions are needed twice: attached to the parser for the syntax, and in a list
        // for the HTML renderer, where tagfilter does its work.
        for (cmark_syntax_extension* extension : extensions) {
            cmark_parser_attach_syntax_extension(parser, extension);
            list = cmark_llist_append(cmark_get_default_mem_allocator(), list, extension);
        }
        cmark_parser_feed(parser, markdown.data(), markdown.size());
        cmark_node* document = cmark_parser_finish(parser);
        char* html = cmark_render_html(document, CMARK_OPT_DEFAULT, list);
        // Copied before the buffer is freed: the renderer allocates it and leaves it to the
        // caller.
        std::string result(html);
        free(html);
        // Frees the list's nodes only; the extensions they point to are used again by the next
        // render.
        cmark_llist_free(cmark_get_default_mem_allocator(), list);
        cmark_node_free(document);
        cmark_parser_free(parser);
        return result;
    }
    std::vector<cmark_syntax_extension*> extensions;
};

void BM_Md4cNewsletter(benchmark::State& state)
{
    const std::string text = newsletter();
    for (auto _ : state)
        benchmark::DoNotOptimize(md4cRender(text));
    // Counts Markdown bytes read, not HTML written, so the rates of both libraries rest on the
    // same figure.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_CmarkGfmNewsletter(benchmark::State& state)
{
    const std::string text = newsletter();
    // Made outside the timed loop, so registration and lookup are not measured.
    const Cmark cmark;
    for (auto _ : state)
        benchmark::DoNotOptimize(cmark.render(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

std::vector<std::string> smallMessages()
{
    std::vector<std::string> messages;
    messages.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        messages.push_back(smallMessage(i));
    return messages;
}

void BM_Md4cTenThousandSmall(benchmark::State& state)
{
    const std::vector<std::string> messages = smallMessages();
    // One iteration renders all 10,000 messages, so the reported time is for the whole batch.
    for (auto _ : state)
        for (const std::string& message : messages)
            benchmark::DoNotOptimize(md4cRender(message));
}

void BM_CmarkGfmTenThousandSmall(benchmark::State& state)
{
    const std::vector<std::string> messages = smallMessages();
    const Cmark cmark;
    for (auto _ : state)
        for (const std::string& message : messages)
            benchmark::DoNotOptimize(cmark.render(message));
}

} // namespace

BENCHMARK(BM_Md4cNewsletter);
BENCHMARK(BM_CmarkGfmNewsletter);
BENCHMARK(BM_Md4cTenThousandSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmarkGfmTenThousandSmall)->Unit(benchmark::kMillisecond);
