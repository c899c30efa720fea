#include "workbook/ods/package.h"

#include <string_view>

#include "workbook/ods/content.h"
#include "workbook/package/xml.h"

namespace somvara {
namespace {

constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kTemplateType = "application/vnd.oasis.opendocument.spreadsheet-template";
constexpr const char* kMimetypePart = "mimetype";
constexpr const char* kManifestPart = "META-INF/manifest.xml";
constexpr std::uint64_t kMaxMimetypeBytes = 256;

std::string ReadMimetype(const ZipPackage& package)
{
    PartStream stream(package, kMimetypePart, kMaxMimetypeBytes);
    std::string text(kMaxMimetypeBytes, '\0');
    std::size_t got = 0;
    while (std::size_t more = stream.Read(text.data() + got, text.size() - got))
        got += more;
    text.resize(got);
    return text;
}

bool IsSpreadsheetType(std::string_view type) { return type == kSpreadsheetType || type == kTemplateType; }

// Whether the manifest says content.xml is encrypted, as a password-protected document's is.
class ManifestReader final : public XmlHandler {
public:
    bool contentEncrypted = false;

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        const char* local = LocalName(name);
        if (IsElement(local, "file-entry")) {
            const char* path = FindAttribute(attributes, "full-path");
            inContentEntry_ = path != nullptr && std::string_view(path) == kOdsContentPart;
        } else if (inContentEntry_ && IsElement(local, "encryption-data")) {
            contentEncrypted = true;
        }
    }
    void OnEnd(const char* name) override
    {
        if (IsElement(LocalName(name), "file-entry"))
            inContentEntry_ = false;
    }
    void OnText(const char*, int) override {}

private:
    bool inContentEntry_ = false;
};

class SheetNamesReader final : public XmlHandler {
public:
    std::vector<std::string> names;
    bool sawBody() const { return finder_.sawBody(); }

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        std::string_view sheet;
        if (finder_.StartsSheet(++depth_, LocalName(name), attributes, sheet))
            names.emplace_back(sheet);
    }
    void OnEnd(const char*) override
    {
        if (finder_.EndsBody(depth_--))
            Finish();
    }
    void OnText(const char*, int) override {}

private:
    OdsSheetFinder finder_;
    int depth_ = 0;
};

}  // namespace

bool IsOdsPackage(const ZipArchive& archive)
{
    // a mimetype of any length beyond the longest type is none of them
    if (archive.HasEntry(kMimetypePart))
        return IsSpreadsheetType(archive.EntryStart(kMimetypePart, kTemplateType.size() + 1));
    return archive.HasEntry(kOdsContentPart) && !archive.HasEntry("[Content_Types].xml");
}

void CheckOdsPackage(const ZipPackage& package)
{
    if (package.HasPart(kMimetypePart)) {
        const std::string type = ReadMimetype(package);
        if (!IsSpreadsheetType(type))
            package.Fail(ReadError(FileFormat::OpenDocument, type.substr(0, 80)));
    }
    if (!package.HasPart(kOdsContentPart))
        package.Fail(ReadErrorKind::DamagedPackage, "the OpenDocument package has no content.xml");
    if (package.HasPart(kManifestPart)) {
        ManifestReader manifest;
        ParseWholePart(package, kManifestPart, package.limits().otherPartBytes, manifest);
        if (manifest.contentEncrypted)
            package.Fail(ReadErrorKind::PasswordProtected, {});
    }
}

std::vector<std::string> ReadOdsSheetNames(const ZipPackage& package)
{
    SheetNamesReader reader;
    ParseWholePart(package, kOdsContentPart, package.limits().sheetPartBytes, reader);
    if (!reader.sawBody())
        package.Fail(ReadError(FileFormat::OpenDocument, "content.xml holds no spreadsheet"));
    return std::move(reader.names);
}

}  // namespace somvara
