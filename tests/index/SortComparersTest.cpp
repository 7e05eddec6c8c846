// SPDX-License-Identifier: GPL-3.0-or-later
#include "SortComparers.h"

#include "IndexFixture.h"
#include "SortColumn.h"
#include "TextKeyCache.h"

#include <gtest/gtest.h>

#include <string>

using knihy::catalogue::Kniha;
using knihy::index::SortColumn;
using knihy::test::BookFields;
using enum knihy::index::SortColumn;

namespace {

BookFields B(std::string autor, std::string nazov, std::string vydavatel = "", std::int32_t rok = 0,
             std::int8_t oblast = 0, std::int8_t podoblast = 0)
{
    BookFields f;
    f.autor = std::move(autor);
    f.nazov = std::move(nazov);
    f.vydavatel = std::move(vydavatel);
    f.rok = rok;
    f.oblast = oblast;
    f.podoblast = podoblast;
    return f;
}

int Sign(std::int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Each column's chain of keys: the key decides first, then the tie-breaks in
// their order, and the keys outside the chain never count.
TEST(SortComparers, BreakTiesAlongTheirChains)
{
    const struct
    {
        SortColumn column;
        BookFields a, b;
        int expected;
    } cases[] = {
        // Author, then title; publisher, year and codes do not count.
        {Autor, B("A", "Z"), B("B", "A"), -1},
        {Autor, B("A", "B"), B("A", "A"), 1},
        // Slovak: "ch" is a letter after "h"; an empty text comes first.
        {Autor, B("Hrob", "T"), B("Chrob\xE1k", "T"), -1},
        {Autor, B("", "T"), B("A", "A"), -1},
        {Autor, B("A", "T", "X", 1, 1, 4), B("A", "T", "Y", 2, 2, 5), 0},
        // Title alone: different authors with equal titles are equal.
        {Nazov, B("A", "T"), B("B", "T"), 0},
        {Nazov, B("Z", "A"), B("A", "B"), -1},
        // Publisher, then author, then title.
        {Vydavatel, B("Z", "T", "A"), B("A", "T", "B"), -1},
        {Vydavatel, B("B", "T", "P"), B("A", "T", "P"), 1},
        {Vydavatel, B("A", "B", "P"), B("A", "A", "P"), 1},
        // Sub-area code, then author and title; the area code never counts.
        {Podoblast, B("Z", "T", "", 0, 3, 0), B("A", "T", "", 0, 0, 4), -1},
        {Podoblast, B("B", "T", "", 0, 0, 9), B("A", "T", "", 0, 3, 9), 1},
        {Podoblast, B("A", "T", "", 0, 1, 9), B("A", "T", "", 0, 2, 9), 0},
        // Year as a signed number, then author and title.
        {Rok, B("Z", "T", "", -5), B("A", "T", "", 0), -1},
        {Rok, B("A", "B", "", 7), B("A", "A", "", 7), 1},
    };
    for (const auto& c : cases) {
        Kniha a;
        Kniha b;
        knihy::test::Fill(a, c.a);
        knihy::test::Fill(b, c.b);
        auto& slovak = knihy::test::Slovak();
        EXPECT_EQ(Sign(knihy::index::CompareBooks(c.column, slovak, a, b)), c.expected)
            << "column " << static_cast<int>(c.column) << ": " << c.a.autor << "/" << c.a.nazov
            << " vs " << c.b.autor << "/" << c.b.nazov;
        EXPECT_EQ(Sign(knihy::index::CompareBooks(c.column, slovak, b, a)), -c.expected)
            << "column " << static_cast<int>(c.column) << " reversed";
        // The sort's form, with b as the pivot made ready once, answers the same.
        const auto column = static_cast<std::size_t>(c.column);
        knihy::index::PivotKeys pivot;
        pivot.Set(knihy::index::SortKeysOf(b), c.column);
        EXPECT_EQ(
            Sign(knihy::index::PivotComparers[column](slovak, knihy::index::SortKeysOf(a), pivot)),
            c.expected)
            << "column " << static_cast<int>(c.column) << " against a pivot";
        pivot.Set(knihy::index::SortKeysOf(a), c.column);
        EXPECT_EQ(
            Sign(knihy::index::PivotComparers[column](slovak, knihy::index::SortKeysOf(b), pivot)),
            -c.expected)
            << "column " << static_cast<int>(c.column) << " reversed, against a pivot";
    }
}

} // namespace

namespace {

// Texts equal for the collator but not byte for byte, one the start of
// another, and enough of them, each `stem` and a number, to make a cache grow.
std::vector<std::string> CacheTexts(const std::string& stem)
{
    std::vector<std::string> texts = {"", "Nov\xE1k", "nov\xE1k",
                                      "A\x01"
                                      "B",
                                      "AB"};
    for (int k = 0; k < 20000; ++k)
        texts.push_back(stem + std::to_string(k));
    return texts;
}

// A key taken from the cache must be the key the collator makes, for a text
// met the first time, met again, and after the cache has grown.
TEST(TextKeyCache, GivesTheCollatorsKeys)
{
    knihy::platform::LocaleCollator slovak("sk");
    knihy::index::TextKeyCache cache(slovak);
    const std::vector<std::string> texts = CacheTexts("Kniha ");
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            std::vector<unsigned char> cached = {7};
            cache.Append(text, cached);
            std::vector<unsigned char> made = {7};
            slovak.AppendSortKey(text, made);
            ASSERT_EQ(cached, made) << "round " << round << ": " << text;
        }
    }
}

// Numbering a text gives it the next number the first time and the same one
// after, past growth, with the collator's key beside it; the scratch room
// the key is made in is left as it was.
TEST(TextKeyCache, NumbersEachTextOnceWithItsKey)
{
    knihy::platform::LocaleCollator slovak("sk");
    knihy::index::TextKeyCache cache(slovak);
    const std::vector<std::string> texts = CacheTexts("Autor ");
    std::vector<unsigned char> scratch = {1, 2, 3};
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < texts.size(); ++k)
            ASSERT_EQ(cache.Number(texts[k], scratch), k) << "round " << round << ": " << texts[k];
    }
    EXPECT_EQ(scratch, (std::vector<unsigned char>{1, 2, 3}));
    ASSERT_EQ(cache.Kept(), texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        std::uint32_t size = 0;
        const unsigned char* key = cache.KeyOf(static_cast<std::uint32_t>(k), size);
        std::vector<unsigned char> made;
        slovak.AppendSortKey(texts[k], made);
        ASSERT_EQ(std::vector<unsigned char>(key, key + size), made) << texts[k];
    }
}

} // namespace
