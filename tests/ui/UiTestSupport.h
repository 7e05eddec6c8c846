// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Application.h"
#include "widgets/BookListView.h"
#include "widgets/MemoEdit.h"
#include "widgets/PageControlWidget.h"
#include "widgets/TabSheet.h"

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMetaType>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <memory>
#include <vector>

namespace knihy::ui {
class TMainForm;
}

namespace knihy::ui::test {

// One book as a test writes it: texts as the user sees them.
struct Book
{
    QString autor;
    QString nazov;
    QString vydavatel;
    std::int32_t rok = 0;
    std::int32_t strany = 0;
    std::int32_t cena = 0;
    std::int8_t oblast = 0;
    std::int8_t podoblast = 0;
    QString kluce;
    QString anotacia;
};

// A fresh temporary directory that is the current directory for the object's
// life, where the program looks for its data file.
class CatalogueDirectory final
{
public:
    CatalogueDirectory();
    ~CatalogueDirectory();
    CatalogueDirectory(const CatalogueDirectory&) = delete;
    CatalogueDirectory& operator=(const CatalogueDirectory&) = delete;

    bool IsValid() const { return directory_.isValid(); }
    QString DataFile() const;
    // Writes a data file holding `books` in this order, through the store's
    // own append.
    bool Write(const std::vector<Book>& books) const;
    QByteArray Bytes() const;
    void WriteBytes(const QByteArray& bytes) const;
    // Every file in the directory.
    QStringList Files() const;

private:
    QString previous_;
    QTemporaryDir directory_;
};

// Shows `window` and waits until it is the active window, so that focus
// changes reach its widgets.
[[nodiscard]] bool ShowActive(QWidget& window);

// The control of `window` named `name`, as the windows name their controls
// for the tests and the accessibility tools. A name that is missing, or names
// a control of another kind, ends the test program saying which: no test can
// go on without the control it drives.
template <typename Control>
Control* Named(const QObject& window, const char* name)
{
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               Control::staticMetaObject.className(), name);
    return control;
}

// A main window on the current directory's catalogue, shown and active.
std::unique_ptr<TMainForm> OpenMainForm();

// Types `text` into the focused widget of `widget`'s window one character at
// a time, the way a keyboard delivers it (characters outside Latin-1 too).
void Type(QWidget* widget, const QString& text);

// The names of a few books, not in author order in the file.
std::vector<Book> SampleBooks();

// The authors of SampleBooks() in the order of each list column.
extern const QStringList ByAutor;
extern const QStringList ByNazov;
extern const QStringList ByVydavatel;
extern const QStringList ByPodoblast;
extern const QStringList ByRok;

// The texts of one column of the book list, top to bottom.
QStringList Column(const TMainForm& form, int column);
// The rows of the book list that are selected.
QList<int> SelectedRows(const TMainForm& form);
// The book list's pixels as the window last painted them: what the user
// sees, not a fresh rendering of the list. Whatever a change asked to
// repaint is painted before the pixels are taken.
QImage ShownList(const TMainForm& form);
// A point inside `row` of the book list, in its viewport.
QPoint RowPoint(const TMainForm& form, int row);
// Clicks the middle of a column's header, as a person does to sort by it.
void ClickHeader(const TMainForm& form, int column);

// Whether a screen reader is told, both ways, that `caption` labels `control`:
// the control is labelled by the caption and the caption is its label.
bool LabelledBy(QObject* control, QObject* caption);

// Whether a field shows the tint of the focused field.
bool Tinted(const QWidget* control);

} // namespace knihy::ui::test

Q_DECLARE_METATYPE(knihy::ui::test::Book)

// A test program on the program's own application object.
#define KNIHY_UI_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        knihy::ui::Application application(argc, argv);                                            \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        application.SetTitle(QStringLiteral("Databáza kníh"));                                     \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
