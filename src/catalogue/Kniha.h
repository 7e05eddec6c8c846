// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BookCategories.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace knihy::catalogue {

// One book in memory: ten fields with one read and one write accessor each.
// Texts are Windows-1250 bytes. The record owns its texts: a getter hands out a
// read-only reference that a caller copies to change, and a setter stores its
// own copy, so the caller's text and the stored one never change each other.
// Only the two code setters check what they are given.
class Kniha final
{
public:
    Kniha() = default;
    // A record is never copied or assigned as a whole: a reader keeps one
    // and refills it field by field (CatalogueFile::ReadRecord), so that its
    // texts keep their storage from book to book.
    Kniha(const Kniha&) = delete;
    Kniha& operator=(const Kniha&) = delete;

    const std::string& GetAutor() const noexcept { return Autor; }
    void SetAutor(std::string_view value) { Autor.assign(value); }
    const std::string& GetNazov() const noexcept { return Nazov; }
    void SetNazov(std::string_view value) { Nazov.assign(value); }
    const std::string& GetVydavatel() const noexcept { return Vydavatel; }
    void SetVydavatel(std::string_view value) { Vydavatel.assign(value); }

    std::int32_t GetRok() const noexcept { return Rok; }
    void SetRok(std::int32_t value) noexcept { Rok = value; }
    std::int32_t GetStrany() const noexcept { return Strany; }
    void SetStrany(std::int32_t value) noexcept { Strany = value; }
    float GetCena() const noexcept { return Cena; }
    void SetCena(float value) noexcept { Cena = value; }

    std::int8_t GetOblast() const noexcept { return Oblast; }
    // Stores `value` when it is below 4 (negative values included), else 0.
    void SetOblast(std::int8_t value) noexcept
    {
        Oblast = BookCategories::KeepsAreaCode(value) ? value : std::int8_t{0};
    }
    std::int8_t GetPodoblast() const noexcept { return Podoblast; }
    // Stores `value` when it lies in 4 to 12, else 0.
    void SetPodoblast(std::int8_t value) noexcept
    {
        Podoblast = BookCategories::KeepsSubAreaCode(value) ? value : std::int8_t{0};
    }

    const std::string& GetKluce() const noexcept { return Kluce; }
    void SetKluce(std::string_view value) { Kluce.assign(value); }
    const std::string& GetAnotacia() const noexcept { return Anotacia; }
    void SetAnotacia(std::string_view value) { Anotacia.assign(value); }

    // Empty texts and zero numbers, as a new record has: what a record that
    // cannot be decoded shows as.
    void Clear() noexcept;

private:
    std::string Autor;
    std::string Nazov;
    std::string Vydavatel;
    std::int32_t Rok = 0;
    std::int32_t Strany = 0;
    float Cena = 0.0F;
    std::int8_t Oblast = 0;
    std::int8_t Podoblast = 0;
    std::string Kluce;
    std::string Anotacia;
};

} // namespace knihy::catalogue
