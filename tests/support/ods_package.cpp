/*
 * Builds small OpenDocument spreadsheets in memory from table markup. OdsTable wraps rows into a
 * table, OdsParts puts the tables into a complete set of parts, and MakeOds zips these through
 * MakeZip, so a test can alter the parts before zipping them.
 */
#include "support/ods_package.h"

namespace somvara::test {

Parts OdsParts(const std::string& tables)
{
    // The mimetype part comes first because MakeZip adds entries in list order and the format
    // expects it at the front.
    return {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "office:version=\"1.3\"><office:body><office:spreadsheet>" +
             tables + "</office:spreadsheet></office:body></office:document-content>"},
        {"META-INF/manifest.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
         "<manifest:file-entry manifest:full-path=\"/\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>"},
    };
}

std::string MakeOds(const std::string& tables) { return MakeZip(OdsParts(tables)); }

std::string OdsTable(const std::string& name, const std::string& rows)
{
    // Name and rows go in as they are, so characters special to XML must already be escaped.
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

}  // namespace somvara::test
