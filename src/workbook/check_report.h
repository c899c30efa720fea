#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace somvara {

// A warning: a line is probably not what the user meant. A note: what was done.
enum class FindingKind { Warning, Note };

// One finding of the line-by-line check of a workbook, ready for a list in a window.
struct Finding {
    FindingKind kind = FindingKind::Note;
    std::string sheet;  // "GPM312 L"
    int row = 0;        // sheet row; 0 for the sheet as a whole
    std::string cell;   // "H7"; empty for a whole line or sheet
    std::string text;   // Lithuanian
};

// The findings of a check, in sheet and line order. Line findings are kept up to a limit
// per sheet and kind, so that a sheet of a million slips costs no more than counting them;
// sheet findings (row 0) are always kept.
class CheckReport {
public:
    static constexpr std::size_t kKeptPerSheetAndKind = 1000;

    // Starts the findings of another sheet: the limits count afresh.
    void BeginSheet();
    // Whether a line finding of this kind would be kept; count it either way with Add or Skip.
    bool Keeps(FindingKind kind) const;
    // `always`: kept whatever the limit, for the few findings that must not get lost.
    void Add(Finding finding, bool always = false);
    void Skip(FindingKind kind);
    // Appends the findings of a report made apart (another sheet read at the same time).
    void Append(const CheckReport& other);

    const std::vector<Finding>& findings() const { return findings_; }
    std::size_t warnings() const { return counts_[0]; }
    std::size_t notes() const { return counts_[1]; }
    // Counted but not kept.
    std::size_t omittedWarnings() const { return omitted_[0]; }
    std::size_t omittedNotes() const { return omitted_[1]; }

    // Warnings first, then line notes, then the notes on whole sheets; each group in sheet order.
    std::vector<Finding> WarningsFirst() const;

private:
    std::vector<Finding> findings_;
    std::size_t counts_[2] = {0, 0};
    std::size_t omitted_[2] = {0, 0};
    std::size_t keptInSheet_[2] = {0, 0};
};

// "GPM312 L!H7: text", or "GPM312 L: text" for a finding on a whole sheet.
std::string FindingLine(const Finding& finding);

// "1 įspėjimas", "3 įspėjimai", "12 įspėjimų": the Lithuanian form that goes with a count.
std::string CountOf(std::size_t count, const char* one, const char* few, const char* many);

}  // namespace somvara
