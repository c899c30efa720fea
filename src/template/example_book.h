#pragma once

#include <filesystem>

namespace somvara {

// The empty template the user fills.
void WriteTemplateBook(const std::filesystem::path& path);

// The template filled with made-up payees: repeated payments that merge, and a few annex U lines.
void WriteExampleBook(const std::filesystem::path& path);

}  // namespace somvara
