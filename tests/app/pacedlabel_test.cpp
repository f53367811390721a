// The paced progress label on the screen: what it paints, and when; alone
// and as the main window's status during a paced send run.
#include "app/mainwindow.h"
#include "app/pacedlabel.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/tlsservers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Records the label's text at each of its repaints.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel& label) : m_label(label) { label.installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_label && event->type() == QEvent::Paint)
            texts.append(m_label.text());
        return false;
    }

private:
    QLabel& m_label;
};

class PacedLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 30);
        label.resize(300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
    }

    // Turns the event loop until the label has painted text, at most 2 s.
    bool painted(const QString& text)
    {
        return QTest::qWaitFor([&] { return !shown.texts.isEmpty() && shown.texts.last() == text; }, 2000);
    }

    QWidget window;
    QLabel& label = *new QLabel(&window);
    PaintedTexts shown{label};
};

// A caption that comes right after another (a run that starts a wait just
// after a message) is painted and told when its frame comes, with no text
// after it, and it stays.
TEST_F(PacedLabelTest, ATextRightAfterAnotherIsPaintedWhenItsFrameComes)
{
    PacedLabel paced(&label);
    paced.setText(QStringLiteral("1/0/3"));
    paced.setText(QStringLiteral("Waiting until 12:00:00"));
    ASSERT_TRUE(painted(QStringLiteral("Waiting until 12:00:00"))) << shown.texts.join(' ').toStdString();
    EXPECT_EQ(label.accessibleDescription(), QStringLiteral("Waiting until 12:00:00"));
    QTest::qWait(100);
    EXPECT_EQ(shown.texts.last(), QStringLiteral("Waiting until 12:00:00"));
    EXPECT_TRUE(label.updatesEnabled());
}

// Many texts in a burst: the label paints far fewer times than it is set,
// and the last one it paints is the newest.
TEST_F(PacedLabelTest, ABurstOfTextsEndsPaintedWithTheNewest)
{
    PacedLabel paced(&label);
    shown.texts.clear();
    for (int i = 1; i <= 2000; ++i) {
        paced.setText(QString::number(i));
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(painted(QStringLiteral("2000"))) << shown.texts.join(' ').toStdString();
    EXPECT_LT(shown.texts.size(), 2000);
    EXPECT_EQ(label.accessibleDescription(), QStringLiteral("2000"));
}

// The wait between two messages shows "Waiting until HH:mm:ss" from the
// end of the first message until the second has gone.
TEST(PacedStatusLabel, ThePaceWaitsCaptionShowsUntilTheNextMessage)
{
    testsupport::TlsSmtpd server(testsupport::TlsSmtpd::plainOptions());
    MailerRun run;
    run.start();
    MainWindow& form = run.form();
    form.setupWindow->hostEdit->setText(QStringLiteral("127.0.0.1"));
    form.setupWindow->portEdit->setText(server.portText());
    form.setupWindow->perMinuteSpin->setValue(120); // half a second between messages
    form.fromEdit->setText(QStringLiteral("sender@example.com"));
    form.signOnEdit->setText(QStringLiteral("tester.example"));
    form.subjectEdit->setText(QStringLiteral("Greetings"));
    form.messageBody->setPlainText(QStringLiteral("Hello."));
    form.addressList.clear();
    form.addressList.append("ann@example.com");
    form.addressList.append("bob@example.org");
    PaintedTexts shown(*form.statusLabel);
    run.prompts.answers = {true};
    form.sendButton->click();

    const QRegularExpression waiting(QStringLiteral("^Waiting until \\d\\d:\\d\\d:\\d\\d$"));
    QStringList captions; // each painted caption once, in order
    for (const QString& text : std::as_const(shown.texts))
        if (captions.isEmpty() || captions.last() != text)
            captions.append(waiting.match(text).hasMatch() ? QStringLiteral("Waiting until …") : text);
    EXPECT_EQ(captions.mid(captions.size() - 2), (QStringList{"Waiting until …", "2/0/2"}))
        << shown.texts.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(server.messages().size(), 2);
}

} // namespace
