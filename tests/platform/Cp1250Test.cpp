// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1250.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>

using knihy::platform::Cp1250;

namespace {

// The code page's own definition, as ICU ships it, is the reference for the
// built-in table.
TEST(Cp1250, AgreesWithIcuForEveryAssignedByte)
{
    // ICU functions return at once when the status they are given already holds a failure, so it
    // has to start as U_ZERO_ERROR and is reset before each conversion below.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1250", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            continue; // unassigned in the code page
        const char byte = static_cast<char>(b);
        // Room for the one expected unit and for the zero that ICU puts after it.
        UChar unit[2] = {};
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(converter, unit, 2, &byte, 1, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ASSERT_EQ(n, 1);
        EXPECT_EQ(Cp1250::ToUnicode(static_cast<unsigned char>(b)), unit[0]) << "byte " << b;
    }
    ucnv_close(converter);
}

TEST(Cp1250, EveryByteSurvivesARoundTrip)
{
    // All 256 bytes go in, the five unassigned ones too: Decode has to give each of them a
    // character that Encode turns back into the same byte.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(Cp1250::Encode(Cp1250::Decode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Cp1250, SlovakTextEncodesToItsWindows1250Bytes)
{
    std::string bytes;
    ASSERT_TRUE(Cp1250::Encode(u"Ľudovít Štúr: Náuka reči slovenskej", bytes));
    EXPECT_EQ(bytes, "\xBCudov\xEDt \x8At\xFAr: N\xE1uka re\xE8i slovenskej");
}

TEST(Cp1250, RefusesCharactersTheCodePageCannotHold)
{
    std::string bytes;
    EXPECT_FALSE(Cp1250::Encode(u"Привет", bytes));
    EXPECT_FALSE(Cp1250::Encode(u"ñ", bytes)); // Spanish, not in the Central European page
    // The euro sign is U+20AC, so this asks about its direct neighbour U+20AD.
    EXPECT_FALSE(Cp1250::CanEncode(u'€' + 1));
    EXPECT_TRUE(Cp1250::CanEncode(u'€'));
    EXPECT_TRUE(Cp1250::CanEncode(u'ô'));
}

TEST(Cp1250, LowersEveryLetterOfTheCodePage)
{
    const std::u16string upper = u"ABCZÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽŚŹĄŁŃŐŰĆĘŞŢÖÜËÂÎĂ";
    const std::u16string lower = u"abczáäčďéěíĺľňóôŕřšťúůýžśźąłńőűćęşţöüëâîă";
    std::string text;
    std::string expected;
    ASSERT_TRUE(Cp1250::Encode(upper, text));
    ASSERT_TRUE(Cp1250::Encode(lower, expected));
    Cp1250::ToLower(text.data(), text.size());
    EXPECT_EQ(text, expected);

    // Lower-case letters, digits, punctuation and line breaks stay as they are.
    std::string other;
    // The × is byte D7, between the capitals Ö (D6) and Ř (D8). Adding 20 hex to the whole range
    // would turn it into ÷ (F7), so ToLower has to leave it out.
    ASSERT_TRUE(Cp1250::Encode(u"abc ß 019 .,;-\r\n€ § ×", other));
    const std::string before = other;
    Cp1250::ToLower(other.data(), other.size());
    EXPECT_EQ(other, before);
}

} // namespace
