/*
 * Finds parts in a zip package and inflates them in chunks under size limits. A PartStream locates
 * its part, checks the recorded sizes against the limits and opens the entry; each Read then
 * checks the bytes produced and adds them to a total shared by the package's streams. Failures
 * pass through ZipPackage::Fail, which adds the file name. Two free functions work out part names
 * from relationship targets.
 */
#include "workbook/package/zip_package.h"

#include <zip.h>

#include <algorithm>
#include <vector>

namespace somvara {
namespace {

// The larger of the floor and the file size times the ratio, capped instead of wrapping on
// overflow. With the default limits a 10 MiB file gets 256 MiB, since 160 is below the floor, and
// a 100 MiB file gets 1600 MiB.
std::uint64_t InflateBudget(const PackageLimits& limits, std::uint64_t fileBytes)
{
    const std::uint64_t scaled = fileBytes > UINT64_MAX / std::max<std::uint64_t>(limits.workbookRatio, 1)
                                     ? UINT64_MAX
                                     : fileBytes * limits.workbookRatio;
    return std::max(limits.workbookFloorBytes, scaled);
}

}  // namespace

// The budget is computed from the members because `archive` has been moved from by then; this
// relies on archive_ and limits_ being declared before budget_.
ZipPackage::ZipPackage(ZipArchive archive, PackageLimits limits, std::stop_token stop)
    : archive_(std::move(archive)),
      limits_(limits),
      stop_(std::move(stop)),
      budget_(InflateBudget(limits_, archive_.bytes()))
{
    CheckNotEmpty();
}

ZipPackage::ZipPackage(const std::string& path, PackageLimits limits, std::stop_token stop)
    : ZipPackage(OpenZipArchiveFile(path), limits, std::move(stop))
{
}

ZipPackage::ZipPackage(std::string_view data, std::string displayName, PackageLimits limits, std::stop_token stop)
    : ZipPackage(ZipArchive(data, std::move(displayName)), limits, std::move(stop))
{
}

void ZipPackage::CheckNotEmpty() const
{
    if (zip_get_num_entries(archive_.get(), 0) <= 0)
        Fail(ReadError(FileFormat::Zip, "the zip package is empty"));
}

void ZipPackage::Fail(ReadErrorKind kind, const std::string& detail, const std::string& part) const
{
    Fail(ReadError(kind, detail, ErrorPlace{{}, {}, {}, part}));
}

void ZipPackage::Fail(const ReadError& error) const { throw error.At(ErrorPlace{fileName(), {}, {}}); }

std::int64_t ZipPackage::Locate(std::string_view name) const
{
    // The view need not end in a null character, which the library's lookup requires.
    const std::string key(name);
    // part names are case-insensitive; the exact spelling is the common, fast case
    zip_int64_t index = zip_name_locate(archive_.get(), key.c_str(), 0);
    if (index < 0)
        index = zip_name_locate(archive_.get(), key.c_str(), ZIP_FL_NOCASE);
    if (index < 0 && key.find('/') != std::string::npos) {
        // some writers separate folders with "\"; the application opens such packages
        std::string windows = key;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        index = zip_name_locate(archive_.get(), windows.c_str(), ZIP_FL_NOCASE);
    }
    return index;
}

void ZipPackage::Spend(const std::string& part, std::uint64_t bytes) const
{
    // fetch_add returns the total before this call, so adding `bytes` again gives the total
    // including it, even when two threads spend at once. Relaxed order is enough because the
    // counter guards no other data.
    if (spent_.fetch_add(bytes, std::memory_order_relaxed) + bytes > budget_)
        FailOverBudget(part);
}

void ZipPackage::FailOverBudget(const std::string& part) const
{
    Fail(ReadErrorKind::TooLarge,
         "the workbook inflates to more than " + std::to_string(budget_ >> 20) +
             " MiB, too much for a file of its size; a zip bomb",
         part);
}

bool ZipPackage::HasPart(std::string_view name) const { return Locate(name) >= 0; }

PartStream::PartStream(const ZipPackage& package, std::string name, std::uint64_t maxBytes)
    : package_(package), name_(std::move(name))
{
    const zip_int64_t index = package_.Locate(name_);
    if (index < 0)
        package_.Fail(ReadErrorKind::DamagedPackage, "missing part", name_);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(package_.archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        package_.Fail(ReadErrorKind::DamagedPackage, std::string("zip: ") + zip_strerror(package_.archive_.get()),
                      name_);
    // Checked before opening so that an encrypted part is reported as password protected and not
    // as damage.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
        package_.Fail(ReadErrorKind::PasswordProtected, {}, name_);
    // The limits below and the end check in Read depend on both sizes, so a part without them is
    // refused.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0)
        package_.Fail(ReadErrorKind::DamagedPackage, "no size recorded", name_);

    const PackageLimits& limits = package_.limits();
    expected_ = stat.size;
    // With the default limits, 10 KiB compressed may inflate to the 16 MiB floor and 1 MiB to 500
    // MiB, in both cases no further than maxBytes.
    allowed_ = std::min<std::uint64_t>(maxBytes, std::max(limits.ratioFloorBytes, stat.comp_size * limits.maxRatio));
    if (expected_ > maxBytes)
        package_.Fail(ReadErrorKind::TooLarge, std::to_string(expected_) + " bytes", name_);
    if (expected_ > allowed_)
        package_.Fail(ReadErrorKind::TooLarge, "inflates too far for its compressed size; a zip bomb", name_);
    // refused before any work when the sizes the directory claims already say so
    if (expected_ > package_.budget_ - std::min(package_.budget_, package_.spent_.load()))
        package_.FailOverBudget(name_);
    if (stat.comp_method != ZIP_CM_STORE && !zip_compression_method_supported(stat.comp_method, 0))
        package_.Fail(ReadErrorKind::DamagedPackage, "unsupported compression method", name_);

    // Opened as the last step: the destructor does not run when a constructor throws, so a check
    // that throws after a successful open would leak the entry.
    file_ = zip_fopen_index(package_.archive_.get(), static_cast<zip_uint64_t>(index), 0);
    if (file_ == nullptr) {
        zip_error_t* error = zip_get_error(package_.archive_.get());
        if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD)
            package_.Fail(ReadErrorKind::PasswordProtected, {}, name_);
        package_.Fail(ReadErrorKind::DamagedPackage, std::string("zip: ") + zip_error_strerror(error), name_);
    }
}

PartStream::~PartStream()
{
    if (file_ != nullptr)
        zip_fclose(file_);
}

// Returns the next chunk after counting it against the budget and the recorded size. That size has
// passed the limits in the constructor, so holding the output to it also holds the part to them.
std::size_t PartStream::Read(char* buffer, std::size_t size)
{
    // Tested before each chunk, so a cancelled read stops between chunks and not only at the end
    // of the part.
    if (package_.stop_.stop_requested())
        throw ReadCancelled();
    const zip_int64_t got = zip_fread(file_, buffer, size);
    if (got < 0)
        package_.Fail(ReadErrorKind::DamagedPackage,
                      std::string("zip: ") + zip_error_strerror(zip_file_get_error(file_)), name_);
    produced_ += static_cast<std::uint64_t>(got);
    package_.Spend(name_, static_cast<std::uint64_t>(got));
    if (produced_ > expected_)
        package_.Fail(ReadErrorKind::DamagedPackage, "it inflates beyond its recorded size", name_);
    // Zero bytes mean the end of the entry, the first moment at which a part that is too short can
    // be told from one still being read.
    if (got == 0 && produced_ != expected_)
        package_.Fail(ReadErrorKind::DamagedPackage, "it ends before its recorded size", name_);
    return static_cast<std::size_t>(got);
}

// Joins the target to the source's folder, then normalizes the segments: from
// "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" becomes "xl/drawings/drawing1.xml". An
// empty target gives the folder itself, without its final slash.
std::string ResolvePartTarget(std::string_view sourcePart, std::string_view target)
{
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = target.substr(1);
    } else {
        const auto slash = sourcePart.rfind('/');
        joined = std::string(slash == std::string_view::npos ? std::string_view{} : sourcePart.substr(0, slash + 1));
        joined += target;
    }
    // drop "." and fold ".." segments
    std::vector<std::string_view> segments;
    // The segments are views into `joined`, which must stay unchanged until `out` is built.
    std::string_view rest = joined;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // A ".." with no folder left to drop is ignored, so the result cannot climb above the
            // package root.
            if (!segments.empty())
                segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (const auto segment : segments) {
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

std::string RelationshipsPartOf(std::string_view part)
{
    const auto slash = part.rfind('/');
    // A part at the root has no folder to keep: "workbook.xml" gives "_rels/workbook.xml.rels".
    if (slash == std::string_view::npos)
        return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

}  // namespace somvara
