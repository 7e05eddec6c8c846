// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocaleCollator.h"

#include "Cp1250.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using knihy::platform::Cp1250;
using knihy::platform::LocaleCollator;

namespace {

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
    EXPECT_NE(slovak.Compare("kukucin", "Kukucin"), 0);
    EXPECT_NE(slovak.Compare(Bytes(u"ČAPEK"), Bytes(u"Čapek")), 0);
}

TEST(LocaleCollator, FollowsTheLanguageItIsOpenedWith)
{
    // In English "ch" is c followed by h; in Slovak it is a letter after h.
    LocaleCollator english("en_US.UTF-8");
    LocaleCollator slovak("sk_SK.UTF-8");
    EXPECT_EQ(english.Locale(), "en_US");
    EXPECT_EQ(english.Compare("Chrobak", "Hrob"), -1);
    EXPECT_EQ(slovak.Compare("Chrobak", "Hrob"), 1);
}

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
        for (std::size_t i = 0; i < Names.size(); ++i)
            Set(Names[i], saved_[i]);
    }
    static std::optional<std::string> Get(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Set(const char* name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv_s(name, value ? value->c_str() : "");
#else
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
        Set("LC_ALL", c.all);
        Set("LC_COLLATE", c.collate);
        Set("LANG", c.lang);
        EXPECT_EQ(LocaleCollator::UserLocale(), c.expected);
    }
}

} // namespace
