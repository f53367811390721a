#pragma once

#include <QString>
#include <functional>

class QCloseEvent;

// Asks "Save changes to FILE?" (Yes / No / Cancel) when hasChanges() says
// work is unsaved; Yes runs save(). True when the work may go: nothing was
// unsaved, the answer was No, or Yes and the save left nothing unsaved (a
// cancelled save dialog keeps the window). FILE is "Untitled" for work
// that has no file yet.
bool mayDiscardWork(const QString& fileName, const std::function<bool()>& hasChanges,
                    const std::function<void()>& save);

// A window holding work closes only when mayDiscard() agrees; at the
// program's end nothing is asked (the main window has closed already).
void closeUnlessWorkIsKept(QCloseEvent& event, const std::function<bool()>& mayDiscard);
