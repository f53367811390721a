// The table of form names held against the real windows, both ways: every
// row's control carries its form name and caption, and every named child of
// a window stands in the table.
#include "app/formnames.h"

#include "app/mainwindow.h"
#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "composer/replacedialog.h"
#include "listmanager/listmanagerwindow.h"
#include "tests/app/mailerrun.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The caption as app/formnames.h defines it.
QString captionOf(const QObject* object)
{
    if (const auto* menu = qobject_cast<const QMenu*>(object))
        return menu->title();
    if (const auto* action = qobject_cast<const QAction*>(object))
        return action->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(object))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(object))
        return group->title();
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return QString();
    if (widget->isWindow() || qobject_cast<const QToolBar*>(widget))
        return widget->windowTitle();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return QString();
}

// Checks the rows against the window and adds their controls to covered.
template <class Window>
void expectRowsMatch(Window& window, const QList<ControlName<Window>>& rows, QSet<const QObject*>& covered)
{
    ASSERT_FALSE(rows.isEmpty());
    QSet<QByteArray> members; // formControl() takes the first row of a name
    for (const ControlName<Window>& row : rows) {
        SCOPED_TRACE(row.member);
        EXPECT_FALSE(members.contains(row.member)) << "member named twice";
        members.insert(row.member);
        const QObject* control = row.control(window);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->objectName(), QLatin1String(row.formName));
        EXPECT_EQ(captionOf(control), QString::fromUtf8(row.caption));
        covered.insert(control);
    }
}

// Every child named by the program is a row's control, and no two carry the
// same form name. Qt names its own objects "qt_..." (the main window's
// layout: "_layout"; a tab bar's scroll buttons: "Scroll...Button").
void expectEveryNamedChildCovered(const QObject& window, const QSet<const QObject*>& covered)
{
    QSet<QString> seen;
    for (const QObject* child : window.findChildren<QObject*>()) {
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("_layout")
            || qobject_cast<const QTabBar*>(child->parent()))
            continue;
        EXPECT_TRUE(covered.contains(child)) << "not in the table: " << name.toStdString();
        EXPECT_FALSE(seen.contains(name)) << "form name used twice: " << name.toStdString();
        seen.insert(name);
    }
}

template <class Window> void expectTableMatches(Window& window, const QList<ControlName<Window>>& rows)
{
    QSet<const QObject*> covered;
    expectRowsMatch(window, rows, covered);
    expectEveryNamedChildCovered(window, covered);
}

class FormNameTable : public testing::Test {
protected:
    FormNameTable() { run.create(); }
    MailerRun run;
};

TEST_F(FormNameTable, MainWindow)
{
    expectTableMatches(*run.windows->main, FormNames::mainWindow());
}

TEST_F(FormNameTable, SetupWindow)
{
    expectTableMatches(*run.windows->setup, FormNames::setupWindow());
}

TEST_F(FormNameTable, ListManagerWindow)
{
    expectTableMatches(*run.windows->listManager, FormNames::listManagerWindow());
}

TEST_F(FormNameTable, PreviewWindow)
{
    expectTableMatches(*run.windows->main->previewWindow(), FormNames::previewWindow());
}

TEST_F(FormNameTable, ComposerWindowWithItsReplaceDialog)
{
    ComposerWindow& composer = *run.windows->composer;
    ReplaceDialog& dialog = *composer.replaceDialog();
    expectTableMatches(dialog, FormNames::replaceDialog());
    // The dialog belongs to the composer: its controls are the composer's
    // children too.
    QSet<const QObject*> covered;
    expectRowsMatch(composer, FormNames::composerWindow(), covered);
    expectRowsMatch(dialog, FormNames::replaceDialog(), covered);
    expectEveryNamedChildCovered(composer, covered);
}

TEST(FormNameHandlers, EveryFormHandlerOfAWindowHasOneReadableHandler)
{
    QSet<QString> formHandlers;
    for (const HandlerName& row : FormNames::handlers()) {
        SCOPED_TRACE(row.handler);
        EXPECT_TRUE(QLatin1String(row.handler).startsWith(QLatin1String("on")));
        const QString key = QLatin1String(row.window) + QLatin1Char(':') + QLatin1String(row.formHandler);
        EXPECT_FALSE(formHandlers.contains(key)) << key.toStdString();
        formHandlers.insert(key);
    }
}

} // namespace
