/*
 * Works out for each cell format whether it shows a date, in the order the formats are written, so
 * that a cell's style index can look it up directly. The handler first collects custom format
 * codes by id, then resolves each <xf> against them and stops at the end of the cell formats.
 * Codes must therefore come before the formats that use them.
 */
#include "workbook/xlsx/styles.h"

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "workbook/cell_value.h"
#include "workbook/package/xml.h"

namespace somvara {

class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(XlsxStyles& styles) : styles_(styles) {}

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        const char* local = LocalName(name);
        if (std::strcmp(local, "numFmt") == 0) {
            const char* code = FindAttribute(attributes, "formatCode");
            int id = 0;
            if (ReadId(attributes, id) && code != nullptr)
                codes_[id] = code;
        } else if (std::strcmp(local, "cellXfs") == 0) {
            // Other lists in a styles part hold <xf> elements too; counting those would shift
            // every index.
            inCellFormats_ = true;
        } else if (inCellFormats_ && std::strcmp(local, "xf") == 0) {
            // A format without a number format id keeps id 0 and still adds an entry, which holds
            // its place in the index.
            int id = 0;
            ReadId(attributes, id);
            const auto custom = codes_.find(id);
            styles_.dateFormats_.push_back(IsDateFormat(id, custom == codes_.end() ? "" : custom->second));
        }
    }

    void OnEnd(const char* name) override
    {
        // number formats come before the cell formats; nothing after them is needed
        if (std::strcmp(LocalName(name), "cellXfs") == 0)
            Finish();
    }

    void OnText(const char*, int) override {}

private:
    // The whole value must be read: "14x" stops at the x and gives false, so a <numFmt> with such
    // an id is skipped.
    static bool ReadId(const char** attributes, int& id)
    {
        const char* value = FindAttribute(attributes, "numFmtId");
        if (value == nullptr)
            return false;
        const char* end = value + std::strlen(value);
        return std::from_chars(value, end, id).ptr == end;
    }

    XlsxStyles& styles_;
    std::unordered_map<int, std::string> codes_;
    bool inCellFormats_ = false;
};

void XlsxStyles::Load(const ZipPackage& package, const std::string& part)
{
    dateFormats_.clear();
    StylesHandler handler(*this);
    ParseWholePart(package, part, package.limits().otherPartBytes, handler);
}

}  // namespace somvara
