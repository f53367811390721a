// The main window's attachment list without the window: names, sizes and
// the settings that keep it.
#include "app/attachmentlist.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The list is carried through a settings file and back, so what counts is the names a second list
// reads, not those the first one held.
TEST(AttachmentList, ANameTheSettingsCannotHoldIsLeftOutAndTheRestKeepTheirOrder)
{
    testsupport::TempFolder dir;
    AttachmentList list;
    EXPECT_TRUE(list.add(QStringLiteral("/a.pdf")));
    EXPECT_FALSE(list.add(QStringLiteral("/a.pdf")));
    EXPECT_FALSE(list.add(QStringLiteral("  ")));
    // The line break is accepted by the list but not by the settings, so this name alone is gone
    // after the reread.
    EXPECT_TRUE(list.add(QStringLiteral("/b\nc.pdf")));
    EXPECT_TRUE(list.add(QStringLiteral("/{{id}}.pdf")));
    IniFile ini(dir.path(QStringLiteral("s.ini")));
    list.write(ini);
    AttachmentList again;
    again.read(IniFile(dir.path(QStringLiteral("s.ini"))));
    EXPECT_EQ(again.names(), (QStringList{"/a.pdf", "/{{id}}.pdf"}));
    // Emptied, the list says so; never having had one, the settings get nothing.
    again.removeAt(1);
    // The later name went first, so index 0 still means the other one.
    again.removeAt(0);
    IniFile kept(dir.path(QStringLiteral("s.ini")));
    // The file still holds both names here, and this write has to replace them for the next reader
    // to find none.
    again.write(kept);
    AttachmentList none;
    none.read(IniFile(dir.path(QStringLiteral("s.ini"))));
    EXPECT_EQ(none.names(), QStringList{});
    IniFile fresh(dir.path(QStringLiteral("fresh.ini")));
    none.write(fresh);
    EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("fresh.ini"))));
}

TEST(AttachmentList, EachNameShowsItsSizeOrWhyItHasNone)
{
    testsupport::TempFolder dir;
    // 3 << 20 bytes show as 3.0 MB, so a megabyte is 1024 * 1024 bytes; 10^6 would give 3.1. The
    // folder inv is never made, yet its placeholder name is told apart from a missing file.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {dir.write(QStringLiteral("small.txt"), "abc"), QStringLiteral("3 bytes")},
        {dir.write(QStringLiteral("big.bin"), QByteArray(3 << 20, 'x')), QStringLiteral("3.0 MB")},
        {dir.path(QStringLiteral("missing.pdf")), QStringLiteral("not found")},
        {dir.path(), QStringLiteral("not found")}, // a folder is no file
        {dir.path(QStringLiteral("inv/{{id}}.pdf")), QStringLiteral("per recipient")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentList::sizeText(c.name), c.shown) << c.name.toStdString();
}

} // namespace
