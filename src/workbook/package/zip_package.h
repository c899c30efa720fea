#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "workbook/package/zip_archive.h"
#include "workbook/read_cancelled.h"
#include "workbook/read_error.h"

struct zip;
struct zip_file;

namespace somvara {

// Bounds on what a package may make us inflate; parts beyond them are refused.
struct PackageLimits {
    std::uint64_t sheetPartBytes = std::uint64_t{4} << 30;
    std::uint64_t sharedStringsBytes = std::uint64_t{64} << 20;
    std::uint64_t otherPartBytes = std::uint64_t{64} << 20;
    // uncompressed:compressed beyond this is a zip bomb, once a part passes ratioFloorBytes
    std::uint64_t maxRatio = 500;
    std::uint64_t ratioFloorBytes = std::uint64_t{16} << 20;
    // all parts of one workbook together, re-reads included, may inflate to no more than
    // workbookRatio times the file's size, or workbookFloorBytes for a small file: this
    // bounds the time a file of a given size can cost
    std::uint64_t workbookRatio = 16;
    std::uint64_t workbookFloorBytes = std::uint64_t{256} << 20;
    // no single XML token (a tag, a comment) may hold back more than this unparsed
    std::uint64_t maxTokenBytes = std::uint64_t{16} << 20;
    // memory that the cells of a sheet stored out of order may take when put in order
    std::uint64_t sortedSheetBytes = std::uint64_t{1} << 30;
    // sheet parts from this size on are inflated ahead on a second thread; .xlsx worksheets
    // are parsed there too, and inflated on a third apart from their parser when the
    // process may run on at least inflateApartCores cores
    std::uint64_t inflateAheadBytes = std::uint64_t{1} << 20;
    int inflateApartCores = 3;
};

class ZipPackage;

// Bytes of one part, read forward.
class PartSource {
public:
    virtual ~PartSource() = default;
    // Fills up to `size` bytes; 0 at the end of the part.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    virtual const std::string& name() const = 0;
    // the inflated size the zip directory records
    virtual std::uint64_t size() const = 0;
};

// One part of the package, inflated forward in chunks with the limits enforced on the
// bytes actually produced, not only on the sizes the zip directory claims.
class PartStream final : public PartSource {
public:
    PartStream(const ZipPackage& package, std::string name, std::uint64_t maxBytes);
    ~PartStream() override;
    PartStream(const PartStream&) = delete;
    PartStream& operator=(const PartStream&) = delete;

    std::size_t Read(char* buffer, std::size_t size) override;
    const std::string& name() const override { return name_; }
    std::uint64_t size() const override { return expected_; }

private:
    const ZipPackage& package_;
    std::string name_;
    zip_file* file_ = nullptr;
    std::uint64_t expected_ = 0;
    std::uint64_t allowed_ = 0;
    std::uint64_t produced_ = 0;
};

// A zip package read from an archive opened over a file or over bytes in memory.
class ZipPackage {
public:
    // Once `stop` is requested every read of a part throws ReadCancelled.
    ZipPackage(ZipArchive archive, PackageLimits limits, std::stop_token stop = {});
    // Opens the file, with OpenZipArchiveFile's errors.
    ZipPackage(const std::string& path, PackageLimits limits, std::stop_token stop = {});
    // `data` must outlive the package; `displayName` goes into error places.
    ZipPackage(std::string_view data, std::string displayName, PackageLimits limits, std::stop_token stop = {});
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool HasPart(std::string_view name) const;
    const PackageLimits& limits() const { return limits_; }
    const std::string& fileName() const { return archive_.displayName(); }
    // whether the reads of this package are cancelled, for work done ahead of the reads
    bool StopRequested() const { return stop_.stop_requested(); }
    // Another archive over the same open file or bytes, for a reader of its own.
    ZipArchive AnotherArchive() const { return archive_.Reopened(); }
    // the file read; none for bytes in memory
    const std::shared_ptr<const ReadOnlyFile>& file() const { return archive_.file(); }

    // Throws a read error placed in this package's file and, when given, the part.
    [[noreturn]] void Fail(ReadErrorKind kind, const std::string& detail, const std::string& part = {}) const;
    [[noreturn]] void Fail(const ReadError& error) const;

private:
    friend class PartStream;
    std::int64_t Locate(std::string_view name) const;
    void CheckNotEmpty() const;
    // Counts bytes a part stream produced against the workbook's budget.
    void Spend(const std::string& part, std::uint64_t bytes) const;
    [[noreturn]] void FailOverBudget(const std::string& part) const;

    ZipArchive archive_;
    PackageLimits limits_;
    std::stop_token stop_;
    std::uint64_t budget_ = 0;
    // inflating may run on a second thread (InflateAhead)
    mutable std::atomic<std::uint64_t> spent_{0};
};

// Where a relationship target points, as a part name without the leading "/":
// relative targets from the folder of `sourcePart`, absolute ones from the root.
std::string ResolvePartTarget(std::string_view sourcePart, std::string_view target);

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string RelationshipsPartOf(std::string_view part);

}  // namespace somvara
