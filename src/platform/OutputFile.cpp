// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <string>

namespace knihy::platform {
namespace {

// One value is enough, so message ignores its argument; default_error_condition makes the error
// compare equal to file_exists.
class HeldFileCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "knihy.output"; }
    std::string message(int) const override
    {
        return "the file is open in this program and is not replaced";
    }
    std::error_condition default_error_condition(int) const noexcept override
    {
        return std::errc::file_exists;
    }
};

} // namespace

std::error_code OutputFile::HeldFileError() noexcept
{
    // An error_code keeps a pointer to its category and compares by its address, so one object
    // serves every call.
    static const HeldFileCategory category;
    return {1, category};
}

} // namespace knihy::platform
