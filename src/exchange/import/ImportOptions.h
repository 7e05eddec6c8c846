// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CatalogueFile.h"
#include "ImportPreview.h"

#include <string>

namespace knihy::exchange {

// What one run of knihy-import is asked to do.
struct ImportOptions
{
    ImportFormat format = ImportFormat::Csv;
    bool dryRun = false;
    bool allowDuplicates = false;
    std::string input;
    std::string catalogue = knihy::catalogue::CatalogueFile::DefaultName;
};

} // namespace knihy::exchange
