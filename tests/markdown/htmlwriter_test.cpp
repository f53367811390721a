// The HTML part written from Markdown: what each construct becomes, what
// never gets through (raw HTML, images from afar, scripts in links), and the
// document around it, which a browser's parser reads without an error.
#include "markdown/htmldocument.h"
#include "markdown/htmlwriter.h"
#include "tests/support/strictmail.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString htmlText(const char* markdown)
{
    // The parameter hides the namespace of the same name, yet the call compiles because a name
    // before "::" is looked up among namespaces and types only. The view is measured up to the
    // first NUL, so a case cannot hold a raw NUL byte; the null character is tried through "&#0;"
    // instead.
    return QString::fromUtf8(markdown::htmlOf(QByteArrayView(markdown)));
}

// One input with what its HTML must and must not hold. Both the fragment test and the parser test
// run over these, so a case added to the table is checked in both ways.
struct RenderCase {
    const char* what;
    const char* markdown;
    // Each fragment is searched for on its own, so their order in the output is not checked. One
    // that spans a place where the writer ends a line would not match.
    QStringList present; // fragments the HTML holds
    // These match as bare substrings: "<b" rules out <br> and <blockquote> as well as <b>, so a
    // case using it must not produce those.
    QStringList absent;  // fragments it must not hold
};

// Non-ASCII text is spelled as UTF-8 bytes. Some literals are split because a hex escape swallows
// every hex digit after it: "\x01" directly followed by "b" would be read as the one escape \x01b.
// In the link cases http, https and mailto targets become links, while javascript, data and
// relative ones leave just their text. Targets are percent-encoded without encoding twice, so é
// becomes %C3%A9 but %20 does not become %2520. Control characters turn into U+FFFD, whereas the
// no-break space U+00A0 is kept.
const RenderCase kRenderCases[] = {
    {"heading", "# Spring news\n\n### Small", {"<h1>Spring news</h1><h3>Small</h3>"}, {}},
    {"list", "- one\n- two", {"<ul><li>one</li><li>two</li></ul>"}, {}},
    {"loose list with a code block",
     "- one\n\n  ```\n  x\n  ```\n- two",
     {"<ul><li><p>one</p><pre ", "<code>x\n</code></pre></li><li><p>two</p></li></ul>"},
     {}},
    {"ordered list from 3", "3. three\n4. four", {"<ol start=\"3\"><li>three</li><li>four</li></ol>"}, {}},
    {"emphasis and code",
     "*a* **b** `c<d>`",
     {"<em>a</em> <strong>b</strong> <code style=\"font-family: monospace; font-size: 90%; background: #f4f4f4\">"
      "c&lt;d&gt;</code>"},
     {}},
    {"strikethrough", "~~old~~ new", {"<del>old</del> new"}, {}},
    {"link",
     "[the site](https://example.com/a?b=1&c=2)",
     {"<a href=\"https://example.com/a?b=1&amp;c=2\">the site</a>"},
     {}},
    {"link title",
     "[x](https://example.com \"say \\\"hi\\\"\")",
     {"<a href=\"https://example.com\" title=\"say &quot;hi&quot;\">x</a>"},
     {}},
    {"mailto link", "[write](mailto:ann@example.com)", {"<a href=\"mailto:ann@example.com\">write</a>"}, {}},
    {"bare URL",
     "see https://example.com/x.",
     {"see <a href=\"https://example.com/x\">https://example.com/x</a>."},
     {}},
    {"www address", "at www.example.org today", {"<a href=\"http://www.example.org\">www.example.org</a>"}, {}},
    {"e-mail address", "mail ann@example.com", {"<a href=\"mailto:ann@example.com\">ann@example.com</a>"}, {}},
    {"angle autolink", "<https://example.com/a>", {"<a href=\"https://example.com/a\">https://example.com/a</a>"}, {}},
    {"table",
     "| item | price |\n|:-----|------:|\n| tea | 3 |",
     {"<table style=\"border-collapse: collapse; margin: 1em 0\"><thead><tr><th style=",
      "<th style=\"border: 1px solid #c8c8c8; padding: 4px 8px; text-align: left\">item</th><th ",
      "</th></tr></thead><tbody><tr><td ",
      "<td style=\"border: 1px solid #c8c8c8; padding: 4px 8px; text-align: right\">3</td></tr>", "</tbody></table>"},
     {}},
    {"code block with markup in it",
     "```html\n<b>x</b> & y\n```",
     {"<pre style=\"background: #f4f4f4; padding: 8px 12px; overflow-x: auto; font-family: monospace; font-size: "
      "90%\"><code>&lt;b&gt;x&lt;/b&gt; &amp; y\n</code></pre>"},
     {"<b>", "language-"}},
    {"quote", "> said so", {"<blockquote style=\"", "<p>said so</p></blockquote>"}, {}},
    {"hard and soft breaks", "a  \nb\nc", {"<p>a<br>b c</p>"}, {}},
    {"rule", "a\n\n---\n\nb", {"<p>a</p><hr><p>b</p>"}, {}},
    {"raw inline HTML shows as text",
     "x <b onclick=\"f()\">y</b>",
     {"x &lt;b onclick=&quot;f()&quot;&gt;y&lt;/b&gt;"},
     {"<b"}},
    {"a script block shows as text",
     "<script>alert(1)</script>",
     {"<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>"},
     {"<script"}},
    {"a comment shows as text", "<!-- hidden -->", {"&lt;!-- hidden --&gt;"}, {"<!--"}},
    {"an iframe shows as text", "<iframe src=\"https://evil.example\"></iframe>", {"&lt;iframe src="}, {"<iframe"}},
    {"javascript link is its text", "[click](javascript:alert(1))", {"<p>click</p>"}, {"<a", "javascript"}},
    {"data link is its text", "[d](data:text/html,hi)", {"<p>d</p>"}, {"<a", "data:"}},
    {"relative link is its text", "[up](../secret)", {"<p>up</p>"}, {"<a", "secret"}},
    {"a quote in a target stays in it",
     "[x](<https://e.example/a\"onmouseover=b>)",
     {"href=\"https://e.example/a%22onmouseover=b\""},
     {"\"onmouseover"}},
    {"non-ASCII in a target", "[x](https://e.example/caf\xc3\xa9)", {"href=\"https://e.example/caf%C3%A9\""}, {}},
    {"an escape in a target stays", "[x](https://e.example/a%20b)", {"href=\"https://e.example/a%20b\""}, {"%2520"}},
    {"image is its description",
     "![a cat](https://tracker.example/cat.png)",
     {"<p>a cat</p>"},
     {"<img", "tracker", "src="}},
    {"image inside a link",
     "[![logo *x*](https://e.example/l.png)](https://example.com)",
     {"<a href=\"https://example.com\">logo x</a>"},
     {"<img", "<em>"}},
    {"references",
     "&copy; &#65;&#x42; &bogus; &#0; &nbsp;|",
     {"\xc2\xa9 AB &amp;bogus; \xef\xbf\xbd \xc2\xa0|"},
     {"&copy;", "&#"}},
    {"control characters",
     "a\x01"
     "b\xc2\x85"
     "c\xc2\xa0"
     "d",
     {"a\xef\xbf\xbd"
      "b\xef\xbf\xbd"
      "c\xc2\xa0"
      "d"},
     {"\x01", "\xc2\x85"}},
    {"CR LF line ends", "a\r\nb\r\n\r\n```\nx\r\ny\r\n```", {"<p>a b</p>", "<code>x\ny\n</code>"}, {"\r"}},
    {"non-ASCII text",
     "# Gr\xc3\xbc\xc3\x9f"
     "e \xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x98\x80",
     {"<h1>Gr\xc3\xbc\xc3\x9f"
      "e \xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x98\x80</h1>"},
     {}},
};

// The checks are EXPECTs, so one broken case reports all its wrong fragments and the remaining
// cases still run; the trace names the case.
TEST(HtmlWriter, EachConstructBecomesItsHtmlAndNothingElseGetsThrough)
{
    for (const RenderCase& c : kRenderCases) {
        SCOPED_TRACE(c.what);
        const QString html = htmlText(c.markdown);
        for (const QString& fragment : c.present)
            EXPECT_TRUE(html.contains(fragment)) << "missing " << fragment.toStdString() << " in\n"
                                                 << html.toStdString();
        for (const QString& fragment : c.absent)
            EXPECT_FALSE(html.contains(fragment)) << "holds " << fragment.toStdString() << " in\n"
                                                  << html.toStdString();
    }
}

// Blocks and a paragraph's lines go on one line of the output until it is
// 300 bytes long (soft line breaks become blanks): each line costs the
// transfer a step, and every line stays far below what a 7bit or 8bit part
// may carry.
TEST(HtmlWriter, BlocksShareALineUntilItIsThreeHundredBytesLong)
{
    // The single blank at the end is dropped when a line break follows, which is why the expected
    // texts use the trimmed 349 bytes. Two blanks there would make a hard break instead.
    const QByteArray words = QByteArray("word ").repeated(70); // 350 bytes
    // "<p>" and the words make 352 bytes, past the limit, so the first soft break stays a line
    // end. The new line is short, so the next soft break becomes a blank and the heading and last
    // paragraph follow on the same line.
    EXPECT_EQ(QString::fromUtf8(markdown::htmlOf(words + "\nnext\nlast\n\n# A\n\nB")),
              QStringLiteral("<p>") + QString::fromLatin1(words.trimmed())
                  + QStringLiteral("\nnext last</p><h1>A</h1><p>B</p>"));
    // With no soft break inside the long paragraph, the line can end only after "</p>", and the
    // list then starts the next one.
    EXPECT_EQ(QString::fromUtf8(markdown::htmlOf(words.trimmed() + "\n\n- x\n- y")),
              QStringLiteral("<p>") + QString::fromLatin1(words.trimmed())
                  + QStringLiteral("</p>\n<ul><li>x</li><li>y</li></ul>"));
    // A table has no soft breaks at all, so its lines have to end between rows.
    QByteArray rows = "| a |\n|---|\n";
    for (int i = 0; i < 100; ++i)
        rows += "| row " + QByteArray::number(i) + " |\n";
    // The bound is 400 rather than 300 because a line ends only once it has passed the limit, and
    // so may overrun it by the row being written.
    for (const QByteArray& line : markdown::htmlOf(rows).split('\n'))
        EXPECT_LT(line.size(), 400) << line.constData();
}

// Whatever the text, the document is one a browser's parser takes without
// an error: every case above, in one document each.
TEST(HtmlWriter, EveryDocumentParsesWithoutAnError)
{
    for (const RenderCase& c : kRenderCases) {
        SCOPED_TRACE(c.what);
        // The braces hold the title, the language and the unsubscribe URL. The last two are empty
        // here, so the parser sees the default language and no closing link.
        const QByteArray html = markdown::htmlDocument(QString::fromUtf8(c.markdown), {QStringLiteral("t"), {}, {}});
        // Comparing with an empty list means a single parse error of whatever kind fails the case.
        EXPECT_EQ(testsupport::html5Errors(html), QStringList{}) << html.constData();
    }
}

// The input has no link and the unsubscribe URL is empty, so whatever remote reference turned up
// would come from the document's own frame.
TEST(HtmlDocument, HasTitleLanguageAndViewportAndLoadsNothing)
{
    const QString html = QString::fromUtf8(markdown::htmlDocument(
        QStringLiteral("Hello"), {QStringLiteral("News & <more> \"now\""), QStringLiteral("de-CH"), {}}));
    // Matching from the very start also fixes the charset as the first thing in the head; browsers
    // look for it only near the beginning of a document.
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html><html lang=\"de-CH\"><head><meta charset=\"utf-8\">")))
        << html.toStdString();
    EXPECT_TRUE(
        html.contains(QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")));
    // The title is escaped like text, so a subject with "<" or "&" in it cannot end the element
    // early or start another.
    EXPECT_TRUE(html.contains(QLatin1String("<title>News &amp; &lt;more&gt; &quot;now&quot;</title>")));
    EXPECT_TRUE(html.contains(QLatin1String("max-width: 40em")));
    EXPECT_TRUE(html.endsWith(QLatin1String("<p>Hello</p></div></body></html>\n")));
    // Even "http" must be absent, which holds only as long as the message text above contains no
    // URL.
    for (const char* remote : {"src=", "<link", "url(", "<script", "@import", "http"})
        EXPECT_FALSE(html.contains(QLatin1String(remote))) << remote;
    EXPECT_FALSE(html.contains(QLatin1String("Unsubscribe")));
    // With everything left empty a complete document still comes out, and the language falls back
    // to "en".
    EXPECT_TRUE(markdown::htmlDocument({}, {}).contains("<html lang=\"en\">"));
}

TEST(HtmlDocument, EndsWithAVisibleUnsubscribeLinkWhenThereIsAUrl)
{
    const QString html = QString::fromUtf8(markdown::htmlDocument(
        QStringLiteral("Hello"), {QStringLiteral("t"), {}, QStringLiteral("https://example.com/u?a=x%40y&b=1")}));
    // The URL is escaped for the attribute but not encoded again: "&" becomes "&amp;" while "%40"
    // stays as given. The closing tags in the fragment show that the link is the last thing in the
    // body.
    EXPECT_TRUE(html.contains(QLatin1String("<a href=\"https://example.com/u?a=x%40y&amp;b=1\" style=\"color: "
                                            "#666666\">Unsubscribe</a></p></div></body>")))
        << html.toStdString();
    EXPECT_LT(html.indexOf(QLatin1String("<p>Hello</p>")), html.indexOf(QLatin1String("Unsubscribe")));
}

} // namespace
