// SPDX-License-Identifier: GPL-3.0-or-later
#include "CatalogueGenerator.h"

#include "Cp1250.h"
#include "FieldLimits.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace knihy::bench {
namespace {

// The word lists are written in UTF-16 and kept in Windows-1250, the code page
// of the data file. A word the code page cannot hold is a mistake in the lists.
std::vector<std::string> Encoded(std::initializer_list<std::u16string_view> words)
{
    // The lists run to a few dozen words at most, so one reservation covers each without growing.
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const std::u16string_view word : words) {
        std::string bytes;
        // A word that fails stops the program instead of being left out: a shorter list would
        // change what Pick draws from it, and so change the books of each seed without a sign.
        if (!platform::Cp1250::Encode(word, bytes)) {
            std::fputs("CatalogueGenerator: a word outside Windows-1250\n", stderr);
            std::abort();
        }
        out.push_back(std::move(bytes));
    }
    return out;
}

// Appends `piece` after `separator` when the result stays within `limit` bytes.
bool AppendWithin(std::string& text, std::string_view separator, std::string_view piece,
                  std::size_t limit)
{
    // The separator counts only when there is already text in front of it. With 30 bytes of text,
    // a separator of 3 and a piece of 10, the result would be 43 bytes, so a limit of 40 refuses
    // it and one of 43 takes it.
    const std::size_t added = (text.empty() ? 0 : separator.size()) + piece.size();
    // A piece goes in whole or not at all. On refusal `text` is as it was, so callers may ignore
    // the result, or go on to try a shorter piece.
    if (text.size() + added > limit)
        return false;
    if (!text.empty())
        text.append(separator);
    text.append(piece);
    return true;
}

} // namespace

// Filling the lists draws no random numbers; the seed is the whole starting state. The lists are
// part of the sequence all the same: Pick scales its draw by the length of the list, so adding,
// removing or moving a word gives other books for the same seed.
CatalogueGenerator::CatalogueGenerator(std::uint64_t seed) : state_(seed)
{
    // After encoding, one letter is one byte, so the sizes checked against FieldLimits count
    // letters as well as bytes.
    maleFirst_ =
        Encoded({u"Ján",      u"Jozef",     u"Peter",  u"Pavol",   u"Martin",   u"Michal",
                 u"Milan",    u"Ladislav",  u"Štefan", u"Ivan",    u"Dušan",    u"Ľubomír",
                 u"Vladimír", u"Juraj",     u"Marek",  u"Tomáš",   u"Andrej",   u"Ondrej",
                 u"Karol",    u"Rudolf",    u"Samo",   u"Ľudovít", u"Anton",    u"Vincent",
                 u"Gustáv",   u"Svätopluk", u"Ctibor", u"Ľuboš",   u"Radoslav", u"Dominik",
                 u"Igor",     u"Emil",      u"Róbert", u"Šimon",   u"Žigmund",  u"Czesław"});
    maleSurnames_ =
        Encoded({u"Kováč",    u"Novák",     u"Horváth",     u"Varga",   u"Tóth",      u"Baláž",
                 u"Szabó",    u"Molnár",    u"Lukáč",       u"Hronský", u"Dobšinský", u"Kukučín",
                 u"Jesenský", u"Tajovský",  u"Šikula",      u"Sýkora",  u"Čapek",     u"Chrobák",
                 u"Cibulka",  u"Hrob",      u"Urban",       u"Mináč",   u"Švantner",  u"Jaroš",
                 u"Ballek",   u"Mitana",    u"Johanides",   u"Kollár",  u"Štúr",      u"Hurban",
                 u"Záborský", u"Kalinčiak", u"Rázus",       u"Ondruš",  u"Čížek",     u"Ďurica",
                 u"Žiak",     u"Ľupták",    u"Ťapák",       u"Šťastný", u"Čierny",    u"Malý",
                 u"Veľký",    u"Mrkvička",  u"Zelený",      u"Krajčí",  u"Gašpar",    u"Chovan",
                 u"Chalupka", u"Ihnát",     u"Ulický",      u"Országh", u"Dvořák",    u"Wagner",
                 u"Ábel",     u"Ivanovič",  u"Hviezdoslav", u"Plávka",  u"Tatarka",   u"Bednár"});
    // Women have lists of their own because Slovak surnames change form, as Kováč and Kováčová do.
    // The feminine form is listed, not derived, since some names, such as Figuli and Timrava, do
    // not follow the pattern.
    femaleFirst_ =
        Encoded({u"Mária",    u"Anna",     u"Zuzana",   u"Eva",     u"Katarína", u"Jana",
                 u"Lucia",    u"Ľudmila",  u"Elena",    u"Božena",  u"Terézia",  u"Margita",
                 u"Dominika", u"Ivana",    u"Oľga",     u"Žofia",   u"Alžbeta",  u"Hana",
                 u"Veronika", u"Kristína", u"Ema",      u"Nina",    u"Ľubica",   u"Tatiana",
                 u"Soňa",     u"Dana",     u"Gabriela", u"Šarlota", u"Irena",    u"Ágnes"});
    femaleSurnames_ = Encoded(
        {u"Kováčová",  u"Nováková",  u"Horváthová", u"Vargová",       u"Tóthová",  u"Balážová",
         u"Lukáčová",  u"Hronská",   u"Šikulová",   u"Sýkorová",      u"Čapková",  u"Chrobáková",
         u"Cibulková", u"Kuchárová", u"Gavalcová",  u"Ďuricová",      u"Žiaková",  u"Čierna",
         u"Malá",      u"Zelená",    u"Šťastná",    u"Jarošová",      u"Urbanová", u"Chalupová",
         u"Ihnátová",  u"Figuli",    u"Timrava",    u"Podjavorinská", u"Ťapáková", u"Ľuptáková",
         u"Bednárová", u"Országhová"});
    // A head starts with a capital and a tail is a phrase that can follow any head, so 45 heads
    // and 40 tails make 1800 plain titles. MakeNazov also uses a head as a second title and then
    // changes its first byte, so no entry may be empty.
    titleHeads_ =
        Encoded({u"Tajomstvo", u"Návrat",    u"Cesta",   u"Príbeh",     u"Pieseň",   u"Kronika",
                 u"Legenda",   u"Dom",       u"Zápisky", u"Čas",        u"Hrad",     u"Leto",
                 u"Zima",      u"Noc",       u"Svetlo",  u"Tieň",       u"Ľudia",    u"Deti",
                 u"Chlapci",   u"Dievča",    u"Základy", u"Návod",      u"Príručka", u"Sprievodca",
                 u"Hry",       u"Rozprávky", u"Básne",   u"Listy",      u"Žena",     u"Chata",
                 u"Škola",     u"Ostrov",    u"Búrka",   u"Ďalekohľad", u"Zvony",    u"Chodníky",
                 u"Slnko",     u"Ráno",      u"Jeseň",   u"Učebnica",   u"Atlas",    u"Poklad",
                 u"Vlci",      u"Koniec",    u"Začiatok"});
    titleTails_ = Encoded({u"starého mlyna",
                           u"z Liptova",
                           u"pod Tatrami",
                           u"na konci sveta",
                           u"zabudnutej doliny",
                           u"nad Dunajom",
                           u"v horách",
                           u"bez návratu",
                           u"Oravského hradu",
                           u"čiernej ruže",
                           u"programovania v C++",
                           u"elektrotechniky",
                           u"počítačových sietí",
                           u"Bratislavy",
                           u"Slovenska",
                           u"mojej mamy",
                           u"pri potoku",
                           u"za deviatimi horami",
                           u"o láske",
                           u"Jánošíka",
                           u"veľkého mesta",
                           u"ticha",
                           u"pre začiatočníkov",
                           u"na Spiši",
                           u"v Turci",
                           u"z Gemera",
                           u"svätého Martina",
                           u"hviezd",
                           u"kamenného srdca",
                           u"pod Kriváňom",
                           u"strateného času",
                           u"mikroprocesorov",
                           u"digitálnej techniky",
                           u"jazyka Pascal",
                           u"Šariša",
                           u"Žitného ostrova",
                           u"Čachtického hradu",
                           u"ľudových rozprávok",
                           u"a jej deti",
                           u"mladosti"});
    seriesParts_ = Encoded({u"I.", u"II.", u"III.", u"1. diel", u"2. diel", u"Kniha prvá",
                            u"Kniha druhá", u"2. vydanie"});
    // Next hands a publisher over as it stands, with no check of its length. The longest one here
    // takes 36 bytes; a new entry has to stay within FieldLimits::Vydavatel by itself.
    publishers_ = Encoded({u"Slovenský spisovateľ",
                           u"Tatran",
                           u"Mladé letá",
                           u"Ikar",
                           u"Slovart",
                           u"Marenčin PT",
                           u"Kalligram",
                           u"Veda",
                           u"Osveta",
                           u"Smena",
                           u"Alfa",
                           u"Príroda",
                           u"Matica slovenská",
                           u"Perfekt",
                           u"Albatros",
                           u"Artforum",
                           u"Spolok slovenských spisovateľov",
                           u"Computer Press",
                           u"Grada Slovakia",
                           u"Enigma",
                           u"Motýľ",
                           u"Aktuell",
                           u"Európa",
                           u"Literárne informačné centrum",
                           u"Trio Publishing",
                           u"Dajama",
                           u"Slovenské pedagogické nakladateľstvo",
                           u"Epocha",
                           u"Ottovo nakladateľstvo",
                           u"Šport",
                           u"Čas",
                           u"Hlas"});
    // MakeKluce joins keywords with a comma and a space, so a keyword may hold spaces, as "ľudová
    // kultúra" does, but no comma.
    keywords_ = Encoded({u"román",         u"história",       u"láska",
                         u"vojna",         u"príroda",        u"hory",
                         u"Tatry",         u"dedina",         u"mesto",
                         u"rodina",        u"detstvo",        u"priateľstvo",
                         u"dobrodružstvo", u"cestovanie",     u"poézia",
                         u"rozprávky",     u"fantastika",     u"vesmír",
                         u"roboty",        u"počítače",       u"programovanie",
                         u"C++",           u"Pascal",         u"siete",
                         u"elektronika",   u"obvody",         u"učebnica",
                         u"príručka",      u"Slovensko",      u"Bratislava",
                         u"Košice",        u"Orava",          u"Liptov",
                         u"Spiš",          u"Dunaj",          u"hrady",
                         u"legendy",       u"zbojníci",       u"Jánošík",
                         u"humor",         u"detektívka",     u"psychológia",
                         u"filozofia",     u"zvieratá",       u"kone",
                         u"záhrada",       u"kuchárka",       u"šport",
                         u"lyžovanie",     u"hudba",          u"umenie",
                         u"architektúra",  u"gramatika",      u"matematika",
                         u"fyzika",        u"chémia",         u"medicína",
                         u"biografia",     u"memoáre",        u"dejiny",
                         u"stredovek",     u"ľudová kultúra", u"zvyky",
                         u"Vianoce"});
    // A sentence is a start, a middle and an end, drawn independently. Each start finishes with
    // its verb, each middle is an object for it, and each end brings the full stop, so all 12 * 16
    // * 12 = 2304 combinations read as sentences. A new entry must fit with all the entries of the
    // other two lists.
    sentenceStarts_ = Encoded({u"Kniha opisuje", u"Román zachytáva", u"Autor približuje",
                               u"Publikácia predstavuje", u"Príbeh sleduje", u"Zbierka ukazuje",
                               u"Rozprávanie otvára", u"Učebnica vysvetľuje", u"Dielo zobrazuje",
                               u"Novela odkrýva", u"Autorka opisuje", u"Sprievodca ponúka"});
    sentenceMiddles_ = Encoded(
        {u"život mladého učiteľa", u"osudy jednej rodiny", u"cestu naprieč Tatrami",
         u"históriu malého mesta", u"svet počítačových sietí", u"základy programovania",
         u"tajomstvá starého hradu", u"prvú lásku dvoch študentov", u"zápas o prežitie v horách",
         u"každodenný život na dedine", u"vývoj elektrotechniky", u"premeny slovenskej spoločnosti",
         u"detstvo na Orave", u"dobrodružstvá chlapcov z Kysúc", u"návrat vojaka domov",
         u"zákulisie veľkého divadla"});
    sentenceEnds_ = Encoded(
        {u"v období po prvej svetovej vojne.", u"na pozadí historických udalostí.",
         u"s humorom a nadhľadom.", u"očami dieťaťa.", u"v súčasnej Bratislave.",
         u"bez zbytočných odborných výrazov.", u"pre začiatočníkov aj pokročilých.",
         u"v drsnej prírode Vysokých Tatier.", u"až do dnešných dní.",
         u"s množstvom príkladov a obrázkov.", u"v čase veľkých zmien.", u"jazykom plným poézie."});
    // The one-word list is a temporary that lives until the end of this statement, long enough for
    // its front element to be copied into `collective_`.
    collective_ = Encoded({u"Kolektív autorov"}).front();
    // Sentences that stand on their own, as the notes of a library card.
    notes_ = Encoded({u"Obsahuje register a zoznam literatúry.", u"Ilustrácie nakreslil autor.",
                      u"Druhé, prepracované vydanie.", u"Kniha získala cenu čitateľov.",
                      u"Vhodné pre čitateľov od 10 rokov.", u"Preklad z češtiny.",
                      u"Doslov napísal editor.", u"Ďalšie diely vyšli neskôr."});
}

std::uint64_t CatalogueGenerator::Random() noexcept
{
    // SplitMix64: small, fast, and the same sequence everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    // The state itself is a plain count; these multiplications and shifts work on a copy and
    // spread each of its bits over the result, so that neighbouring states give unrelated numbers.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint32_t CatalogueGenerator::Below(std::uint32_t bound) noexcept
{
    // The upper half of the draw is taken as a fraction of 2^32 and scaled to the bound, without a
    // division. A half of 0x80000000 with a bound of 100 gives 50; the largest half gives 99. The
    // product of two 32-bit values fits in 64 bits, and a bound of 0 gives 0. Each call takes
    // exactly one number from the sequence.
    return static_cast<std::uint32_t>(((Random() >> 32) * bound) >> 32);
}

const std::string& CatalogueGenerator::Pick(const Words& words) noexcept
{
    // The list must not be empty: the index would be 0 with nothing behind it. The reference
    // points into the generator's own list, so a caller that alters the word has to copy it first.
    return words[Below(static_cast<std::uint32_t>(words.size()))];
}

void CatalogueGenerator::MakeAutor(std::string& out)
{
    // "Surname, Given name" as a library card has it; now and then two authors
    // or a collective.
    if (Chance(2)) {
        // A collective stands in place of the names and ends the draws for this field, so the
        // calls after it continue from an earlier point of the sequence than they would after a
        // named author.
        out = collective_;
        return;
    }
    const int authors = Chance(8) ? 2 : 1;
    out.clear();
    for (int a = 0; a < authors; ++a) {
        // One draw decides both names, so that a feminine surname never meets a masculine given
        // name. The two picks are separate statements, which fixes the order of their draws.
        const bool female = Chance(35);
        std::string name = Pick(female ? femaleSurnames_ : maleSurnames_);
        name += ", ";
        name += Pick(female ? femaleFirst_ : maleFirst_);
        // A second author who does not fit is dropped and the first stays alone. The first has to
        // fit by itself, or the field would be left empty.
        if (!AppendWithin(out, " - ", name, catalogue::FieldLimits::Autor))
            break;
    }
}

void CatalogueGenerator::MakeNazov(std::string& out)
{
    // Head, space and tail are joined without a check of the limit. The longest pair in the lists
    // takes 10 + 1 + 19 = 30 bytes; longer entries must be weighed against FieldLimits::Nazov.
    out = Pick(titleHeads_);
    out += ' ';
    out += Pick(titleTails_);
    if (Chance(25)) {
        // The second head is worked on in `piece_`, a copy, because its capital is lowered in
        // place: "Cesta z Liptova" and "Návrat" become "Cesta z Liptova a návrat". The same head
        // may be drawn twice.
        piece_ = Pick(titleHeads_);
        // In a one-byte code page the first byte is the whole first letter. It goes through
        // unsigned char because letters such as Š lie above 0x7F, where a signed char would be
        // negative.
        piece_[0] =
            static_cast<char>(platform::Cp1250::ToLower(static_cast<unsigned char>(piece_[0])));
        AppendWithin(out, " a ", piece_, catalogue::FieldLimits::Nazov);
    }
    // The volume or edition comes last, after the second title if there is one, and is left out
    // when the title is already too long for it.
    if (Chance(10))
        AppendWithin(out, ", ", Pick(seriesParts_), catalogue::FieldLimits::Nazov);
}

void CatalogueGenerator::MakeKluce(std::string& out)
{
    out.clear();
    // From 1 to 7 keywords are drawn. One that does not fit is skipped and the loop goes on, since
    // a shorter one may still fit, so the field can end with fewer than drawn. The draws are
    // independent, and a keyword can come up twice.
    const std::uint32_t wanted = 1 + Below(7);
    for (std::uint32_t k = 0; k < wanted; ++k)
        AppendWithin(out, ", ", Pick(keywords_), catalogue::FieldLimits::Kluce);
}

void CatalogueGenerator::MakeAnotacia(std::string& out)
{
    // Sentences until a length drawn for this book is reached; one annotation
    // in five is typed as paragraphs, with CR LF between its sentences.
    out.clear();
    // The target runs from 170 up to and including the limit, which is what the + 1 is for. The
    // limit must not fall below 170, or the unsigned subtraction would wrap.
    const std::size_t target = 170 + Below(catalogue::FieldLimits::Anotacia - 170 + 1);
    const std::string_view separator = Chance(20) ? "\r\n" : " ";
    // Eight is only a ceiling; the loop normally ends earlier, at the first sentence that would
    // pass the target.
    for (int sentences = 0; sentences < 8; ++sentences) {
        if (Chance(20)) {
            piece_ = Pick(notes_);
        } else {
            piece_ = Pick(sentenceStarts_);
            piece_ += ' ';
            piece_ += Pick(sentenceMiddles_);
            piece_ += ' ';
            piece_ += Pick(sentenceEnds_);
        }
        // The separator is not counted here, so the text can pass the target by its length: with a
        // target of 200, 120 bytes and a sentence of 80 are let through and make 201 with the
        // space. The first sentence is exempt, so that a long one could not leave the annotation
        // empty.
        if (out.size() + piece_.size() > target && !out.empty())
            break;
        // This is the firm limit, separator included. It matters when the target was drawn at or
        // just below it.
        if (!AppendWithin(out, separator, piece_, catalogue::FieldLimits::Anotacia))
            break;
    }
}

void CatalogueGenerator::Next(catalogue::Kniha& book)
{
    // One buffer serves all the texts made here, so each has to be handed to the book before the
    // next is made. The order of the steps in this method is also the order of the draws: moving
    // one changes the books of each seed.
    MakeAutor(field_);
    book.SetAutor(field_);
    MakeNazov(field_);
    book.SetNazov(field_);
    book.SetVydavatel(Pick(publishers_));

    // Years lean toward the recent ones; prices are whole euros, or crowns
    // before 2009.
    const std::uint32_t age = Below(125);
    // Squaring the age crowds the books toward 2024. An age of 10 gives 2024, 62 gives 3844 / 125
    // = 30 and so 1994, and 124 gives 1901, the earliest year. About half of the books are
    // therefore from 1994 or later.
    const auto rok = static_cast<std::int32_t>(2024 - age * age / 125);
    book.SetRok(rok);
    // The two equal draws make middling lengths the most common, from 32 to 430 pages; one book in
    // five may get up to 799 more, 1229 in all.
    book.SetStrany(
        static_cast<std::int32_t>(32 + Below(200) + Below(200) + (Chance(20) ? Below(800) : 0)));
    // Crowns run from 20 to 500 and euros from 1 to 60. Each branch takes one draw, so the year
    // does not shift the rest of the sequence.
    book.SetCena(static_cast<float>(rok < 2009 ? 20 + Below(481) : 1 + Below(60)));

    // The sub-area goes with the area most of the time.
    static constexpr std::int8_t Fiction[] = {4, 5, 9, 11, 12};
    static constexpr std::int8_t NonFiction[] = {6, 7, 8, 10};
    static constexpr std::int8_t Children[] = {5, 8, 9, 11};
    const auto oblast = static_cast<std::int8_t>(Below(4));
    std::int8_t podoblast = 0;
    // In 15 books of 100 the sub-area stays 0, whatever the area.
    if (!Chance(15)) {
        switch (oblast) {
        case 1:
            podoblast = Fiction[Below(std::size(Fiction))];
            break;
        case 2:
            podoblast = NonFiction[Below(std::size(NonFiction))];
            break;
        case 3:
            podoblast = Children[Below(std::size(Children))];
            break;
        default:
            // Area 0 has no list of its own: half of its books that get here keep 0 and the others
            // take any code from 4 to 12.
            podoblast = static_cast<std::int8_t>(Chance(50) ? 0 : 4 + Below(9));
            break;
        }
    }
    book.SetOblast(oblast);
    book.SetPodoblast(podoblast);

    MakeKluce(field_);
    book.SetKluce(field_);
    MakeAnotacia(field_);
    book.SetAnotacia(field_);
}

} // namespace knihy::bench
