#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "declaration/slot.h"

namespace somvara {

// How the sheet reader fills a slot from its sheet columns.
enum class FromSheet {
    Name,                // one column: trimmed, the letters a to z upper-cased
    FirstFilled,         // the first non-empty cell of the columns
    PlaceOfFirstFilled,  // that cell's place among the columns, "1" for the first
    // the columns hold four amount and code pairs, and the first positive amount counts
    ChosenClass,   // "A", "B", "A", "B" after the pair
    ChosenCode,    // the code beside that amount, after the code rule
    ChosenNMark,   // "N" for the third and fourth pair
    ChosenDMark,   // "D" when the code rule cut the code
    ChosenAmount,  // the amount itself, "0" when no amount counts
    // one column, read only when an amount counts
    TextOrZero,          // the text, "0" when empty
    AmountBesideChosen,  // an amount, "0" when no amount counts
    Text,                // one column, trimmed and otherwise as it is
};

// One slot of an annex row: the sheet columns that fill it and the document field
// (Ln- or Un-, n = field) that carries it.
struct SlotField {
    Slot slot;
    FromSheet from;
    int firstColumn;
    int lastColumn;
    int field;
};

struct ColumnRange {
    int first = 0;
    int last = 0;
    constexpr int count() const { return last - first + 1; }
};

// One annex of the declaration: how its sheet fills a row, and how its pages carry the rows.
struct Annex {
    char fieldPrefix;            // a row field is named prefix, n, "-", the row's place on its page
    std::string_view pageName;   // PageDefName of its pages
    std::string_view groupName;  // the group each of its pages has among the document pages
    std::size_t rowsPerPage;
    int fieldsPerRow;  // the fields carrying no slot stay empty
    std::span<const SlotField> slots;

    // The entry of `slot`, or nullptr when this annex has none.
    constexpr const SlotField* Find(Slot slot) const
    {
        for (const SlotField& s : slots)
            if (s.slot == slot)
                return &s;
        return nullptr;
    }
    // The entry carried by document field n, or nullptr for a field that stays empty.
    constexpr const SlotField* CarriedBy(int field) const
    {
        for (const SlotField& s : slots)
            if (s.field == field)
                return &s;
        return nullptr;
    }
    // The columns of the first slot filled that way.
    constexpr ColumnRange ColumnsOf(FromSheet from) const
    {
        for (const SlotField& s : slots)
            if (s.from == from)
                return {s.firstColumn, s.lastColumn};
        return {};
    }
    constexpr int NameColumn() const { return ColumnsOf(FromSheet::Name).first; }
    // The last sheet column a line is read to.
    constexpr int LastColumn() const
    {
        int last = 0;
        for (const SlotField& s : slots)
            last = s.lastColumn > last ? s.lastColumn : last;
        return last;
    }
    // The last field that carries a slot: a row read back from a document ends with it.
    constexpr int LastCarriedField() const
    {
        int last = 0;
        for (const SlotField& s : slots)
            last = s.field > last ? s.field : last;
        return last;
    }
};

// The payment rows: sheet "GPM312 L", fields L1- to L13-.
// clang-format off
inline constexpr SlotField kSlotsL[] = {
    // slot                 filled from                     columns field
    {Slot::Identifier,      FromSheet::FirstFilled,          3,  7,   1},
    {Slot::IdentifierKind,  FromSheet::PlaceOfFirstFilled,   3,  7,   2},
    {Slot::Name,            FromSheet::Name,                 2,  2,   3},
    {Slot::ClassLetter,     FromSheet::ChosenClass,          8, 15,   4},
    {Slot::TypeCode,        FromSheet::ChosenCode,           8, 15,   5},
    {Slot::NMark,           FromSheet::ChosenNMark,          8, 15,   6},
    {Slot::DMark,           FromSheet::ChosenDMark,          8, 15,   7},
    {Slot::Amount,          FromSheet::ChosenAmount,         8, 15,   8},
    {Slot::TaxRate,         FromSheet::TextOrZero,          16, 16,   9},
    {Slot::Tax,             FromSheet::AmountBesideChosen,  17, 17,  10},
};
// clang-format on

// The annex U rows: sheet "GPM312 U", fields U1- to U15-; U11- carries nothing.
// clang-format off
inline constexpr SlotField kSlotsU[] = {
    // slot                 filled from                     columns field
    {Slot::Identifier,      FromSheet::FirstFilled,          7, 12,   1},
    {Slot::IdentifierKind,  FromSheet::PlaceOfFirstFilled,   7, 12,   2},
    {Slot::Name,            FromSheet::Name,                 2,  2,   3},
    {Slot::ClassLetter,     FromSheet::ChosenClass,         13, 20,   4},
    {Slot::TypeCode,        FromSheet::ChosenCode,          13, 20,   5},
    {Slot::NMark,           FromSheet::ChosenNMark,         13, 20,   6},
    {Slot::DMark,           FromSheet::ChosenDMark,         13, 20,   7},
    {Slot::Amount,          FromSheet::ChosenAmount,        13, 20,   8},
    {Slot::TaxRate,         FromSheet::TextOrZero,          21, 21,   9},
    {Slot::Tax,             FromSheet::AmountBesideChosen,  22, 22,  10},
    {Slot::Extra1,          FromSheet::Text,                 3,  3,  12},
    {Slot::Extra2,          FromSheet::Text,                 4,  4,  13},
    {Slot::Extra3,          FromSheet::Text,                 5,  5,  14},
    {Slot::Extra4,          FromSheet::Text,                 6,  6,  15},
};
// clang-format on

inline constexpr Annex kAnnexL{'L', "GPM312L", "Priedas_GPM312L", 10, 13, kSlotsL};
inline constexpr Annex kAnnexU{'U', "GPM312U", "Priedas_GPM312U", 5, 15, kSlotsU};

// Whether an annex table can be read and written as it stands: each slot and each field
// at most once, fields within a row, the name first among the columns, one column for
// each one-column fill, and the amount pairs and the identifier group kept together.
constexpr bool IsWellFormed(const Annex& annex)
{
    const ColumnRange pairs = annex.ColumnsOf(FromSheet::ChosenAmount);
    const ColumnRange group = annex.ColumnsOf(FromSheet::FirstFilled);
    if (annex.NameColumn() == 0 || pairs.first == 0 || pairs.count() != 8)
        return false;
    for (std::size_t i = 0; i < annex.slots.size(); ++i) {
        const SlotField& s = annex.slots[i];
        for (std::size_t j = 0; j < i; ++j)
            if (annex.slots[j].slot == s.slot || annex.slots[j].field == s.field ||
                (s.from == FromSheet::Name && annex.slots[j].from == FromSheet::Name))
                return false;
        if (s.field < 1 || s.field > annex.fieldsPerRow || s.firstColumn < annex.NameColumn() ||
            s.lastColumn < s.firstColumn)
            return false;
        switch (s.from) {
        case FromSheet::Name:
        case FromSheet::TextOrZero:
        case FromSheet::AmountBesideChosen:
        case FromSheet::Text:
            if (s.firstColumn != s.lastColumn)
                return false;
            break;
        case FromSheet::FirstFilled:
        case FromSheet::PlaceOfFirstFilled:
            if (s.firstColumn != group.first || s.lastColumn != group.last)
                return false;
            break;
        case FromSheet::ChosenClass:
        case FromSheet::ChosenCode:
        case FromSheet::ChosenNMark:
        case FromSheet::ChosenDMark:
        case FromSheet::ChosenAmount:
            if (s.firstColumn != pairs.first || s.lastColumn != pairs.last)
                return false;
            break;
        }
    }
    return true;
}

static_assert(IsWellFormed(kAnnexL));
static_assert(IsWellFormed(kAnnexU));

}  // namespace somvara
