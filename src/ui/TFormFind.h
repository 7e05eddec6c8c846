#pragma once

#include <QWidget>

class QButtonGroup;
class QCloseEvent;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace knihy::ui {

class TMainForm;

// The find dialog: a small window of its own, beside the main window rather
// than over it, that moves the book list's selection to the next book whose
// chosen field contains a piece of text, ignoring letter case. The search
// starts after the selected book and wraps around; with no match the dialog
// beeps and changes nothing. It holds no data: the text, the field and the
// button's state live in its controls and persist while it is hidden.
class TFormFind final : public QWidget
{
    Q_OBJECT

public:
    explicit TFormFind(TMainForm& mainForm);
    ~TFormFind() override;

    QLabel* Label = nullptr;
    QLineEdit* EditFind = nullptr;
    QGroupBox* RadioGroupFind = nullptr;
    QPushButton* ButtonFind = nullptr;

    // The chosen field: 0 Autor, 1 Názov, 2 Vydavateľstvo, 3 Kľučové slová, 4 Anotácia.
    int ItemIndex() const;
    void SetItemIndex(int index);

    void EditFindEnter();
    void EditFindChange();
    void EditFindExit();
    // Find next: selects, focuses and shows the next matching book, or beeps.
    void ButtonFindClick();
    // Gives back the main window's "Nová kniha" and "Vyhľadať...".
    void FormClose();
    void FormShow();
    void RadioGroupFindClick(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateButton();

    TMainForm& mainForm_;
    QButtonGroup* radioButtons_ = nullptr;
};

// The one find dialog, created hidden after the main window.
extern TFormFind* FormFind;

} // namespace knihy::ui
