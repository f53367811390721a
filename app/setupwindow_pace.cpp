// The setup window's group for the pace of a send run.
#include "setupwindow.h"

#include "app/setupcontrols.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

namespace {

// The range has to come before the value: a new QSpinBox spans 0 to 99 and would cut a larger
// default down to 99.
QSpinBox* spin(const char* name, const QString& accessibleName, int minimum, int maximum, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setAccessibleName(accessibleName);
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

} // namespace

QGroupBox* SetupWindow::createPaceControls()
{
    paceGroup = new QGroupBox(QStringLiteral(" Sending "), this);
    paceGroup->setObjectName(QStringLiteral("PaceGroup"));
    const SendLimits defaults;
    perMinuteSpin = spin("PerMinuteSpin", QStringLiteral("Messages per minute"), 0, 60'000, defaults.perMinute,
                         paceGroup);
    perMinuteSpin->setSpecialValueText(QStringLiteral("As fast as the server answers"));
    perDaySpin = spin("PerDaySpin", QStringLiteral("Messages per day"), 0, 10'000'000, defaults.perDay, paceGroup);
    perDaySpin->setSpecialValueText(QStringLiteral("No limit"));
    retriesSpin = spin("RetriesSpin", QStringLiteral("Retries"), 1, 10, defaults.attempts, paceGroup);
    retriesSpin->setToolTip(QStringLiteral("Attempts in all for a recipient the server puts off (4xx)"));
    perMinuteLabel = setupLabel("PerMinuteLabel", QStringLiteral("&Messages per minute"), paceGroup, perMinuteSpin);
    perDayLabel = setupLabel("PerDayLabel", QStringLiteral("Messages per da&y"), paceGroup, perDaySpin);
    retriesLabel = setupLabel("RetriesLabel", QStringLiteral("Retrie&s"), paceGroup, retriesSpin);

    auto* grid = new QGridLayout(paceGroup);
    grid->setColumnStretch(1, 1);
    grid->addWidget(perMinuteLabel, 0, 0);
    grid->addWidget(perMinuteSpin, 0, 1);
    grid->addWidget(perDayLabel, 1, 0);
    grid->addWidget(perDaySpin, 1, 1);
    grid->addWidget(retriesLabel, 2, 0);
    grid->addWidget(retriesSpin, 2, 1);
    return paceGroup;
}

// Whatever else SendLimits holds keeps its default.
SendLimits SetupWindow::limits() const
{
    SendLimits limits;
    limits.perMinute = perMinuteSpin->value();
    limits.perDay = perDaySpin->value();
    limits.attempts = retriesSpin->value();
    return limits;
}
