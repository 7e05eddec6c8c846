// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/TabSheet.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace knihy::ui {

class MemoEdit;
struct NewBookInput;

// The new-book page: the fields of a book, "Pridať" and "Zrušiť". The focused
// field is tinted, and "Pridať" is enabled exactly while the page holds a
// complete book. The page stores nothing itself: it asks its window to, and
// Escape that no control takes asks to cancel, as "Zrušiť" does.
//
// The same page corrects a stored book: then its caption is "Oprava knihy"
// and its action button says "Uložiť", with the same completeness check.
class NewBookPage final : public TabSheet
{
    Q_OBJECT

public:
    explicit NewBookPage(QWidget* parent = nullptr);

    // What the page is open for.
    enum class Purpose
    {
        Adding,    // a new book: "Nová kniha", "Pridať"
        Correcting // a stored book: "Oprava knihy", "Uložiť"
    };
    // Sets the action button's text and what the page tells a screen
    // reader; the window shows Caption() on the page's tab.
    void SetPurpose(Purpose purpose);
    Purpose CurrentPurpose() const noexcept { return purpose_; }
    QString Caption() const;

    // What the page holds, and whether that is a complete book.
    NewBookInput NewBook() const;
    bool IsNewBookValid() const;
    // Empties the texts and chooses the empty item of each list.
    void Clear();
    // Puts `input` into the fields, as if typed and chosen.
    void Fill(const NewBookInput& input);
    // Puts the focus in the first field.
    void FocusFirstField();
    // Grows the controls as far as the style needs to show them whole, the
    // captions staying level with their fields. Returns the size the page
    // needs; the window makes it the page's least.
    QSize FitToStyle();

signals:
    // "Pridať" (or "Uložiť") was pressed.
    void AddRequested();
    // "Zrušiť" was pressed, or Escape that no control took.
    void CancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditNovaEnter(QWidget* sender);
    void EditNovaExit(QWidget* sender);
    void EditNovaChange();
    void ButtonPridatClick();
    void ButtonZrusitClick();
    bool IsInputControl(const QObject* object) const;

    // In tab order.
    QLineEdit* EditAutor = nullptr;
    QLineEdit* EditNazov = nullptr;
    QLineEdit* EditVydavatel = nullptr;
    QLineEdit* EditRok = nullptr;
    QLineEdit* EditStrany = nullptr;
    QLineEdit* EditCena = nullptr;
    QComboBox* ComboBoxOblast = nullptr;
    QComboBox* ComboBoxPodoblast = nullptr;
    MemoEdit* MemoKluce = nullptr;
    MemoEdit* MemoAnotacia = nullptr;
    QPushButton* ButtonPridat = nullptr;
    QPushButton* ButtonZrusit = nullptr;
    // The ten input controls, in tab order.
    std::array<QWidget*, 10> inputControls_{};
    // The captions on the same line as the field they name, left of it.
    std::vector<std::pair<QLabel*, QWidget*>> besideCaptions_;
    Purpose purpose_ = Purpose::Adding;
};

} // namespace knihy::ui
