// SPDX-License-Identifier: GPL-3.0-or-later
// The "Výpožičky" window itself on a generated catalogue and loans file:
// made, shown and narrowed to a class by its field, beside the reference of
// the same run, the rows it shows made without a window.
//
//   QT_QPA_PLATFORM=offscreen knihy-bench-loans-window --catalogue=PATH --loans=PATH
//                       [Google Benchmark flags]

#include "BookShelf.h"
#include "CalendarDay.h"
#include "LoanDesk.h"
#include "OpenLoanRows.h"
#include "lending/LoansWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using knihy::catalogue::OpenStatus;
using knihy::index::BookShelf;
using knihy::lending::LoanDesk;
using knihy::lending::LoanOpenStatus;

std::string CataloguePath;
std::string LoansPath;
// The generator's loans run up to about this day; counted on it, many are overdue.
const std::int32_t Today = knihy::lending::CalendarDay::FromDate(2026, 6, 30);

BookShelf& Shelf()
{
    static BookShelf shelf;
    static const bool loaded = shelf.Load(CataloguePath) == OpenStatus::Ok;
    if (!loaded)
        std::abort();
    return shelf;
}

// The reference: the loans file opened and every open loan's row made.
void BM_OpenLoanRows(benchmark::State& state)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        LoanDesk desk;
        if (desk.OpenReadOnly(LoansPath) != LoanOpenStatus::Ok) {
            state.SkipWithError("the loans cannot be opened");
            return;
        }
        rows = knihy::lending::OpenLoanRows::Of(desk, Shelf().File(), Today).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenLoanRows)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The window: the loans file opened, the window made and shown, a class
// typed into its field and the narrowed list painted.
void BM_LoansWindowOpenNarrowed(benchmark::State& state)
{
    int shown = 0;
    for (auto _ : state) {
        LoanDesk desk;
        if (desk.OpenReadOnly(LoansPath) != LoanOpenStatus::Ok) {
            state.SkipWithError("the loans cannot be opened");
            return;
        }
        knihy::ui::LoansWindow window(desk, Shelf().File(), Today);
        window.show();
        QApplication::processEvents();
        window.findChild<QLineEdit*>(QStringLiteral("EditFiltr"))->setText(QStringLiteral("5.B"));
        QApplication::processEvents();
        shown = window.ShownCount();
    }
    state.counters["rows"] = static_cast<double>(shown);
}
BENCHMARK(BM_LoansWindowOpenNarrowed)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--catalogue=", 12) == 0)
            CataloguePath = argv[i] + 12;
        else if (std::strncmp(argv[i], "--loans=", 8) == 0)
            LoansPath = argv[i] + 8;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || CataloguePath.empty() ||
        LoansPath.empty()) {
        std::fprintf(stderr, "usage: knihy-bench-loans-window --catalogue=PATH --loans=PATH\n");
        return 2;
    }
    Shelf(); // loaded before any benchmark, not inside the first one
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
