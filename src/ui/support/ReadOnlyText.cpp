// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReadOnlyText.h"

namespace knihy::ui {
namespace {

// Builds the Slovak notices for files that could be opened only for reading. Why turns the refusal
// into a clause, and Catalogue and Loans each place it between the file's path and the list of
// what still works and what does not.
QString Why(platform::WriteRefusal refusal)
{
    if (refusal == platform::WriteRefusal::ReadOnlyMedium)
        return QStringLiteral("je na médiu, na ktoré sa nedá zapisovať (napríklad na CD alebo na "
                              "disku chránenom proti zápisu)");
    // Every refusal other than ReadOnlyMedium gets this wording.
    return QStringLiteral("súbor je len na čítanie alebo doň nemáte právo zapisovať");
}

} // namespace

QString ReadOnlyText::Catalogue(platform::WriteRefusal refusal, const QString& path)
{
    // The path is joined on rather than filled in with arg, so a "%1" in a folder name stays as it
    // is.
    return QStringLiteral("Databázu „") + path + QStringLiteral("“ možno iba čítať: ") +
           Why(refusal) +
           QStringLiteral(".\n\nKnihy môžete prezerať, vyhľadávať, exportovať a zálohovať, ale "
                          "nedajú sa pridávať, opravovať, mazať, obnovovať ani importovať a "
                          "nedajú sa ani požičiavať.");
}

QString ReadOnlyText::Loans(platform::WriteRefusal refusal, const QString& path)
{
    return QStringLiteral("Súbor výpožičiek „") + path + QStringLiteral("“ možno iba čítať: ") +
           Why(refusal) +
           QStringLiteral(".\n\nVýpožičky a čitateľov môžete prezerať, vytlačiť a uložiť ako "
                          "CSV, ale knihy sa nedajú požičiavať ani vracať a čitatelia sa nedajú "
                          "meniť.");
}

} // namespace knihy::ui
