#pragma once

#include <QByteArray>
#include <QList>

class TAddressList;

// The entries of an address list, for comparisons in tests.
QList<QByteArray> entriesOf(const TAddressList& list);
