#include "mailing/daycount.h"

#include "mailing/linefile.h"
#include "platform/application.h"

#include <QCryptographicHash>

namespace {

constexpr char kHeading[] = "skyvane-daycount 1";

} // namespace

QString DayCount::pathFor(const QString& host, const QString& port, const QString& login)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {host.trimmed().toLower(), port.trimmed(), login}) {
        const QByteArray bytes = part.toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return Application::dataFolder() + QStringLiteral("/account-") + QString::fromLatin1(hash.result().toHex().left(16))
        + QStringLiteral(".daycount");
}

bool DayCount::open(const QString& path, const QDateTime& now)
{
    m_path = path;
    m_sentToday = 0;
    // Every stamp has the same form, so a stamp from midnight on sorts as
    // text at or after midnight's; one from a clock set back counts too.
    const QByteArray midnight =
        QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC().toString(Qt::ISODate).toLatin1();
    bool earlierDays = false;
    m_error = linefile::read(path, {kHeading}, [&](QByteArrayView stamp) {
        if (stamp >= QByteArrayView(midnight))
            ++m_sentToday;
        else
            earlierDays = true;
    });
    if (!m_error.isEmpty())
        return false;
    m_error = linefile::openToAppend(m_file, path, kHeading, earlierDays && m_sentToday == 0);
    return m_error.isEmpty();
}

void DayCount::count()
{
    ++m_sentToday;
    if (!m_file.isOpen())
        return;
    const QByteArray line = m_stamp.now() + '\n';
    if ((m_file.write(line) != line.size() || !m_file.flush()) && m_error.isEmpty())
        m_error = QStringLiteral("Stream write error: ") + m_path;
}
