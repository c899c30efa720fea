/*
 * Builds the template workbook with libxlsxwriter from tables that describe each sheet's columns
 * and column groups. The constructor opens the book, creates the shared formats, adds both sheets
 * and lays them out, so a caller only adds data cells and then calls Close. A non-null workbook_
 * means this object still owns the book: Close clears it, and the destructor drops a book that was
 * never closed. Rows and columns count from 1 here, and Row0 and Col0 shift them for the library.
 */
#include "template/template_book.h"

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace somvara {
namespace {

// What a column holds. It decides the width through Width and the cell format in LayOut, so a new
// kind needs a look at both.
enum class Kind { Name, Extra, Id, Amount, Code, Rate, Tax };

// The number counts from 1. Tables of these must stay in rising order, because LayOut takes the
// last entry as the sheet's last column.
struct Column {
    int number;
    Kind kind;
    const char* header;
};

// Both ends are included. A group needs at least two columns, since LayOut merges the caption
// across them and libxlsxwriter refuses to merge a single cell.
struct Group {
    int first;
    int last;
    const char* caption;
};

// Column 1 isn't listed because LayOut handles the line-number column by itself. Amounts and codes
// stand in pairs, from 8/9 to 14/15.
const std::vector<Column> kColumnsL = {
    {2, Kind::Name, "Pajamų gavėjo vardas, pavardė arba pavadinimas"},
    {3, Kind::Id, "Identifikatorius, požymis 1"},
    {4, Kind::Id, "Identifikatorius, požymis 2"},
    {5, Kind::Id, "Identifikatorius, požymis 3"},
    {6, Kind::Id, "Identifikatorius, požymis 4"},
    {7, Kind::Id, "Identifikatorius, požymis 5"},
    {8, Kind::Amount, "A klasės išmokos suma"},
    {9, Kind::Code, "Pajamų rūšies kodas"},
    {10, Kind::Amount, "B klasės išmokos suma"},
    {11, Kind::Code, "Pajamų rūšies kodas"},
    {12, Kind::Amount, "A klasės išmokos suma, žymima N"},
    {13, Kind::Code, "Pajamų rūšies kodas"},
    {14, Kind::Amount, "B klasės išmokos suma, žymima N"},
    {15, Kind::Code, "Pajamų rūšies kodas"},
    {16, Kind::Rate, "Mokesčio tarifas, %"},
    {17, Kind::Tax, "Išskaičiuoto pajamų mokesčio suma"},
};

// Four extra columns and a sixth identifier column push the rest five places right compared with
// L: the first amount moves from 8 to 13, the rate from 16 to 21 and the tax from 17 to 22.
const std::vector<Column> kColumnsU = {
    {2, Kind::Name, "Pajamų gavėjo vardas, pavardė arba pavadinimas"},
    {3, Kind::Extra, "Papildomas duomuo 1 (pvz. valstybės kodas)"},
    {4, Kind::Extra, "Papildomas duomuo 2 (pvz. adresas)"},
    {5, Kind::Extra, "Papildomas duomuo 3 (pvz. gimimo data)"},
    {6, Kind::Extra, "Papildomas duomuo 4"},
    {7, Kind::Id, "Identifikatorius, požymis 1"},
    {8, Kind::Id, "Identifikatorius, požymis 2"},
    {9, Kind::Id, "Identifikatorius, požymis 3"},
    {10, Kind::Id, "Identifikatorius, požymis 4"},
    {11, Kind::Id, "Identifikatorius, požymis 5"},
    {12, Kind::Id, "Identifikatorius, požymis 6"},
    {13, Kind::Amount, "A klasės išmokos suma"},
    {14, Kind::Code, "Pajamų rūšies kodas"},
    {15, Kind::Amount, "B klasės išmokos suma"},
    {16, Kind::Code, "Pajamų rūšies kodas"},
    {17, Kind::Amount, "A klasės išmokos suma, žymima N"},
    {18, Kind::Code, "Pajamų rūšies kodas"},
    {19, Kind::Amount, "B klasės išmokos suma, žymima N"},
    {20, Kind::Code, "Pajamų rūšies kodas"},
    {21, Kind::Rate, "Mokesčio tarifas, %"},
    {22, Kind::Tax, "Išskaičiuoto pajamų mokesčio suma"},
};

constexpr const char* kIdGroup = "Gavėjo identifikatorius: pildomas vienas stulpelis, jo vieta grupėje yra požymis";
constexpr const char* kAmountGroup = "Išmoka: suma ir jos pajamų rūšies kodas; imama pirmoji teigiama suma iš keturių";

// Starts at column 3, because the name column gets its own caption in LayOut. The ranges must not
// overlap, as merged cells can't.
const std::vector<Group> kGroupsL = {
    {3, 7, kIdGroup},
    {8, 15, kAmountGroup},
    {16, 17, "Mokestis"},
};

const std::vector<Group> kGroupsU = {
    {3, 6, "Papildomi gavėjo duomenys (perkeliami be pakeitimų)"},
    {7, 12, kIdGroup},
    {13, 20, kAmountGroup},
    {21, 22, "Mokestis"},
};

// Tells the user how the lines are read. It names row 6 as the first data row, so it has to change
// together with the header rows in LayOut and the start row in WriteLines.
constexpr const char* kNote =
    "Pildykite nuo 6 eilutės, viena išmoka eilutėje. Eilutė be gavėjo praleidžiama; "
    "po dešimties tuščių eilučių iš eilės skaitymas baigiamas. Eilutės su tuo pačiu gavėju, "
    "klase ir kodu sumuojamos. Vieno ženklo kodas papildomas nuliu (1 → 01), trijų ženklų "
    "kodas trumpinamas iki dviejų ir žymimas D. Sumos skaičiuojamos dviejų skaitmenų po kablelio "
    "tikslumu.";

// Widths are in the character units that worksheet_set_column takes.
double Width(Kind kind)
{
    switch (kind) {
    case Kind::Name: return 38;
    case Kind::Extra: return 18;
    case Kind::Id: return 15;
    case Kind::Amount: return 13;
    case Kind::Code: return 9;
    case Kind::Rate: return 10;
    case Kind::Tax: return 14;
    }
    return 10;
}

constexpr std::time_t kCreated = 1704067200;  // 2024-01-01 00:00 UTC

// The library counts from 0: row 6 becomes 5, and column 2 becomes 1, which is B. Arguments must
// be at least 1, because the result types are unsigned and 0 would wrap round to a huge index.
lxw_row_t Row0(int row) { return static_cast<lxw_row_t>(row - 1); }
lxw_col_t Col0(int column) { return static_cast<lxw_col_t>(column - 1); }

}  // namespace

TemplateBook::TemplateBook(const std::filesystem::path& path) : path_(path)
{
    const std::string name = path.string();
    workbook_ = workbook_new(name.c_str());
    // Throwing here skips the destructor, as the object isn't complete yet; with a null workbook
    // there is nothing to free.
    if (workbook_ == nullptr)
        throw std::runtime_error("cannot create " + name);
    // a fixed creation time makes every build write the same bytes, so an
    // update can tell the shipped template from one the user has changed
    lxw_doc_properties properties{};
    properties.created = kCreated;
    workbook_set_properties(workbook_, &properties);

    // Formats belong to the workbook and are freed with it, which is why the class holds them as
    // plain pointers.
    title_ = workbook_add_format(workbook_);
    format_set_bold(title_);
    format_set_font_size(title_, 14);
    note_ = workbook_add_format(workbook_);
    format_set_text_wrap(note_);
    format_set_align(note_, LXW_ALIGN_VERTICAL_TOP);
    group_ = workbook_add_format(workbook_);
    format_set_bold(group_);
    format_set_text_wrap(group_);
    format_set_align(group_, LXW_ALIGN_CENTER);
    format_set_align(group_, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(group_, LXW_BORDER_THIN);
    format_set_bg_color(group_, 0xDDEBF7);
    header_ = workbook_add_format(workbook_);
    format_set_text_wrap(header_);
    format_set_align(header_, LXW_ALIGN_CENTER);
    format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(header_, LXW_BORDER_THIN);
    format_set_bg_color(header_, 0xF2F2F2);
    number_ = workbook_add_format(workbook_);
    format_set_align(number_, LXW_ALIGN_CENTER);
    format_set_border(number_, LXW_BORDER_THIN);
    format_set_font_color(number_, 0x7F7F7F);
    text_ = workbook_add_format(workbook_);
    // Excel's text format: a code typed as 01 keeps its zero instead of turning into the number 1.
    format_set_num_format(text_, "@");
    general_ = workbook_add_format(workbook_);
    format_set_num_format(general_, "General");
    amount_ = workbook_add_format(workbook_);
    format_set_num_format(amount_, "0.00");

    sheetL_ = workbook_add_worksheet(workbook_, "GPM312 L");
    sheetU_ = workbook_add_worksheet(workbook_, "GPM312 U");
    // Has to come after the formats are created, since LayOut reads them from the members.
    LayOut(sheetL_, false);
    LayOut(sheetU_, true);
}

TemplateBook::~TemplateBook()
{
    // an unfinished book is dropped; its partial file is removed
    if (workbook_ != nullptr) {
        lxw_workbook_free(workbook_);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

void TemplateBook::LayOut(lxw_worksheet* sheet, bool annexU)
{
    const auto& columns = annexU ? kColumnsU : kColumnsL;
    const auto& groups = annexU ? kGroupsU : kGroupsL;
    // 17 for L and 22 for U; the note's merge and the numbering in row 5 both end here.
    const int last = columns.back().number;

    worksheet_set_column(sheet, 0, 0, 6, nullptr);
    for (const Column& column : columns) {
        // Stays null for the rate column, which keeps the default format. Amounts and taxes show
        // two decimals, and the remaining kinds are text.
        lxw_format* data = nullptr;
        if (column.kind == Kind::Amount || column.kind == Kind::Tax)
            data = amount_;
        else if (column.kind != Kind::Rate)
            data = text_;
        // The column format covers cells not yet written, so it governs what the user types into
        // the empty rows.
        worksheet_set_column(sheet, Col0(column.number), Col0(column.number), Width(column.kind), data);
    }

    worksheet_write_string(sheet, Row0(1), Col0(2), annexU ? "GPM312 forma, U priedas" : "GPM312 forma, L priedas",
                           title_);
    worksheet_set_row(sheet, Row0(2), 48, nullptr);
    worksheet_merge_range(sheet, Row0(2), Col0(2), Row0(2), Col0(last), kNote, note_);
    worksheet_set_row(sheet, Row0(3), 32, nullptr);
    // The name column is a single cell, so its caption is written directly rather than merged like
    // the groups below.
    worksheet_write_string(sheet, Row0(3), Col0(2), "Gavėjas", group_);
    for (const Group& group : groups)
        worksheet_merge_range(sheet, Row0(3), Col0(group.first), Row0(3), Col0(group.last), group.caption, group_);
    worksheet_set_row(sheet, Row0(4), 62, nullptr);
    worksheet_write_string(sheet, Row0(4), Col0(1), "Eil. nr.", header_);
    for (const Column& column : columns)
        worksheet_write_string(sheet, Row0(4), Col0(column.number), column.header, header_);
    for (int c = 1; c <= last; ++c)
        worksheet_write_number(sheet, Row0(5), Col0(c), c, number_);
    // Keeps the first five rows and columns A and B in view while scrolling: the shifted values 5
    // and 2 are the counts of frozen rows and columns.
    worksheet_freeze_panes(sheet, Row0(6), Col0(3));
}

void TemplateBook::Text(lxw_worksheet* sheet, int row, int column, const char* text)
{
    worksheet_write_string(sheet, Row0(row), Col0(column), text, text_);
}

void TemplateBook::Amount(lxw_worksheet* sheet, int row, int column, double amount)
{
    worksheet_write_number(sheet, Row0(row), Col0(column), amount, amount_);
}

void TemplateBook::Number(lxw_worksheet* sheet, int row, int column, double number)
{
    // The general format takes the place of the column's text format, so a 1 put in a code column
    // stays a numeric cell.
    worksheet_write_number(sheet, Row0(row), Col0(column), number, general_);
}

// Call it once, as the last step: workbook_close frees the book together with its sheets and
// formats, so pointers from sheetL and sheetU are invalid afterwards.
void TemplateBook::Close()
{
    lxw_workbook* workbook = workbook_;
    // Cleared first because workbook_close frees the book even when it fails; otherwise the
    // destructor would free it a second time after the throw below.
    workbook_ = nullptr;
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path_.string() + ": " + lxw_strerror(result));
}

}  // namespace somvara
