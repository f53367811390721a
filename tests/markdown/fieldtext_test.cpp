// Merge-field values in a Markdown message: whatever a value holds, it
// shows as typed in the HTML part, and inside a link's target it stays
// part of the URL.
#include "markdown/fieldtext.h"
#include "markdown/htmlwriter.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The template with its "{}" replaced by the value as a field puts it in.
QString filled(const QString& markdownTemplate, const QString& value)
{
    const qsizetype at = markdownTemplate.indexOf(QLatin1String("{}"));
    QString text = markdownTemplate;
    // fieldText gets the template with "{}" still in it and the field's offset, 5 for "Dear {},",
    // because the right escaping depends on what surrounds the field. The offset stays valid for
    // the replacement, as text is still an unchanged copy.
    return text.replace(at, 2, markdown::fieldText(markdownTemplate, at, value));
}

QString rendered(const QString& markdown)
{
    return QString::fromUtf8(markdown::htmlOf(markdown.toUtf8()));
}

// Each value goes through fieldText and then through the HTML writer, so the cases pin down the
// two together: the first must keep Markdown from seeing markup in the value, the second must
// escape it for HTML.
TEST(FieldText, AHostileValueShowsAsTypedInTheHtml)
{
    // The same value takes two forms depending on its place. In running text "><img src=x> comes
    // out with &quot;, &gt; and &lt;, while in a link target it is percent-encoded as
    // %22%3E%3Cimg%20src%3Dx%3E. Line breaks in a value turn into blanks one for one, so "Ann\n\n#
    // Title" keeps two blanks and cannot start a heading.
    const struct {
        const char* what;
        QString markdownTemplate, value;
        QString expected; // the fragment the HTML holds
        // Finding the expected fragment does not rule out live markup elsewhere in the output, so
        // these are checked separately.
        QStringList absent;
    } cases[] = {
        {"a script",
         "Dear {},",
         "<script>alert(1)</script>",
         "<p>Dear &lt;script&gt;alert(1)&lt;/script&gt;,</p>",
         {"<script"}},
        {"an attribute breakout", "Dear {},", "\"><img src=x>", "<p>Dear &quot;&gt;&lt;img src=x&gt;,</p>", {"<img"}},
        {"Markdown emphasis", "Dear {},", "**Boss** _x_", "<p>Dear **Boss** _x_,</p>", {"<strong>", "<em>"}},
        {"a link of its own",
         "Dear {},",
         "[win](javascript:alert(1))",
         "<p>Dear [win](javascript:alert(1)),</p>",
         {"<a"}},
        {"a heading at the start of a line", "{} is here", "# Big", "<p># Big is here</p>", {"<h1>"}},
        {"a list item at the start of a line", "{}", "1. first", "<p>1. first</p>", {"<ol"}},
        {"a line break", "Dear {},", "Ann\n\n# Title", "<p>Dear Ann  # Title,</p>", {"<h1>"}},
        {"a backslash", "Path {}", "C:\\new", "<p>Path C:\\new</p>", {}},
        {"non-ASCII", "Dear {},", QStringLiteral("Zoë 张伟"), QStringLiteral("<p>Dear Zoë 张伟,</p>"), {}},
        {"in a link target",
         "[profile](https://example.com/u/{})",
         "\"><img src=x>",
         "<a href=\"https://example.com/u/%22%3E%3Cimg%20src%3Dx%3E\">profile</a>",
         {"<img"}},
        {"closing a link target",
         "[p](https://example.com/?n={})",
         "a) [b](javascript:x",
         "<a href=\"https://example.com/?n=a%29%20%5Bb%5D%28javascript%3Ax\">p</a>",
         {"href=\"javascript"}},
        {"in a bare URL",
         "See https://example.com/u/{} now",
         "x y",
         "<a href=\"https://example.com/u/x%20y\">https://example.com/u/x%20y</a> now",
         {}},
        {"in an autolink", "<https://example.com/?a={}>", "b>c", "href=\"https://example.com/?a=b%3Ec\"", {}},
        {"in a link's text",
         "[Hi {}](https://example.com)",
         "*Ann*",
         "<a href=\"https://example.com\">Hi *Ann*</a>",
         {"<em>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString html = rendered(filled(c.markdownTemplate, c.value));
        EXPECT_TRUE(html.contains(c.expected)) << html.toStdString();
        for (const QString& fragment : c.absent)
            EXPECT_FALSE(html.contains(fragment)) << fragment.toStdString() << " in " << html.toStdString();
    }
}

TEST(FieldText, KnowsAFieldInALinkTarget)
{
    const struct {
        const char* text; // "|" marks the field
        bool inTarget;
    } cases[] = {
        {"[a](https://x.example/|)", true},
        {"[a](|)", true},
        {"[a](https://x.example/) |", false},
        {"[a](https://x.example/ \"title |\")", false},
        {"[a |](https://x.example/)", false},
        {"see https://x.example/?id=|", true},
        {"see HTTP://x.example/|", true},
        {"mailto:|", true},
        {"www.x.example/|", true},
        {"<https://x.example/|>", true},
        {"https://x.example/ |", false},
        {"plain |", false},
        {"[a](https://x.example/\n|", false},
        {"|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The bar stays in the text that is passed, standing where the field would be. Each case
        // needs exactly one, since the first one found gives the position.
        EXPECT_EQ(markdown::inLinkTarget(text, text.indexOf(QLatin1Char('|'))), c.inTarget);
    }
}

} // namespace
