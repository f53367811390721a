#include "platform/keyring.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using testsupport::ScopedPrompts;
using MemoryStore = testsupport::ScopedSecretStore;
using Kind = ScriptedPrompts::Kind;

TEST(Passwords, TakenFromTheKeyringOrAskedForOncePerRun)
{
    struct Case {
        const char* name;
        bool reachable;
        bool storedBefore;
        QStringList typed; // answers to the masked box
        QString expected;  // what both calls return
        int asked;         // boxes shown over two calls
        bool storedAfter;  // in the keyring for the next run
    };
    const Case cases[] = {
        {"in the keyring", true, true, {}, "from-keyring", 0, true},
        {"keyring without entry", true, false, {"typed"}, "typed", 1, true},
        {"no keyring", false, false, {"typed"}, "typed", 1, false},
        {"box cancelled", false, false, {"", ""}, "", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedPrompts prompts;
        prompts.passwords = c.typed;
        MemoryStore store;
        store.reachable = c.reachable;
        if (c.storedBefore)
            store.entries.insert("ann@example.com@smtp.example.com", "from-keyring");
        Passwords passwords(store);

        EXPECT_EQ(passwords.password("smtp.example.com", "ann@example.com"), c.expected);
        EXPECT_EQ(passwords.password("smtp.example.com", "ann@example.com"), c.expected);

        EXPECT_EQ(prompts.texts(Kind::Password).size(), c.asked);
        for (const QString& text : prompts.texts(Kind::Password))
            EXPECT_EQ(text, "Password for ann@example.com at smtp.example.com");
        EXPECT_EQ(store.entries.contains("ann@example.com@smtp.example.com"), c.storedAfter);
    }
}

TEST(Passwords, EachAccountHasItsOwnAndTypedOnesAreKept)
{
    ScopedPrompts prompts;
    prompts.passwords = {"second"};
    MemoryStore store;
    Passwords passwords(store);
    passwords.remember("smtp.example.com", "ann", "first");
    EXPECT_EQ(passwords.password("smtp.example.com", "ann"), "first");
    EXPECT_EQ(passwords.password("smtp.example.com", "bob"), "second");
    // An empty user name gives an empty password without a box; the list of prompts below, with
    // bob's alone, proves it.
    EXPECT_EQ(passwords.password("smtp.example.com", ""), "");
    EXPECT_EQ(prompts.texts(Kind::Password), QStringList{"Password for bob at smtp.example.com"});
    EXPECT_EQ(store.entries.value("ann@smtp.example.com"), "first");

    // Without a keyring a typed password lives in memory only.
    store.reachable = false;
    passwords.remember("smtp.example.com", "ann", "changed");
    // The remembered password is returned although the store still holds the older one.
    EXPECT_EQ(passwords.password("smtp.example.com", "ann"), "changed");
    EXPECT_EQ(store.entries.value("ann@smtp.example.com"), "first");
}

// Tests and CI run without a secret service: the real keyring must then fall
// back to the masked box at once instead of storing anything elsewhere.
TEST(SystemKeyring, WithoutAKeyringTheUserIsAsked)
{
    SystemKeyring keyring;
    QString secret;
    // The probe only reads, so a keyring that does answer is left unchanged.
    if (keyring.read("probe@localhost", secret) != SecretStore::Result::Unreachable)
        GTEST_SKIP() << "a keyring answers on this machine";
    ScopedPrompts prompts;
    prompts.passwords = {"typed"};
    Passwords passwords(keyring);
    EXPECT_EQ(passwords.password("localhost", "probe"), "typed");
    EXPECT_EQ(passwords.password("localhost", "probe"), "typed");
    EXPECT_EQ(prompts.texts(Kind::Password).size(), 1);
}
