#pragma once

#include <QWidget>
#include <memory>

class TDozoRodForm;
class TListmanagerForm;
class TMessageComposerForm;
class TSetupFrom;

// The program's four windows, created in this order and kept until the
// program ends: the main window, the setup window, the message composer and
// the list manager. Only the main window is shown at start; closing it ends
// the program.
struct MailerWindows {
    MailerWindows();
    ~MailerWindows();

    std::unique_ptr<TDozoRodForm> main;
    std::unique_ptr<TSetupFrom> setup;
    std::unique_ptr<TMessageComposerForm> composer;
    std::unique_ptr<TListmanagerForm> listManager;
};
