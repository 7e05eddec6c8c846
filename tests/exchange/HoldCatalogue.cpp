// SPDX-License-Identifier: GPL-3.0-or-later
// knihy-hold-catalogue PATH: opens a catalogue exactly as the window does,
// with its lock, prints "held" and keeps it so until its standard input
// closes. Exit status 1 when the open fails, as it does while another
// program holds the file.

#include "CatalogueFile.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: knihy-hold-catalogue PATH\n", stderr);
        return 2;
    }
    knihy::catalogue::CatalogueFile file;
    if (file.Open(argv[1]) != knihy::catalogue::OpenStatus::Ok) {
        std::puts("refused");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char ignored = 0;
    while (::read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    return 0;
}
