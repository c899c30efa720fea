#include "workbook/cell_listing.h"

#include <algorithm>
#include <vector>

#include "workbook/cell_name.h"

namespace somvara {
namespace {

void ListSheet(Workbook& workbook, const std::string& sheet, const std::function<void(const ListedCell&)>& onCell)
{
    workbook.SelectSheet(sheet);
    // a sheet stored out of order is found only on its way through: walk it once before
    // listing, so that no row is listed before a later part of the sheet changes it;
    // damage is left for the listing to report where it lies
    try {
        for (int row = workbook.NextStoredRow(1); row != 0; row = workbook.NextStoredRow(row + 1)) {
        }
    } catch (const Error&) {
    }
    ListedCell cell;
    cell.sheet = sheet;
    for (int row = workbook.NextStoredRow(1); row != 0; row = workbook.NextStoredRow(row + 1)) {
        cell.row = row;
        for (const int column : workbook.StoredColumns(row)) {
            cell.column = column;
            cell.errorValue = false;
            try {
                cell.text = workbook.CellText(row, column);
            } catch (const CellErrorValue& error) {
                cell.text = error.detail();
                cell.errorValue = true;
            }
            if (!cell.text.empty())
                onCell(cell);
        }
    }
}

}  // namespace

std::string CellReference(const ListedCell& cell) { return CellName(cell.row, cell.column); }

void ListCells(Workbook& workbook, const std::optional<std::string>& onlySheet,
               const std::function<void(const ListedCell&)>& onCell)
{
    const std::vector<std::string> names = workbook.SheetNames();
    if (!onlySheet) {
        for (const std::string& name : names)
            ListSheet(workbook, name, onCell);
        return;
    }
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& name) { return SheetNamesMatch(name, *onlySheet); });
    if (found == names.end())
        throw SheetNotFound(*onlySheet);
    ListSheet(workbook, *found, onCell);
}

}  // namespace somvara
