// Runs one command of a program as a user with an assistive tool does,
// through the AT-SPI accessibility bus only: presses the program's button
// of that name, waits for the dialog the command shows, lets it stand on the
// screen for a glance, presses the dialog's answer button, and waits for the
// command's end, told by the program's accessibility events or by a line it
// writes to a file. bench/realprogram.sh runs it beside the real program.
//
// Usage: atspidriver PID BUTTON ANSWER END [TIMEOUT-SECONDS, default 600]
//   PID     the program's process
//   BUTTON  the accessible name of the command's button ("Extract")
//   ANSWER  the accessible name of the dialog's button to press ("Cancel")
//   END     text:TEXT       the program tells a text insertion holding TEXT
//           file:FILE:TEXT  a line ending in TEXT is added to FILE
// Prints one line: the seconds from the answer to the end, the resident
// peak of the program in kB above its size at the answer (0 when it never
// grew past it), and the line holding TEXT, separated by tabs. With ATSPIDRIVER_TRACE=1 it also prints
// every event it takes from the program to stderr.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// About as long as a user's glance at the dialog, as the window benchmarks
// give it: long enough for a file dialog to read its folder and paint.
constexpr int kGlanceMs = 300;
constexpr int kCallTimeoutMs = 5000;
constexpr int kFindTimeoutMs = 15000;
constexpr int kMaxDepth = 16;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "atspidriver: %s\n", qPrintable(what));
    std::exit(1); // NOLINT(concurrency-mt-unsafe): the driver ends from its only thread
}

struct Object {
    QString service;
    QString path;
    bool operator==(const Object&) const = default;
    bool isNull() const { return path.isEmpty(); }
};

// Runs the event loop until done() holds or the time is up; false then.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

qint64 statusKb(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the program (process %1) is gone").arg(pid));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        fail(QStringLiteral("cannot reset the program's resident peak"));
}

class Bus {
public:
    explicit Bus(QDBusConnection connection) : m_bus(std::move(connection)) {}

    QDBusMessage call(const Object& o, const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(o.service, o.path, interface, method);
        message.setArguments(args);
        return m_bus.call(message, QDBus::Block, kCallTimeoutMs);
    }

    QList<Object> children(const Object& o)
    {
        QList<Object> list;
        const QDBusMessage reply = call(o, kAccessible, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return list;
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            Object child;
            QDBusObjectPath path;
            array.beginStructure();
            array >> child.service >> path;
            array.endStructure();
            child.path = path.path();
            list.append(child);
        }
        array.endArray();
        return list;
    }

    QString name(const Object& o)
    {
        const QDBusMessage reply = call(o, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {kAccessible, QStringLiteral("Name")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    // The object's press action, if it has actions.
    std::optional<int> pressAction(const Object& o)
    {
        const QDBusMessage reply = call(o, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        int index = 0;
        std::optional<int> press;
        array.beginArray();
        while (!array.atEnd()) {
            QString name, description, keys;
            array.beginStructure();
            array >> name >> description >> keys;
            array.endStructure();
            if (!press && name.compare(QLatin1String("Press"), Qt::CaseInsensitive) == 0)
                press = index;
            ++index;
        }
        array.endArray();
        return press;
    }

    // The first object under o, depth first, named name that can be pressed.
    Object findButton(const Object& o, const QString& wanted, int depth = 0)
    {
        if (depth > kMaxDepth)
            return {};
        if (depth > 0 && name(o) == wanted && pressAction(o))
            return o;
        for (const Object& child : children(o)) {
            Object found = findButton(child, wanted, depth + 1);
            if (!found.isNull())
                return found;
        }
        return {};
    }

    // The program answers once the press's handler returns, which for a
    // command that shows a dialog is after the dialog: the reply is not
    // waited for.
    void press(const Object& button)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            button.service, button.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
        message << *pressAction(button);
        if (!m_bus.send(message))
            fail(QStringLiteral("pressing %1 failed: %2").arg(button.path, m_bus.lastError().message()));
    }

    // The application of the process on the bus, found through the registry.
    Object application(qint64 pid)
    {
        const Object registry{QStringLiteral("org.a11y.atspi.Registry"), kRootPath};
        for (const Object& app : children(registry)) {
            const QDBusMessage reply = m_bus.call(
                QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
                << app.service);
            if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toLongLong() == pid)
                return app;
        }
        return {};
    }

    QDBusConnection& connection() { return m_bus; }

private:
    QDBusConnection m_bus;
};

// The line of text that holds position at: lines end at a line or
// paragraph separator, as a text document tells them, or at an LF.
QString lineAt(const QString& text, qsizetype at)
{
    const auto ends = [](QChar c) {
        return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    };
    qsizetype begin = at;
    while (begin > 0 && !ends(text[begin - 1]))
        --begin;
    qsizetype end = at;
    while (end < text.size() && !ends(text[end]))
        ++end;
    return text.mid(begin, end - begin).trimmed();
}

// The program's events, as they come.
class Events : public QObject {
    Q_OBJECT
public:
    QElapsedTimer clock;
    bool trace = qEnvironmentVariableIntValue("ATSPIDRIVER_TRACE") != 0;
    QString wantedText; // a text insertion holding it ends the command
    QString endLine;    // the line of the insertion that holds it
    qint64 endNs = -1;
    Object watchedWindow; // the dialog, until it is gone
    qint64 windowGoneNs = -1;

public slots:
    void take(const QDBusMessage& event)
    {
        const qint64 now = clock.nsecsElapsed();
        const QVariantList args = event.arguments();
        const QString detail = args.value(0).toString();
        if (trace)
            std::fprintf(stderr, "%10.3f ms %s %s %s %s %s\n", double(now) / 1e6,
                         qPrintable(event.interface().section('.', -1)), qPrintable(event.member()), qPrintable(detail),
                         qPrintable(args.value(1).toString()), qPrintable(event.path()));
        if (!watchedWindow.isNull() && windowGoneNs < 0 && event.path() == watchedWindow.path
            && goneEvent(event, detail, args))
            windowGoneNs = now;
        if (endNs < 0 && !wantedText.isEmpty() && event.member() == QLatin1String("TextChanged")
            && detail == QLatin1String("insert")) {
            const QString text = args.value(3).value<QDBusVariant>().variant().toString();
            const qsizetype at = text.indexOf(wantedText);
            if (at >= 0) {
                endNs = now;
                endLine = lineAt(text, at);
            }
        }
    }

private:
    static bool goneEvent(const QDBusMessage& event, const QString& detail, const QVariantList& args)
    {
        if (event.interface() == QLatin1String("org.a11y.atspi.Event.Window"))
            return event.member() == QLatin1String("Deactivate") || event.member() == QLatin1String("Destroy");
        return event.member() == QLatin1String("StateChanged")
            && (detail == QLatin1String("showing") || detail == QLatin1String("visible")) && args.value(1).toInt() == 0;
    }
};

// Lines added to a file from where it stood, read as they come.
class FileTail {
public:
    FileTail(const QString& path, const QString& wanted) : m_file(path), m_wanted(wanted.toUtf8())
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_file.seek(m_file.size());
    }

    // The first new line ending in the wanted text, once it is complete.
    std::optional<QString> line()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return std::nullopt;
        m_pending += m_file.readAll();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray l = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (l.endsWith(m_wanted))
                return QString::fromUtf8(l);
        }
        return std::nullopt;
    }

private:
    QFile m_file;
    QByteArray m_wanted;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || args.size() > 6) {
        std::fprintf(stderr, "usage: atspidriver PID BUTTON ANSWER END [TIMEOUT-SECONDS]\n");
        return 2;
    }
    const qint64 pid = args[1].toLongLong();
    const QString& buttonName = args[2];
    const QString& answerName = args[3];
    const QString& end = args[4];
    const int timeoutMs = (args.size() > 5 ? args[5].toInt() : 600) * 1000;
    std::optional<FileTail> tail;
    Events events;
    if (end.startsWith(QLatin1String("text:"))) {
        events.wantedText = end.mid(5);
    } else if (end.startsWith(QLatin1String("file:")) && end.count(QLatin1Char(':')) >= 2) {
        tail.emplace(end.section(QLatin1Char(':'), 1, 1), end.section(QLatin1Char(':'), 2));
    } else {
        fail(QStringLiteral("END is text:TEXT or file:FILE:TEXT, not %1").arg(end));
    }
    events.clock.start();

    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid())
        fail(QStringLiteral("no accessibility bus: ") + address.error().message());
    Bus bus(QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y")));

    Object program;
    if (!waitUntil([&] { return !(program = bus.application(pid)).isNull(); }, kFindTimeoutMs))
        fail(QStringLiteral("process %1 is not on the accessibility bus").arg(pid));
    for (const char* kind : {"Object", "Window"}) {
        bus.connection().connect(program.service, QString(),
                                 QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind), QString(), &events,
                                 SLOT(take(QDBusMessage)));
    }
    // The program tells these events only while a tool asks for them.
    const Object registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry")};
    for (const char* event : {"object:", "window:"})
        bus.call(registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                 {QString::fromLatin1(event)});

    Object button;
    if (!waitUntil([&] { return !(button = bus.findButton(program, buttonName)).isNull(); }, kFindTimeoutMs))
        fail(QStringLiteral("no button '%1' in the program").arg(buttonName));
    const QList<Object> windowsBefore = bus.children(program);
    bus.press(button);

    // The dialog: a new window of the program, with its answer button.
    Object dialog;
    QElapsedTimer shown;
    if (!waitUntil(
            [&] {
                for (const Object& w : bus.children(program)) {
                    if (!windowsBefore.contains(w)) {
                        dialog = w;
                        return true;
                    }
                }
                return false;
            },
            kFindTimeoutMs))
        fail(QStringLiteral("'%1' showed no dialog").arg(buttonName));
    shown.start();
    Object answer;
    if (!waitUntil([&] { return !(answer = bus.findButton(dialog, answerName)).isNull(); }, kFindTimeoutMs))
        fail(QStringLiteral("the dialog of '%1' has no button '%2'").arg(buttonName, answerName));
    waitUntil([&] { return shown.elapsed() >= kGlanceMs; }, kGlanceMs + 1000);

    const qint64 residentAtAnswer = statusKb(pid, "VmRSS:");
    resetPeak(pid);
    events.watchedWindow = dialog;
    bus.press(answer);
    if (!waitUntil([&] { return events.windowGoneNs >= 0; }, kFindTimeoutMs))
        fail(QStringLiteral("the dialog of '%1' did not go after '%2'").arg(buttonName, answerName));

    QString endLine;
    qint64 endNs = -1;
    const bool ended = waitUntil(
        [&] {
            if (tail) {
                if (const std::optional<QString> line = tail->line()) {
                    endNs = events.clock.nsecsElapsed();
                    endLine = *line;
                }
            } else if (events.endNs >= 0) {
                endNs = events.endNs;
                endLine = events.endLine;
            }
            return endNs >= 0;
        },
        timeoutMs);
    if (!ended)
        fail(QStringLiteral("'%1' did not end within %2 s").arg(buttonName).arg(timeoutMs / 1000));
    const qint64 peak = std::max<qint64>(0, statusKb(pid, "VmHWM:") - residentAtAnswer);
    std::printf("%.3f\t%lld\t%s\n", double(endNs - events.windowGoneNs) / 1e9, (long long)peak, qPrintable(endLine));
    return 0;
}

#include "atspidriver.moc"
