// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LoanFailureText.h"

namespace knihy::ui {

using lending::LoanOpenStatus;
using lending::LoanStatus;

// Puts the text together from the kind of failure, the quoted path and a shared ending; Ok gives
// an empty string.
QString LoanFailureText::Open(LoanOpenStatus status, const QString& path)
{
    // The path is joined with + and not put in by arg(), so a percent sign in a folder's name
    // stays as it is.
    const QString file = QStringLiteral("„") + path + QStringLiteral("“");
    // Ends the text of each failure: books can still be viewed and edited, only lending and
    // returning stop.
    const QString after =
        QStringLiteral("\n\nKnihy môžete prezerať a upravovať, ale kým sa súbor nedá "
                       "použiť, nedajú sa požičiavať ani vracať.");
    // There is no default label, so a compiler that checks switches over enums can point out a
    // status added later without a text.
    switch (status) {
    case LoanOpenStatus::Ok:
        return {};
    case LoanOpenStatus::OpenFailed:
        return QStringLiteral("Súbor výpožičiek ") + file +
               QStringLiteral(" sa nepodarilo otvoriť. Možno ho práve používa iná kópia "
                              "programu, alebo do priečinka nemáte prístup.") +
               after;
    case LoanOpenStatus::NotLoans:
        return QStringLiteral("Súbor ") + file +
               QStringLiteral(" nie je súbor výpožičiek tohto programu alebo je poškodený. "
                              "Program ho nezmenil.") +
               after;
    case LoanOpenStatus::LaterVersion:
        return QStringLiteral("Súbor výpožičiek ") + file +
               QStringLiteral(" zapísala novšia verzia programu. Táto verzia ho nevie čítať a "
                              "nechala ho tak, ako bol.") +
               after;
    case LoanOpenStatus::TooLarge:
        return QStringLiteral("Súbor výpožičiek ") + file +
               QStringLiteral(" je príliš veľký na to, aby ho program mohol načítať. "
                              "Program ho nezmenil.") +
               after;
    }
    // Reached only by a value outside the cases above; the caller then gets an empty text, the
    // same as for Ok.
    return {};
}

// Maps the status of a refused or failed change to one finished text. It needs no path, and Ok
// gives an empty string, so callers ask for the text only after checking that the change failed.
QString LoanFailureText::Change(LoanStatus status)
{
    switch (status) {
    case LoanStatus::Ok:
        return {};
    case LoanStatus::NotOpen:
        return QStringLiteral("Súbor výpožičiek nie je otvorený: výpožičky sa nedajú meniť.");
    // The status does not say which field was wrong, so the one text names all three and the rule
    // that the name must not be empty.
    case LoanStatus::InvalidText:
        return QStringLiteral("Meno, trieda alebo poznámka čitateľa je príliš dlhá alebo "
                              "obsahuje nedovolené znaky. Meno nesmie byť prázdne.");
    case LoanStatus::UnknownBorrower:
        return QStringLiteral("Taký čitateľ nie je v zozname čitateľov.");
    case LoanStatus::ForgottenBorrower:
        return QStringLiteral("Tento čitateľ bol zabudnutý: nedá sa mu nič požičať ani zmeniť.");
    case LoanStatus::HasOpenLoans:
        return QStringLiteral("Čitateľ má ešte požičané knihy.");
    case LoanStatus::BookNotListed:
        return QStringLiteral("Táto kniha už nie je v zozname kníh.");
    case LoanStatus::BookLent:
        return QStringLiteral("Kniha je už požičaná.");
    // One status stands for two situations, an unknown loan and a book already returned, and the
    // text names both.
    case LoanStatus::UnknownLoan:
        return QStringLiteral("Taká výpožička nie je, alebo kniha je už vrátená.");
    case LoanStatus::InvalidDate:
        return QStringLiteral("Dátum vrátenia nesmie byť skôr ako dátum požičania.");
    case LoanStatus::FileChanged:
        return QStringLiteral("Súbor výpožičiek medzitým zmenil iný program. Nič sa nezapísalo; "
                              "spustite program znova.");
    case LoanStatus::FileFull:
        return QStringLiteral("Súbor výpožičiek by bol väčší, ako program dovoľuje. "
                              "Nič sa nezapísalo.");
    // Both failures share one text, as the user is told the same thing for either: nothing was
    // changed.
    case LoanStatus::WriteFailed:
    case LoanStatus::SyncFailed:
        return QStringLiteral("Do súboru výpožičiek sa nepodarilo zapisovať (napríklad je plný "
                              "disk). Nič sa nezmenilo.");
    // Unlike the other failures, this one tells of a change that did take place: the borrower is
    // forgotten, and only erasing the data from the file is left for a later start.
    case LoanStatus::EraseFailed:
        return QStringLiteral("Čitateľ je zabudnutý, ale jeho údaje sa zo súboru nepodarilo "
                              "vymazať; program to skúsi znova pri ďalšom spustení.");
    }
    return {};
}

} // namespace knihy::ui
