// SPDX-License-Identifier: GPL-3.0-or-later
#include "lending/LoanFailureText.h"

namespace knihy::ui {

QString LoanFailureText::Of(lending::LoanStatus status)
{
    using lending::LoanStatus;
    switch (status) {
    case LoanStatus::Ok:
        return {};
    case LoanStatus::NotOpen:
        return QStringLiteral("Súbor výpožičiek nie je otvorený na zápis, zmena sa neuložila.");
    case LoanStatus::InvalidText:
        return QStringLiteral("Meno musí byť vyplnené a texty nesmú byť príliš dlhé ani "
                              "obsahovať riadiace znaky.");
    case LoanStatus::UnknownBorrower:
        return QStringLiteral("Taký čitateľ v zozname nie je.");
    case LoanStatus::ForgottenBorrower:
        return QStringLiteral("Čitateľ bol zabudnutý, nič ďalšie sa o ňom neukladá.");
    case LoanStatus::HasOpenLoans:
        return QStringLiteral("Čitateľ má ešte požičanú knihu: najprv ju musí vrátiť.");
    case LoanStatus::BookNotListed:
        return QStringLiteral("Kniha už nie je v zozname kníh.");
    case LoanStatus::BookLent:
        return QStringLiteral("Kniha je už požičaná.");
    case LoanStatus::UnknownLoan:
        return QStringLiteral("Výpožička už bola vrátená.");
    case LoanStatus::InvalidDate:
        return QStringLiteral("Dátum nie je platný: vrátiť sa nedá skôr, ako sa požičalo, a "
                              "lehota je 1 až 366 dní.");
    case LoanStatus::FileChanged:
        return QStringLiteral("Súbor výpožičiek zmenil iný program. Zmena sa neuložila; "
                              "zatvorte program a otvorte ho znova.");
    case LoanStatus::WriteFailed:
    case LoanStatus::SyncFailed:
        return QStringLiteral("Do súboru výpožičiek sa nedá zapisovať (plný disk alebo chyba "
                              "disku). Zmena sa neuložila.");
    case LoanStatus::EraseFailed:
        return QStringLiteral("Čitateľ je zabudnutý, ale jeho údaje sa zo súboru nepodarilo "
                              "vymazať. Vymažú sa pri ďalšom spustení programu.");
    }
    return {};
}

} // namespace knihy::ui
