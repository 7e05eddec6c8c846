// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputText.h"
#include "SkippedRow.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace knihy::exchange {

// One row of a CSV file as read: its fields' bytes, in the file's encoding.
struct CsvRow
{
    // No field keeps more than FieldCap bytes, and no row more than
    // FieldLimit fields, so that no input makes the reader's memory grow.
    static constexpr std::size_t FieldCap = 4096;
    static constexpr std::size_t FieldLimit = 256;

    // The first `kept` are this row's; the rest keep their memory for the next.
    std::vector<std::string> fields;
    std::size_t kept = 0;
    // Per kept field: it was longer than FieldCap.
    std::vector<bool> overlong;
    // Every field of the row, kept or not.
    std::size_t fieldCount = 0;
    // The line the row starts on, the first line being 1.
    std::uint64_t line = 0;
    // A quoted field ran to the end of the file without its closing quote.
    bool unterminated = false;
    // A quote inside an unquoted field, or text after a closing quote.
    bool strayQuote = false;
};

// Reads CSV as RFC 4180 writes it and spreadsheets do: fields separated by
// a comma, a semicolon or a tab, whichever the header row holds most of
// outside quotes; rows ended by CR LF, LF or CR; fields in double quotes may
// hold separators, line breaks and doubled quotes. Blank lines are skipped.
// The apostrophe that CsvWriter puts before a text a spreadsheet would take
// for a formula is removed (FormulaGuard), so that the program reads back
// exactly the texts it wrote.
class CsvReader final
{
public:
    explicit CsvReader(InputText& input) : input_(input) {}

    // The first row, which chooses the separator; false for an empty file.
    bool ReadHeader(CsvRow& row);
    // The next row; false at the end of the file.
    bool Read(CsvRow& row);
    char Delimiter() const noexcept { return delimiter_; }

    // Why a row after the header is left out as a whole, the first reason
    // found, or nothing: a quoted field open to the end of the file, another
    // count of fields than the header's `columns`, a stray quote, or a row
    // of a Windows-1250 file written in UTF-8 (InputText::Utf8Row). The
    // import and the class list take their rows through this one check.
    std::optional<SkippedRow> Check(const CsvRow& row, std::size_t columns) const;

private:
    int Get()
    {
        if (pendingAt_ < pending_.size())
            return static_cast<unsigned char>(pending_[pendingAt_++]);
        return input_.Get();
    }
    void Unget(int c) { lookahead_ = c; }
    int Next()
    {
        if (lookahead_ != NoLookahead) {
            const int c = lookahead_;
            lookahead_ = NoLookahead;
            return c;
        }
        return Get();
    }
    // Reads one row with the chosen separator; false at the end of the file.
    bool ReadRow(CsvRow& row);
    // The same with every field as it stands in the file.
    bool ReadFields(CsvRow& row);

    static constexpr int NoLookahead = -2;

    InputText& input_;
    std::string pending_;
    std::size_t pendingAt_ = 0;
    int lookahead_ = NoLookahead;
    char delimiter_ = ',';
    std::uint64_t line_ = 1;
};

} // namespace knihy::exchange
