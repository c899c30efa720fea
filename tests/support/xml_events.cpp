/*
 * Runs the package XML reader over a string and writes what it reports as one text, so that runs
 * with and without the sheet scanner can be compared. ReadXmlEvents feeds a StringSource to a
 * Recorder until the reader stops, then gathers the events, any error and whether the scanner was
 * used.
 */
#include "support/xml_events.h"

#include <algorithm>
#include <cstring>

#include "workbook/package/xml.h"

namespace somvara::test {
namespace {

class StringSource final : public PartSource {
public:
    StringSource(std::string_view bytes, std::size_t readBytes) : bytes_(bytes), readBytes_(readBytes) {}
    std::size_t Read(char* buffer, std::size_t size) override
    {
        // Short reads make tokens fall across buffer borders: 10 bytes at 4 a time give 4, 4, 2
        // and then 0 for the end.
        const std::size_t got = std::min({size, readBytes_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, got);
        at_ += got;
        return got;
    }
    const std::string& name() const override { return name_; }
    std::uint64_t size() const override { return bytes_.size(); }

private:
    // Only a view, so the caller's text must outlive the source.
    std::string_view bytes_;
    std::size_t readBytes_;
    std::size_t at_ = 0;
    std::string name_ = "part.xml";
};

class Recorder final : public XmlHandler {
public:
    explicit Recorder(bool scan) { UseSheetScanner(scan); }
    std::string events;

protected:
    void OnStart(const char* name, const char** attributes) override
    {
        events += "<";
        events += name;
        // Attributes come as name and value pointers in turn, ended by a null; r="1" on a row
        // gives "<row r=[1]>".
        for (; *attributes != nullptr; attributes += 2)
            events.append(" ").append(attributes[0]).append("=[").append(attributes[1]).append("]");
        events += ">";
        if (std::strcmp(name, "abort") == 0)
            Abort("stopped here");
        else if (std::strcmp(name, "finish") == 0)
            Finish();
        else if (std::strcmp(LocalName(name), "row") == 0)
            Suspend();
    }
    void OnEnd(const char* name) override { events.append("</").append(name).append(">"); }
    // Pieces are joined without a mark, so where the reader splits a text does not show.
    void OnText(const char* text, int length) override { events.append(text, static_cast<std::size_t>(length)); }
};

}  // namespace

XmlEvents ReadXmlEvents(std::string_view xml, bool scan, std::size_t readBytes, std::uint64_t maxTokenBytes)
{
    Recorder recorder(scan);
    recorder.SetMaxTokenBytes(maxTokenBytes);
    StringSource source(xml, readBytes);
    XmlEvents result;
    try {
        // a suspension shows in the events, so that both readers must stop at the same place
        while (recorder.Feed(source))
            recorder.events += "|";
    } catch (const ReadError& error) {
        result.error = std::to_string(static_cast<int>(error.kind())) + ": " + error.detail() + " @ " +
                       std::to_string(error.place().line);
    }
    // Taken after the catch, so the events before an error are kept.
    result.events = std::move(recorder.events);
    result.scanned = recorder.scanned();
    return result;
}

}  // namespace somvara::test
