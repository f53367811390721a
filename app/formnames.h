#pragma once

#include <QList>
#include <QtGlobal>
#include <string_view>

class QObject;
class MainWindow;
class SetupWindow;
class ListManagerWindow;
class ComposerWindow;
class PreviewWindow;
class ReplaceDialog;

// The one table between the names in the code and the form names of the
// program's documentation, window by window. A control's form name is its
// object name, so a search for the form name finds the line that creates it.
//
// The rows name the members themselves: a renamed or removed member breaks
// the build, and tests/app/formnames_test.cpp holds the rows against the
// windows' children both ways.

// A control: its member, its form name (the object name) and its caption.
// The caption is what the user reads on it: a button's text (a picture-only
// button's command, its tool tip), a menu's title, an action's text, a group
// box's title, a window's or a toolbar's title, else its accessible name (a
// label without one: its text at creation). A row whose member is the
// window's class name stands for the window itself.
template <class Window> struct ControlName {
    const char* member;
    const char* formName;
    const char* caption;
    QObject* (*control)(Window&);
};

// A handler: the member function and the form's handler name it replaces.
struct HandlerName {
    const char* window;
    const char* handler;
    const char* formHandler;
};

struct FormNames {
    static QList<ControlName<MainWindow>> mainWindow();
    static QList<ControlName<SetupWindow>> setupWindow();
    static QList<ControlName<ListManagerWindow>> listManagerWindow();
    static QList<ControlName<ComposerWindow>> composerWindow();
    static QList<ControlName<PreviewWindow>> previewWindow();
    static QList<ControlName<ReplaceDialog>> replaceDialog();
    static QList<HandlerName> handlers();
};

// The control of a window whose row names member, as a T: the way for code
// outside the window (tests, benchmarks) to reach a control, which the window
// keeps private; null while the member holds none. A member without a row,
// or of another class, ends the program with its name.
inline QList<ControlName<MainWindow>> formNamesOf(const MainWindow&)
{
    return FormNames::mainWindow();
}
inline QList<ControlName<SetupWindow>> formNamesOf(const SetupWindow&)
{
    return FormNames::setupWindow();
}
inline QList<ControlName<ListManagerWindow>> formNamesOf(const ListManagerWindow&)
{
    return FormNames::listManagerWindow();
}
inline QList<ControlName<ComposerWindow>> formNamesOf(const ComposerWindow&)
{
    return FormNames::composerWindow();
}
inline QList<ControlName<ReplaceDialog>> formNamesOf(const ReplaceDialog&)
{
    return FormNames::replaceDialog();
}
inline QList<ControlName<PreviewWindow>> formNamesOf(const PreviewWindow&)
{
    return FormNames::previewWindow();
}

template <class T, class Window> T* formControl(Window& window, std::string_view member)
{
    static const auto rows = formNamesOf(window);
    for (const auto& row : rows) {
        if (member != row.member)
            continue;
        QObject* control = row.control(window);
        if (!control)
            return nullptr; // a member that holds none now
        if (T* typed = dynamic_cast<T*>(control))
            return typed;
        break;
    }
    qFatal("No control %.*s of that class in the form-name table", int(member.size()), member.data());
}

// The member whose row names control, the other way round; null for a
// control without a row.
template <class Window> const char* formMember(Window& window, const QObject* control)
{
    static const auto rows = formNamesOf(window);
    for (const auto& row : rows)
        if (control && row.control(window) == control)
            return row.member;
    return nullptr;
}
