// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonReader.h"

#include "CsvReader.h"
#include "Utf8Text.h"

namespace knihy::exchange {
namespace {

// Reads a JSON array of objects one object at a time, so that the whole file is never held in
// memory. Read keeps track of the brackets and commas between objects and has String and Value
// take each member apart; values that are arrays or objects are passed over by SkipContainer. All
// of them draw on Next and Peek, which share one byte of lookahead. The first fault is recorded by
// Fail, and from then on Read returns Error.
int HexValue(int c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// SkipContainer accepts this many brackets open at once; the 513th fails the file.
constexpr std::size_t MaxDepth = 512;

bool IsDigit(int c) noexcept
{
    return c >= '0' && c <= '9';
}

} // namespace

// A line is counted when its newline is taken, not when it is peeked at, so none counts twice and
// line_ is the line of the next unread byte.
int JsonReader::Next()
{
    int c = peeked_;
    if (c == None)
        c = input_.Get();
    peeked_ = None;
    if (c == '\n')
        ++line_;
    return c;
}

int JsonReader::Peek()
{
    if (peeked_ == None)
        peeked_ = input_.Get();
    return peeked_;
}

int JsonReader::SkipBlanks()
{
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek())
        Next();
    return Peek();
}

// Keeps the first problem and its line; later calls change nothing. Read takes a non-empty
// problem_ as the sign of failure, so the text must not be empty.
bool JsonReader::Fail(std::string problem)
{
    if (problem_.empty()) {
        problem_ = std::move(problem);
        problemLine_ = line_;
    }
    return false;
}

bool JsonReader::Expect(char wanted)
{
    const int c = SkipBlanks();
    if (c != wanted) {
        return Fail(c < 0 ? std::string("the file ends where '") + wanted + "' was expected"
                          : std::string("'") + wanted + "' expected");
    }
    Next();
    return true;
}

bool JsonReader::String(std::string& out, bool& overlong)
{
    out.clear();
    overlong = false;
    const auto keep = [&](char32_t c) {
        // Asks for 4 bytes, the longest UTF-8 sequence, whatever the character needs. Once one
        // character is dropped the size stands still and all later ones are dropped too, so `out`
        // is an unbroken beginning of the string. Reading still goes on to the closing quote.
        if (out.size() + 4 <= CsvRow::FieldCap)
            Utf8Text::Append(out, c);
        else
            overlong = true;
    };
    Next(); // the opening quote
    std::string sequence;
    for (;;) {
        int c = Next();
        if (c < 0)
            return Fail("a string is not closed before the end of the file");
        if (c == '"')
            return true;
        if (c < 0x20)
            return Fail("a control character inside a string");
        if (c == '\\') {
            c = Next();
            char32_t unit = 0;
            switch (c) {
            case '"':
            case '\\':
            case '/':
                keep(static_cast<char32_t>(c));
                continue;
            case 'b':
                keep(U'\b');
                continue;
            case 'f':
                keep(U'\f');
                continue;
            case 'n':
                keep(U'\n');
                continue;
            case 'r':
                keep(U'\r');
                continue;
            case 't':
                keep(U'\t');
                continue;
            case 'u':
                break;
            default:
                return Fail("an unknown escape in a string");
            }
            const auto hex4 = [&](char32_t& value) {
                value = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = HexValue(Next());
                    if (digit < 0)
                        return false;
                    value = value << 4 | static_cast<char32_t>(digit);
                }
                return true;
            };
            if (!hex4(unit))
                return Fail("a \\u escape without four hexadecimal digits");
            if (unit >= 0xD800 && unit <= 0xDBFF && Peek() == '\\') {
                Next();
                char32_t low = 0;
                if (Next() != 'u' || !hex4(low))
                    return Fail("a \\u escape without four hexadecimal digits");
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    keep(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
                keep(0xFFFD);
                unit = low;
            }
            // A lone surrogate is no character.
            keep(unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
            continue;
        }
        // Raw UTF-8: the whole sequence, checked.
        sequence.assign(1, static_cast<char>(c));
        int length = Utf8Text::SequenceLength(sequence);
        // A negative length means that the sequence needs more bytes: C3 alone asks for another,
        // and with A1 the length is 2. A byte that fits no sequence gives 0 and fails the whole
        // file, not just this object.
        while (length < 0) {
            const int more = Next();
            if (more < 0)
                return Fail("the file is not UTF-8");
            sequence.push_back(static_cast<char>(more));
            length = Utf8Text::SequenceLength(sequence);
        }
        if (length == 0)
            return Fail("the file is not UTF-8");
        keep(Utf8Text::Decode(sequence.data(), length));
    }
}

// Does not look at what follows the word. In "nullx" the x is left unread, and Read then fails on
// it for want of a ',' or '}'.
bool JsonReader::Literal(std::string_view word)
{
    for (const char expected : word) {
        if (Next() != expected)
            return Fail("an unknown word where a value was expected");
    }
    return true;
}

// Expects the opening bracket still unread, and returns once that one is closed. Strings are read
// whole so that a bracket inside them does not count: in [{"a":"]"}] the first ']' is text.
// Numbers, words, commas and colons are passed over without a check.
bool JsonReader::SkipContainer()
{
    std::vector<char> closers;
    std::string ignored;
    bool overlong = false;
    for (;;) {
        const int c = SkipBlanks();
        if (c < 0)
            return Fail("the file ends inside an array or an object");
        if (c == '"') {
            if (!String(ignored, overlong))
                return false;
            continue;
        }
        Next();
        if (c == '[' || c == '{') {
            // Deeper than any book needs, and than memory should follow.
            if (closers.size() == MaxDepth)
                return Fail("arrays or objects nested too deep");
            closers.push_back(c == '[' ? ']' : '}');
        } else if (c == ']' || c == '}') {
            if (closers.empty() || closers.back() != c)
                return Fail("a bracket that closes nothing");
            closers.pop_back();
            if (closers.empty())
                return true;
        }
    }
}

bool JsonReader::Value(JsonMember& member)
{
    const int c = SkipBlanks();
    member.text.clear();
    member.overlong = false;
    if (c == '"') {
        member.kind = JsonMember::Kind::String;
        return String(member.text, member.overlong);
    }
    if (c == '-' || IsDigit(c)) {
        member.kind = JsonMember::Kind::Number;
        // The number as written: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const auto take = [&]() {
            // Takes the digit even when it is not kept, so that reading stays in step: a number of
            // 70 digits leaves 64 in `text` and sets `overlong`.
            const int d = Next();
            if (member.text.size() < 64)
                member.text.push_back(static_cast<char>(d));
            else
                member.overlong = true;
        };
        if (Peek() == '-')
            take();
        if (!IsDigit(Peek()))
            return Fail("a malformed number");
        // A leading zero stands alone, as JSON demands. In 012 the number ends after the 0, and
        // Read fails on the 1 where it wants a ',' or '}'.
        if (Peek() == '0') {
            take();
        } else {
            while (IsDigit(Peek()))
                take();
        }
        if (Peek() == '.') {
            take();
            if (!IsDigit(Peek()))
                return Fail("a malformed number");
            while (IsDigit(Peek()))
                take();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            take();
            if (Peek() == '+' || Peek() == '-')
                take();
            if (!IsDigit(Peek()))
                return Fail("a malformed number");
            while (IsDigit(Peek()))
                take();
        }
        return true;
    }
    if (c == 'n') {
        member.kind = JsonMember::Kind::Null;
        return Literal("null");
    }
    member.kind = JsonMember::Kind::Other;
    if (c == 't')
        return Literal("true");
    if (c == 'f')
        return Literal("false");
    if (c == '[' || c == '{')
        return SkipContainer();
    return Fail(c < 0 ? "the file ends where a value was expected" : "a value was expected");
}

JsonReader::Status JsonReader::Read(JsonObject& object)
{
    if (!problem_.empty())
        return Status::Error;
    if (ended_)
        return Status::End;
    if (!started_) {
        started_ = true;
        if (!Expect('['))
            return Status::Error;
        if (SkipBlanks() == ']') {
            Next();
            ended_ = true;
        }
    } else {
        // From the second call on, the previous object has been read to its '}', so a separator is
        // due. A comma obliges another object to follow: [{},] fails below with "an object
        // expected".
        const int c = SkipBlanks();
        Next();
        if (c == ']')
            ended_ = true;
        else if (c != ',') {
            Fail(c < 0 ? "the file ends inside the array" : "',' or ']' expected");
            return Status::Error;
        }
    }
    if (ended_) {
        // Only blanks may follow the closing ']'. A negative result can also come from a read
        // error, so that is asked for before the end is believed.
        if (SkipBlanks() >= 0) {
            Fail("text after the end of the array");
            return Status::Error;
        }
        if (input_.Error()) {
            Fail(input_.Error().message());
            return Status::Error;
        }
        return Status::End;
    }

    object.members.clear();
    if (SkipBlanks() != '{') {
        Fail("an object expected");
        return Status::Error;
    }
    object.line = line_;
    Next();
    if (SkipBlanks() == '}') {
        Next();
        ++objects_;
        return Status::Object;
    }
    for (;;) {
        JsonMember member;
        bool overlong = false;
        if (SkipBlanks() != '"') {
            Fail("a member's name expected");
            return Status::Error;
        }
        if (!String(member.name, overlong) || !Expect(':') || !Value(member))
            return Status::Error;
        // Members beyond the limit are still parsed, to find where the object ends, but are not
        // kept.
        if (object.members.size() < CsvRow::FieldLimit)
            object.members.push_back(std::move(member));
        const int c = SkipBlanks();
        Next();
        if (c == '}')
            break;
        if (c != ',') {
            Fail(c < 0 ? "the file ends inside an object" : "',' or '}' expected");
            return Status::Error;
        }
    }
    ++objects_;
    return Status::Object;
}

} // namespace knihy::exchange
