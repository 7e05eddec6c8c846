// SPDX-License-Identifier: GPL-3.0-or-later
// The data file's hot paths on a generated catalogue, beside the plain read of
// the same file that they are measured against.
//
//   knihy-bench-store --catalogue=PATH [Google Benchmark flags]

#include "CatalogueFile.h"
#include "Kniha.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using knihy::catalogue::CatalogueFile;
using knihy::catalogue::Kniha;
using knihy::catalogue::OpenStatus;

std::string CataloguePath;

bool OpenCatalogue(CatalogueFile& file, benchmark::State& state)
{
    if (file.Open(CataloguePath) != OpenStatus::Ok) {
        state.SkipWithError("the catalogue cannot be opened");
        return false;
    }
    return true;
}

std::vector<std::uint32_t> Offsets(const CatalogueFile& file)
{
    std::vector<std::uint32_t> offsets;
    file.Scan([&offsets](std::uint32_t offset) { offsets.push_back(offset); });
    return offsets;
}

void PerRecord(benchmark::State& state, std::size_t records)
{
    state.counters["records"] = static_cast<double>(records);
    // Seconds per record, shown in the time units of the report.
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The start-up scan: every record offset, reading nothing but length words.
void BM_Scan(benchmark::State& state)
{
    CatalogueFile file;
    if (!OpenCatalogue(file, state))
        return;
    std::size_t records = 0;
    for (auto _ : state) {
        records = 0;
        file.Scan([&records](std::uint32_t) { ++records; });
        benchmark::DoNotOptimize(records);
    }
    PerRecord(state, records);
}
BENCHMARK(BM_Scan)->UseRealTime()->Unit(benchmark::kMillisecond);

// ReadRecord of every record in file order, on a file opened once.
void BM_ReadEveryRecord(benchmark::State& state)
{
    CatalogueFile file;
    if (!OpenCatalogue(file, state))
        return;
    const std::vector<std::uint32_t> offsets = Offsets(file);
    Kniha book;
    std::size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        for (const std::uint32_t offset : offsets)
            decoded += file.ReadRecord(book, offset) != 0;
        benchmark::DoNotOptimize(decoded);
    }
    if (decoded != offsets.size())
        state.SkipWithError("a generated record did not decode");
    PerRecord(state, offsets.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
}
BENCHMARK(BM_ReadEveryRecord)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same from nothing, as a fresh start pays it: open (which maps the file),
// scan, and read every record.
void BM_OpenScanReadEveryRecord(benchmark::State& state)
{
    Kniha book;
    std::vector<std::uint32_t> offsets;
    std::uint64_t size = 0;
    std::size_t decoded = 0;
    for (auto _ : state) {
        CatalogueFile file;
        if (!OpenCatalogue(file, state))
            return;
        size = file.Size();
        offsets.clear();
        file.Scan([&offsets](std::uint32_t offset) { offsets.push_back(offset); });
        decoded = 0;
        for (const std::uint32_t offset : offsets)
            decoded += file.ReadRecord(book, offset) != 0;
        benchmark::DoNotOptimize(decoded);
    }
    if (decoded != offsets.size())
        state.SkipWithError("a generated record did not decode");
    PerRecord(state, offsets.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OpenScanReadEveryRecord)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: what `cat Knihy.dtb > /dev/null` does, open and read the
// whole file in 128 KiB reads.
void BM_ReadWholeFile128K(benchmark::State& state)
{
    std::vector<char> buffer(128 * 1024);
    std::uint64_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(CataloguePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("the catalogue cannot be opened");
            return;
        }
        total = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            total += static_cast<std::uint64_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_ReadWholeFile128K)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0)
            CataloguePath = argv[i] + 12;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (CataloguePath.empty()) {
        std::fputs("usage: knihy-bench-store --catalogue=PATH [benchmark flags]\n", stderr);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
