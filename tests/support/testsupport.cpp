#include "testsupport.h"

#include "platform/application.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTcpServer>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() = default;

QString TempFolder::path(const QString& name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QString file = path(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(file));
    return file;
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(path(name));
    // A file that cannot be opened and an empty one both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ScopedPrompts::ScopedPrompts()
{
    Application::setPrompts(this);
}

ScopedPrompts::~ScopedPrompts()
{
    // Passes null, not the prompts that were set before this object.
    Application::setPrompts(nullptr);
}

ScopedSecretStore::ScopedSecretStore()
{
    Application::setSecrets(this);
}

ScopedSecretStore::~ScopedSecretStore()
{
    Application::setSecrets(nullptr);
}

SecretStore::Result ScopedSecretStore::read(const QString& key, QString& secret)
{
    // Tested before the lookup, so a test can fill entries and still see an unreachable keyring;
    // secret is left untouched unless the result is Done.
    if (!reachable)
        return Result::Unreachable;
    const auto found = entries.constFind(key);
    if (found == entries.constEnd())
        return Result::NotFound;
    secret = *found;
    return Result::Done;
}

SecretStore::Result ScopedSecretStore::write(const QString& key, const QString& secret)
{
    if (!reachable)
        return Result::Unreachable;
    entries.insert(key, secret);
    return Result::Done;
}

QStringList controlsWithoutAccessibleName(const QWidget& window)
{
    QStringList unnamed;
    // Searches all levels below the window, hidden widgets included, but not the window itself.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractScrollArea*>(w)
            || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        // Qt's own overflow buttons of toolbars and menu bars name
        // themselves only when shown.
        if (!control || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // A control without an accessible interface counts as unnamed. One without an object name
        // is listed by its class, such as "QPushButton".
        if (!a || a->text(QAccessible::Name).isEmpty())
            unnamed.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                     : w->objectName());
    }
    return unnamed;
}

quint16 freePort()
{
    // Port 0 lets the system choose. The listener closes on return, so another program can take
    // the port before the caller binds it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port on 127.0.0.1");
    return server.serverPort();
}

QByteArray manyScriptsUtf8()
{
    // The literal is split before "5" and "d" because a hex escape swallows every hex digit after
    // it: "\xac" and "5" unsplit would read as one escape.
    return "Caf\xc3\xa9 \xe2\x82\xac"
           "5 \xe2\x80\x9cquoted\xe2\x80\x9d "
           "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 "
           "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xbd\xa0\xe5\xa5\xbd "
           "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf "
           "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xc5\x82\xc3\xb3"
           "d\xc5\xba "
           "\xf0\x9f\x98\x80";
}

QByteArray notUtf8Bytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // The fixed start value gives the same bytes in each run. Unsigned arithmetic wraps at 32
    // bits, and the top byte is taken because the low bits of such a generator repeat soonest; the
    // first one is 211.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

QString makeFifo(const TempFolder& dir, const QString& name)
{
    const QString path = dir.path(name);
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

QString firstFolderClosedToOthers(const QString& path)
{
    // Walks upwards, so /tmp/a is tested before /tmp and then /. The folder returned is the closed
    // one nearest to path, and one that cannot be examined counts as closed.
    QString folder = QDir(path).absolutePath();
    for (;;) {
        struct stat status {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !(status.st_mode & S_IXOTH))
            return folder;
        if (folder == QLatin1String("/"))
            return {};
        folder = QFileInfo(folder).path();
    }
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // Only the soft limit is changed. The hard one stays, so the destructor can raise the soft
    // limit again without special rights.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_saved = limit.rlim_cur;
    // A write past the limit then fails with EFBIG instead of ending the process.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The limit is lifted before the old signal handler returns, so no write in between can end
    // the process.
    limit.rlim_cur = m_saved;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_savedHandler);
}

} // namespace testsupport

// These overloads are global because gtest looks for PrintTo in the namespace of the printed type,
// and the Qt types are global.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", " : "") << '"' << texts[i].toStdString() << '"';
    *os << '}';
}
