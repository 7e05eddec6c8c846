// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImportPreview.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace knihy::ui {

// What an import of a file would do, shown before anything is written: how
// many books it adds and how many rows it leaves out, each row left out with
// its line and reason, and the first books as they would be stored.
// "Importovať" (enabled only when there is a book to add) accepts the
// dialog, "Zrušiť" rejects it.
class ImportPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    // The rows of the table of books; the others are only counted.
    static constexpr int ShownBooks = 50;

    ImportPreviewDialog(const exchange::ImportPreview& preview, const QString& fileName,
                        QWidget* parent = nullptr);

private:
    void FillBooks(const exchange::ImportPreview& preview);

    QLabel* LabelSubor = nullptr;
    QLabel* LabelSuhrn = nullptr;
    QLabel* LabelPoznamky = nullptr;
    QLabel* LabelVynechane = nullptr;
    QPlainTextEdit* MemoVynechane = nullptr;
    QLabel* LabelKnihy = nullptr;
    QTableWidget* TableKnihy = nullptr;
    QPushButton* ButtonImportovat = nullptr;
    QPushButton* ButtonZrusit = nullptr;
};

} // namespace knihy::ui
