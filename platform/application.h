#pragma once

#include <QString>
#include <exception>
#include <functional>

class Prompts;
class SecretStore;

// The program-wide state that every window and component may reach: the
// title, the terminating flag, message processing, the prompts, the error
// report and where the program keeps its own files.
class Application {
public:
    static QString title(); // "SkyvaneMailer"

    // Becomes true when the main window closes; waits end when they see it.
    static bool terminating();
    static void setTerminating(bool on);

    // Handles every waiting event (input, sockets, timers, queued calls).
    static void processMessages();
    // Handles events, without spinning, until done() holds (then true), ms
    // have passed or the program is terminating (then false).
    static bool waitFor(const std::function<bool()>& done, int ms);

    // The prompts in use: the ones a test installed, else the default.
    static Prompts& prompts();
    static void setPrompts(Prompts* prompts); // nullptr restores the default
    // The default prompts: the real ones, which the program installs at
    // start (they need widgets); until then, and after nullptr, the log's
    // (LoggedPrompts).
    static void setDefaultPrompts(Prompts* prompts);

    // Where passwords outlive the run: the system keyring unless a test
    // installed a store of its own.
    static SecretStore& secrets();
    static void setSecrets(SecretStore* store); // nullptr restores the keyring

    // The program-wide error report for an error that ended a command.
    static void reportError(const std::exception& error);

    // Full path of the executable; tests may point it elsewhere.
    static QString executablePath();
    static void setExecutablePath(const QString& path);

    // Folder of the executable, without a trailing separator.
    static QString programFolder();
    // Where the program's own files live: beside the executable when that
    // folder can be written and is not a system folder (/usr/…, /bin, /sbin:
    // an installed copy, even when root runs it), else the user's
    // configuration folder for it.
    static QString dataFolder();
    // The executable's name with its extension replaced by ext ("ini"), or
    // with "." and ext appended when it has none, inside dataFolder().
    static QString derivedFileName(const QString& ext);
};
