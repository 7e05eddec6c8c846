// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "SortColumn.h"

#include <cstdint>
#include <optional>
#include <string>

namespace knihy::exchange {

enum class ExportFormat
{
    Csv,
    Html,
    Json
};

// What one run of the export is asked to do.
struct ExportOptions
{
    ExportFormat format = ExportFormat::Csv;
    // The list column whose order the books are written in, as the window
    // numbers them: 0 author, 1 title, 2 publisher, 3 sub-area, 4 year.
    index::SortColumn sortColumn = index::SortColumn::Autor;
    // Standard output when empty.
    std::optional<std::string> output;
    std::string catalogue = knihy::catalogue::CatalogueFile::DefaultName;
};

} // namespace knihy::exchange
