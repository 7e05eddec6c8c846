// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-import: adds the books of a CSV or JSON file to a catalogue.
// See ImportOptionParser::HelpText() and the manual page knihy-import(1).

#include "BookShelf.h"
#include "CommandLine.h"
#include "File.h"
#include "FileIdentity.h"
#include "ImportOptionParser.h"
#include "Importer.h"
#include "OutputFile.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace {

using knihy::exchange::Importer;
using knihy::exchange::ImportOptionParser;
using knihy::exchange::ImportOptions;
using knihy::exchange::ImportPreview;
using knihy::exchange::InputText;

constexpr const char* ProgramName = "knihy-import";

// Writes a text to standard output, and when `close` is set closes it, so
// that a full disk or a closed pipe gives a failure rather than a silent
// success.
int Print(const std::string& text, bool close)
{
    // One output for the whole run: the report first, the outcome last.
    static knihy::platform::OutputFile output;
    static bool opened = false;
    if (!opened) {
        output.OpenStandardOutput();
        opened = true;
    }
    std::error_code error = output.Write(text);
    if (!error && close)
        error = output.Commit();
    if (error) {
        std::fprintf(stderr, "%s: write error: %s\n", ProgramName, error.message().c_str());
        return 1;
    }
    return 0;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", ProgramName, message.c_str());
    return 1;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Report(const ImportOptions& options, const ImportPreview& preview)
{
    std::string text =
        Quoted(options.input) + ": " + Count(preview.books.size(), "book", "books") + " to add, " +
        Count(preview.skippedCount, "row", "rows") + " left out, " +
        Count(preview.duplicates, "duplicate", "duplicates") + " skipped\n" + "encoding: " +
        (preview.encoding == InputText::Encoding::Cp1250 ? "Windows-1250" : "UTF-8") + "\n";
    for (const auto& row : preview.skipped)
        text += Importer::Describe(row) + "\n";
    if (preview.skippedCount > preview.skipped.size())
        text += "... and " + Count(preview.skippedCount - preview.skipped.size(), "row", "rows") +
                " more left out\n";
    if (!preview.unknownColumns.empty()) {
        text += "columns ignored:";
        for (const std::string& name : preview.unknownColumns)
            text += " " + Quoted(Importer::Printable(name));
        text += "\n";
    }
    return text;
}

// Opens the catalogue the way the window does, with its lock, or for
// reading only on a dry run; an empty message when it opened.
std::string OpenCatalogue(const ImportOptions& options, knihy::index::BookShelf& catalogue)
{
    using knihy::catalogue::OpenStatus;
    const std::string name = Quoted(options.catalogue);
    const bool exists = knihy::platform::FileIdentity::OfPath(options.catalogue).has_value();
    if (options.dryRun) {
        if (!exists)
            return {}; // an empty catalogue, which the import would create
        std::error_code error;
        switch (catalogue.LoadReadOnly(options.catalogue, error)) {
        case OpenStatus::Ok:
        case OpenStatus::ReadOnly:
            return {};
        case OpenStatus::OpenFailed:
            return "cannot open " + name + ": " + error.message();
        case OpenStatus::BadHeader:
            return error ? "cannot read " + name + ": " + error.message()
                         : name + " is not a catalogue of books: it does not start with KNIHY";
        }
    }
    switch (catalogue.Load(options.catalogue)) {
    case OpenStatus::Ok:
        return {};
    case OpenStatus::BadHeader:
        return name + " is not a catalogue of books: it does not start with KNIHY";
    case OpenStatus::OpenFailed:
    case OpenStatus::ReadOnly: // readable, but the import cannot write it
        break;
    }
    // Why it did not open: the lock that the window or another import holds,
    // or the file itself.
    knihy::platform::File probe;
    const std::error_code error = probe.OpenOrCreateLocked(options.catalogue);
    if (error == std::errc::resource_unavailable_try_again)
        return name + " is in use: Databáza kníh or another import has it open; "
                      "close it and try again";
    return "cannot open " + name + " for writing: " +
           (error ? error.message() : std::make_error_code(std::errc::io_error).message());
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = knihy::platform::CommandLineArguments(argc, argv);
    const ImportOptionParser::Result parsed = ImportOptionParser::Parse(arguments);
    switch (parsed.action) {
    case ImportOptionParser::Action::Help:
        return Print(ImportOptionParser::HelpText(), true);
    case ImportOptionParser::Action::Version:
        return Print(ImportOptionParser::VersionText(), true);
    case ImportOptionParser::Action::UsageError:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName,
                     parsed.error.c_str(), ProgramName);
        return 2;
    case ImportOptionParser::Action::Import:
        break;
    }
    const ImportOptions& options = parsed.options;

    // Reading the catalogue as the file to import would double every book.
    if (knihy::platform::FileIdentity::SamePath(options.input, options.catalogue))
        return Fail("the file " + Quoted(options.input) +
                    " is the catalogue itself; nothing was added");

    knihy::index::BookShelf catalogue;
    const std::string problem = OpenCatalogue(options, catalogue);
    if (!problem.empty())
        return Fail(problem + "; nothing was added");

    const ImportPreview preview =
        Importer::Preview(options.input, options.format, catalogue, options.allowDuplicates);
    if (preview.failed)
        return Fail(preview.message + "; nothing was added");
    if (Print(Report(options, preview), false) != 0)
        return 1;

    if (options.dryRun)
        return Print("dry run: nothing was written to " + Quoted(options.catalogue) + "\n", true);
    const auto result = Importer::Append(preview, catalogue.File());
    if (!result.Ok())
        return Fail("cannot add the books to " + Quoted(options.catalogue) + ": " +
                    Importer::Describe(result) + "; nothing was added");
    return Print(Count(preview.books.size(), "book", "books") + " added to " +
                     Quoted(options.catalogue) + "\n",
                 true);
}
