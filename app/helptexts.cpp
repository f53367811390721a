#include "app/helptexts.h"

#include <QStringList>

namespace {

// The separator goes between rows only: the rows A, B and C give A, CR, B, CR, C with no CR at the
// end, and an empty list gives an empty string.
QString rows(const QStringList& list)
{
    return list.join(QLatin1Char('\r'));
}

} // namespace

QString aboutText()
{
    // The blanks at the start and end of some rows are part of the text, since the join trims
    // nothing.
    return rows({
        QStringLiteral("Skyvane Bulk Mailer"),
        QStringLiteral(" Ver 1.01"),
        QStringLiteral("Thanks for using Skyvane Mailer."),
        QStringLiteral(" "),
        QStringLiteral(" Made Possible By You... Thanks! "),
    });
}
