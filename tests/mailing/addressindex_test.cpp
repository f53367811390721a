// The journal's lookup of a list's addresses: each distinct string keeps
// the number it first got, through the table's growth, whatever its bytes.
#include "mailing/addressindex.h"

#include <QList>
#include <gtest/gtest.h>

TEST(AddressIndex, EachDistinctStringKeepsItsFirstNumberThroughGrowth)
{
    // Strings that are each other's beginnings, the empty one, and
    // enough others to grow the table many times over.
    QList<QByteArray> strings = {"", "a", "ab", "a%40b", "abc"};
    for (int i = 0; i < 5000; ++i)
        strings.append("user" + QByteArray::number(i) + "%40example.com");
    for (const bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "grown");
        AddressIndex index;
        if (reserved)
            index.reserve(strings.size(), 0);
        for (qsizetype i = 0; i < strings.size(); ++i) {
            ASSERT_EQ(index.insert(strings[i]), i);
            ASSERT_EQ(index.insert(strings[i / 2]), i / 2); // a repeat adds nothing
        }
        ASSERT_EQ(index.size(), strings.size());
        for (qsizetype i = 0; i < strings.size(); ++i) {
            EXPECT_EQ(index.indexOf(strings[i]), i);
            EXPECT_EQ(index.at(i), strings[i]);
        }
        for (const QByteArray& absent : {QByteArray("b"), QByteArray("abcd"), QByteArray("user5000%40example.com")})
            EXPECT_EQ(index.indexOf(absent), -1) << absent.constData();
    }
    EXPECT_EQ(AddressIndex().indexOf("a"), -1);
}
