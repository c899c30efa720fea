#pragma once

#include <filesystem>
#include <string>

namespace somvara::ui {

enum class MessageKind { Error, Information, Warning };

// A modal message with an OK button. Texts are UTF-8.
struct Message {
    MessageKind kind = MessageKind::Error;
    std::string text;
    // the reason of an error, shown under the text
    std::string detail;
    // a long list (the check's findings), shown behind the box's details button
    std::string details;
    // a second button that does something; empty: OK only
    std::string action;
};

// What an open-file dialog asks for; the filter reads "XLS, XLSX, ODS (*.xls *.xlsx *.ods)".
struct FileQuestion {
    std::string title;
    std::filesystem::path startFolder;
    std::string filter;
};

}  // namespace somvara::ui
