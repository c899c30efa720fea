/*
 * Serves sheets from in-memory maps so that code written against Workbook can be tested without a
 * file. A test fills sheets through AddSheet, Line and Error, then the reader picks one with
 * SelectSheet, which must succeed before cells or rows are asked for. Texts and error cells are
 * kept apart, and the row and column queries merge the two.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/cell_names.h"
#include "workbook/workbook.h"

namespace somvara::testing {

// A workbook served from a table of cell texts; records how far each sheet was read.
class FakeWorkbook : public Workbook {
public:
    struct Sheet {
        std::string name;
        std::map<std::pair<int, int>, std::string> cells;
        std::set<std::pair<int, int>> errorCells;
        int lastRowRead = 0;

        // Fills one line: {column, text} pairs.
        Sheet& Line(int row, std::initializer_list<std::pair<int, std::string>> values)
        {
            // A later text for the same cell replaces the earlier one, and an empty text still
            // counts as a stored cell.
            for (const auto& [column, text] : values)
                cells[{row, column}] = text;
            return *this;
        }
        Sheet& Error(int row, int column)
        {
            errorCells.insert({row, column});
            return *this;
        }
    };

    Sheet& AddSheet(std::string name)
    {
        // Each sheet is allocated on its own, so the returned reference stays valid when more
        // sheets are added.
        sheets_.push_back(std::make_shared<Sheet>());
        sheets_.back()->name = std::move(name);
        return *sheets_.back();
    }

    // Another reader of the same cells, as opening the file again gives.
    std::unique_ptr<FakeWorkbook> Reopen() const
    {
        auto other = std::make_unique<FakeWorkbook>();
        // The sheets are shared, not copied, so lastRowRead counts the reads of both workbooks.
        // The selection is not carried over.
        other->sheets_ = sheets_;
        return other;
    }

    std::vector<std::string> SheetNames() const override
    {
        std::vector<std::string> names;
        for (const auto& sheet : sheets_)
            names.push_back(sheet->name);
        return names;
    }

    void SelectSheet(std::string_view name) override
    {
        for (auto& sheet : sheets_)
            if (sheet->name == name) {
                active_ = sheet.get();
                return;
            }
        throw SheetNotFound(std::string(name));
    }

    std::string CellText(int row, int column) override
    {
        // Noted before the error check, so a read that throws counts too.
        active_->lastRowRead = std::max(active_->lastRowRead, row);
        if (active_->errorCells.count({row, column}) != 0)
            throw CellErrorValue("#N/A", ErrorPlace{{}, active_->name, test::CellName(row, column)});
        const auto found = active_->cells.find({row, column});
        return found == active_->cells.end() ? std::string() : found->second;
    }

    int NextStoredRow(int row) override
    {
        // Columns count from 1, so {row, 0} sorts before every cell of the row. With texts from
        // row 5 and an error in row 3, asking from 2 gives 3; 0 means nothing is left.
        const auto next = active_->cells.lower_bound({row, 0});
        const auto error = active_->errorCells.lower_bound({row, 0});
        int found = next == active_->cells.end() ? 0 : next->first.first;
        if (error != active_->errorCells.end() && (found == 0 || error->first < found))
            found = error->first;
        return found;
    }

    std::vector<int> StoredColumns(int row) override
    {
        // The set sorts the columns and lists one held in both maps once.
        std::set<int> columns;
        for (auto at = active_->cells.lower_bound({row, 0}); at != active_->cells.end() && at->first.first == row; ++at)
            columns.insert(at->first.second);
        for (auto at = active_->errorCells.lower_bound({row, 0}); at != active_->errorCells.end() && at->first == row;
             ++at)
            columns.insert(at->second);
        return {columns.begin(), columns.end()};
    }

private:
    std::vector<std::shared_ptr<Sheet>> sheets_;
    Sheet* active_ = nullptr;
};

}  // namespace somvara::testing
