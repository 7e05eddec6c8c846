// SPDX-License-Identifier: GPL-3.0-or-later
#include "StrToIntDef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

using knihy::platform::StrToIntDef;

namespace {

// Feeds StrToIntDef tables of texts, each paired with the result expected when the default is -1.
// One parameterised test runs every case, and the suites split them into decimal, hexadecimal and
// refused texts. Since -1 means "no number" in these tables, the last test passes other defaults
// to tell a parsed -1 from a refusal.
struct Case
{
    std::string text;
    std::int32_t expected; // -1 is the default here: no number
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Blanks,
// control characters and non-ASCII bytes print as ~, so "12 " shows as [12~]; where char is
// signed, high bytes are negative and fail the lower bound.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << '[';
    for (const char ch : c.text)
        *out << (ch >= 0x21 && ch < 0x7F ? std::string(1, ch) : "~");
    *out << ']';
}

class StrToIntDefTest : public testing::TestWithParam<Case>
{};

TEST_P(StrToIntDefTest, Converts)
{
    EXPECT_EQ(StrToIntDef(GetParam().text, -1), GetParam().expected)
        << '"' << GetParam().text << '"';
}

// Leading blanks and zeros are allowed and a leading zero does not mean octal: "0042" is 42, not
// 34. Both ends of the 32-bit range are covered.
INSTANTIATE_TEST_SUITE_P(Decimal, StrToIntDefTest,
                         testing::Values(Case{"0", 0}, Case{"2000", 2000}, Case{"0042", 42},
                                         Case{"+7", 7}, Case{"-2", -2}, Case{"-0", 0},
                                         Case{"   12", 12}, Case{"2147483647", 2147483647},
                                         Case{"-2147483648", INT32_MIN},
                                         // A value of -1 is indistinguishable from the default.
                                         Case{"-1", -1}, Case{"-01", -1}));

// The accepted prefixes are $, x and 0x, with x in either case, and digits may mix cases: "0XaB"
// is 10 * 16 + 11 = 171.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, StrToIntDefTest,
                         testing::Values(Case{"$1F", 31}, Case{"x10", 16}, Case{"X10", 16},
                                         Case{"0x7fffffff", INT32_MAX}, Case{"0XaB", 171},
                                         Case{" $ff", 255}, Case{"$0", 0}));

// The whole text must be a number, so "12a" does not give 12. Only blanks may lead, not a tab, and
// a sign may not stand before a hexadecimal prefix. Values one past either end are refused, and
// $80000000 does not wrap to INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, StrToIntDefTest,
    testing::Values(Case{"", -1}, Case{"   ", -1}, Case{"12 ", -1}, Case{"1 2", -1}, Case{"+", -1},
                    Case{"-", -1}, Case{"$", -1}, Case{"0x", -1}, Case{"-$5", -1}, Case{"+0x5", -1},
                    Case{"2147483648", -1}, Case{"-2147483649", -1}, Case{"$80000000", -1},
                    Case{"$FFFFFFFF", -1}, Case{"99999999999999999999", -1}, Case{"12a", -1},
                    Case{"1e3", -1}, Case{"\t5", -1}, Case{"5\n", -1}, Case{"0x1g", -1},
                    Case{"\xB2", -1}, Case{"٣", -1}));

TEST(StrToIntDef, ReturnsTheGivenDefault)
{
    EXPECT_EQ(StrToIntDef("abc", 0), 0);
    EXPECT_EQ(StrToIntDef("abc", 77), 77);
    // With 0 as the default, -1 can only come from the text itself.
    EXPECT_EQ(StrToIntDef("-1", 0), -1);
}

} // namespace
