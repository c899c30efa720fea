#include "workbook/ods/content.h"

#include "workbook/package/xml.h"

namespace somvara {

bool OdsSheetFinder::StartsSheet(int depth, const char* local, const char** attributes, std::string_view& name)
{
    if (bodyDepth_ == 0) {
        if (!bodyEnded_ && IsElement(local, "spreadsheet"))
            bodyDepth_ = depth;
        return false;
    }
    if (depth != bodyDepth_ + 1 || !IsElement(local, "table"))
        return false;
    const char* value = FindAttribute(attributes, "name");
    name = value == nullptr ? std::string_view{} : std::string_view(value);
    return true;
}

bool OdsSheetFinder::EndsBody(int depth)
{
    if (bodyDepth_ == 0 || depth != bodyDepth_)
        return false;
    bodyDepth_ = 0;
    bodyEnded_ = true;
    return true;
}

}  // namespace somvara
