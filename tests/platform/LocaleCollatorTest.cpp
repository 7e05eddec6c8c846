// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocaleCollator.h"

#include "Cp1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using knihy::platform::Cp1250;
using knihy::platform::LocaleCollator;

namespace {

// Turns a readable literal into the code page bytes that the collator takes. A character outside
// the code page fails the test here, instead of quietly comparing a wrong text.
std::string Bytes(std::u16string_view text)
{
    std::string bytes;
    EXPECT_TRUE(Cp1250::Encode(text, bytes));
    return bytes;
}

TEST(LocaleCollator, OrdersSlovakNamesTheSlovakWay)
{
    LocaleCollator slovak("sk");
    // Each list is in Slovak alphabetical order.
    const std::vector<std::vector<std::u16string>> orders = {
        {u"Cibulka", u"Čapek", u"Dobšinský"},
        {u"Hrob", u"Chrobák", u"Ivan"},
        {u"Sýkora", u"Šikula"},
        {u"Ábel", u"Adam"}, // an accent counts only after the letters
        {u"dom", u"Dom"},   // case counts: lower case first
        {u"", u"A"},
    };
    // Comparing neighbours is enough to pin a list: Hrob before Chrobák and Chrobák before Ivan.
    // Each pair is asked both ways round, and the result has to be exactly -1 or 1, not just
    // negative or positive.
    for (const auto& order : orders) {
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            const std::string a = Bytes(order[i]);
            const std::string b = Bytes(order[i + 1]);
            EXPECT_EQ(slovak.Compare(a, b), -1) << i;
            EXPECT_EQ(slovak.Compare(b, a), 1) << i;
        }
    }
    EXPECT_EQ(slovak.Compare(Bytes(u"Štúr"), Bytes(u"Štúr")), 0);
}

TEST(LocaleCollator, TextsThatDifferOnlyInCaseAreDifferentKeys)
{
    LocaleCollator slovak("sk");
    // Plain ASCII is the same in the code page, so this pair needs no Bytes.
    EXPECT_NE(slovak.Compare("kukucin", "Kukucin"), 0);
    EXPECT_NE(slovak.Compare(Bytes(u"ČAPEK"), Bytes(u"Čapek")), 0);
}

TEST(LocaleCollator, FollowsTheLanguageItIsOpenedWith)
{
    // In English "ch" is c followed by h; in Slovak it is a letter after h.
    LocaleCollator english("en_US.UTF-8");
    // Both names carry an encoding suffix. Locale() reports the English one without it, as
    // "en_US".
    LocaleCollator slovak("sk_SK.UTF-8");
    EXPECT_EQ(english.Locale(), "en_US");
    EXPECT_EQ(english.Compare("Chrobak", "Hrob"), -1);
    EXPECT_EQ(slovak.Compare("Chrobak", "Hrob"), 1);
}

// AppendSortKey adds to the end of the vector it is given, so a fresh vector yields the key of
// this one text.
std::vector<unsigned char> SortKey(LocaleCollator& collator, std::string_view text)
{
    std::vector<unsigned char> key;
    collator.AppendSortKey(text, key);
    return key;
}

// Gives -1, 0 or 1, so that the result can be checked for equality with Compare. The elements must
// stay unsigned: as signed chars, key bytes from 80 hex up would sort before the small ones.
int CompareKeys(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // The order of std::vector<unsigned char> is memcmp's.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A sort compares keys instead of texts: every pair of texts must come out
// the same both ways, ties included. The texts hold every byte of the code
// page alone and inside a word, texts that are equal for the collator but not
// byte for byte (ignorable control bytes), case and accent variants,
// prefixes, and texts whose keys outgrow the first guess of their length.
TEST(LocaleCollator, SortKeysCompareAsTheTextsDo)
{
    // Some literals are cut in two because a hex escape takes in every hex digit that follows:
    // "\x01B" would be one escape, not a control byte and a B. The \x61 in one of them is a plain
    // "a", written as an escape to end the one before it.
    std::vector<std::string> texts = {"",
                                      "a",
                                      "A",
                                      "ab",
                                      "aB",
                                      "Ab",
                                      "abc",
                                      "Chrobak",
                                      "Hrob",
                                      "Cibulka",
                                      "dom",
                                      "Dom",
                                      "DOM",
                                      "dom ",
                                      " dom",
                                      "d om",
                                      "A\x01"
                                      "B",
                                      "AB",
                                      "A\x7f"
                                      "B",
                                      "\x01",
                                      "\x01\x02",
                                      "Novak",
                                      "novak",
                                      "Nov\xE1k",
                                      "Nov\xE1"
                                      "k",
                                      "\xC8\x61pek",
                                      "\xE8"
                                      "apek",
                                      "Capek",
                                      "\x8A"
                                      "arkan",
                                      "Sarkan",
                                      "1984",
                                      "19 84",
                                      "-"};
    // Byte 0 is left to the explicit-length texts below. The loop adds 510 texts, two for each
    // byte from 1 to 255.
    for (unsigned b = 1; b < 256; ++b) {
        texts.push_back(std::string(1, static_cast<char>(b)));
        texts.push_back("ka" + std::string(1, static_cast<char>(b)) + "t");
    }
    texts.push_back(std::string(400, '\xDF')); // sharp s: an expansion, a long key
    texts.push_back(std::string(400, '\xDF') + "a");
    texts.push_back(std::string(500, 'z'));
    // The length is passed because a string built from the bare literal would end at the zero
    // byte.
    texts.push_back(std::string("\0", 1));
    texts.push_back(std::string("a\0b", 3));

    for (const char* locale : {"sk", "en_US"}) {
        LocaleCollator collator(locale);
        std::vector<std::vector<unsigned char>> keys;
        for (const std::string& text : texts) {
            keys.push_back(SortKey(collator, text));
            const auto& key = keys.back();
            // Even the empty text has a key, made of at least its closing 0. This has to hold
            // before back() is called.
            ASSERT_FALSE(key.empty());
            EXPECT_EQ(key.back(), 0);
            // A 0 inside a key would look like its end, and keys placed one after another could
            // then no longer be compared as a chain.
            EXPECT_EQ(std::count(key.begin(), key.end(), 0), 1) << "the only 0 ends the key";
        }
        int ties = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = 0; j < texts.size(); ++j) {
                const int order = collator.Compare(texts[i], texts[j]);
                ties += i != j && order == 0;
                // About 300,000 pairs are compared for each locale, each in both orders and each
                // text with itself, so the first mismatch ends the test instead of flooding the
                // output.
                ASSERT_EQ(CompareKeys(keys[i], keys[j]), order)
                    << locale << ": texts " << i << " and " << j;
            }
        }
        EXPECT_GT(ties, 0) << "some texts other byte for byte are equal for the collator";
    }
}

TEST(LocaleCollator, KeysOneAfterAnotherCompareAsAChainOfTexts)
{
    // Author then title: "Novak" + "Z" against "Novakova" + "A". The author
    // decides, though its key is a prefix of the other's.
    LocaleCollator slovak("sk");
    // In the first case the key of "Novak" ends with its 0 where the key of "Novakova" still has a
    // higher byte. The order is settled there, and the titles "Z" and "A" behind it are never
    // reached.
    const struct
    {
        std::string autorA, nazovA, autorB, nazovB;
    } cases[] = {
        {"Novak", "Z", "Novakova", "A"},
        {"Novak", "A", "Novak", "B"},
        {"A\x01", "B", "A", "A"}, // equal authors: the title decides
        {"", "Z", "A", ""},
        {"Dom", "a", "dom", "b"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> a;
        slovak.AppendSortKey(c.autorA, a);
        slovak.AppendSortKey(c.nazovA, a);
        std::vector<unsigned char> b;
        slovak.AppendSortKey(c.autorB, b);
        slovak.AppendSortKey(c.nazovB, b);
        // The expected result is worked out from the texts alone. In the third case the authors
        // tie at 0, so "B" against "A" gives 1, and the joined keys have to say the same.
        int chain = slovak.Compare(c.autorA, c.autorB);
        if (chain == 0)
            chain = slovak.Compare(c.nazovA, c.nazovB);
        EXPECT_EQ(CompareKeys(a, b), chain) << c.autorA << "/" << c.nazovA;
    }
}

TEST(LocaleCollator, TellsTheVersionOfItsRules)
{
    LocaleCollator slovak("sk");
    EXPECT_FALSE(slovak.Version().empty());
    // The version text itself is not pinned, just that there is one and that a clone reports the
    // same.
    EXPECT_EQ(slovak.Version(), slovak.Clone()->Version());
}

// Saves the locale variables before a test and puts them back afterwards, since the environment
// belongs to the whole process and changes would reach the tests that run later. A variable that
// was not set is kept as nullopt, apart from one that was set but empty.
class EnvironmentLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : Names)
            saved_.push_back(Get(name));
    }
    void TearDown() override
    {
        // Relies on SetUp having stored the values in the order of Names, so that index i means
        // the same variable in both.
        for (std::size_t i = 0; i < Names.size(); ++i)
            Set(Names[i], saved_[i]);
    }
    static std::optional<std::string> Get(const char* name)
    {
        // The value is copied into a string at once, because the pointer from getenv may stop
        // being valid when the variable is changed.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv_s(name, value ? value->c_str() : "");
#else
        // On this branch an empty string stays a set but empty variable, and nullopt removes it.
        // The 1 makes setenv replace a value that is already there.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
#endif
    }
    static constexpr std::array<const char*, 3> Names = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(EnvironmentLocale, IsTakenFromLcAllThenLcCollateThenLang)
{
    struct Case
    {
        std::optional<std::string> all, collate, lang;
        std::string expected;
    };
    // Empty values count as unset: with "" in the first two variables, LANG decides, and
    // "fr_FR@euro" loses its modifier. "C" does count as set: in LC_ALL it gives the default "sk"
    // and does not pass the choice on to the German LANG.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "sk"},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", "de_DE"},
        {std::nullopt, "cs_CZ.UTF-8", "de_DE.UTF-8", "cs_CZ"},
        {"en_GB.UTF-8", "cs_CZ.UTF-8", "de_DE.UTF-8", "en_GB"},
        {"", "", "fr_FR@euro", "fr_FR"},
        {"C", std::nullopt, "de_DE.UTF-8", "sk"},
        {std::nullopt, std::nullopt, "POSIX", "sk"},
        {std::nullopt, std::nullopt, "C.UTF-8", "sk"},
    };
    for (const Case& c : cases) {
        // All three variables are written for every case, those with nullopt as well, so that
        // nothing from the case before or from the caller's environment shows through.
        Set("LC_ALL", c.all);
        Set("LC_COLLATE", c.collate);
        Set("LANG", c.lang);
        EXPECT_EQ(LocaleCollator::UserLocale(), c.expected);
    }
}

} // namespace
