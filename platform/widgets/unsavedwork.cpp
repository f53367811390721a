#include "unsavedwork.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"

#include <QCloseEvent>

bool mayDiscardWork(const QString& fileName, const std::function<bool()>& hasChanges, const std::function<void()>& save)
{
    if (!hasChanges())
        return true;
    const QString name = fileName.isEmpty() ? QStringLiteral("Untitled") : fileName;
    switch (Application::prompts().yesNoCancel(QStringLiteral("Save changes to ") + name + QLatin1Char('?'))) {
    case Prompts::Answer::Yes: save(); return !hasChanges();
    case Prompts::Answer::No: return true;
    case Prompts::Answer::Cancel: break;
    }
    return false;
}

void closeUnlessWorkIsKept(QCloseEvent& event, const std::function<bool()>& mayDiscard)
{
    bool discard = Application::terminating();
    if (!discard)
        runGuarded([&] { discard = mayDiscard(); });
    event.setAccepted(discard);
}
