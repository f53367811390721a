#pragma once

#include "platform/keyring.h"
#include "platform/scriptedprompts.h"

#include <QHash>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

class QWidget;

namespace testsupport {

// A fresh folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    QString path(const QString& name = QString()) const;
    // Writes bytes to a file in the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Text of several scripts and an emoji, as UTF-8: Latin-1, the euro sign
// and curly quotes, Greek, Cyrillic, Chinese, Japanese, Arabic, Polish.
QByteArray manyScriptsUtf8();
// Bytes that are not UTF-8: every byte value, then pseudo-random ones.
QByteArray notUtf8Bytes();
// Makes a FIFO in the folder and returns its path; empty when that fails.
QString makeFifo(const TempFolder& dir, const QString& name);

// Installs scripted prompts for the life of the object.
class ScopedPrompts : public ScriptedPrompts {
public:
    ScopedPrompts();
    ~ScopedPrompts() override;
};

// A keyring in memory, reachable or not as a test needs it, installed as the
// program's secret store for the life of the object.
class ScopedSecretStore : public SecretStore {
public:
    ScopedSecretStore();
    ~ScopedSecretStore() override;

    Result read(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;

    bool reachable = true;
    QHash<QString, QString> entries;
};

// The object names of the window's controls (buttons, edits, lists, check
// boxes) that a screen reader would find without a name.
QStringList controlsWithoutAccessibleName(const QWidget& window);

// A port on 127.0.0.1 that was free a moment ago (nothing listens there).
quint16 freePort();

// True when the tests run as root, for whom permission checks do not hold.
bool runningAsRoot();
// The first folder on the way to path that users other than its owner
// cannot pass (no search right for others); empty when there is none.
// Servers that drop to another user (smtp-sink as nobody, Postfix's
// daemons) cannot reach a temporary folder behind such a folder, as in a
// chroot whose root a mktemp made.
QString firstFolderClosedToOthers(const QString& path);

// While it lives, no file of this process may grow past `bytes`: writes
// beyond fail as on a full disk, for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_saved;
    void (*m_savedHandler)(int);
};

} // namespace testsupport

// Readable test failures: gtest prints texts instead of their bytes.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QStringList& texts, std::ostream* os);
