#pragma once

#include <string>
#include <string_view>

namespace somvara {

// A text of a declaration document as a person reads it: the references "&amp;", "&quot;",
// "&lt;", "&gt;", "&apos;" and "&#N;" / "&#xN;" undone; anything else stays as it is.
std::string ShownText(std::string_view documentText);

}  // namespace somvara
