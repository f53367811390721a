/*
 * Holds the wording of the help and about boxes as lists of rows and joins each list into one
 * string when it is asked for.
 */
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

QString helpText()
{
    // Each literal is one row on the screen, so sentences are broken by hand and a longer wording
    // means moving words to the next literal. A row of one blank makes an empty line between
    // paragraphs.
    return rows({
        QStringLiteral("Help For Skyvane Mailer"),
        QStringLiteral(" "),
        QStringLiteral("This is a fast basic bulk Emailer that can load and e-mail"),
        QStringLiteral("flat file e-mail lists that hand hold 1000s of addreses."),
        QStringLiteral("(flat text file lists are e-mail addresses, ONE on each line.)"),
        QStringLiteral("It also can load a message file that you only type"),
        QStringLiteral("out once. This message file is sent to all the e-mail"),
        QStringLiteral("addresses on your list."),
        QStringLiteral(" "),
        QStringLiteral("When you e-mail, it will not show the other e-mail addresses"),
        QStringLiteral("in your message. This will keep your list private. You should"),
        QStringLiteral("enter your current valid e-mail address in your mailings."),
        QStringLiteral(" "),
        QStringLiteral("You can add more e-mails by clicking the Composer button."),
        QStringLiteral("You can edit or make new message files by clicking the "),
        QStringLiteral("Composer button also."),
        QStringLiteral(" "),
        QStringLiteral("The MBX file Extractor is used for MS Internet Mail files(*.mbx)."),
        QStringLiteral("Use this to extract from mbx files and remove duplicate e-mail "),
        QStringLiteral("address then save it to a list. It will extract messages with "),
        QStringLiteral("the word Subscribe in the heading. Now you can use this list to"),
        QStringLiteral("e-mail messages to. "),
        QStringLiteral(" "),
        QStringLiteral("NOTE: You must enter your name before sending e-mails or the"),
        QStringLiteral("mail server you are using might reject your mail."),
        QStringLiteral(" "),
        QStringLiteral("The best way to learn this program is by using it. It fairly"),
        QStringLiteral("simple to learn."),
        QStringLiteral(" "),
        QStringLiteral("Thanks for using Skyvane Mailer. Send us an e-mail   :)"),
    });
}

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
