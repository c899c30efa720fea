#include "workbook/check_report.h"

#include <algorithm>

namespace somvara {
namespace {

std::size_t Index(FindingKind kind) { return kind == FindingKind::Warning ? 0 : 1; }

// 0 warnings, 1 line notes, 2 sheet notes
int Group(const Finding& finding)
{
    if (finding.kind == FindingKind::Warning)
        return 0;
    return finding.row == 0 ? 2 : 1;
}

}  // namespace

void CheckReport::BeginSheet()
{
    keptInSheet_[0] = 0;
    keptInSheet_[1] = 0;
}

bool CheckReport::Keeps(FindingKind kind) const { return keptInSheet_[Index(kind)] < kKeptPerSheetAndKind; }

void CheckReport::Add(Finding finding, bool always)
{
    const std::size_t i = Index(finding.kind);
    ++counts_[i];
    if (finding.row != 0 && !always) {
        if (keptInSheet_[i] >= kKeptPerSheetAndKind) {
            ++omitted_[i];
            return;
        }
        ++keptInSheet_[i];
    }
    findings_.push_back(std::move(finding));
}

void CheckReport::Skip(FindingKind kind)
{
    ++counts_[Index(kind)];
    ++omitted_[Index(kind)];
}

void CheckReport::Append(const CheckReport& other)
{
    findings_.insert(findings_.end(), other.findings_.begin(), other.findings_.end());
    for (std::size_t i = 0; i < 2; ++i) {
        counts_[i] += other.counts_[i];
        omitted_[i] += other.omitted_[i];
    }
}

std::vector<Finding> CheckReport::WarningsFirst() const
{
    std::vector<Finding> ordered = findings_;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Finding& a, const Finding& b) { return Group(a) < Group(b); });
    return ordered;
}

std::string FindingLine(const Finding& finding)
{
    std::string line = finding.sheet;
    if (!finding.cell.empty())
        line += '!' + finding.cell;
    return line + ": " + finding.text;
}

std::string CountOf(std::size_t count, const char* one, const char* few, const char* many)
{
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    const char* word = many;
    if (last == 1 && lastTwo != 11)
        word = one;
    else if (last >= 2 && lastTwo / 10 != 1)
        word = few;
    return std::to_string(count) + " " + word;
}

}  // namespace somvara
