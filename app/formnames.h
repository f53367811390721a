#pragma once

#include <QList>

class QObject;
class MainWindow;
class SetupWindow;
class ListManagerWindow;
class ComposerWindow;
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
template <class Window>
struct ControlName {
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
    static QList<ControlName<ReplaceDialog>> replaceDialog();
    static QList<HandlerName> handlers();
};
