// SPDX-License-Identifier: GPL-3.0-or-later
// The loans on a generated catalogue and loans file, each beside the reference
// it is measured against in the same run: the start-up with and without the
// loans, the loans file's open and the memory it takes, the loans window's
// data (open, narrowed to a class, each row's book found), and lending and
// returning one book beside a durable append of one book to a catalogue.
//
//   knihy-bench-lending --catalogue=PATH --loans=PATH [--lend-catalogue=PATH]
//                       [Google Benchmark flags]
//
// --lend-catalogue is the catalogue to lend from (1,000,000 books in the
// script's run); the loans file's copy is lent from it.

#include "BookShelf.h"
#include "CatalogueFile.h"
#include "Kniha.h"
#include "LoanDesk.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;
using knihy::index::BookShelf;
using knihy::lending::LoanDesk;
using knihy::lending::LoanOpenStatus;

std::string CataloguePath;
std::string LoansPath;
std::string LendCataloguePath;

// A scratch directory of this run, removed at the end.
const std::filesystem::path& Scratch()
{
    static const std::filesystem::path path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "knihy-bench-lending-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return path;
}

// The start-up of the window without loans: the catalogue's load.
void BM_StartUpWithoutLoans(benchmark::State& state)
{
    for (auto _ : state) {
        auto shelf = std::make_unique<BookShelf>();
        if (shelf->Load(CataloguePath) != OpenStatus::Ok)
            state.SkipWithError("the catalogue cannot be loaded");
        state.PauseTiming();
        shelf.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpWithoutLoans)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the loans file opened after it, as the program does.
void BM_StartUpWithLoans(benchmark::State& state)
{
    for (auto _ : state) {
        auto shelf = std::make_unique<BookShelf>();
        auto desk = std::make_unique<LoanDesk>();
        if (shelf->Load(CataloguePath) != OpenStatus::Ok ||
            desk->Open(LoansPath) != LoanOpenStatus::Ok)
            state.SkipWithError("the catalogue or the loans cannot be opened");
        state.PauseTiming();
        shelf.reset();
        desk.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpWithLoans)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The loans file alone: read, checked and replayed; the memory it leaves.
void BM_OpenLoans(benchmark::State& state)
{
    std::size_t events = 0;
    std::size_t bytes = 0;
    std::size_t loans = 0;
    for (auto _ : state) {
        LoanDesk desk;
        if (desk.Open(LoansPath) != LoanOpenStatus::Ok) {
            state.SkipWithError("the loans cannot be opened");
            return;
        }
        events = desk.File().NextSequence() - 1;
        bytes = desk.MemoryBytes();
        loans = desk.Loans().size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["loans"] = static_cast<double>(loans);
    state.counters["memory_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_event"] = events == 0 ? 0 : static_cast<double>(bytes) / events;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(LoansPath));
}
BENCHMARK(BM_OpenLoans)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The loans window: the file opened, the loans of a class taken, and each
// row's book found in the catalogue (loaded before).
void BM_LoansWindowOfAClass(benchmark::State& state)
{
    BookShelf shelf;
    if (shelf.Load(CataloguePath) != OpenStatus::Ok) {
        state.SkipWithError("the catalogue cannot be loaded");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        LoanDesk desk;
        if (desk.Open(LoansPath) != LoanOpenStatus::Ok) {
            state.SkipWithError("the loans cannot be opened");
            return;
        }
        const auto loans = desk.LoansOfClass("5.B", false);
        std::size_t listed = 0;
        for (const auto& loan : loans)
            listed += desk.Locate(shelf.File(), loan) == knihy::lending::BookPlace::Listed ? 1 : 0;
        benchmark::DoNotOptimize(listed);
        rows = loans.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoansWindowOfAClass)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Lending one book and returning it: two durable appends, and no read of the
// catalogue's records beyond the lent one (no sort).
void BM_LendAndReturn(benchmark::State& state)
{
    const std::string from = LendCataloguePath.empty() ? CataloguePath : LendCataloguePath;
    BookShelf shelf;
    if (shelf.Load(from) != OpenStatus::Ok) {
        state.SkipWithError("the catalogue cannot be loaded");
        return;
    }
    const std::filesystem::path copy = Scratch() / "Vypozicky.dtb";
    std::filesystem::copy_file(LoansPath, copy, std::filesystem::copy_options::overwrite_existing);
    LoanDesk desk;
    if (desk.Open(copy.string()) != LoanOpenStatus::Ok || desk.Borrowers().empty()) {
        state.SkipWithError("the loans cannot be opened");
        return;
    }
    std::uint32_t borrower = 0;
    for (const auto& candidate : desk.Borrowers()) {
        if (!candidate.forgotten) {
            borrower = candidate.id;
            break;
        }
    }
    std::int32_t position = 0;
    const std::uint64_t reads = shelf.File().ReadCount();
    for (auto _ : state) {
        state.PauseTiming();
        std::uint32_t book = shelf.Index().Entry(position)->Offset;
        while (desk.OpenLoanOf(book) != nullptr) {
            position = (position + 1) % shelf.Count();
            book = shelf.Index().Entry(position)->Offset;
        }
        state.ResumeTiming();
        const auto lent = desk.Lend(shelf.File(), book, borrower, 20697);
        if (!lent.Ok() || !desk.Return(lent.id, 20698).Ok()) {
            state.SkipWithError("lending failed");
            return;
        }
    }
    state.counters["books"] = shelf.Count();
    state.counters["catalogue_reads"] = static_cast<double>(shelf.File().ReadCount() - reads);
}
BENCHMARK(BM_LendAndReturn)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The reference: one book appended to a catalogue durably, on the same disk.
void BM_AppendOneBook(benchmark::State& state)
{
    const std::filesystem::path path = Scratch() / "Knihy.dtb";
    std::filesystem::remove(path);
    CatalogueFile file;
    if (file.Open(path.string()) != OpenStatus::Ok) {
        state.SkipWithError("the catalogue cannot be made");
        return;
    }
    Kniha book;
    book.SetAutor("Dobšinský");
    book.SetNazov("Rozprávky");
    for (auto _ : state) {
        if (!file.AppendRecord(book).Ok()) {
            state.SkipWithError("the append failed");
            return;
        }
    }
}
BENCHMARK(BM_AppendOneBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0)
            CataloguePath = argv[i] + 12;
        else if (std::strncmp(argv[i], "--loans=", 8) == 0)
            LoansPath = argv[i] + 8;
        else if (std::strncmp(argv[i], "--lend-catalogue=", 17) == 0)
            LendCataloguePath = argv[i] + 17;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (CataloguePath.empty() || LoansPath.empty()) {
        std::fputs("usage: knihy-bench-lending --catalogue=PATH --loans=PATH "
                   "[--lend-catalogue=PATH] [benchmark flags]\n",
                   stderr);
        return 2;
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Scratch());
    return 0;
}
