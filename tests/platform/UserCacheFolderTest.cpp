// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps what it can make again: the user's cache folder,
// never the catalogue's.

#include "UserCacheFolder.h"

#include "UserCatalogueFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using knihy::platform::UserCacheFolder;

namespace {

#ifdef _WIN32
// Checks which folder UserCacheFolder::Path gives, with a different half compiled per platform. On
// Windows the folder must lie directly in the one LOCALAPPDATA names and differ from the
// catalogue's. Elsewhere a table of XDG_CACHE_HOME and HOME values is put into the process
// environment one row at a time, and Path is asked after each. The fixture saves both variables
// before the test body and restores them afterwards, since the environment is shared by the whole
// process.
TEST(UserCacheFolder, IsTheProgramsFolderInTheLocalApplicationData)
{
    const std::filesystem::path folder = UserCacheFolder::Path();
    EXPECT_EQ(folder.filename().wstring(), L"Datab\u00e1za kn\u00edh");
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(folder.parent_path(), local));
    EXPECT_NE(folder, knihy::platform::UserCatalogueFolder::Path());
}
#else
class UserCacheFolderTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Restore("XDG_CACHE_HOME", cache_);
        Restore("HOME", home_);
    }
    static std::optional<std::string> Get(const char* name)
    {
        // The text is copied because a later setenv or unsetenv may invalidate the pointer getenv
        // returned.
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // An empty optional removes the variable, while an empty string sets it to nothing; the table
    // needs both states, so the test also uses this to set its rows.
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // These initialisers run when the fixture is constructed, before the test changes either
    // variable.
    std::optional<std::string> cache_ = Get("XDG_CACHE_HOME");
    std::optional<std::string> home_ = Get("HOME");
};

// An absolute XDG_CACHE_HOME wins. Unset, empty or relative, it gives way to .cache under HOME,
// and if HOME is relative too, the path is empty.
TEST_F(UserCacheFolderTest, FollowsXdgCacheHomeThenHome)
{
    const struct
    {
        const char* cache; // null: unset
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/cache/u", "/home/u", "/var/cache/u/databaza-knih"},
        {nullptr, "/home/u", "/home/u/.cache/databaza-knih"},
        {"", "/home/u", "/home/u/.cache/databaza-knih"},
        // A relative XDG_CACHE_HOME is ignored.
        {"cache", "/home/u", "/home/u/.cache/databaza-knih"},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases) {
        Restore("XDG_CACHE_HOME", c.cache ? std::optional<std::string>(c.cache) : std::nullopt);
        Restore("HOME", std::string(c.home));
        EXPECT_EQ(UserCacheFolder::Path(), std::filesystem::path(c.folder))
            << (c.cache ? c.cache : "(unset)") << ", " << c.home;
    }
}
#endif

} // namespace
