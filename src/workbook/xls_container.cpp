/*
 * Opens an .xls compound document through libgsf and hands out its workbook stream, which the
 * container owns. FromFile and FromMemory wrap their source in a GsfInput and pass it to the
 * constructor, which opens the compound document, turns down encrypted and older workbooks, and
 * then looks up the stream. FromStreamBytes skips those steps and takes the given bytes as the
 * stream itself. All three run InitGsfOnce before their first libgsf call, and a failed open comes
 * out as XlsCorrupt.
 */
#include "workbook/xls_container.h"

#include <glib-object.h>
#include <gsf/gsf-infile-impl.h>

#include <mutex>
#include <string_view>

namespace somvara {
namespace {

// Threads that arrive during the first call wait until gsf_init and the log handlers are done. The
// handlers apply to the whole process, not to one container.
void InitGsfOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // damaged files make libgsf complain on stderr; they reach the user as our errors instead
        const auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, quiet, nullptr);
    });
}

// Takes ownership of the error, so its text is copied before it is freed. A null error, or one
// without a message, gives the fallback.
std::string TakeMessage(GError* error, std::string_view fallback)
{
    std::string message(error && error->message ? error->message : fallback);
    if (error)
        g_error_free(error);
    return message;
}

// Bytes outside A-Z must match exactly and the locale plays no part: 'W' (87) becomes 119, which
// is 'w'.
bool SameAsciiName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool HasChild(GsfInfile* ole, std::string_view name)
{
    const int count = gsf_infile_num_children(ole);
    for (int i = 0; i < count; ++i) {
        const char* child = gsf_infile_name_by_index(ole, i);
        if (child && SameAsciiName(child, name))
            return true;
    }
    return false;
}

// The caller owns the returned reference. Null means that no child has the name; a child that is
// found but cannot be opened throws instead.
GsfInput* OpenChild(GsfInfile* ole, std::string_view name)
{
    const int count = gsf_infile_num_children(ole);
    for (int i = 0; i < count; ++i) {
        const char* child = gsf_infile_name_by_index(ole, i);
        if (!child || !SameAsciiName(child, name))
            continue;
        // through the class, as gsf_infile_child_by_index prints its failure on stderr
        GError* error = nullptr;
        GsfInput* input = GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(ole))->child_by_index(ole, i, &error);
        if (!input)
            throw XlsCorrupt("the workbook stream cannot be read: " + TakeMessage(error, "unknown reason"));
        if (error)
            g_error_free(error);
        return input;
    }
    return nullptr;
}

}  // namespace

void GObjectUnref::operator()(void* object) const
{
    if (object)
        g_object_unref(object);
}

XlsContainer XlsContainer::FromFile(const std::filesystem::path& path)
{
    InitGsfOnce();
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
    if (!input)
        throw XlsCorrupt("cannot open the file: " + TakeMessage(error, "unknown reason"));
    return XlsContainer(GsfPtr<GsfInput>(input));
}

XlsContainer XlsContainer::FromMemory(std::span<const std::uint8_t> bytes)
{
    InitGsfOnce();
    GsfInput* input = gsf_input_memory_new_clone(bytes.data(), static_cast<gsf_off_t>(bytes.size()));
    if (!input)
        throw XlsCorrupt("cannot read the workbook from memory");
    return XlsContainer(GsfPtr<GsfInput>(input));
}

XlsContainer XlsContainer::FromStreamBytes(std::span<const std::uint8_t> bytes)
{
    InitGsfOnce();
    XlsContainer container;
    // The clone copies the bytes, so the caller's buffer need not outlive the container. source_
    // and ole_ stay null on this path.
    container.stream_.reset(gsf_input_memory_new_clone(bytes.data(), static_cast<gsf_off_t>(bytes.size())));
    if (!container.stream_)
        throw XlsCorrupt("cannot read the workbook from memory");
    return container;
}

XlsContainer::XlsContainer(GsfPtr<GsfInput> source) : source_(std::move(source))
{
    GError* error = nullptr;
    ole_.reset(gsf_infile_msole_new(source_.get(), &error));
    if (!ole_)
        throw XlsCorrupt("the compound document is damaged: " + TakeMessage(error, "unknown reason"));

    // a password-protected .xlsx is a compound document holding the encrypted package
    if (HasChild(ole_.get(), "EncryptionInfo") || HasChild(ole_.get(), "EncryptedPackage"))
        throw XlsCorrupt("the workbook is protected by a password");

    // The encryption check has to come first, or an encrypted package without this stream would be
    // reported as holding no workbook. A document with both "Workbook" and "Book" is read from
    // "Workbook".
    stream_.reset(OpenChild(ole_.get(), "Workbook"));
    if (!stream_) {
        if (HasChild(ole_.get(), "Book"))
            throw XlsCorrupt("the workbook is saved in an old Excel format (Excel 5.0/95 or older); "
                             "save it as Excel 97-2003 or .xlsx");
        throw XlsCorrupt("the compound document holds no workbook");
    }
}

}  // namespace somvara
