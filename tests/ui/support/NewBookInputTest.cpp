// SPDX-License-Identifier: GPL-3.0-or-later
// The new-book page's input apart from its widgets: when it is a complete
// book, and the book it becomes.

#include "support/NewBookInput.h"

#include "Kniha.h"

#include <QtTest>

#include <cstdint>
#include <string>

using knihy::catalogue::Kniha;
using knihy::ui::NewBookInput;

namespace {

// A complete input, which each case then spoils in one field.
NewBookInput Complete()
{
    NewBookInput input;
    input.autor = QStringLiteral("Hronský, Jozef Cíger");
    input.nazov = QStringLiteral("Jozef Mak");
    input.vydavatel = QStringLiteral("Tatran");
    input.rok = QStringLiteral("1933");
    input.strany = QStringLiteral("210");
    input.cena = QStringLiteral("85");
    input.oblastItem = 1;
    input.podoblastItem = 8;
    input.kluce = QStringLiteral("román");
    input.anotacia = QStringLiteral("Príbeh človeka-milióna.");
    return input;
}

// The complete input with the numbers and items of the current row of
// bookFromInput's table, and keywords of two lines.
NewBookInput InputOfRow()
{
    // The values are fetched by column name from the current row, so this works only in a test
    // whose table has these five columns.
    QFETCH(QString, rok);
    QFETCH(QString, strany);
    QFETCH(QString, cena);
    QFETCH(int, oblastItem);
    QFETCH(int, podoblastItem);
    NewBookInput input = Complete();
    input.rok = rok;
    input.strany = strany;
    input.cena = cena;
    input.oblastItem = oblastItem;
    input.podoblastItem = podoblastItem;
    input.kluce = QStringLiteral("riadok\r\nďalší");
    return input;
}

void SetField(NewBookInput& input, const QString& field, const QString& value)
{
    // The pointers and the names below run in parallel: a field's position must be the same in
    // both lists.
    QString* const texts[] = {&input.autor,  &input.nazov, &input.vydavatel, &input.rok,
                              &input.strany, &input.cena,  &input.kluce,     &input.anotacia};
    const QStringList names = {"autor",  "nazov", "vydavatel", "rok",
                               "strany", "cena",  "kluce",     "anotacia"};
    // The two items are numbers and are converted from the table's text. Any other name must be in
    // the list above, since indexOf gives -1 for an unknown one and that would index outside the
    // array.
    if (field == "oblastItem")
        input.oblastItem = value.toInt();
    else if (field == "podoblastItem")
        input.podoblastItem = value.toInt();
    else
        *texts[names.indexOf(field)] = value;
}

} // namespace

// The completeness table spoils one field at a time. The table for the conversion serves two
// tests: one checks the book an input becomes, the other takes that book back to an input and on
// to a second book.
class NewBookInputTest : public QObject
{
    Q_OBJECT

private slots:
    void completeness_data();
    void completeness();
    void bookFromInput_data();
    void bookFromInput();
    void textTheFileCannotHoldLeavesTheBookAlone();
    void inputFromBookGivesTheBookBack_data();
    void inputFromBookGivesTheBookBack();
    void areaCodeWithoutItemChoosesNone();
};

void NewBookInputTest::completeness_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("complete");

    // Replaces the author with another name, so the input stays complete.
    QTest::newRow("all filled in") << "autor"
                                   << "Hronský" << true;
    // Texts are not trimmed before the check: two blanks count as filled in, and only an empty
    // text does not.
    for (const char* text : {"autor", "nazov", "vydavatel", "kluce", "anotacia"}) {
        QTest::addRow("%s empty", text) << text << "" << false;
        QTest::addRow("%s only blanks", text) << text << "  " << true;
    }
    QTest::newRow("annotation only a line break") << "anotacia"
                                                  << "\r\n"
                                                  << true;
    // It is the value -1 that is refused, not its spelling, as -01 is refused too while -2 passes.
    // A blank may lead but not trail, and 2147483648 is one more than a signed 32-bit number can
    // hold.
    for (const char* number : {"rok", "strany", "cena"}) {
        QTest::addRow("%s empty", number) << number << "" << false;
        QTest::addRow("%s -1", number) << number << "-1" << false;
        QTest::addRow("%s -01", number) << number << "-01" << false;
        QTest::addRow("%s -2", number) << number << "-2" << true;
        QTest::addRow("%s 0", number) << number << "0" << true;
        QTest::addRow("%s leading blank", number) << number << " 12" << true;
        QTest::addRow("%s trailing blank", number) << number << "12 " << false;
        QTest::addRow("%s hexadecimal", number) << number << "$1F" << true;
        QTest::addRow("%s words", number) << number << "rok" << false;
        QTest::addRow("%s beyond 32 bits", number) << number << "2147483648" << false;
    }
    // An item of -1 means that nothing is chosen and makes the input incomplete; item 0, the empty
    // one, is a choice like any other.
    QTest::newRow("no area chosen") << "oblastItem"
                                    << "-1" << false;
    QTest::newRow("no sub-area chosen") << "podoblastItem"
                                        << "-1" << false;
    QTest::newRow("the empty area item") << "oblastItem"
                                         << "0" << true;
    QTest::newRow("the empty sub-area item") << "podoblastItem"
                                             << "0" << true;
}

void NewBookInputTest::completeness()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, complete);
    NewBookInput input = Complete();
    SetField(input, field, value);
    QCOMPARE(input.IsComplete(), complete);
}

void NewBookInputTest::bookFromInput_data()
{
    QTest::addColumn<QString>("rok");
    QTest::addColumn<QString>("strany");
    QTest::addColumn<QString>("cena");
    QTest::addColumn<int>("oblastItem");
    QTest::addColumn<int>("podoblastItem");
    QTest::addColumn<int>("expectedRok");
    QTest::addColumn<int>("expectedStrany");
    QTest::addColumn<float>("expectedCena");
    QTest::addColumn<int>("expectedOblast");
    QTest::addColumn<int>("expectedPodoblast");

    // Items are positions and the book holds codes. An area's code equals its item, but a
    // sub-area's is three higher: item 8 becomes 11, item 1 becomes 4 and item 9 becomes 12, while
    // the empty item 0 stays 0.
    QTest::newRow("plain") << "1933"
                           << "210"
                           << "85" << 1 << 8 << 1933 << 210 << 85.0F << 1 << 11;
    QTest::newRow("empty items") << "0"
                                 << "1"
                                 << "0" << 0 << 0 << 0 << 1 << 0.0F << 0 << 0;
    QTest::newRow("first sub-area, last area") << "-2"
                                               << " 7"
                                               << "-5" << 3 << 1 << -2 << 7 << -5.0F << 3 << 4;
    // Three spellings of a hexadecimal number, each giving 16.
    QTest::newRow("last sub-area") << "$10"
                                   << "0x10"
                                   << "x10" << 2 << 9 << 16 << 16 << 16.0F << 2 << 12;
    // What is no number becomes 0 (the page never adds such a book).
    QTest::newRow("no numbers") << "12 "
                                << ""
                                << "abc" << 1 << 1 << 0 << 0 << 0.0F << 1 << 4;
}

void NewBookInputTest::bookFromInput()
{
    const NewBookInput input = InputOfRow();
    Kniha book;
    QVERIFY(input.CopyTo(book));

    // QTEST needs the value to have the very type of the column, hence the casts to int; the price
    // is compared as a float without one.
    QTEST(static_cast<int>(book.GetRok()), "expectedRok");
    QTEST(static_cast<int>(book.GetStrany()), "expectedStrany");
    QTEST(book.GetCena(), "expectedCena");
    QTEST(static_cast<int>(book.GetOblast()), "expectedOblast");
    QTEST(static_cast<int>(book.GetPodoblast()), "expectedPodoblast");
    // The texts exactly as typed, in the data file's code page, line breaks kept.
    QCOMPARE(book.GetAutor(), std::string("Hronsk\xFD, Jozef C\xEDger"));
    QCOMPARE(book.GetNazov(), std::string("Jozef Mak"));
    QCOMPARE(book.GetVydavatel(), std::string("Tatran"));
    // The literal is split because a hexadecimal escape takes every hex digit after it: unsplit,
    // the "a" of "al" would become part of \xEF. The "b" after \xED below is parted for the same
    // reason.
    QCOMPARE(book.GetKluce(), std::string("riadok\r\n\xEF"
                                          "al\x9A\xED"));
    QCOMPARE(book.GetAnotacia(), std::string("Pr\xED"
                                             "beh \xE8loveka-mili\xF3na."));
}

// A character outside the code page (the fields keep such out; this is the
// guard behind them): nothing of the input reaches the book.
void NewBookInputTest::textTheFileCannotHoldLeavesTheBookAlone()
{
    Kniha book;
    book.SetAutor("Pred");
    book.SetRok(5);
    // The first field, a number and the last two texts are spoilt in turn. With the annotation
    // spoilt the author is valid, so a copy made field by field before all were converted would
    // show up as a changed author.
    for (QString NewBookInput::*field : {&NewBookInput::autor, &NewBookInput::rok,
                                         &NewBookInput::kluce, &NewBookInput::anotacia}) {
        NewBookInput input = Complete();
        // 0x4E2D is a Chinese character, which the code page has no byte for. It must be refused
        // in the year as well, where other text that is no number just becomes 0.
        input.*field = QStringLiteral("€ ok ") + QChar(0x4E2D);
        QVERIFY(!input.CopyTo(book));
        QCOMPARE(book.GetAutor(), std::string("Pred"));
        QCOMPARE(book.GetRok(), 5);
    }
}

// The correction page is filled from a stored book: saving it untouched must
// give the very same book, or a correction nobody made would be written.
void NewBookInputTest::inputFromBookGivesTheBookBack_data()
{
    // InputOfRow reads its columns from this table; the expected values in it are not used here.
    bookFromInput_data();
}

void NewBookInputTest::inputFromBookGivesTheBookBack()
{
    const NewBookInput input = InputOfRow();
    Kniha book;
    QVERIFY(input.CopyTo(book));

    // The number texts are not compared, since a spelling is not stored: "$10" becomes 16 in the
    // book. They are checked through the second book instead, which must hold the same values as
    // the first.
    const NewBookInput shown = NewBookInput::From(book);
    QCOMPARE(shown.autor, input.autor);
    QCOMPARE(shown.kluce, input.kluce);
    QCOMPARE(shown.oblastItem, input.oblastItem);
    QCOMPARE(shown.podoblastItem, input.podoblastItem);
    Kniha again;
    QVERIFY(shown.CopyTo(again));
    QCOMPARE(again.GetAutor(), book.GetAutor());
    QCOMPARE(again.GetNazov(), book.GetNazov());
    QCOMPARE(again.GetVydavatel(), book.GetVydavatel());
    QCOMPARE(again.GetRok(), book.GetRok());
    QCOMPARE(again.GetStrany(), book.GetStrany());
    QCOMPARE(again.GetCena(), book.GetCena());
    QCOMPARE(again.GetOblast(), book.GetOblast());
    QCOMPARE(again.GetPodoblast(), book.GetPodoblast());
    QCOMPARE(again.GetKluce(), book.GetKluce());
    QCOMPARE(again.GetAnotacia(), book.GetAnotacia());
}

// A file may hold an area code no item names (a negative one): the page
// then shows none chosen, and the book must be completed before saving.
void NewBookInputTest::areaCodeWithoutItemChoosesNone()
{
    Kniha book;
    QVERIFY(Complete().CopyTo(book));
    // Only the area is changed after a complete input was copied, so it alone can make the input
    // read back incomplete.
    book.SetOblast(-3);
    const NewBookInput shown = NewBookInput::From(book);
    QCOMPARE(shown.oblastItem, -1);
    QVERIFY(!shown.IsComplete());
}

// The input is made of strings and integers and needs no widgets, so the test runs without an
// application object.
QTEST_APPLESS_MAIN(NewBookInputTest)
#include "NewBookInputTest.moc"
