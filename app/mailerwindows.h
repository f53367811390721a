#pragma once

#include <QWidget>
#include <memory>

class MainWindow;
class ListManagerWindow;
class ComposerWindow;
class SetupWindow;

// The program's four windows, created in this order and kept until the
// program ends: the main window, the setup window, the message composer and
// the list manager. Only the main window is shown at start; closing it ends
// the program. The composer and the list manager stay hidden until the main
// window's buttons show them.
struct MailerWindows {
    MailerWindows();
    ~MailerWindows();

    std::unique_ptr<MainWindow> main;
    std::unique_ptr<SetupWindow> setup;
    std::unique_ptr<ComposerWindow> composer;
    std::unique_ptr<ListManagerWindow> listManager;
};
