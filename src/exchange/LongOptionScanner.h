// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace knihy::exchange {

// Walks a command line the way GNU programs read long options, for the
// command-line programs to give each argument its meaning: "--" ends the
// options, any unambiguous prefix names an option, its value follows "=" or
// is the next argument. Words not starting with "-" (and "-" itself, and
// everything after "--") are operands. A short option is refused, as none
// of the programs has one.
class LongOptionScanner final
{
public:
    struct LongOption
    {
        std::string_view name;
        // The caller's own number for the option, handed back with it.
        int id;
        bool takesValue;
    };

    struct Item
    {
        enum class Kind
        {
            Operand,
            Option,
            // A wrong command line; `text` says why, as GNU programs do,
            // without the program's name.
            Error
        };

        Kind kind = Kind::Operand;
        // For an option: its id and its full name, however it was abbreviated.
        int id = 0;
        std::string_view name;
        // The operand, the option's value (empty without one) or the error.
        std::string text;
    };

    // A word an option's value may be ("--format=csv"), and the caller's own
    // number for it.
    struct Choice
    {
        std::string_view name;
        int value;
    };

    // The number of the choice named exactly `text`; none for any other word.
    static std::optional<int> Choose(std::span<const Choice> choices, std::string_view text);
    // The usage error for `value`, which names no choice of `option` (its
    // full name), listing the valid words as GNU programs do.
    static std::string InvalidChoice(std::span<const Choice> choices, std::string_view value,
                                     std::string_view option);

    // Both are referred to, not copied: they outlive the scanner.
    LongOptionScanner(const std::vector<std::string>& arguments,
                      std::span<const LongOption> options);

    // The next operand, option or error; none once every argument has been
    // read. An error does not stop the scan, but no caller goes on after one.
    std::optional<Item> Next();

private:
    Item Option(std::string_view argument);

    const std::vector<std::string>& arguments_;
    std::span<const LongOption> options_;
    std::size_t next_ = 0;
    bool optionsEnded_ = false;
};

} // namespace knihy::exchange
