// An assistive tool as a screen reader is one: it asks the desktop's AT-SPI
// registry for the object and window events of every application and takes
// each one from the accessibility bus, so that the applications' bridges
// send them. bench/xdesktop runs it beside the window benchmarks.
//
// Usage: atspilistener READY-FILE
//   writes READY-FILE once it listens; on SIGTERM or SIGINT prints how many
//   events it took, of which kinds, and the most that one object sent
//   within one second, and ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> g_stop{false};

class Listener : public QObject {
    Q_OBJECT
public:
    qint64 events = 0;
    QMap<QString, qint64> kinds; // "PropertyChange accessible-name" and the like
    qsizetype mostInASecond = 0;
    QString busiest; // the object that sent them

    Listener() { m_clock.start(); }

public slots:
    void take(const QDBusMessage& event)
    {
        ++events;
        const QVariantList args = event.arguments();
        ++kinds[event.member() + QLatin1Char(' ') + (args.isEmpty() ? QString() : args.constFirst().toString())];
        const QString object = event.service() + event.path();
        QList<qint64>& times = m_lastSecond[object];
        const qint64 now = m_clock.elapsed();
        times.append(now);
        while (times.constFirst() <= now - 1000)
            times.removeFirst();
        if (times.size() > mostInASecond) {
            mostInASecond = times.size();
            busiest = object;
        }
    }

private:
    QElapsedTimer m_clock;
    QHash<QString, QList<qint64>> m_lastSecond; // each object's events of the last second, in ms
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: atspilistener READY-FILE\n");
        return 2;
    }
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        std::fprintf(stderr, "atspilistener: no accessibility bus: %s\n", qPrintable(address.error().message()));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    Listener listener;
    for (const char* kind : {"Object", "Window", "Focus"}) {
        const QString interface = QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind);
        bus.connect(QString(), QString(), interface, QString(), &listener, SLOT(take(QDBusMessage)));
    }
    QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                            QStringLiteral("org.a11y.atspi.Registry"), bus);
    for (const char* event : {"object:", "window:", "focus:"}) {
        const QDBusMessage reply = registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event));
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "atspilistener: %s\n", qPrintable(reply.errorMessage()));
            return 1;
        }
    }
    QFile ready(QString::fromLocal8Bit(argv[1]));
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();

    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::signal(SIGINT, [](int) { g_stop = true; });
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stop.start(50);
    app.exec();
    std::fprintf(stderr, "atspilistener: %lld events taken\n", (long long)listener.events);
    for (auto i = listener.kinds.cbegin(); i != listener.kinds.cend(); ++i)
        std::fprintf(stderr, "  %lld %s\n", (long long)i.value(), qPrintable(i.key()));
    std::fprintf(stderr, "atspilistener: at most %lld events from one object within one second (%s)\n",
                 (long long)listener.mostInASecond, qPrintable(listener.busiest));
    return 0;
}

#include "atspilistener.moc"
