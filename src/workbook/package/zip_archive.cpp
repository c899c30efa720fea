/*
 * Opens a zip archive read-only with libzip, over a shared file or over bytes in memory, and turns
 * a refusal by the library into a ReadError carrying the display name. Both constructors take the
 * same path: make a source, pass it to OpenOver and, on failure, let OpenError choose the message,
 * which may read the directory a second time through a small callback. Once open, the archive
 * answers questions about its entries and can produce a second archive over the same storage.
 */
#include "workbook/package/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>

#include "declaration/path_text.h"
#include "workbook/package/zip_directory_check.h"
#include "workbook/package/zip_file_source.h"
#include "workbook/read_error.h"

namespace somvara {
namespace {

// Password codes become PasswordProtected with no detail; a code not singled out here counts as
// damage and keeps the library's own text.
ReadError ZipError(zip_error_t* error)
{
    if (zip_error_code_zip(error) == ZIP_ER_NOZIP)
        return ReadError(ReadErrorKind::DamagedPackage, "no readable zip directory (truncated or not a workbook)");
    if (zip_error_code_zip(error) == ZIP_ER_NOPASSWD || zip_error_code_zip(error) == ZIP_ER_WRONGPASSWD)
        return ReadError(ReadErrorKind::PasswordProtected, {});
    return ReadError(ReadErrorKind::DamagedPackage, std::string("zip: ") + zip_error_strerror(error));
}

// The library names a directory entry it cannot take only by a general code; the
// entry and its fault are found by looking at the directory again.
ReadError OpenError(zip_error_t* error, std::uint64_t size, const ZipByteReader& read)
{
    // These codes already name the cause, or say that reading or memory failed, so looking through
    // the directory again would add nothing.
    const int code = zip_error_code_zip(error);
    if (code != ZIP_ER_NOZIP && code != ZIP_ER_NOPASSWD && code != ZIP_ER_WRONGPASSWD && code != ZIP_ER_OPEN &&
        code != ZIP_ER_READ && code != ZIP_ER_MEMORY)
        if (const auto damage = FindDamagedZipEntry(size, read))
            return ReadError(ReadErrorKind::DamagedPackage, damage->detail, ErrorPlace{{}, {}, {}, damage->entry});
    return ZipError(error);
}

// Settles who owns the source: an opened archive takes it over, while a failed open leaves it with
// the caller, so it is freed here. A null source passes through, with `error` already set by its
// maker.
zip_t* OpenOver(zip_source_t* source, zip_error_t* error)
{
    if (source == nullptr)
        return nullptr;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, error);
    if (archive == nullptr)
        zip_source_free(source);
    return archive;
}

}  // namespace

void ZipArchive::Discard::operator()(zip* archive) const { zip_discard(archive); }

ZipArchive::ZipArchive(std::shared_ptr<const ReadOnlyFile> file, std::string displayName)
    : file_(std::move(file)), displayName_(std::move(displayName)), bytes_(file_->size())
{
    zip_error_t error;
    zip_error_init(&error);
    archive_.reset(OpenOver(MakeZipFileSource(file_, &error), &error));
    if (archive_ == nullptr) {
        const ReadOnlyFile& bytes = *file_;
        const ReadError failure =
            OpenError(&error, bytes_, [&bytes](std::uint64_t offset, std::size_t count, char* out) {
                // A read may bring fewer bytes than asked for, so the loop continues until `count`
                // is met; an error or the end of the file before that fails the whole request.
                while (count > 0) {
                    const std::int64_t got = bytes.ReadAt(offset, out, count);
                    if (got <= 0)
                        return false;
                    offset += static_cast<std::uint64_t>(got);
                    out += got;
                    count -= static_cast<std::size_t>(got);
                }
                return true;
            });
        // Released only after `failure` is built, because the text from zip_error_strerror belongs
        // to `error`.
        zip_error_fini(&error);
        throw failure.At(ErrorPlace{displayName_, {}, {}});
    }
    zip_error_fini(&error);
}

ZipArchive::ZipArchive(std::string_view data, std::string displayName)
    : data_(data), displayName_(std::move(displayName)), bytes_(data.size())
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells the library not to free the bytes; it reads them in place, which is why they
    // must outlive the archive.
    archive_.reset(OpenOver(zip_source_buffer_create(data.data(), data.size(), 0, &error), &error));
    if (archive_ == nullptr) {
        const ReadError failure =
            OpenError(&error, data.size(), [data](std::uint64_t offset, std::size_t count, char* out) {
                // Subtracting avoids overflow in offset + count: of 100 bytes, a request for 20 at
                // offset 90 fails because 20 > 10.
                if (offset > data.size() || count > data.size() - offset)
                    return false;
                std::copy_n(data.data() + offset, count, out);
                return true;
            });
        zip_error_fini(&error);
        throw failure.At(ErrorPlace{displayName_, {}, {}});
    }
    zip_error_fini(&error);
}

ZipArchive ZipArchive::Reopened() const
{
    return file_ ? ZipArchive(file_, displayName_) : ZipArchive(data_, displayName_);
}

std::int64_t ZipArchive::EntryCount() const { return zip_get_num_entries(archive_.get(), 0); }

bool ZipArchive::HasEntry(const char* name) const { return zip_name_locate(archive_.get(), name, ZIP_FL_NOCASE) >= 0; }

std::string ZipArchive::EntryStart(const char* name, std::size_t bytes) const
{
    zip_file_t* file = zip_fopen(archive_.get(), name, ZIP_FL_NOCASE);
    if (file == nullptr)
        return {};
    std::string start(bytes, '\0');
    const zip_int64_t got = zip_fread(file, start.data(), start.size());
    zip_fclose(file);
    // Trims to what was read, so a short entry gives a short string and a failed read, with its
    // negative count, an empty one.
    start.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return start;
}

ZipArchive OpenZipArchiveFile(const std::string& path)
{
    auto file = std::make_shared<const ReadOnlyFile>(PathFromUtf8(path));
    // A failed open shows in error(), and is reported before the archive asks the file for its
    // size or bytes.
    if (file->error() != 0)
        FailOpening(file->error(), ErrorPlace{path, {}, {}});
    return ZipArchive(std::move(file), path);
}

}  // namespace somvara
