// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongOptionScanner.h"

namespace knihy::exchange {
namespace {

// Splits a command line into operands, options and errors, one Item for each call of Next. Next
// decides whether a word is an option and hands it to Option, which looks its name up in the
// caller's list. Both advance next_, so a value that Option takes from the following word does not
// come back as an operand. Choose and InvalidChoice take no part in the scan and serve callers
// that check a value against a list.
LongOptionScanner::Item Error(std::string text)
{
    LongOptionScanner::Item item;
    item.kind = LongOptionScanner::Item::Kind::Error;
    item.text = std::move(text);
    return item;
}

} // namespace

std::optional<int> LongOptionScanner::Choose(std::span<const Choice> choices, std::string_view text)
{
    for (const Choice& choice : choices) {
        if (choice.name == text)
            return choice.value;
    }
    return std::nullopt;
}

std::string LongOptionScanner::InvalidChoice(std::span<const Choice> choices,
                                             std::string_view value, std::string_view option)
{
    std::string text = "invalid argument '" + std::string(value) + "' for '--" +
                       std::string(option) + "'\nValid arguments are:";
    for (const Choice& choice : choices)
        text += "\n  - '" + std::string(choice.name) + "'";
    return text;
}

LongOptionScanner::LongOptionScanner(const std::vector<std::string>& arguments,
                                     std::span<const LongOption> options)
    : arguments_(arguments), options_(options)
{}

std::optional<LongOptionScanner::Item> LongOptionScanner::Next()
{
    while (next_ < arguments_.size()) {
        const std::string& argument = arguments_[next_++];
        // The size test leaves "-" an operand and lets Option read argument[1].
        const bool isOption = !optionsEnded_ && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            Item item;
            item.text = argument;
            return item;
        }
        if (argument == "--") {
            // Later words are operands from here on, a second "--" included.
            optionsEnded_ = true;
            continue;
        }
        return Option(argument);
    }
    return std::nullopt;
}

LongOptionScanner::Item LongOptionScanner::Option(std::string_view argument)
{
    if (argument[1] != '-')
        return Error("invalid option -- '" + std::string(argument.substr(1, 1)) + "'");

    const std::string_view text = argument.substr(2);
    const std::size_t equals = text.find('=');
    // Without "=", `equals` is npos and the name is the whole text.
    const std::string_view name = text.substr(0, equals);
    const LongOption* found = nullptr;
    // With "format" and "force" in the list, "--form" finds the first and "--fo" is ambiguous. An
    // empty name, as in "--=x", would be a prefix of everything, so it is made to match nothing.
    for (const LongOption& candidate : options_) {
        if (name.empty() || candidate.name.substr(0, name.size()) != name)
            continue;
        if (found != nullptr)
            return Error("option '--" + std::string(name) + "' is ambiguous");
        found = &candidate;
    }
    if (found == nullptr)
        return Error("unrecognized option '" + std::string(argument) + "'");

    Item item;
    item.kind = Item::Kind::Option;
    item.id = found->id;
    item.name = found->name;
    if (!found->takesValue) {
        if (equals != std::string_view::npos)
            return Error("option '--" + std::string(found->name) + "' doesn't allow an argument");
    } else if (equals != std::string_view::npos) {
        // "--format=" gives an empty value and leaves the next word alone.
        item.text = std::string(text.substr(equals + 1));
    } else if (next_ < arguments_.size()) {
        // Taken as it stands, even when it starts with "-".
        item.text = arguments_[next_++];
    } else {
        return Error("option '--" + std::string(found->name) + "' requires an argument");
    }
    return item;
}

} // namespace knihy::exchange
