// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kniha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using knihy::catalogue::Kniha;

namespace {

// Pins down what a book record keeps of the values it is given. Each test builds its own record,
// sets fields and reads them back, so the tests share no state and run in any order. The two area
// codes are filtered when set, while the other numbers are kept as given.
TEST(Kniha, StartsEmpty)
{
    const Kniha book;
    EXPECT_EQ(book.GetAutor(), "");
    EXPECT_EQ(book.GetNazov(), "");
    EXPECT_EQ(book.GetVydavatel(), "");
    EXPECT_EQ(book.GetKluce(), "");
    EXPECT_EQ(book.GetAnotacia(), "");
    EXPECT_EQ(book.GetRok(), 0);
    EXPECT_EQ(book.GetStrany(), 0);
    EXPECT_EQ(book.GetCena(), 0.0F);
    EXPECT_EQ(book.GetOblast(), 0);
    EXPECT_EQ(book.GetPodoblast(), 0);
}

// The limit is on the upper side only: 3 is kept and 4 becomes 0, yet -1 and -128 come back
// unchanged.
TEST(Kniha, AreaCodeKeepsEveryValueBelowFour)
{
    const struct
    {
        int given;
        int stored;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {12, 0}, {127, 0}, {-1, -1}, {-128, -128}};
    for (const auto& c : cases) {
        Kniha book;
        book.SetOblast(static_cast<std::int8_t>(c.given));
        EXPECT_EQ(book.GetOblast(), c.stored) << c.given;
    }
}

// Limited on both sides, unlike the area code: 3 and 13 fall just outside and become 0, and so
// does -1.
TEST(Kniha, SubAreaCodeKeepsFourToTwelve)
{
    const struct
    {
        int given;
        int stored;
    } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 4}, {8, 8}, {12, 12}, {13, 0}, {127, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Kniha book;
        book.SetPodoblast(static_cast<std::int8_t>(c.given));
        EXPECT_EQ(book.GetPodoblast(), c.stored) << c.given;
    }
}

TEST(Kniha, NumbersAreStoredUnchecked)
{
    Kniha book;
    book.SetRok(-5);
    book.SetStrany(0);
    book.SetCena(-12.5F);
    EXPECT_EQ(book.GetRok(), -5);
    EXPECT_EQ(book.GetStrany(), 0);
    EXPECT_EQ(book.GetCena(), -12.5F);
}

TEST(Kniha, TextsAreIndependentOfTheCallersCopies)
{
    Kniha book;
    std::string author = "Hviezdoslav";
    book.SetAutor(author);
    author[0] = 'X';
    EXPECT_EQ(book.GetAutor(), "Hviezdoslav");

    std::string copy = book.GetAutor();
    copy[0] = 'Y';
    EXPECT_EQ(book.GetAutor(), "Hviezdoslav");
}

TEST(Kniha, ClearGivesBackTheEmptyRecord)
{
    Kniha book;
    book.SetAutor("a");
    book.SetNazov("b");
    book.SetVydavatel("c");
    book.SetRok(1);
    book.SetStrany(2);
    book.SetCena(3);
    book.SetOblast(1);
    // Both codes lie in the ranges their setters keep, so they really are nonzero before Clear and
    // a code it forgot would show in the sum below.
    book.SetPodoblast(5);
    book.SetKluce("d");
    book.SetAnotacia("e");
    book.Clear();
    EXPECT_EQ(book.GetAutor() + book.GetNazov() + book.GetVydavatel() + book.GetKluce() +
                  book.GetAnotacia(),
              "");
    EXPECT_EQ(book.GetRok() + book.GetStrany() + book.GetOblast() + book.GetPodoblast(), 0);
    EXPECT_EQ(book.GetCena(), 0.0F);
}

} // namespace
