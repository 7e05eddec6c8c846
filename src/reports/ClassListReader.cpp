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

} // namespace

ClassList ClassListReader::Read(const std::string& path, const LoanDesk& desk)
{
    ClassList list;
    InputText input;
    if (input.Open(path)) {
        list.problem = ClassList::Problem::CannotOpen;
        return list;
    }
    list.encoding = input.GetEncoding();
    const bool cp1250 = list.encoding == InputText::Encoding::Cp1250;
    const auto utf8 = [&](const std::string& bytes) {
        return cp1250 ? exchange::Cp1250Utf8::Convert(bytes) : bytes;
    };

    CsvReader reader(input);
    CsvRow row;
    if (!reader.ReadHeader(row)) {
        list.problem = input.Error() ? ClassList::Problem::ReadFailed : ClassList::Problem::Empty;
        return list;
    }
    std::array<int, PartCount> columnOf;
    columnOf.fill(-1);
    bool plainMeno = false;
    for (std::size_t column = 0; column < row.kept; ++column) {
        const std::string name = utf8(row.fields[column]);
        const int part = PartOf(name);
        if (part < 0)
            continue;
        plainMeno =
            plainMeno || (part == FullName && exchange::ImportColumns::Folded(name) == "meno");
        int& at = columnOf[static_cast<std::size_t>(part)];
        if (at >= 0) {
            list.problem = ClassList::Problem::RepeatedColumn;
            list.column = part == Class    ? ClassList::SchoolClass
                          : part == Remark ? ClassList::Note
                                           : ClassList::Name;
            return list;
        }
        at = static_cast<int>(column);
    }
    // "Meno" beside "Priezvisko" is the first name.
    if (plainMeno && columnOf[Surname] >= 0 && columnOf[FirstName] < 0)
        std::swap(columnOf[FirstName], columnOf[FullName]);
    const bool named = columnOf[FullName] >= 0 || columnOf[Surname] >= 0;
    if (row.unterminated || row.fieldCount > CsvRow::FieldLimit || !named ||
        (columnOf[FullName] >= 0 && columnOf[Surname] >= 0) || columnOf[Class] < 0) {
        list.problem = ClassList::Problem::NotAHeader;
        return list;
    }
    const std::size_t columns = row.fieldCount;

    std::set<std::string> seen;
    const auto reject = [&](SkippedRow&& problem) {
        ++list.rejectedCount;
        if (list.rejected.size() < ClassList::MaxListed)
            list.rejected.push_back(std::move(problem));
    };
    const auto text = [&](int part, std::string& out, bool& overlong) {
        const int column = columnOf[static_cast<std::size_t>(part)];
        if (column < 0) {
            out.clear();
            overlong = false;
            return;
        }
        const auto at = static_cast<std::size_t>(column);
        out = std::string(Trimmed(utf8(row.fields[at])));
        overlong = row.overlong[at];
    };
    while (reader.Read(row)) {
        if (std::optional<SkippedRow> problem = reader.Check(row, columns)) {
            reject(std::move(*problem));
            continue;
        }
        SkippedRow problem;
        problem.line = row.line;

        ClassList::Row entry;
        entry.line = row.line;
        PersonalTexts& personal = entry.personal;
        bool overlong = false;
        if (columnOf[Surname] >= 0) {
            std::string first;
            std::string surname;
            bool firstOverlong = false;
            text(FirstName, first, firstOverlong);
            text(Surname, surname, overlong);
            overlong = overlong || firstOverlong;
            personal.name =
                first.empty() || surname.empty() ? first + surname : first + ' ' + surname;
        } else {
            text(FullName, personal.name, overlong);
        }
        if (Problem(personal.name, overlong, LendingLimits::Name, true, ClassList::Name, problem)) {
            reject(std::move(problem));
            continue;
        }
        text(Class, personal.schoolClass, overlong);
        if (Problem(personal.schoolClass, overlong, LendingLimits::SchoolClass, true,
                    ClassList::SchoolClass, problem)) {
            reject(std::move(problem));
            continue;
        }
        text(Remark, personal.note, overlong);
        if (Problem(personal.note, overlong, LendingLimits::Note, false, ClassList::Note,
                    problem)) {
            reject(std::move(problem));
            continue;
        }
        if (!desk.Duplicates(personal).empty() || !seen.insert(DuplicateKey(personal)).second) {
            ++list.duplicates;
            continue;
        }
        list.rows.push_back(std::move(entry));
    }
    if (input.Error()) {
        list.problem = ClassList::Problem::ReadFailed;
        list.rows.clear();
    }
    return list;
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
