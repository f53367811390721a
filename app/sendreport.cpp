#include "app/sendreport.h"

#include <QFileInfo>
#include <QStringList>

QString SendReport::pathFor(const QString& journalPath, const QDateTime& start)
{
    QString base = journalPath;
    if (base.endsWith(QStringLiteral(".journal")))
        base.chop(8);
    base += QLatin1Char('-') + start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base + QStringLiteral(".csv");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".csv");
    return path;
}

QString SendReport::csvField(const QString& text)
{
    QString field = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!field.isEmpty() && formulaStarts.contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n')) ||
        field.contains(QLatin1Char('\r')))
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

bool SendReport::open(const QString& path)
{
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_file.write("address,outcome,code,reply,time,status\r\n");
    m_file.flush();
    return true;
}

void SendReport::row(const QString& address, const RecipientResult& result)
{
    if (!m_file.isOpen())
        return;
    const QStringList fields = {csvField(address), outcomeName(result.outcome),
                                result.code > 0 ? QString::number(result.code) : QString(), csvField(result.text)};
    m_file.write(fields.join(QLatin1Char(',')).toUtf8() + ',' + m_stamp.now() + ',' + csvField(result.status).toUtf8()
                 + "\r\n");
    m_file.flush();
}
