/*
 * Writes two workbooks through TemplateBook: one left empty, one filled from the constant tables
 * below. Each table line becomes one sheet row, and the type a cell holds decides whether it is
 * written as text or as an amount. Both functions must reach Close, because a book destroyed
 * before that is dropped.
 */
#include "template/example_book.h"

#include <variant>
#include <vector>

#include "template/template_book.h"

namespace somvara {
namespace {

using Value = std::variant<const char*, double>;

// One filled cell of a line. Columns a line doesn't list stay empty, as with the identifier
// columns a payee doesn't use.
struct Cell {
    // Counted from 1, so 2 is the sheet's column B.
    int column;
    // Codes, rates and identifiers are held as strings, so "01" keeps its leading zero; only
    // amounts and taxes are doubles.
    Value value;
};

using Line = std::vector<Cell>;

// L: 2 name, 3-7 identifier, 8/9 10/11 12/13 14/15 amount and code, 16 rate, 17 tax
const std::vector<Line> kPaymentLines = {
    {{2, "Jonas Petraitis"}, {3, "38503120450"}, {8, 1250.0}, {9, "01"}, {16, "20"}, {17, 250.0}},
    {{2, "Ona Kazlauskienė"}, {3, "48807230787"}, {8, 980.5}, {9, "01"}, {16, "20"}, {17, 196.1}},
    {{2, "Jonas Petraitis"}, {3, "38503120450"}, {8, 1250.0}, {9, "01"}, {16, "20"}, {17, 250.0}},
    {{2, "UAB \"Vėjo malūnas\""}, {4, "302456789"}, {10, 3200.0}, {11, "13"}, {16, "15"}, {17, 480.0}},
    {{2, "Rūta Jankauskaitė"}, {3, "49101150343"}, {8, 450.0}, {9, "8"}, {16, "15"}, {17, 67.5}},
    {{2, "Mindaugas Stankevičius"}, {3, "37905060219"}, {10, 600.0}, {11, "30"}, {16, "15"}, {17, 90.0}},
    {{2, "Ona Kazlauskienė"}, {3, "48807230787"}, {8, 980.5}, {9, "01"}, {16, "20"}, {17, 196.1}},
    {{2, "Gintarė Vasiliauskienė"}, {3, "48512300568"}, {12, 300.0}, {13, "102"}, {16, "15"}, {17, 45.0}},
    {{2, "MB Žalia giria"}, {4, "305987123"}, {10, 1500.0}, {11, "13"}, {16, "15"}, {17, 225.0}},
    {{2, "Tomas Žukauskas"}, {3, "39302280913"}, {8, 720.0}, {9, "01"}, {16, "20"}, {17, 144.0}},
    {{2, "Jonas Petraitis"}, {3, "38503120450"}, {8, 1250.0}, {9, "01"}, {16, "20"}, {17, 250.0}},
    {{2, "Aušra Paulauskienė"}, {3, "47709090124"}, {14, 410.25}, {15, "31"}, {16, "15"}, {17, 61.54}},
    {{2, "Kęstutis Butkus"}, {3, "36808170340"}, {8, 95.4}, {9, "16"}, {16, "0"}, {17, 0.0}},
    {{2, "Rūta Jankauskaitė"}, {3, "49101150343"}, {8, 450.0}, {9, "8"}, {16, "15"}, {17, 67.5}},
    {{2, "Lina Urbonaitė"}, {3, "49604020771"}, {8, 1100.0}, {9, "01"}, {16, "20"}, {17, 220.0}},
    {{2, "Darius Navickas"}, {3, "38911250635"}, {8, 640.0}, {9, "02"}, {16, "15"}, {17, 96.0}},
    {{2, "VšĮ \"Kūrybos erdvė\""}, {4, "303112233"}, {10, 2100.0}, {11, "13"}, {16, "15"}, {17, 315.0}},
    {{2, "Tomas Žukauskas"}, {3, "39302280913"}, {8, 720.0}, {9, "01"}, {16, "20"}, {17, 144.0}},
};

// U: 2 name, 3-6 extra texts, 7-12 identifier, 13..20 amount and code, 21 rate, 22 tax
const std::vector<Line> kAnnexLines = {
    {{2, "John Smith"},
     {3, "GB"},
     {4, "12 Baker Street, London"},
     {5, "1980-01-02"},
     {7, "GB123456789"},
     {13, 2400.0},
     {14, "01"},
     {21, "15"},
     {22, 360.0}},
    {{2, "Anna Kowalska"},
     {3, "PL"},
     {4, "ul. Długa 5, Gdańsk"},
     {5, "1975-06-14"},
     {7, "PL85061412345"},
     {15, 1800.0},
     {16, "13"},
     {21, "15"},
     {22, 270.0}},
    {{2, "Marta Ozola"},
     {3, "LV"},
     {4, "Brīvības iela 21, Rīga"},
     {5, "1990-11-30"},
     {8, "301190-12345"},
     {13, 950.0},
     {14, "8"},
     {21, "15"},
     {22, 142.5}},
    {{2, "John Smith"},
     {3, "GB"},
     {4, "12 Baker Street, London"},
     {5, "1980-01-02"},
     {7, "GB123456789"},
     {13, 2400.0},
     {14, "01"},
     {21, "15"},
     {22, 360.0}},
};

void WriteLines(TemplateBook& book, lxw_worksheet* sheet, const std::vector<Line>& lines)
{
    // Rows 1 to 5 hold the title, note and headers written by LayOut. The 18 payment lines
    // therefore fill rows 6 to 23, and the four annex lines rows 6 to 9.
    int row = 6;
    for (const Line& line : lines) {
        for (const Cell& cell : line) {
            // get_if gives null when the cell holds a double, so std::get in the other branch
            // finds the type it asks for.
            if (const auto* text = std::get_if<const char*>(&cell.value))
                book.Text(sheet, row, cell.column, *text);
            else
                book.Amount(sheet, row, cell.column, std::get<double>(cell.value));
        }
        // Advances once per line, whatever it holds; a line without cells would leave a blank row.
        ++row;
    }
}

}  // namespace

// The constructor already lays out both sheets, so opening and closing a book is enough for the
// empty template.
void WriteTemplateBook(const std::filesystem::path& path)
{
    TemplateBook book(path);
    book.Close();
}

void WriteExampleBook(const std::filesystem::path& path)
{
    TemplateBook book(path);
    // The first payee's line, 1250.00 with code 01 and tax 250.00, stands three times in this
    // table. Summed by payee, class and code, as the template's note describes, it gives 3750.00
    // with tax 750.00.
    WriteLines(book, book.sheetL(), kPaymentLines);
    WriteLines(book, book.sheetU(), kAnnexLines);
    book.Close();
}

}  // namespace somvara
