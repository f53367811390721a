/*
 * Copies each entry in list order, so tests can compare whole lists.
 */
#include "tests/lists/listentries.h"

#include "lists/addresslist.h"

QList<QByteArray> entriesOf(const TAddressList& list)
{
    QList<QByteArray> result;
    for (qsizetype i = 0; i < list.count(); ++i)
        result.append(list.at(i));
    return result;
}
