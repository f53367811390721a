// Test's second part, the sender check, against a real DNS server on a
// loopback address (dnsmasq with the records of the From domain).
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/dnsmasq.h"
#include "tests/support/testsupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Kind = ScriptedPrompts::Kind;

// Test's answer has the sender check as its second part; it advises and
// changes nothing of the session's outcome.
TEST(SenderCheck, IsTheSecondPartOfTestsAnswer)
{
    testsupport::Dnsmasq dns(
        {{"good.test,v=spf1 ip4:127.0.0.1 -all", "_dmarc.good.test,v=DMARC1; p=reject; rua=mailto:d@good.test"},
         {"good.test,mx.good.test,10"}});
    if (!dns.ok())
        GTEST_SKIP() << dns.reason().toStdString();
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.windows->setup;
    setup.setNameserver(dns.address());
    formControl<QLineEdit>(setup, "hostEdit")->setText(QStringLiteral("127.0.0.1"));
    formControl<QLineEdit>(setup, "portEdit")
        ->setText(QString::number(testsupport::freePort())); // nothing listens there
    formControl<QLineEdit>(run.form(), "fromEdit")->setText(QStringLiteral("ann@good.test"));
    formControl<QToolButton>(setup, "testButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              QStringList{"Test failed: 500 Connection refused (Winsock error #10061)\n\n"
                          "Sender check for good.test:\nSPF: v=spf1 ip4:127.0.0.1 -all\nDMARC: policy reject\n"
                          "MX: mx.good.test"});
}

} // namespace
