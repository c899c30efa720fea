/*
 * Turns the string items of a part into one pool of text plus a list of end offsets. Load empties
 * both and runs the handler, whose flags let through only the text of <t> elements inside an item
 * and outside phonetic runs. The end of an item decodes its text and records where it stops, so an
 * item's index is its place in the part.
 */
#include "workbook/xlsx/shared_strings.h"

#include <cstring>

#include "workbook/xlsx/text.h"
#include "workbook/package/xml.h"

namespace somvara {

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(XlsxSharedStrings& strings) : strings_(strings)
    {
        UseSheetScanner(SheetScannerEnabled());
    }

protected:
    void OnStart(const char* name, const char**) override
    {
        const char* local = LocalName(name);
        if (std::strcmp(local, "si") == 0) {
            inItem_ = true;
            // text of an item left open before this one is dropped
            strings_.pool_.resize(strings_.ends_.empty() ? 0 : strings_.ends_.back());
            start_ = strings_.pool_.size();
        } else if (std::strcmp(local, "rPh") == 0) {
            inPhonetic_ = true;
        } else if (inItem_ && !inPhonetic_ && std::strcmp(local, "t") == 0) {
            inText_ = true;
        }
    }

    void OnEnd(const char* name) override
    {
        const char* local = LocalName(name);
        if (std::strcmp(local, "t") == 0) {
            inText_ = false;
        } else if (std::strcmp(local, "rPh") == 0) {
            inPhonetic_ = false;
        } else if (std::strcmp(local, "si") == 0 && inItem_) {
            inItem_ = false;
            // Decoding waits until the runs are joined, so an escape split between two pieces of
            // text is still seen whole; start_ keeps strings already finished from being decoded
            // again.
            DecodeEscapedCharacters(strings_.pool_, start_);
            // An empty item still adds an end, or later indexes would shift: "ab", "" and "cde"
            // give 2, 2, 5.
            strings_.ends_.push_back(static_cast<std::uint32_t>(strings_.pool_.size()));
        }
    }

    void OnText(const char* text, int length) override
    {
        if (inText_)
            strings_.pool_.append(text, static_cast<std::size_t>(length));
    }

private:
    XlsxSharedStrings& strings_;
    std::size_t start_ = 0;
    bool inItem_ = false;
    bool inPhonetic_ = false;
    bool inText_ = false;
};

void XlsxSharedStrings::Load(const ZipPackage& package, const std::string& part)
{
    pool_.clear();
    ends_.clear();
    // the part's size cap (well below 4 GiB) keeps every offset within 32 bits
    SharedStringsHandler handler(*this);
    ParseWholePart(package, part, package.limits().sharedStringsBytes, handler);
}

}  // namespace somvara
