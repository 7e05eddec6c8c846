// SPDX-License-Identifier: GPL-3.0-or-later
// "Is this the catalogue itself?": the one check the export, the import and
// the backup ask before they write.
#include "FileIdentity.h"

#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using knihy::platform::FileIdentity;
using knihy::test::TemporaryDirectory;

namespace {

TEST(FileIdentity, SamePathOnlyForTwoNamesOfOneExistingFile)
{
    TemporaryDirectory dir;
    const std::string catalogue = dir.File("Knihy.dtb");
    const std::string other = dir.File("ine.dtb");
    knihy::test::WriteBytes(catalogue, "KNIHY");
    knihy::test::WriteBytes(other, "KNIHY");
    std::filesystem::create_hard_link(catalogue, dir.File("odkaz.dtb"));

    struct Case
    {
        std::string first;
        std::string second;
        bool same;
    };
    const Case cases[] = {
        {catalogue, catalogue, true},
        {catalogue, dir.File("odkaz.dtb"), true},
        {catalogue, dir.File("./Knihy.dtb"), true},
        {catalogue, other, false},
        // Two missing files are not one file: nothing would be overwritten.
        {dir.File("chyba.dtb"), dir.File("chyba.dtb"), false},
        {catalogue, dir.File("chyba.dtb"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileIdentity::SamePath(c.first, c.second), c.same) << c.first << " " << c.second;
    EXPECT_FALSE(FileIdentity::Same(std::nullopt, std::nullopt));
}

} // namespace
