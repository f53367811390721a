/*
 * Holds one fixed set of sample names, subjects and texts in many writing systems, and turns an
 * entry into the lines of a Markdown document. The two functions are independent: markdownRows
 * works on whatever entry it is given.
 */
#include "scripttexts.h"

namespace testsupport {

// The list is built on the first call and lives until the program ends, so the reference and its
// entries may be kept.
const QList<ScriptText>& scriptTexts()
{
    // An entry gives its label, name, subject and text in that order. The emoji entry has
    // characters that take two QChars each, so "Party 🎉" has size 8, not 7.
    static const QList<ScriptText> texts = {
        {"ASCII", "Jane Doe", "Hello world", "Plain text, with a = sign & more."},
        {"Latin accents", QStringLiteral("Zoë Müller"), QStringLiteral("Café news"),
         QStringLiteral("Grüße aus Köln, señor — ÿ à ł")},
        {"Greek", QStringLiteral("Αλέξης"), QStringLiteral("Καλημέρα κόσμε"), QStringLiteral("Γειά σου κόσμε")},
        {"Cyrillic", QStringLiteral("Иван Петров"), QStringLiteral("Привет, мир"),
         QStringLiteral("Съешь же ещё этих мягких французских булок")},
        {"Chinese", QStringLiteral("张伟"), QStringLiteral("你好，世界"), QStringLiteral("我能吞下玻璃而不伤身体。")},
        {"Japanese", QStringLiteral("山田太郎"), QStringLiteral("こんにちは世界、カタカナ"),
         QStringLiteral("いろはにほへと ちりぬるを")},
        {"Korean", QStringLiteral("김민준"), QStringLiteral("안녕하세요 세계"),
         QStringLiteral("나는 유리를 먹을 수 있어요")},
        {"Arabic", QStringLiteral("محمد"), QStringLiteral("مرحبا بالعالم"), QStringLiteral("أنا قادر على أكل الزجاج")},
        {"Hebrew", QStringLiteral("דוד"), QStringLiteral("שלום עולם"), QStringLiteral("אני יכול לאכול זכוכית")},
        {"Devanagari", QStringLiteral("अर्जुन"), QStringLiteral("नमस्ते दुनिया"), QStringLiteral("मैं काँच खा सकता हूँ")},
        {"Thai", QStringLiteral("สมชาย"), QStringLiteral("สวัสดีชาวโลก"), QStringLiteral("ฉันกินกระจกได้")},
        {"Armenian", QStringLiteral("Արամ"), QStringLiteral("Բարեւ աշխարհ"), QStringLiteral("Կրնամ ապակի ուտել")},
        {"Georgian", QStringLiteral("გიორგი"), QStringLiteral("გამარჯობა მსოფლიო"), QStringLiteral("მინას ვჭამ")},
        {"emoji", QStringLiteral("Party 🎉"), QStringLiteral("Fun 😀🎉 time"), QStringLiteral("🎉🎉 and 😀 𝄞")},
    };
    return texts;
}

// Each element is one line without a line break. The empty ones separate the blocks, so that the
// table, for instance, does not run into the link's paragraph. A text with a "|" would split its
// table cell, and none of the samples has one. In the fenced block the tags and "&amp;" are
// literal text, which HTML output has to escape again.
QStringList markdownRows(const ScriptText& script)
{
    return {
        QStringLiteral("# ") + script.subject,
        QString(),
        script.text,
        QString(),
        QStringLiteral("- ") + script.name,
        QStringLiteral("- **") + script.text + QStringLiteral("**"),
        QString(),
        QStringLiteral("[") + script.name + QStringLiteral("](https://example.com/read?id=1&lang=x)"),
        QString(),
        QStringLiteral("| name | text |"),
        QStringLiteral("|---|---:|"),
        QStringLiteral("| ") + script.name + QStringLiteral(" | ") + script.text + QStringLiteral(" |"),
        QString(),
        QStringLiteral("```"),
        script.text + QStringLiteral(" <b>&amp;</b>"),
        QStringLiteral("```"),
    };
}

} // namespace testsupport
