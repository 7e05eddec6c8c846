// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-load-peak: the start-up load of a catalogue as a whole program, and
// the memory it took.
//
//   knihy-load-peak PATH [ORDER_CACHE_FOLDER]
//
// With a folder, the load keeps its order there for the next start, or
// takes the order an earlier start kept, as the program does with the user's
// cache folder; the size of the order's file is printed too.
// Prints the number of books, the time of the load, the index's bytes per
// book, and from /proc/self/status the peak resident memory (VmHWM) with the
// resident memory after the load split into anonymous memory and the mapped
// data file (RssAnon, RssFile). Exits with 1 when the load fails.

#include "BookShelf.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void PrintStatusLines()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        for (const char* key : {"VmHWM:", "VmRSS:", "RssAnon:", "RssFile:", "VmStk:"}) {
            if (line.rfind(key, 0) == 0)
                std::printf("%s\n", line.c_str());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: knihy-load-peak PATH [ORDER_CACHE_FOLDER]\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    knihy::index::BookShelf catalogue;
    if (argc == 3)
        catalogue.KeepStartOrderIn(argv[2]);
    if (catalogue.Load(argv[1]) != knihy::catalogue::OpenStatus::Ok) {
        std::fprintf(stderr, "knihy-load-peak: %s cannot be loaded\n", argv[1]);
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const int books = catalogue.Count();
    std::printf("books: %d\n", books);
    std::printf("load_seconds: %.3f\n", took.count());
    std::printf("reads: %llu\n", static_cast<unsigned long long>(catalogue.File().ReadCount()));
    std::printf("index_bytes_per_book: %.2f\n",
                books > 0 ? static_cast<double>(catalogue.Index().MemoryUsed()) / books : 0.0);
    PrintStatusLines();
    if (argc == 3) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(argv[2], error))
            std::printf("order_cache_bytes: %llu\n",
                        static_cast<unsigned long long>(entry.file_size(error)));
    }
    return 0;
}
