#include "platform/widgets/onelineedit.h"

#include <QLineEdit>
#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0);
}

// The text before the first line break.
QStringView firstLine(QStringView text)
{
    return text.first(std::find_if(text.begin(), text.end(), isLineBreak) - text.begin());
}

void keepOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (std::none_of(text.begin(), text.end(), isLineBreak))
            return;
        // After a paste or a drop the cursor stands at the end of what came
        // in: before it the new text, after it what was there before.
        const QStringView all(text);
        const qsizetype cursor = std::clamp<qsizetype>(edit->cursorPosition(), 0, text.size());
        const QStringView head = firstLine(all.first(cursor));
        edit->setText(head.toString() + firstLine(all.sliced(cursor)).toString());
        edit->setCursorPosition(int(head.size()));
    });
}

} // namespace

void keepEditsOneLine(QWidget* window)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        keepOneLine(edit);
}
