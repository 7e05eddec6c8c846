// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exporter.h"

#include "BookShelf.h"
#include "BookWriter.h"
#include "CsvWriter.h"
#include "HtmlWriter.h"
#include "JsonWriter.h"
#include "OutputFile.h"
#include "TextBuffer.h"

#include <memory>

namespace knihy::exchange {
namespace {

// The output is handed on in pieces of about this size.
constexpr std::size_t FlushSize = std::size_t{1} << 18;

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// Every failure has exit status 1; heldOutput stays false unless the caller sets it.
Exporter::Outcome Failure(std::string message)
{
    return {1, std::move(message)};
}

std::unique_ptr<BookWriter> MakeWriter(const ExportOptions& options, TextBuffer& buffer,
                                       const std::string& date, const std::string& isoDate)
{
    switch (options.format) {
    case ExportFormat::Html:
        // Heading takes the ISO date before the readable one, the reverse of the parameters here.
        // Both are strings, so a swap would still compile.
        return std::make_unique<HtmlWriter>(
            buffer, HtmlWriter::Heading{options.catalogue, options.sortColumn, isoDate, date});
    case ExportFormat::Json:
        return std::make_unique<JsonWriter>(buffer);
    case ExportFormat::Csv:
        break;
    }
    return std::make_unique<CsvWriter>(buffer);
}

} // namespace

// Loads the catalogue, opens the output, then passes each readable book through the writer into a
// buffer that is emptied into the output piece by piece. The output is opened only after a
// successful load, so a catalogue that cannot be read leaves it untouched.
Exporter::Outcome
Exporter::Run(const ExportOptions& options, const std::string& date, const std::string& isoDate,
              const std::function<void(std::uint64_t done, std::uint64_t total)>& progress)
{
    index::BookShelf catalogue;
    catalogue.SortBy(options.sortColumn);
    std::error_code error;
    switch (catalogue.LoadReadOnly(options.catalogue, error)) {
    case catalogue::OpenStatus::Ok:
    // The export only reads, so a catalogue opened read-only will do as well.
    case catalogue::OpenStatus::ReadOnly:
        break;
    case catalogue::OpenStatus::OpenFailed:
        return Failure("cannot open " + Quoted(options.catalogue) + ": " + error.message());
    case catalogue::OpenStatus::BadHeader:
        // With an error set, reading failed; without one, the header was read but is not that of a
        // catalogue.
        if (error)
            return Failure("cannot read " + Quoted(options.catalogue) + ": " + error.message());
        return Failure(Quoted(options.catalogue) +
                       " is not a catalogue of books: it does not start with KNIHY");
    }

    // Writing the export over the catalogue would lose every book: the
    // output refuses every file the program holds open, the catalogue too.
    platform::OutputFile output;
    error = options.output ? output.Open(*options.output) : output.OpenStandardOutput();
    // Has to come before the general test below, which would report this as an ordinary write
    // error and leave heldOutput unset.
    if (error == platform::OutputFile::HeldFileError()) {
        Outcome refused = Failure("the output " +
                                  (options.output ? Quoted(*options.output) : "(standard output)") +
                                  " is the catalogue itself; it is left as it is");
        refused.heldOutput = true;
        return refused;
    }
    if (error)
        return Failure("cannot write " +
                       (options.output ? Quoted(*options.output) : "standard output") + ": " +
                       error.message());
    const std::string outputName = options.output ? Quoted(*options.output) : "standard output";

    // Declared before the writer, which keeps a reference to it and so must be destroyed first.
    TextBuffer buffer;
    const std::unique_ptr<BookWriter> writer = MakeWriter(options, buffer, date, isoDate);
    writer->Begin();
    catalogue::Kniha book;
    for (std::int32_t position = 0; position < catalogue.Count(); ++position) {
        // A record that cannot be read is passed over and the export goes on.
        if (!catalogue.ReadAt(book, position))
            continue;
        writer->Book(book);
        // Tested only after a whole book, so a piece may exceed the 262144 bytes by part of one
        // book.
        if (buffer.Size() >= FlushSize) {
            if (output.Write(buffer.View()))
                break;
            buffer.Clear();
            // Position counts from zero, hence the one added; records passed over are included in
            // the count.
            if (progress)
                progress(static_cast<std::uint64_t>(position) + 1,
                         static_cast<std::uint64_t>(catalogue.Count()));
        }
    }
    writer->End();
    // Sends what the loop left below the flush size, together with the closing text from End.
    output.Write(buffer.View());
    error = output.Commit();
    if (error)
        return Failure("cannot write " + outputName + ": " + error.message());
    // Reached only after a successful commit. A small export never fills a piece, so this is its
    // only report; an empty catalogue reports 0 of 0.
    if (progress)
        progress(static_cast<std::uint64_t>(catalogue.Count()),
                 static_cast<std::uint64_t>(catalogue.Count()));
    return {};
}

} // namespace knihy::exchange
