// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/NewBookInput.h"

#include "CategoryNames.h"
#include "Kniha.h"
#include "StrToIntDef.h"
#include "WholePrice.h"
#include "support/StoredText.h"

#include <cstdint>
#include <string>

namespace knihy::ui {

using catalogue::CategoryNames;

bool NewBookInput::IsNumber(const QString& text)
{
    std::string bytes;
    // The conversion works on bytes, so a text the code page cannot hold is refused here, as an
    // empty one is.
    if (text.isEmpty() || !StoredText::Encode(text, bytes))
        return false;
    // Only -1 stands for failure, so "0" is accepted as a number.
    return platform::StrToIntDef(bytes, -1) != -1;
}

bool NewBookInput::IsComplete() const
{
    // Item 0 is a valid choice; only -1 means none. Whether the texts can be stored is tested only
    // for the three numbers, so a complete input can still make CopyTo return false.
    return !autor.isEmpty() && !nazov.isEmpty() && !vydavatel.isEmpty() && IsNumber(rok) &&
           IsNumber(strany) && IsNumber(cena) && oblastItem != -1 && podoblastItem != -1 &&
           !kluce.isEmpty() && !anotacia.isEmpty();
}

bool NewBookInput::CopyTo(catalogue::Kniha& book) const
{
    std::string autorBytes, nazovBytes, vydavatelBytes, rokBytes, stranyBytes, cenaBytes,
        kluceBytes, anotaciaBytes;
    // Everything is encoded into locals before the first setter runs, so a failure at any text
    // leaves the book as it was. The chain stops at the first text that fails.
    const bool encoded =
        StoredText::Encode(autor, autorBytes) && StoredText::Encode(nazov, nazovBytes) &&
        StoredText::Encode(vydavatel, vydavatelBytes) && StoredText::Encode(rok, rokBytes) &&
        StoredText::Encode(strany, stranyBytes) && StoredText::Encode(cena, cenaBytes) &&
        StoredText::Encode(kluce, kluceBytes) && StoredText::Encode(anotacia, anotaciaBytes);
    if (!encoded)
        return false;

    book.SetAutor(autorBytes);
    book.SetNazov(nazovBytes);
    book.SetVydavatel(vydavatelBytes);
    // The default here is 0, not the -1 of IsNumber: without an IsComplete test first, a text that
    // is no number would be stored as 0.
    book.SetRok(platform::StrToIntDef(rokBytes, 0));
    book.SetStrany(platform::StrToIntDef(stranyBytes, 0));
    book.SetCena(static_cast<float>(platform::StrToIntDef(cenaBytes, 0)));
    book.SetOblast(static_cast<std::int8_t>(oblastItem));
    // The list item is not the stored code: item 1 becomes code 4, while item 0 stays 0.
    book.SetPodoblast(CategoryNames::SubAreaCodeOfItem(podoblastItem));
    book.SetKluce(kluceBytes);
    book.SetAnotacia(anotaciaBytes);
    return true;
}

NewBookInput NewBookInput::From(const catalogue::Kniha& book)
{
    NewBookInput input;
    input.autor = StoredText::Decode(book.GetAutor());
    input.nazov = StoredText::Decode(book.GetNazov());
    input.vydavatel = StoredText::Decode(book.GetVydavatel());
    input.rok = QString::number(book.GetRok());
    input.strany = QString::number(book.GetStrany());
    // The price is put back as a whole number because CopyTo reads the field with an integer
    // conversion.
    input.cena = QString::number(catalogue::WholePrice(book.GetCena()));
    const int oblast = book.GetOblast();
    // The area code is used directly as the list index, so one outside AreaItems has to become -1
    // rather than select a missing item.
    input.oblastItem =
        oblast >= 0 && oblast < static_cast<int>(CategoryNames::AreaItems.size()) ? oblast : -1;
    const int podoblast = book.GetPodoblast();
    input.podoblastItem = CategoryNames::SubAreaItemOfCode(podoblast);
    input.kluce = StoredText::Decode(book.GetKluce());
    input.anotacia = StoredText::Decode(book.GetAnotacia());
    return input;
}

} // namespace knihy::ui
