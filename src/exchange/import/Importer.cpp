// SPDX-License-Identifier: GPL-3.0-or-later
#include "Importer.h"

#include "Cp1250Utf8.h"
#include "CsvReader.h"
#include "DuplicateFilter.h"
#include "FieldTable.h"
#include "ImportColumns.h"
#include "InputText.h"
#include "JsonReader.h"
#include "RowChecker.h"

#include <array>
#include <cstdio>
#include <optional>

namespace knihy::exchange {
namespace {

// Turns a CSV or JSON file into a list of books to add, appends that list to a catalogue and puts
// the outcomes into words. Preview opens the file, and ReadCsv or ReadJson splits it and feeds one
// RowSink, which checks rows, sifts out duplicates and fills the ImportPreview they share. A fault
// of the whole file sets `failed` and empties the list; a fault of one row only adds to the rows
// left out. Commit and Append come afterwards, refuse a failed preview and copy the books through
// Filler.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// A text of the file in quotes, safe to show: no longer than 60 bytes, and
// its control characters (a terminal's escapes among them) written as \xNN.
std::string Shown(std::string_view text)
{
    return Quoted(Importer::Printable(text));
}

// `field` must be a valid index: -1, the mark for no field, would become a huge std::size_t. The
// callers test for a negative number first.
std::string Caption(int field)
{
    return catalogue::FieldTable::All[static_cast<std::size_t>(field)].caption;
}

std::string Caption(catalogue::BookField field)
{
    return catalogue::FieldTable::Of(field).caption;
}

// Where a field's column is in a row.
int& ColumnOf(std::array<int, catalogue::BookFieldCount>& columns, catalogue::BookField field)
{
    return columns[catalogue::FieldTable::IndexOf(field)];
}

// What every row of a file goes through once it is split into fields.
class RowSink
{
public:
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    // Keeps `preview`, `input` and `progress` by reference, so all three must outlive the sink.
    RowSink(ImportPreview& preview, index::BookShelf& catalogue, bool allowDuplicates,
            const InputText& input, const Progress& progress)
        : preview_(preview), filter_(catalogue.File()), allowDuplicates_(allowDuplicates),
          input_(input), progress_(progress)
    {
        if (!allowDuplicates_) {
            for (std::int32_t k = 0; k < catalogue.Count(); ++k)
                filter_.AddStored(catalogue.Index().Entry(k)->Offset);
        }
    }

    // Counts before looking at the room left, so the total stays right once the list is full: 1500
    // rows left out give a skippedCount of 1500 and 1000 entries in `skipped`.
    void Skip(SkippedRow row)
    {
        Counted();
        ++preview_.skippedCount;
        if (preview_.skipped.size() < ImportPreview::MaxListed)
            preview_.skipped.push_back(std::move(row));
    }

    // RowChecker fills `book` or names a problem, then the filter looks for a repeat, and what is
    // left joins the preview. The filter compares the finished book, so the check has to come
    // first.
    void Row(const RowChecker::Values& values, std::uint64_t line)
    {
        Counted();
        ImportedBook book;
        book.line = line;
        if (std::optional<SkippedRow> problem = RowChecker::Check(values, book)) {
            problem->line = line;
            Skip(std::move(*problem));
            return;
        }
        // Asked before the push_back, while the list handed over holds the books of earlier rows
        // and not yet this one.
        if (!allowDuplicates_ && filter_.Repeats(book, preview_.books)) {
            ++preview_.duplicates;
            return;
        }
        preview_.books.push_back(std::move(book));
    }

    // JSON names its members anew in each object, so the same unknown name can come here many
    // times. The cap keeps the list, and this linear search, short.
    void Unknown(const std::string& name)
    {
        for (const std::string& known : preview_.unknownColumns) {
            if (known == name)
                return;
        }
        if (preview_.unknownColumns.size() < CsvRow::FieldLimit)
            preview_.unknownColumns.push_back(name);
    }

    void Finish()
    {
        if (progress_)
            progress_(input_.Size(), input_.Size());
    }

private:
    // Often enough for a progress bar, seldom enough to cost nothing.
    void Counted()
    {
        // rows_ grows only while someone listens, since the && stops at an empty `progress_`. The
        // first report comes at a count of 4096, so a short file is reported by Finish alone.
        if (progress_ && ++rows_ % 4096 == 0)
            progress_(input_.Offset(), input_.Size());
    }

    ImportPreview& preview_;
    DuplicateFilter filter_;
    bool allowDuplicates_;
    const InputText& input_;
    const Progress& progress_;
    std::uint64_t rows_ = 0;
};

// Serves only a file that could not be opened. The message must already name the path, because
// Preview returns it before the step that puts the path in front.
ImportPreview Failed(std::string message)
{
    ImportPreview preview;
    preview.failed = true;
    preview.problem = ImportPreview::Problem::CannotOpen;
    preview.message = std::move(message);
    return preview;
}

// Turns the header into a map from field to column, then reads the rows by that map. A fault in
// the header returns before any row is read; a faulty row goes to the sink and reading carries on.
void ReadCsv(InputText& input, RowSink& sink, ImportPreview& preview)
{
    const bool cp1250 = input.GetEncoding() == InputText::Encoding::Cp1250;
    const auto utf8 = [&](const std::string& bytes) {
        return cp1250 ? Cp1250Utf8::Convert(bytes) : bytes;
    };
    CsvReader reader(input);
    CsvRow row;
    if (!reader.ReadHeader(row)) {
        preview.failed = true;
        preview.problem = ImportPreview::Problem::Empty;
        preview.message = "the file is empty: it has no header row";
        return;
    }
    // Where each field's column is in a row, -1 for a field with no column.
    std::array<int, catalogue::BookFieldCount> columnOf;
    // Columns count from 0, so -1 is free to mean none. A header of title, an unknown name and
    // author leaves 0 for the title, 2 for the author and -1 for the rest.
    columnOf.fill(-1);
    for (std::size_t column = 0; column < row.kept; ++column) {
        const std::string name = utf8(row.fields[column]);
        const int field = ImportColumns::FieldOf(name);
        if (field < 0) {
            sink.Unknown(name);
            continue;
        }
        int& at = columnOf[static_cast<std::size_t>(field)];
        // A second column for the same field fails the whole file, as nothing tells which of the
        // two to believe. `at` still holds the first one's number, which the message needs.
        if (at >= 0) {
            preview.failed = true;
            preview.problem = ImportPreview::Problem::RepeatedColumn;
            preview.problemField = field;
            preview.message = "the header names the field " + Caption(field) +
                              " twice: " + Shown(utf8(row.fields[static_cast<std::size_t>(at)])) +
                              " and " + Shown(name);
            return;
        }
        at = static_cast<int>(column);
    }
    using catalogue::BookField;
    if (row.unterminated || row.fieldCount > CsvRow::FieldLimit ||
        ColumnOf(columnOf, BookField::Autor) < 0 || ColumnOf(columnOf, BookField::Nazov) < 0) {
        preview.failed = true;
        preview.problem = ImportPreview::Problem::NotAHeader;
        preview.message = "the first line is not a header row naming the columns " +
                          Caption(BookField::Autor) + " and " + Caption(BookField::Nazov);
        return;
    }
    const std::size_t columns = row.fieldCount;

    std::array<std::string, catalogue::BookFieldCount> converted;
    while (reader.Read(row)) {
        // Comes before the column numbers are used, so that row.fields is indexed only for rows
        // that passed Check.
        if (std::optional<SkippedRow> problem = reader.Check(row, columns)) {
            sink.Skip(std::move(*problem));
            continue;
        }
        RowChecker::Values values;
        for (std::size_t field = 0; field < values.size(); ++field) {
            const int column = columnOf[field];
            if (column < 0)
                continue;
            const auto at = static_cast<std::size_t>(column);
            if (cp1250) {
                converted[field] = utf8(row.fields[at]);
                values[field].text = converted[field];
            } else {
                values[field].text = row.fields[at];
            }
            values[field].overlong = row.overlong[at];
        }
        sink.Row(values, row.line);
    }
    // InputText::Get gives -1 both at the end of the file and after a read error. Without this
    // test a file read halfway would pass for a complete one.
    if (input.Error()) {
        preview.failed = true;
        preview.problem = ImportPreview::Problem::ReadFailed;
        preview.message = "cannot read the file: " + input.Error().message();
    }
}

// Goes object by object until the reader reports the end or an error. Broken JSON fails the whole
// file, while a fault within one book costs that object alone.
void ReadJson(InputText& input, RowSink& sink, ImportPreview& preview)
{
    if (input.GetEncoding() != InputText::Encoding::Utf8) {
        preview.failed = true;
        preview.problem = ImportPreview::Problem::NotUtf8;
        preview.message = "the file is not JSON: it is not UTF-8";
        return;
    }
    JsonReader reader(input);
    JsonObject object;
    for (;;) {
        const JsonReader::Status status = reader.Read(object);
        if (status == JsonReader::Status::End)
            return;
        if (status == JsonReader::Status::Error) {
            preview.failed = true;
            preview.problem = ImportPreview::Problem::NotJson;
            preview.problemLine = reader.ProblemLine();
            preview.message = "the file is not an array of books in JSON: line " +
                              std::to_string(reader.ProblemLine()) + ": " + reader.Problem();
            return;
        }
        RowChecker::Values values;
        std::array<bool, catalogue::BookFieldCount> given = {};
        std::optional<SkippedRow> problem;
        for (const JsonMember& member : object.members) {
            const int field = ImportColumns::FieldOf(member.name);
            if (field < 0) {
                sink.Unknown(member.name);
                continue;
            }
            const auto at = static_cast<std::size_t>(field);
            // Remembers the first repeated field only, and goes on through the members so that
            // unknown names after it are still noted. The overwritten value does not matter, as
            // the object is skipped below.
            if (given[at] && !problem) {
                problem = SkippedRow{};
                problem->reason = SkippedRow::Reason::RepeatedMember;
                problem->field = field;
            }
            given[at] = true;
            values[at].text = member.text;
            values[at].overlong = member.overlong;
            // A string and a null leave both flags false. A null has an empty text besides, so it
            // reaches RowChecker just as "" does.
            values[at].number = member.kind == JsonMember::Kind::Number;
            values[at].other = member.kind == JsonMember::Kind::Other;
        }
        if (problem) {
            problem->line = object.line;
            sink.Skip(std::move(*problem));
            continue;
        }
        sink.Row(values, object.line);
    }
}

} // namespace

ImportPreview
Importer::Preview(const std::string& path, ImportFormat format, index::BookShelf& catalogue,
                  bool allowDuplicates,
                  const std::function<void(std::uint64_t done, std::uint64_t total)>& progress)
{
    InputText input;
    if (const std::error_code error = input.Open(path))
        return Failed("cannot open " + Quoted(path) + ": " + error.message());
    ImportPreview preview;
    preview.encoding = input.GetEncoding();
    RowSink sink(preview, catalogue, allowDuplicates, input, progress);
    if (format == ImportFormat::Json)
        ReadJson(input, sink, preview);
    else
        ReadCsv(input, sink, preview);
    sink.Finish();
    if (preview.failed) {
        // Books accepted before the fault are dropped, so that nothing of a failed file can be
        // added. The skipped rows, the counts and the unknown columns stay for a report.
        preview.books.clear();
        preview.books.shrink_to_fit();
        preview.message = Quoted(path) + ": " + preview.message;
    }
    return preview;
}

namespace {

// Puts book `i` of the preview into the store's working record.
std::function<void(std::size_t, catalogue::Kniha&)> Filler(const ImportPreview& preview)
{
    // Holds the preview by reference, so the function must not outlive it. `i` is not checked and
    // must be below books.size().
    return [&preview](std::size_t i, catalogue::Kniha& book) {
        const ImportedBook& from = preview.books[i];
        book.SetAutor(from.autor);
        book.SetNazov(from.nazov);
        book.SetVydavatel(from.vydavatel);
        book.SetRok(from.rok);
        book.SetStrany(from.strany);
        // A float holds whole numbers exactly up to 16,777,216 (2 to the 24th); 16,777,217 would
        // come back as 16,777,216.
        book.SetCena(static_cast<float>(from.cena));
        book.SetOblast(from.oblast);
        book.SetPodoblast(from.podoblast);
        book.SetKluce(from.kluce);
        book.SetAnotacia(from.anotacia);
    };
}

} // namespace

catalogue::AppendResult Importer::Commit(const ImportPreview& preview, index::BookShelf& catalogue,
                                         const std::function<void(std::size_t)>& progress)
{
    // A failed preview has an empty list. Without this test it would go on as an append of 0 books
    // and could pass for a success.
    if (preview.failed)
        return {catalogue::AppendStatus::NotOpen, 0};
    return catalogue.AddBooks(preview.books.size(), Filler(preview), progress);
}

catalogue::AppendResult Importer::Append(const ImportPreview& preview,
                                         catalogue::CatalogueFile& file,
                                         const std::function<void(std::size_t)>& progress)
{
    if (preview.failed)
        return {catalogue::AppendStatus::NotOpen, 0};
    std::vector<std::uint32_t> offsets;
    return file.AppendRecords(preview.books.size(), Filler(preview), offsets, progress);
}

// The limit counts bytes of the input, not of the result: a control byte grows to four characters,
// so 60 of them give 240. Bytes from 0x80 up are copied unchanged, as parts of UTF-8 letters.
std::string Importer::Printable(std::string_view text)
{
    constexpr std::size_t Longest = 60;
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < Longest; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown.push_back(static_cast<char>(byte));
        }
    }
    // Trailing continuation bytes (10xxxxxx) go first, then the lead byte before them, so the last
    // letter is dropped even if it was complete. With "á" (C3 A1) as bytes 59 and 60, both go and
    // 58 bytes are left before the dots.
    if (text.size() > Longest) {
        // Not inside a UTF-8 sequence.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "...";
    }
    return shown;
}

std::string Importer::Describe(const SkippedRow& row)
{
    using Reason = SkippedRow::Reason;
    const std::string field = row.field >= 0 ? Caption(row.field) : std::string();
    std::string text = "line " + std::to_string(row.line) + ": ";
    switch (row.reason) {
    case Reason::FieldCount:
        return text + "the row has " + std::to_string(row.count) + " fields, the header " +
               std::to_string(row.expected);
    case Reason::UnterminatedQuote:
        return text + "a quoted field is not closed before the end of the file";
    case Reason::StrayQuote:
        return text + "a quote inside a field that does not start with one";
    case Reason::RepeatedMember:
        return text + "the field " + field + " is given twice";
    case Reason::Missing:
        return text + field + " is empty";
    case Reason::TooLong:
        // With an `expected` of 0 there is no limit to quote, so the sentence gives neither length
        // nor limit.
        if (row.expected == 0)
            return text + field + " is far too long";
        return text + field + " is " + std::to_string(row.count) + " characters long; at most " +
               std::to_string(row.expected) + " fit";
    case Reason::LineBreak:
        return text + field + " holds a line break";
    case Reason::ControlCharacter:
        return text + field + " holds the control character " + row.detail;
    case Reason::NotCp1250:
        return text + field + " holds " + row.detail + ", which the catalogue cannot store";
    case Reason::NotANumber:
        return text + field + " is not a whole number: " + Shown(row.detail);
    case Reason::OutOfRange:
        return text + field + " is too large to be stored exactly: " + Shown(row.detail);
    case Reason::UnknownName:
        return text + field + " " + Shown(row.detail) + " is not one the program knows";
    case Reason::WrongType:
        return text + field + " has a value of the wrong kind";
    case Reason::InvalidUtf8:
        return text + field + " holds the byte " + row.detail + ", which is not UTF-8";
    case Reason::Utf8InCp1250:
        return text + "the row is UTF-8 in a Windows-1250 file";
    }
    return text;
}

std::string Importer::Describe(const catalogue::AppendResult& result)
{
    using catalogue::AppendStatus;
    switch (result.status) {
    case AppendStatus::Ok:
        return "done";
    case AppendStatus::NotOpen:
        return "the catalogue is not open";
    case AppendStatus::TooLarge:
    case AppendStatus::InvalidText:
        return "a book does not fit a record";
    case AppendStatus::DamagedTail:
        return "the catalogue ends in a damaged record, after which no book could be found again";
    case AppendStatus::FileTooLarge:
        return "the catalogue would grow beyond 4 GiB";
    case AppendStatus::WriteFailed:
        // This is EFBIG, which a write gives at the process's own file-size limit. It is told
        // apart because freeing disk space would not help, and it is not the 4 GiB limit of the
        // case above.
        if (result.error == std::errc::file_too_large)
            return "the catalogue would exceed the file-size limit (ulimit -f)";
        return "the books could not be written (is the disk full?)";
    case AppendStatus::SyncFailed:
        return "the books could not be made durable on the disk";
    case AppendStatus::FileChanged:
        return "another program changed the catalogue file";
    }
    return "unknown failure";
}

} // namespace knihy::exchange
