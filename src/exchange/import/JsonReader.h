// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace knihy::exchange {

// One member of an object of a JSON import.
struct JsonMember
{
    enum class Kind
    {
        String,
        Number,
        Null,
        Other // true, false, an array or an object
    };

    std::string name;
    Kind kind = Kind::Null;
    // A string's UTF-8 text or a number as written; at most CsvRow::FieldCap bytes.
    std::string text;
    bool overlong = false;
};

// One object of the array, with the line its "{" stands on.
struct JsonObject
{
    std::vector<JsonMember> members;
    std::uint64_t line = 0;
};

// Reads JSON (RFC 8259) in UTF-8 that holds an array of objects, one object
// at a time, so that memory does not grow with the file. Any text that is
// not such an array is an error, with the line where it was found.
class JsonReader final
{
public:
    explicit JsonReader(InputText& input) : input_(input) {}

    enum class Status
    {
        Object,
        End,
        Error
    };

    Status Read(JsonObject& object);
    // What was wrong, for Status::Error, and on which line.
    const std::string& Problem() const noexcept { return problem_; }
    std::uint64_t ProblemLine() const noexcept { return problemLine_; }

private:
    int Next();
    int Peek();
    int SkipBlanks();
    bool Fail(std::string problem);
    bool Expect(char wanted);
    bool String(std::string& out, bool& overlong);
    bool Value(JsonMember& member);
    bool Literal(std::string_view word);
    // Skips an array or an object, nested to any depth, without recursion.
    bool SkipContainer();

    static constexpr int None = -2;

    InputText& input_;
    int peeked_ = None;
    std::uint64_t line_ = 1;
    bool started_ = false;
    bool ended_ = false;
    std::size_t objects_ = 0;
    std::string problem_;
    std::uint64_t problemLine_ = 0;
};

} // namespace knihy::exchange
