// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassListReader.h"

#include "Cp1250Utf8.h"
#include "CsvReader.h"
#include "ImportColumns.h"
#include "LendingLimits.h"
#include "LoanDesk.h"
#include "Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace knihy::lending {
namespace {

using exchange::CsvReader;
using exchange::CsvRow;
using exchange::InputText;
using exchange::SkippedRow;
using Reason = SkippedRow::Reason;

// The header's columns a class list reads.
enum Part
{
    FullName,
    FirstName,
    Surname,
    Class,
    Remark,
    PartCount
};

// Header names as ImportColumns::Folded leaves them.
constexpr std::pair<const char*, Part> Names[] = {
    {"meno", FullName},
    {"menoapriezvisko", FullName},
    {"priezviskoameno", FullName},
    {"menopriezvisko", FullName},
    {"priezviskomeno", FullName},
    {"celemeno", FullName},
    {"menoziaka", FullName},
    {"ziak", FullName},
    {"ziacka", FullName},
    {"citatel", FullName},
    {"name", FullName},
    {"fullname", FullName},
    {"student", FullName},
    {"pupil", FullName},
    {"krstnemeno", FirstName},
    {"firstname", FirstName},
    {"priezvisko", Surname},
    {"surname", Surname},
    {"lastname", Surname},
    {"trieda", Class},
    {"class", Class},
    {"poznamka", Remark},
    {"poznamky", Remark},
    {"note", Remark},
    {"notes", Remark},
};

int PartOf(std::string_view utf8)
{
    const std::string folded = exchange::ImportColumns::Folded(utf8);
    for (const auto& [name, part] : Names) {
        if (folded == name)
            return part;
    }
    return -1;
}

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first problem of one text of a row, or false.
bool Problem(std::string_view text, bool overlong, std::size_t limit, bool required, int column,
             SkippedRow& problem)
{
    problem.field = column;
    if (overlong) {
        // Its size is not known, only that it is more than the reader keeps.
        problem.reason = Reason::TooLong;
        problem.count = 0;
        problem.expected = limit;
        return true;
    }
    for (std::size_t i = 0; i < text.size();) {
        const int length = exchange::Utf8Text::SequenceLength(text.substr(i));
        if (length <= 0) {
            char detail[8];
            std::snprintf(detail, sizeof detail, "0x%02X", static_cast<unsigned char>(text[i]));
            problem.reason = Reason::InvalidUtf8;
            problem.detail = detail;
            return true;
        }
        const char32_t c = exchange::Utf8Text::Decode(text.data() + i, length);
        if (c == '\r' || c == '\n') {
            problem.reason = Reason::LineBreak;
            return true;
        }
        // A byte order mark inside the file, from files joined together, is
        // as invisible as a control character and would make a name that
        // looks like another and is not.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF) {
            char detail[8];
            std::snprintf(detail, sizeof detail, "U+%04X", static_cast<unsigned>(c));
            problem.reason = Reason::ControlCharacter;
            problem.detail = detail;
            return true;
        }
        i += static_cast<std::size_t>(length);
    }
    if (required && text.empty()) {
        problem.reason = Reason::Missing;
        return true;
    }
    if (text.size() > limit) {
        problem.reason = Reason::TooLong;
        problem.count = text.size();
        problem.expected = limit;
        return true;
    }
    return false;
}

// A borrower as LoanDesk::Duplicates compares them: ASCII letter case aside.
std::string DuplicateKey(const PersonalTexts& personal)
{
    std::string key = personal.name + '\0' + personal.schoolClass;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// One reading of a class list, step by step: the header's columns, then
// each row taken or left out with its reason.
class ClassListRead
{
public:
    ClassListRead(InputText& input, const LoanDesk& desk)
        : input_(input), desk_(desk), reader_(input),
          cp1250_(input.GetEncoding() == InputText::Encoding::Cp1250)
    {
        list_.encoding = input.GetEncoding();
        columnOf_.fill(-1);
    }

    ClassList Run()
    {
        if (!ReadHeader())
            return std::move(list_);
        while (reader_.Read(row_))
            TakeRow();
        if (input_.Error()) {
            list_.problem = ClassList::Problem::ReadFailed;
            list_.rows.clear();
        }
        return std::move(list_);
    }

private:
    std::string Utf8(const std::string& bytes) const
    {
        return cp1250_ ? exchange::Cp1250Utf8::Convert(bytes) : bytes;
    }

    // Finds the columns the header names; false, with the problem set, when
    // it names none or names one twice or is no header.
    bool ReadHeader()
    {
        if (!reader_.ReadHeader(row_)) {
            list_.problem =
                input_.Error() ? ClassList::Problem::ReadFailed : ClassList::Problem::Empty;
            return false;
        }
        bool plainMeno = false;
        for (std::size_t column = 0; column < row_.kept; ++column) {
            const std::string name = Utf8(row_.fields[column]);
            const int part = PartOf(name);
            if (part < 0)
                continue;
            plainMeno =
                plainMeno || (part == FullName && exchange::ImportColumns::Folded(name) == "meno");
            int& at = columnOf_[static_cast<std::size_t>(part)];
            if (at >= 0) {
                list_.problem = ClassList::Problem::RepeatedColumn;
                list_.column = part == Class    ? ClassList::SchoolClass
                               : part == Remark ? ClassList::Note
                                                : ClassList::Name;
                return false;
            }
            at = static_cast<int>(column);
        }
        // "Meno" beside "Priezvisko" is the first name.
        if (plainMeno && columnOf_[Surname] >= 0 && columnOf_[FirstName] < 0)
            std::swap(columnOf_[FirstName], columnOf_[FullName]);
        const bool named = columnOf_[FullName] >= 0 || columnOf_[Surname] >= 0;
        if (row_.unterminated || row_.fieldCount > CsvRow::FieldLimit || !named ||
            (columnOf_[FullName] >= 0 && columnOf_[Surname] >= 0) || columnOf_[Class] < 0) {
            list_.problem = ClassList::Problem::NotAHeader;
            return false;
        }
        columns_ = row_.fieldCount;
        return true;
    }

    // The row's text of `part`, trimmed; empty when there is no such column.
    void Text(int part, std::string& out, bool& overlong) const
    {
        const int column = columnOf_[static_cast<std::size_t>(part)];
        if (column < 0) {
            out.clear();
            overlong = false;
            return;
        }
        const auto at = static_cast<std::size_t>(column);
        out = std::string(Trimmed(Utf8(row_.fields[at])));
        overlong = row_.overlong[at];
    }

    // The borrower's texts of the row, the name made of its two parts when
    // the file gives them apart; false, with `problem` set, for the first
    // text that cannot be taken.
    bool Personal(PersonalTexts& personal, SkippedRow& problem) const
    {
        bool overlong = false;
        if (columnOf_[Surname] >= 0) {
            std::string first;
            std::string surname;
            bool firstOverlong = false;
            Text(FirstName, first, firstOverlong);
            Text(Surname, surname, overlong);
            overlong = overlong || firstOverlong;
            personal.name =
                first.empty() || surname.empty() ? first + surname : first + ' ' + surname;
        } else {
            Text(FullName, personal.name, overlong);
        }
        if (Problem(personal.name, overlong, LendingLimits::Name, true, ClassList::Name, problem))
            return false;
        Text(Class, personal.schoolClass, overlong);
        if (Problem(personal.schoolClass, overlong, LendingLimits::SchoolClass, true,
                    ClassList::SchoolClass, problem))
            return false;
        Text(Remark, personal.note, overlong);
        return !Problem(personal.note, overlong, LendingLimits::Note, false, ClassList::Note,
                        problem);
    }

    // The row just read: a new borrower, a duplicate, or left out with its reason.
    void TakeRow()
    {
        if (std::optional<SkippedRow> problem = reader_.Check(row_, columns_)) {
            Reject(std::move(*problem));
            return;
        }
        SkippedRow problem;
        problem.line = row_.line;
        ClassList::Row entry;
        entry.line = row_.line;
        if (!Personal(entry.personal, problem)) {
            Reject(std::move(problem));
            return;
        }
        if (!desk_.Duplicates(entry.personal).empty() ||
            !seen_.insert(DuplicateKey(entry.personal)).second) {
            ++list_.duplicates;
            return;
        }
        list_.rows.push_back(std::move(entry));
    }

    void Reject(SkippedRow&& problem)
    {
        ++list_.rejectedCount;
        if (list_.rejected.size() < ClassList::MaxListed)
            list_.rejected.push_back(std::move(problem));
    }

    InputText& input_;
    const LoanDesk& desk_;
    CsvReader reader_;
    const bool cp1250_;
    ClassList list_;
    // One row's buffers for the header and every row after it.
    CsvRow row_;
    // The column of each Part, -1 for none.
    std::array<int, PartCount> columnOf_;
    // The header's number of fields, which each row is checked against.
    std::size_t columns_ = 0;
    // The borrowers met earlier in the file (DuplicateKey).
    std::set<std::string> seen_;
};

} // namespace

ClassList ClassListReader::Read(const std::string& path, const LoanDesk& desk)
{
    InputText input;
    if (input.Open(path)) {
        ClassList list;
        list.problem = ClassList::Problem::CannotOpen;
        return list;
    }
    return ClassListRead(input, desk).Run();
}

const char* ClassListReader::Caption(int column) noexcept
{
    switch (column) {
    case ClassList::SchoolClass:
        return "Trieda";
    case ClassList::Note:
        return "Poznámka";
    default:
        return "Meno";
    }
}

std::string ClassListReader::Describe(const SkippedRow& row)
{
    const std::string field = Caption(row.field);
    // "Trieda" and "Poznámka" are feminine, "Meno" neuter.
    const bool feminine = row.field == ClassList::SchoolClass || row.field == ClassList::Note;
    std::string reason;
    switch (row.reason) {
    case Reason::FieldCount:
        reason = "má " + std::to_string(row.count) +
                 (row.count == 1                     ? " pole"
                  : row.count >= 2 && row.count <= 4 ? " polia"
                                                     : " polí") +
                 ", hlavička " + std::to_string(row.expected);
        break;
    case Reason::UnterminatedQuote:
        reason = "pole v úvodzovkách sa do konca súboru neuzavrie";
        break;
    case Reason::StrayQuote:
        reason = "úvodzovka vnútri poľa, ktoré sa úvodzovkou nezačína";
        break;
    case Reason::Missing:
        reason = field + (feminine ? " je prázdna" : " je prázdne");
        break;
    case Reason::TooLong:
        reason = field + (feminine ? " je príliš dlhá (" : " je príliš dlhé (") +
                 (row.count == 0 ? "viac ako " + std::to_string(CsvRow::FieldCap)
                                 : std::to_string(row.count)) +
                 " bajtov, zmestí sa najviac " + std::to_string(row.expected) + ")";
        break;
    case Reason::LineBreak:
        reason = field + " obsahuje zalomenie riadka";
        break;
    case Reason::ControlCharacter:
        reason = field + " obsahuje riadiaci znak " + row.detail;
        break;
    case Reason::InvalidUtf8:
        reason = field + " obsahuje neplatný znak UTF-8 (bajt " + row.detail + ")";
        break;
    case Reason::Utf8InCp1250:
        reason = "je v kódovaní UTF-8, ale súbor je vo Windows-1250";
        break;
    default:
        reason = field + " nemožno prečítať";
        break;
    }
    return "riadok " + std::to_string(row.line) + ": " + reason;
}

std::string ClassListReader::Describe(const ClassList& list)
{
    switch (list.problem) {
    case ClassList::Problem::None:
        return {};
    case ClassList::Problem::CannotOpen:
        return "Súbor sa nedá otvoriť.";
    case ClassList::Problem::Empty:
        return "Súbor je prázdny: nemá ani riadok hlavičky.";
    case ClassList::Problem::NotAHeader:
        return "Prvý riadok nie je hlavička so stĺpcami Meno a Trieda.";
    case ClassList::Problem::RepeatedColumn:
        return std::string("Hlavička uvádza stĺpec ") + Caption(list.column) + " dvakrát.";
    case ClassList::Problem::ReadFailed:
        return "Súbor sa nedá dočítať.";
    }
    return {};
}

} // namespace knihy::lending
