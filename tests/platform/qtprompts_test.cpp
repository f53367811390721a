#include "platform/application.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/widgets/qtprompts.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

TEST(QtPrompts, FiltersMatchAnyLetterCase)
{
    EXPECT_EQ(qtNameFilters("Skyvane Email Address files (*.ema)|*.EMA"),
              QStringList{"Skyvane Email Address files (*.ema) (*.EMA *.ema)"});
    EXPECT_EQ(qtNameFilters("MBX (*.mbx)|*.MBX|All files (*.*)|*.*").size(), 2);
}

TEST(QtPrompts, EachBoxHasItsCaptionIconAndButtonsAndTheErrorReportAFullStop)
{
    QtPrompts real;
    // The default, as the program installs them at start: the error report shows its box.
    Application::setDefaultPrompts(&real);
    const auto uninstall = qScopeGuard([] { Application::setDefaultPrompts(nullptr); });
    using B = QMessageBox::StandardButtons;
    const struct {
        const char* name;
        std::function<void()> ask;
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        B buttons;
    } cases[] = {
        {"message", [&] { real.message("Two\rrows"); }, "SkyvaneMailer", "Two\nrows", QMessageBox::NoIcon,
         QMessageBox::Ok},
        {"warning", [&] { real.warning("List is empty"); }, "Warning", "List is empty", QMessageBox::NoIcon,
         QMessageBox::Ok},
        {"question", [&] { EXPECT_TRUE(real.question("Sure?")); }, "Information", "Sure?",
         QMessageBox::Information, B(QMessageBox::Yes | QMessageBox::No)},
        {"yes, no or cancel", [&] { EXPECT_EQ(real.yesNoCancel("Save?"), Prompts::Answer::Yes); }, "SkyvaneMailer",
         "Save?", QMessageBox::Question, B(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)},
        {"error report", [] { runGuarded([] { throw AppError("Cannot open file /x"); }); }, "SkyvaneMailer",
         "Cannot open file /x.", QMessageBox::Critical, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox* seen = nullptr;
        QString caption, text;
        QMessageBox::Icon icon{};
        B buttons;
        // The box is modal: it is looked at and answered from the event loop it runs.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            answer.stop();
            caption = seen->windowTitle();
            text = seen->text();
            icon = seen->icon();
            buttons = seen->standardButtons();
            seen->button(buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        answer.start(10);
        c.ask();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
    }
}

TEST(QtPrompts, PasswordBoxIsMasked)
{
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QInputDialog*>(w); dialog && dialog->isVisible()) {
                auto* edit = dialog->findChild<QLineEdit*>();
                mode = edit->echoMode();
                edit->setText("secret");
                dialog->accept();
            }
        }
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.password("Password for ann at host"), "secret");
    EXPECT_EQ(mode, QLineEdit::Password);
}
