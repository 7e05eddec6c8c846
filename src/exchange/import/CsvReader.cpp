// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvReader.h"

#include "FormulaGuard.h"

#include <array>

namespace knihy::exchange {

// Turns the input's bytes into rows, guessing the separator from the first one. ReadHeader must
// come first: it takes bytes straight from the input into pending_, picks the separator, and lets
// Get replay them before the input goes on. Both it and Read go through ReadRow, which removes
// guarding apostrophes from what ReadFields split. ReadFields works one byte ahead, with
// lookahead_ holding a byte put back after a CR. Malformed rows are still returned, with flags
// that Check later turns into a reason.
bool CsvReader::ReadHeader(CsvRow& row)
{
    // The header's bytes up to its end outside quotes, counted and then read
    // again as a row.
    std::array<std::size_t, 3> counts = {};
    constexpr std::array<char, 3> Candidates = {',', ';', '\t'};
    bool quoted = false;
    for (int c = input_.Get(); c >= 0; c = input_.Get()) {
        pending_.push_back(static_cast<char>(c));
        // A doubled quote toggles twice and so changes nothing.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted) {
            for (std::size_t i = 0; i < Candidates.size(); ++i)
                counts[i] += c == Candidates[i] ? 1 : 0;
        }
        // A header without a line break stops the count here; the rest of it still comes from the
        // input when the row is read.
        if (pending_.size() > CsvRow::FieldCap * 4)
            break;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < Candidates.size(); ++i) {
        // Strictly more, so a tie goes to the earlier candidate and a header with none of them
        // gets the comma. Two semicolons and one comma choose the semicolon.
        if (counts[i] > counts[best])
            best = i;
    }
    delimiter_ = Candidates[best];
    return ReadRow(row);
}

bool CsvReader::Read(CsvRow& row)
{
    while (ReadRow(row)) {
        // The flags matter: a lone quote at the end of the file also gives one empty field, but
        // must reach Check as unterminated.
        const bool blank =
            row.fieldCount == 1 && row.fields[0].empty() && !row.unterminated && !row.strayQuote;
        if (!blank)
            return true;
    }
    return false;
}

std::optional<SkippedRow> CsvReader::Check(const CsvRow& row, std::size_t columns) const
{
    SkippedRow problem;
    problem.line = row.line;
    // Tested before the count, since an open quote swallows the separators and rows after it and
    // would mostly show up as a wrong count.
    if (row.unterminated) {
        problem.reason = SkippedRow::Reason::UnterminatedQuote;
    } else if (row.fieldCount != columns) {
        problem.reason = SkippedRow::Reason::FieldCount;
        // The full count, not kept: a row of 300 fields keeps 256 but is reported with 300.
        problem.count = row.fieldCount;
        problem.expected = columns;
    } else if (row.strayQuote) {
        problem.reason = SkippedRow::Reason::StrayQuote;
    } else if (input_.GetEncoding() == InputText::Encoding::Cp1250 &&
               InputText::Utf8Row(row.fields, row.kept)) {
        problem.reason = SkippedRow::Reason::Utf8InCp1250;
    } else {
        return std::nullopt;
    }
    return problem;
}

bool CsvReader::ReadRow(CsvRow& row)
{
    if (!ReadFields(row))
        return false;
    // The apostrophe a writer put before a text a spreadsheet would compute.
    for (std::size_t i = 0; i < row.kept; ++i) {
        std::string& field = row.fields[i];
        field.erase(0, FormulaGuard::Added(field));
    }
    return true;
}

bool CsvReader::ReadFields(CsvRow& row)
{
    row.kept = 0;
    row.overlong.clear();
    row.fieldCount = 0;
    row.unterminated = false;
    row.strayQuote = false;
    row.line = line_;

    int c = Next();
    if (c < 0)
        return false;
    std::string* field = nullptr;
    bool overlong = false;
    const auto startField = [&]() {
        ++row.fieldCount;
        overlong = false;
        // Fields past the limit are counted but have no string, so keep drops their bytes.
        if (row.kept < CsvRow::FieldLimit) {
            if (row.kept == row.fields.size())
                row.fields.emplace_back();
            field = &row.fields[row.kept++];
            field->clear();
            row.overlong.push_back(false);
        } else {
            field = nullptr;
        }
    };
    const auto keep = [&](int byte) {
        if (field == nullptr)
            return;
        // A field of exactly 4096 bytes is whole; the next byte is dropped and marks it overlong.
        if (field->size() < CsvRow::FieldCap) {
            field->push_back(static_cast<char>(byte));
        } else if (!overlong) {
            overlong = true;
            row.overlong.back() = true;
        }
    };
    // Ends the row at a line break already read: CR LF counts as one.
    const auto endLine = [&](int byte) {
        ++line_;
        if (byte == '\r') {
            const int after = Next();
            // A lone CR also ends the row, so the byte after it belongs to the next one.
            if (after != '\n' && after >= 0)
                Unget(after);
        }
    };

    startField();
    for (;;) {
        if (c == '"') {
            // A quoted field: up to the quote that is not doubled.
            for (;;) {
                c = Next();
                if (c < 0) {
                    row.unterminated = true;
                    return true;
                }
                if (c == '"') {
                    // The byte after a quote decides: another quote is kept as one, so "a""b"
                    // reads as a"b; anything else means the field has closed, and c already holds
                    // that byte.
                    c = Next();
                    if (c != '"')
                        break;
                } else if (c == '\n' || (c == '\r')) {
                    if (c == '\r') {
                        const int after = Next();
                        if (after == '\n') {
                            // CR LF inside quotes keeps both bytes but counts as one line.
                            keep('\r');
                            c = '\n';
                        } else if (after >= 0) {
                            Unget(after);
                        }
                    }
                    ++line_;
                }
                keep(c);
            }
            // After the closing quote only a separator or the row's end.
            while (c >= 0 && c != delimiter_ && c != '\n' && c != '\r') {
                row.strayQuote = true;
                keep(c);
                c = Next();
            }
        } else {
            while (c >= 0 && c != delimiter_ && c != '\n' && c != '\r') {
                if (c == '"')
                    row.strayQuote = true;
                keep(c);
                c = Next();
            }
        }
        if (c < 0)
            return true;
        if (c != delimiter_) {
            endLine(c);
            return true;
        }
        // Started before the next byte is read, so a separator at the very end of the file still
        // gives a last, empty field.
        startField();
        c = Next();
        if (c < 0)
            return true;
    }
}

} // namespace knihy::exchange
