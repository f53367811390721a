#include "app/helpwindow.h"

#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kManualFolder = QStringLiteral("/manual/");

QToolButton* navigationButton(const QString& text, const QKeySequence& keys, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(text);
    button->setShortcut(keys);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    return button;
}

// A size that suits reading, within the screen the window opens on.
QSize readingSize(const QWidget* near)
{
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    const QSize wanted(760, 640);
    if (!screen)
        return wanted;
    return wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
}

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAccessibleName(QStringLiteral("Manual"));
    m_backButton = navigationButton(QStringLiteral("Back"), QKeySequence::Back, this);
    m_forwardButton = navigationButton(QStringLiteral("Forward"), QKeySequence::Forward, this);
    m_contentsButton = navigationButton(QStringLiteral("Contents"), QKeySequence(Qt::ALT | Qt::Key_Home), this);
    m_notFollowed = new QLabel(this);
    m_notFollowed->setAccessibleName(QStringLiteral("Link not followed"));
    m_notFollowed->setWordWrap(true);
    m_notFollowed->hide();

    m_pages = new QTextBrowser(this);
    m_pages->setAccessibleName(QStringLiteral("Manual page"));
    // Links are followed here, one by one, so that none leaves the manual.
    m_pages->setOpenLinks(false);
    m_pages->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_forwardButton);
    buttons->addWidget(m_contentsButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_notFollowed);
    layout->addWidget(m_pages, 1);

    connect(m_backButton, &QToolButton::clicked, m_pages, &QTextBrowser::backward);
    connect(m_forwardButton, &QToolButton::clicked, m_pages, &QTextBrowser::forward);
    connect(m_contentsButton, &QToolButton::clicked, this, guarded([this] { m_pages->setSource(contentsPage()); }));
    connect(m_pages, &QTextBrowser::backwardAvailable, m_backButton, &QToolButton::setEnabled);
    connect(m_pages, &QTextBrowser::forwardAvailable, m_forwardButton, &QToolButton::setEnabled);
    connect(m_pages, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { runGuarded([&] { followLink(link); }); });
    connect(m_pages, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);
    auto* close = new QShortcut(QKeySequence::Cancel, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    m_backButton->setEnabled(false);
    m_forwardButton->setEnabled(false);
    // The page scrolls, so the window fits the smallest screen.
    setMinimumSize(320, 240);
    resize(readingSize(parent));
    m_pages->setSource(contentsPage());
}

QUrl HelpWindow::contentsPage()
{
    return QUrl(QStringLiteral("qrc:/manual/index.html"));
}

QUrl HelpWindow::pageAbout(const QWidget* window)
{
    const auto windowsPart = [](const char* part) {
        return QUrl(QStringLiteral("qrc:/manual/windows.html#") + QLatin1String(part));
    };
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (qobject_cast<const SetupWindow*>(w))
            return windowsPart("setup");
        if (qobject_cast<const ListManagerWindow*>(w))
            return windowsPart("list-manager");
        if (qobject_cast<const ComposerWindow*>(w))
            return windowsPart("composer");
    }
    return contentsPage();
}

std::optional<QUrl> HelpWindow::manualTarget(const QUrl& current, const QUrl& link)
{
    const QUrl target = current.resolved(link);
    if (target.scheme() != QLatin1String("qrc") || !target.host().isEmpty() || !target.path().startsWith(kManualFolder))
        return std::nullopt;
    if (!QFileInfo(QLatin1Char(':') + target.path()).isFile())
        return std::nullopt;
    return target;
}

void HelpWindow::showPage(const QUrl& page)
{
    m_pages->setSource(page);
    bringToFront(*this);
}

void HelpWindow::followLink(const QUrl& link)
{
    if (const std::optional<QUrl> target = manualTarget(m_pages->source(), link)) {
        m_pages->setSource(*target);
        return;
    }
    m_notFollowed->setText(QStringLiteral("Not opened: %1 is outside the manual.").arg(link.toDisplayString()));
    m_notFollowed->show();
}

void HelpWindow::pageShown()
{
    m_notFollowed->hide();
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_pages->documentTitle(), Application::title()));
}
