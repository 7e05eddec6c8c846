// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SearchField.h"

#include <QDialog>

class QButtonGroup;
class QCloseEvent;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace knihy::ui {

// The find dialog: a small window of its own, beside the main window rather
// than over it, that moves the book list's selection to the next book whose
// chosen field contains a piece of text, ignoring letter case. The search
// starts after the selected book and wraps around; with no match there is a
// beep and nothing changes. It holds no data: the text, the field and the
// button's state live in its controls and persist while it is hidden.
//
// The dialog does no search itself and knows no other window: it asks for a
// find and tells of a chosen field and of its closing through its signals,
// and the window that opens it does the work.
//
// It is a dialog, so that screen readers present it as one, but never a
// modal one; Escape closes it as its close box does.
class TFormFind final : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFind(QWidget* parent = nullptr);

    // The chosen item: 0 Autor, 1 Názov, 2 Vydavateľstvo, 3 Kľučové slová,
    // 4 Anotácia, the order of the search's fields.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Escape: closes the dialog as its close box does.
    void reject() override;

signals:
    // "Nájdi" was pressed: find the next book whose `field` contains `text`,
    // ignoring letter case.
    void FindRequested(const QString& text, index::SearchField field);
    // Another field was chosen to search in.
    void FieldChosen(index::SearchField field);
    // The dialog was closed; it is only hidden and keeps its state.
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EditFindEnter();
    void EditFindChange();
    void EditFindExit();
    // Find next: asks for the next book whose chosen field holds the text.
    void ButtonFindClick();
    // Tells that the dialog has closed.
    void FormClose();
    void FormShow();
    void RadioGroupFindClick(int index);
    void UpdateButton();

    // The controls, each named after its member (tests find them by name).
    QLabel* Label = nullptr;
    QLineEdit* EditFind = nullptr;
    QGroupBox* RadioGroupFind = nullptr;
    QPushButton* ButtonFind = nullptr;

    QButtonGroup* radioButtons_ = nullptr;
};

} // namespace knihy::ui
