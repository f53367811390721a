/*
 * Checks that edits under a window prepared by keepEditsOneLine cut set or pasted text at its
 * first line break or NUL, and leave other text alone.
 */
#include "platform/widgets/onelineedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

TEST(OneLineEdit, APasteOrATextKeepsWhatComesBeforeItsFirstLineBreak)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    keepEditsOneLine(&window);

    edit->setText("me2@example.com\n[Window]\nTop=-5000");
    EXPECT_EQ(edit->text(), "me2@example.com");
    edit->setText(QStringLiteral("a") + QChar(0) + "b");
    EXPECT_EQ(edit->text(), "a");

    // Pasted in the middle: the pasted text up to its break, then what
    // stood after the cursor.
    edit->setText("left|right");
    // Position 5 is just after the bar; the two pasted characters that survive move the cursor to
    // 7.
    edit->setCursorPosition(5);
    QGuiApplication::clipboard()->setText("so\r\nSecurity=None");
    edit->paste();
    EXPECT_EQ(edit->text(), "left|soright");
    EXPECT_EQ(edit->cursorPosition(), 7);

    edit->setText(QString::fromUtf8("Jörg \xe2\x82\xac"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("Jörg \xe2\x82\xac"));
}
