/*
 * Finds out which part of an .xlsx package holds what. The package's root relationships lead to
 * the workbook part, whose XML gives the sheets with their relationship ids and the date system;
 * the workbook part's own relationships then turn those ids into part names and locate the shared
 * strings and the styles. Two XML handlers collect the raw records, and ReadWorkbookInfo joins
 * them.
 */
#include "workbook/xlsx/workbook_part.h"

#include <cstring>
#include <unordered_map>

#include "workbook/package/xml.h"

namespace somvara {
namespace {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// Relationship types are compared by their tail because the strict and the transitional form of
// the format differ in the address before it. The size test comes first, as the subtraction would
// wrap for a short text.
bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

class RelationshipsHandler : public XmlHandler {
public:
    std::vector<Relationship> relationships;

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        if (std::strcmp(LocalName(name), "Relationship") != 0)
            return;
        // An external target lies outside the package and cannot name a part.
        const char* mode = FindAttribute(attributes, "TargetMode");
        if (mode != nullptr && std::strcmp(mode, "External") == 0)
            return;
        const char* id = FindAttribute(attributes, "Id");
        const char* type = FindAttribute(attributes, "Type");
        const char* target = FindAttribute(attributes, "Target");
        // A relationship lacking one of the three is passed over without an error.
        if (id != nullptr && type != nullptr && target != nullptr)
            relationships.push_back({id, type, target});
    }
    void OnEnd(const char*) override {}
    void OnText(const char*, int) override {}
};

class WorkbookHandler : public XmlHandler {
public:
    struct Sheet {
        std::string name;
        std::string relationshipId;
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        const char* local = LocalName(name);
        if (std::strcmp(local, "sheet") == 0) {
            const char* sheetName = FindAttribute(attributes, "name");
            if (sheetName == nullptr) {
                Abort("a sheet without a name");
                return;
            }
            // the relationship id is the prefixed "r:id"; a bare "id" is something else
            const char* id = nullptr;
            // Attributes come as name and value pairs ended by a null. LocalName points into the
            // name it is given, so a different pointer means that a prefix was skipped.
            for (const char** a = attributes; *a != nullptr; a += 2)
                if (LocalName(a[0]) != a[0] && std::strcmp(LocalName(a[0]), "id") == 0)
                    id = a[1];
            // A missing id is kept as an empty one, which later marks the sheet as having no
            // relationship.
            sheets.push_back({sheetName, id != nullptr ? id : ""});
        } else if (std::strcmp(local, "workbookPr") == 0) {
            const char* value = FindAttribute(attributes, "date1904");
            date1904 = value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
        }
    }
    void OnEnd(const char* name) override
    {
        // workbookPr comes before the sheets; nothing after them is needed
        if (std::strcmp(LocalName(name), "sheets") == 0)
            Finish();
    }
    void OnText(const char*, int) override {}
};

std::vector<Relationship> ReadRelationships(const ZipPackage& package, const std::string& part)
{
    RelationshipsHandler handler;
    ParseWholePart(package, part, package.limits().otherPartBytes, handler);
    return std::move(handler.relationships);
}

// Without root relationships the usual part name is assumed. If they exist but none is an office
// document, the package counts as damaged; the first match is used.
std::string FindWorkbookPart(const ZipPackage& package)
{
    static constexpr const char* kFallback = "xl/workbook.xml";
    if (!package.HasPart("_rels/.rels"))
        return kFallback;
    for (const auto& relationship : ReadRelationships(package, "_rels/.rels"))
        if (EndsWith(relationship.type, "/officeDocument"))
            return ResolvePartTarget("", relationship.target);
    package.Fail(ReadErrorKind::DamagedPackage, "no office document relationship", "_rels/.rels");
}

}  // namespace

XlsxWorkbookInfo ReadWorkbookInfo(const ZipPackage& package)
{
    const std::string workbookPart = FindWorkbookPart(package);
    WorkbookHandler workbook;
    ParseWholePart(package, workbookPart, package.limits().otherPartBytes, workbook);

    std::vector<Relationship> relationships;
    const std::string relationshipsPart = RelationshipsPartOf(workbookPart);
    // Without this part no sheet gets a part name, and the shared strings and styles stay unnamed.
    if (package.HasPart(relationshipsPart))
        relationships = ReadRelationships(package, relationshipsPart);

    XlsxWorkbookInfo info;
    info.date1904 = workbook.date1904;
    for (const auto& relationship : relationships) {
        // If a type occurs twice, the later relationship wins.
        if (EndsWith(relationship.type, "/sharedStrings"))
            info.sharedStringsPart = ResolvePartTarget(workbookPart, relationship.target);
        else if (EndsWith(relationship.type, "/styles"))
            info.stylesPart = ResolvePartTarget(workbookPart, relationship.target);
    }
    // a lookup, not a scan per sheet: both lists may be long in a hostile package
    std::unordered_map<std::string_view, const Relationship*> byId;
    // Keys and pointers both refer into `relationships`, which must not change while the map is
    // used. Of two entries with one id the later wins.
    for (const auto& relationship : relationships)
        byId[relationship.id] = &relationship;
    for (auto& sheet : workbook.sheets) {
        // Two cases are kept apart here: an empty id sets noRelationship, while an id with no
        // match only leaves `part` empty. SelectSheet takes the first as an empty sheet and the
        // second as an error.
        XlsxSheetEntry entry{std::move(sheet.name), {}, sheet.relationshipId.empty()};
        const auto found = byId.find(sheet.relationshipId);
        if (found != byId.end())
            entry.part = ResolvePartTarget(workbookPart, found->second->target);
        info.sheets.push_back(std::move(entry));
    }
    return info;
}

}  // namespace somvara
