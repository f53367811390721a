#include "testsupport.h"

#include "platform/application.h"

#include <QFile>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() = default;

QString TempFolder::path(const QString& name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString file = path(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(file));
    return file;
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ScopedPrompts::ScopedPrompts()
{
    Application::setPrompts(this);
}

ScopedPrompts::~ScopedPrompts()
{
    Application::setPrompts(nullptr);
}

QString fixture(const QString& name)
{
    return QStringLiteral(SKYVANE_SOURCE_DIR "/tests/fixtures/") + name;
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

} // namespace testsupport

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
