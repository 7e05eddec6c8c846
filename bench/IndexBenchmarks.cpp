// SPDX-License-Identifier: GPL-3.0-or-later
// The index on a generated catalogue: the start-up load, the re-sorts, adding
// one book and the search that finds nothing, beside the reference sort of the
// same author and title keys by sort(1) under the Slovak locale.
//
//   knihy-bench-index --catalogue=PATH --keys=PATH [Google Benchmark flags]
//
// Adding, deleting and restoring books write to the catalogue: those
// benchmarks work on a copy of it.

#include "BookShelf.h"
#include "CatalogueGenerator.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <string>

namespace {

using knihy::catalogue::OpenStatus;
using knihy::index::BookShelf;

std::string CataloguePath;
std::string KeysPath;

constexpr const char* SortLocale = "sk_SK.UTF-8";
constexpr const char* ColumnNames[] = {"autor", "nazov", "vydavatel", "podoblast", "rok"};

std::unique_ptr<BookShelf> LoadCatalogue(const std::string& path, benchmark::State& state)
{
    auto catalogue = std::make_unique<BookShelf>();
    if (catalogue->Load(path) != OpenStatus::Ok || catalogue->Count() == 0) {
        state.SkipWithError("the catalogue cannot be loaded");
        return nullptr;
    }
    return catalogue;
}

void PerBook(benchmark::State& state, std::int32_t books)
{
    state.counters["books"] = books;
    // Seconds per book, shown in the time units of the report.
    state.counters["per_book"] = benchmark::Counter(static_cast<double>(books),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The start-up load: open, scan, one node per record, one sort by author.
void BM_Load(benchmark::State& state)
{
    std::unique_ptr<BookShelf> catalogue;
    std::int32_t books = 0;
    double reads = 0;
    double bytesPerBook = 0;
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.reset();
        catalogue = std::make_unique<BookShelf>();
        state.ResumeTiming();
        if (catalogue->Load(CataloguePath) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            return;
        }
        books = catalogue->Count();
        reads = static_cast<double>(catalogue->File().ReadCount());
        bytesPerBook = static_cast<double>(catalogue->Index().MemoryUsed()) / books;
    }
    state.counters["books"] = books;
    state.counters["reads"] = reads;
    state.counters["index_bytes_per_book"] = bytesPerBook;
}
BENCHMARK(BM_Load)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The start-up load that keeps its order for the next start: the checksum of
// the whole file, the sort, and the order written to a cache folder that
// holds none yet.
void BM_LoadKeepingOrder(benchmark::State& state)
{
    const std::filesystem::path folder = CataloguePath + ".order-cache";
    std::int32_t books = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code unused;
        std::filesystem::remove_all(folder, unused);
        auto catalogue = std::make_unique<BookShelf>();
        catalogue->KeepStartOrderIn(folder);
        state.ResumeTiming();
        if (catalogue->Load(CataloguePath) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            return;
        }
        books = catalogue->Count();
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.counters["books"] = books;
}
BENCHMARK(BM_LoadKeepingOrder)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The start of the same unchanged catalogue after it: the checksum, the scan
// and the order read back, nothing sorted.
void BM_LoadKeptOrder(benchmark::State& state)
{
    const std::filesystem::path folder = CataloguePath + ".order-cache";
    {
        std::error_code unused;
        std::filesystem::remove_all(folder, unused);
        BookShelf first;
        first.KeepStartOrderIn(folder);
        if (first.Load(CataloguePath) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            return;
        }
    }
    std::int32_t books = 0;
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto catalogue = std::make_unique<BookShelf>();
        catalogue->KeepStartOrderIn(folder);
        state.ResumeTiming();
        if (catalogue->Load(CataloguePath) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            return;
        }
        books = catalogue->Count();
        reads = static_cast<double>(catalogue->File().ReadCount());
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    std::error_code unused;
    std::filesystem::remove_all(folder, unused);
    state.counters["books"] = books;
    state.counters["reads"] = reads;
}
BENCHMARK(BM_LoadKeptOrder)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A click on a column header with the catalogue ordered by another column:
// by title for the author column, by author for the others. With
// `comparesKeys` false, the sort reads both records at every comparison.
void Resort(benchmark::State& state, bool comparesKeys)
{
    const auto column = static_cast<std::int32_t>(state.range(0));
    state.SetLabel(ColumnNames[column]);
    const std::int32_t from = column == 0 ? 1 : 0;
    std::unique_ptr<BookShelf> catalogue = LoadCatalogue(CataloguePath, state);
    if (!catalogue)
        return;
    catalogue->Index().Sorter().SetComparesKeys(comparesKeys);
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        catalogue->SortBy(static_cast<knihy::index::SortColumn>(from));
        const std::uint64_t before = catalogue->File().ReadCount();
        state.ResumeTiming();
        catalogue->SortBy(static_cast<knihy::index::SortColumn>(column));
        reads = static_cast<double>(catalogue->File().ReadCount() - before);
    }
    state.counters["reads"] = reads;
}

void BM_Resort(benchmark::State& state)
{
    Resort(state, true);
}
BENCHMARK(BM_Resort)->DenseRange(0, 4)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference in the same run: the same re-sort reading both records at
// every comparison instead of comparing keys made once per book.
void BM_ResortComparingRecords(benchmark::State& state)
{
    Resort(state, false);
}
BENCHMARK(BM_ResortComparingRecords)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A copy of the catalogue for a benchmark that writes to it, removed with
// the object.
class CatalogueCopy
{
public:
    explicit CatalogueCopy(const std::string& suffix) : path_(CataloguePath + suffix)
    {
        std::filesystem::copy_file(CataloguePath, path_,
                                   std::filesystem::copy_options::overwrite_existing, error_);
    }
    ~CatalogueCopy()
    {
        std::error_code unused;
        std::filesystem::remove(path_, unused);
    }
    CatalogueCopy(const CatalogueCopy&) = delete;
    CatalogueCopy& operator=(const CatalogueCopy&) = delete;

    bool Made() const noexcept { return !error_; }
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    std::error_code error_;
};

// The catalogue loaded from `copy`; null, with the benchmark skipped, when
// the copy could not be made or loaded.
std::unique_ptr<BookShelf> LoadCopy(const CatalogueCopy& copy, benchmark::State& state)
{
    if (!copy.Made()) {
        state.SkipWithError("the catalogue cannot be copied");
        return nullptr;
    }
    return LoadCatalogue(copy.Path(), state);
}

// Adding one book: the durable append, the link at the tail and the sort of
// the whole catalogue, on a copy of the catalogue that grows by one book an
// iteration.
void BM_AddOneBook(benchmark::State& state)
{
    CatalogueCopy copy(".add-one");
    std::unique_ptr<BookShelf> catalogue = LoadCopy(copy, state);
    if (!catalogue)
        return;
    // Books the catalogue does not hold yet: another seed than the generated ones.
    knihy::bench::CatalogueGenerator generator(0xB00C);
    double reads = 0;
    knihy::catalogue::Kniha book;
    for (auto _ : state) {
        state.PauseTiming();
        generator.Next(book);
        const std::uint64_t before = catalogue->File().ReadCount();
        state.ResumeTiming();
        if (!catalogue->Add(book).Ok()) {
            state.SkipWithError("the book could not be added");
            break;
        }
        reads = static_cast<double>(catalogue->File().ReadCount() - before);
    }
    state.counters["reads"] = reads;
    state.counters["books"] = catalogue->Count();
    state.counters["index_bytes_per_book"] =
        static_cast<double>(catalogue->Index().MemoryUsed()) / catalogue->Count();
}
BENCHMARK(BM_AddOneBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Adding the first book after a start that took its kept order, which walked
// nothing: the append first finds where the records end by a walk of their
// length words. Each iteration starts again on the catalogue as it was.
void BM_AddFirstBookAfterKeptStart(benchmark::State& state)
{
    CatalogueCopy copy(".add-first");
    if (!copy.Made()) {
        state.SkipWithError("the catalogue cannot be copied");
        return;
    }
    const std::filesystem::path folder = copy.Path() + ".order-cache";
    std::error_code unused;
    std::filesystem::remove_all(folder, unused);
    const std::uintmax_t size = std::filesystem::file_size(copy.Path());
    const auto written = std::filesystem::last_write_time(copy.Path());
    {
        BookShelf first;
        first.KeepStartOrderIn(folder);
        if (first.Load(copy.Path()) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            return;
        }
    }
    knihy::bench::CatalogueGenerator generator(0xB00C);
    knihy::catalogue::Kniha book;
    double sorted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::resize_file(copy.Path(), size);
        std::filesystem::last_write_time(copy.Path(), written);
        auto catalogue = std::make_unique<BookShelf>();
        catalogue->KeepStartOrderIn(folder);
        if (catalogue->Load(copy.Path()) != OpenStatus::Ok) {
            state.SkipWithError("the catalogue cannot be loaded");
            break;
        }
        // Reads at the start mean that it sorted: not the start measured.
        sorted = static_cast<double>(catalogue->File().ReadCount());
        generator.Next(book);
        state.ResumeTiming();
        if (!catalogue->Add(book).Ok()) {
            state.SkipWithError("the book could not be added");
            break;
        }
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder, unused);
    state.counters["start_reads"] = sorted;
}
BENCHMARK(BM_AddFirstBookAfterKeptStart)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Deleting one book: the check of its record, the synced status byte and
// the node taken out without a sort, at positions spread over the list.
void BM_DeleteOneBook(benchmark::State& state)
{
    CatalogueCopy copy(".delete-one");
    std::unique_ptr<BookShelf> catalogue = LoadCopy(copy, state);
    if (!catalogue)
        return;
    knihy::catalogue::Kniha chosen;
    std::uint64_t step = 0;
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto position = static_cast<std::int32_t>(
            (++step * 2654435761U) % static_cast<std::uint64_t>(catalogue->Count()));
        catalogue->ReadAt(chosen, position);
        const std::uint64_t before = catalogue->File().ReadCount();
        state.ResumeTiming();
        if (!catalogue->DeleteAt(position, chosen).Ok()) {
            state.SkipWithError("the book could not be deleted");
            break;
        }
        reads = static_cast<double>(catalogue->File().ReadCount() - before);
    }
    state.counters["reads"] = reads;
    state.counters["books"] = catalogue->Count();
}
BENCHMARK(BM_DeleteOneBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Restoring one deleted book: the synced status byte, the link at the tail
// and the sort of the whole catalogue, as for an added book.
void BM_RestoreOneBook(benchmark::State& state)
{
    CatalogueCopy copy(".restore-one");
    std::unique_ptr<BookShelf> catalogue = LoadCopy(copy, state);
    if (!catalogue)
        return;
    knihy::catalogue::Kniha chosen;
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t position = catalogue->Count() / 2;
        catalogue->ReadAt(chosen, position);
        const std::uint32_t offset = catalogue->Index().Entry(position)->Offset;
        if (!catalogue->DeleteAt(position, chosen).Ok()) {
            state.SkipWithError("the book could not be deleted");
            break;
        }
        const std::uint64_t before = catalogue->File().ReadCount();
        state.ResumeTiming();
        if (!catalogue->Restore({offset, knihy::catalogue::RecordStatus::Deleted}, chosen).Ok()) {
            state.SkipWithError("the book could not be restored");
            break;
        }
        reads = static_cast<double>(catalogue->File().ReadCount() - before);
    }
    state.counters["reads"] = reads;
    state.counters["books"] = catalogue->Count();
}
BENCHMARK(BM_RestoreOneBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Correcting one book: the check of the old record, the durable append of
// the corrected book, the synced status byte of the old one and the sort of
// the whole catalogue, as for an added book.
void BM_CorrectOneBook(benchmark::State& state)
{
    CatalogueCopy copy(".correct-one");
    std::unique_ptr<BookShelf> catalogue = LoadCopy(copy, state);
    if (!catalogue)
        return;
    knihy::catalogue::Kniha chosen;
    knihy::catalogue::Kniha corrected;
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t position = catalogue->Count() / 2;
        catalogue->ReadAt(chosen, position);
        catalogue->ReadAt(corrected, position);
        corrected.SetRok(chosen.GetRok() + 1);
        const std::uint64_t before = catalogue->File().ReadCount();
        state.ResumeTiming();
        if (!catalogue->CorrectAt(position, chosen, corrected).Ok()) {
            state.SkipWithError("the book could not be corrected");
            break;
        }
        reads = static_cast<double>(catalogue->File().ReadCount() - before);
    }
    state.counters["reads"] = reads;
    state.counters["books"] = catalogue->Count();
}
BENCHMARK(BM_CorrectOneBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Find-next over the whole catalogue for a text no book holds, in the author
// field (short texts) and in the annotation (the longest).
void BM_FindNoMatch(benchmark::State& state)
{
    const auto field = static_cast<std::int32_t>(state.range(0));
    state.SetLabel(field == 0 ? "autor" : "anotacia");
    std::unique_ptr<BookShelf> catalogue = LoadCatalogue(CataloguePath, state);
    if (!catalogue)
        return;
    const auto searchField = static_cast<knihy::index::SearchField>(field);
    std::int32_t found = 0;
    for (auto _ : state) {
        found = catalogue->FindFrom(searchField, "xyzzy", 0);
        benchmark::DoNotOptimize(found);
    }
    if (found != -1)
        state.SkipWithError("the search text was found");
    PerBook(state, catalogue->Count());
}
BENCHMARK(BM_FindNoMatch)->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: sort(1) of the same author and title keys, exported as UTF-8
// text, under the Slovak locale, as a whole program.
void BM_SortReference(benchmark::State& state)
{
    locale_t slovak = ::newlocale(LC_ALL_MASK, SortLocale, nullptr);
    if (slovak == nullptr) {
        state.SkipWithError("the sk_SK.UTF-8 locale is not installed");
        return;
    }
    ::freelocale(slovak);
    if (KeysPath.empty()) {
        state.SkipWithError("no --keys file");
        return;
    }
    // The tab between the quotes is a real one.
    const std::string command = std::string("LC_ALL=") + SortLocale +
                                " sort -t '\t' -k1,1 -k2,2 '" + KeysPath + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sort failed");
            return;
        }
    }
}
BENCHMARK(BM_SortReference)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0)
            CataloguePath = argv[i] + 12;
        else if (std::strncmp(argv[i], "--keys=", 7) == 0)
            KeysPath = argv[i] + 7;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (CataloguePath.empty()) {
        std::fputs("usage: knihy-bench-index --catalogue=PATH --keys=PATH [benchmark flags]\n",
                   stderr);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
