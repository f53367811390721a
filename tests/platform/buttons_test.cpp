/*
 * Checks that the buttons made by the shared helpers carry their object name and the words a
 * screen reader speaks, whether they show a caption or only a picture.
 */
#include "platform/widgets/buttons.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Buttons, AScreenReaderHearsTheCaptionWithoutItsShortcutMark)
{
    // The shown text keeps its marks and only the spoken name loses them: a single & goes, &&
    // becomes one &, and a trailing & leaves the space before it.
    const struct {
        const char* caption;
        const char* spoken;
    } cases[] = {
        {"Send Emails", "Send Emails"},    {"&Find Next", "Find Next"},   {"Replace &All", "Replace All"},
        {"Save && Close", "Save & Close"}, {"Ends with &", "Ends with "}, {"", ""},
    };
    QWidget parent;
    for (const auto& c : cases) {
        auto* button = captionButton<QPushButton>(&parent, "Button1", QString::fromUtf8(c.caption));
        EXPECT_EQ(button->objectName(), QStringLiteral("Button1"));
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(c.spoken)) << c.caption;
    }
}

TEST(Buttons, APictureButtonNamesItsCommandAloudAndInItsTip)
{
    QWidget parent;
    QToolButton* button = pictureButton(&parent, "ToolbarButton977", QIcon(), QStringLiteral("Abort Sending"));
    EXPECT_EQ(button->objectName(), QStringLiteral("ToolbarButton977"));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Abort Sending"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Abort Sending"));
}
