// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace knihy::lending {
struct ClassList;
}

namespace knihy::ui {

// What importing a class list would do, before anything is written: how
// many borrowers it adds, how many rows it skips as already registered, and
// every row it leaves out with the reason. "Pridať" (the default when there
// is anyone to add) registers them all at once; "Zrušiť" and Escape nothing.
class ClassListPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    ClassListPreviewDialog(const lending::ClassList& list, const QString& fileName,
                           QWidget* parent = nullptr);

private:
    QLabel* LabelSuhrn = nullptr;
    QLabel* LabelVynechane = nullptr;
    QListWidget* ListVynechane = nullptr;
    QPushButton* ButtonPridat = nullptr;
    QPushButton* ButtonZrusit = nullptr;
};

} // namespace knihy::ui
