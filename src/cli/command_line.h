#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace somvara {

// A command line that cannot be run; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GenerateOptions {
    std::filesystem::path workbook;
    std::string payerName;
    std::string payerCode;
    std::string year;
    std::optional<std::filesystem::path> supplement;
    std::optional<char> decimalSeparator;
    std::filesystem::path output = "GPM312.ffdata";
    bool strict = false;               // any warning of the check stops the declaration
    std::optional<std::string> sheet;  // cells: list only this sheet
    // generate --summary, summary -o: the summary page
    std::optional<std::filesystem::path> summaryPage;
    bool text = false;  // summary: the totals as text lines on the output
    // generate: a different earlier output is kept in ankstesnės beside it, not replaced
    bool keepPrevious = false;
};

enum class Command { Generate, Check, Cells, Summary };

struct CommandLine {
    bool help = false;
    Command command = Command::Generate;
    // for check and cells: the workbook and their options; for summary the declaration
    // stands in `workbook`
    GenerateOptions generate;
};

// Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kHelpText;

}  // namespace somvara
