// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongOptionScanner.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

using knihy::exchange::LongOptionScanner;
using Kind = LongOptionScanner::Item::Kind;

namespace {

// Neither program has two options sharing a first letter, so only a table of
// names like this one reaches the ambiguous prefix.
constexpr std::array<LongOptionScanner::LongOption, 4> Options = {
    {{"dry-run", 1, false}, {"dump", 2, false}, {"output", 3, true}, {"help", 4, false}}};

// Every item the scanner hands out, one a string, up to and including the
// first error.
std::vector<std::string> Scan(const std::vector<std::string>& arguments)
{
    std::vector<std::string> items;
    LongOptionScanner scanner(arguments, Options);
    // The loop ends when Next has nothing left to hand out; an empty command line and a lone "--"
    // both give an empty list.
    while (const std::optional<LongOptionScanner::Item> item = scanner.Next()) {
        switch (item->kind) {
        case Kind::Operand:
            items.push_back("operand " + item->text);
            break;
        case Kind::Option:
            // The name is the option's full one even where the argument shortened it: "--dr" gives
            // "option 1 dry-run=". Nothing after the equals sign means either no argument or an
            // empty one, as with "--output=".
            items.push_back("option " + std::to_string(item->id) + " " + std::string(item->name) +
                            "=" + item->text);
            break;
        case Kind::Error:
            items.push_back("error " + item->text);
            // Next is not called again after an error, so an error can only be the last string of
            // a list.
            return items;
        }
    }
    return items;
}

// One command line, without a program name in front, and the strings Scan must make of it.
struct Scanned
{
    std::vector<std::string> arguments;
    std::vector<std::string> items;
};

TEST(LongOptionScanner, HandsOutOperandsOptionsAndTheFirstError)
{
    // The first "--" is dropped and turns all that follows into operands, a second "--" included.
    // "--o=a=b" splits at its first equals sign, and "--out" takes the next argument even though
    // it reads "--help".
    const std::vector<Scanned> cases = {
        {{}, {}},
        {{"--"}, {}},
        {{"-", "a", "--", "--help", "-x", "--"},
         {"operand -", "operand a", "operand --help", "operand -x", "operand --"}},
        {{"--dr", "--du", "--dump"}, {"option 1 dry-run=", "option 2 dump=", "option 2 dump="}},
        {{"--o=a=b", "--output=", "--out", "--help", "b"},
         {"option 3 output=a=b", "option 3 output=", "option 3 output=--help", "operand b"}},
        {{"--d"}, {"error option '--d' is ambiguous"}},
        {{"--d=x"}, {"error option '--d' is ambiguous"}},
        {{"a", "--dumpx"}, {"operand a", "error unrecognized option '--dumpx'"}},
        {{"--=x"}, {"error unrecognized option '--=x'"}},
        {{"-dump"}, {"error invalid option -- 'd'"}},
        {{"--dum=x"}, {"error option '--dump' doesn't allow an argument"}},
        {{"--dump="}, {"error option '--dump' doesn't allow an argument"}},
        {{"--help", "--ou"}, {"option 4 help=", "error option '--output' requires an argument"}},
    };
    for (const Scanned& c : cases) {
        // The cases have no names, so a failure is told apart by its printed arguments.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(Scan(c.arguments), c.items);
    }
}

} // namespace
