/*
 * Lets libzip read a shared ReadOnlyFile through a callback. MakeZipFileSource allocates a state
 * with the file, a position and the last error, and libzip hands that state back to Serve with
 * each command. Reads name their offset explicitly, so sources over the same file do not move each
 * other's position.
 */
#include "workbook/package/zip_file_source.h"

#include <zip.h>

#include <cerrno>

namespace somvara {
namespace {

struct FileSourceState {
    std::shared_ptr<const ReadOnlyFile> file;
    std::uint64_t at = 0;
    zip_error_t error{};
};

zip_int64_t Serve(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& state = *static_cast<FileSourceState*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN: state.at = 0; return 0;
    case ZIP_SOURCE_READ: {
        const std::int64_t got = state.file->ReadAt(state.at, static_cast<char*>(data), length);
        if (got < 0) {
            // The return value says only that the read failed; libzip fetches the cause later with
            // ZIP_SOURCE_ERROR, so it is kept in the state.
            zip_error_set(&state.error, ZIP_ER_READ, errno);
            return -1;
        }
        state.at += static_cast<std::uint64_t>(got);
        return got;
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&state.error, ZIP_ER_INVAL, 0);
            return -1;
        }
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = state.file->size();
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
        // Works out the target from the requested offset and origin; a position outside the file
        // gives a negative result with the error already set, and `at` stays unchanged.
        const zip_int64_t to = zip_source_seek_compute_offset(state.at, state.file->size(), data, length, &state.error);
        if (to < 0)
            return -1;
        state.at = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(state.at);
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&state.error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&state.error);
        // The source's last command: deleting the state also drops its share of the file, so
        // `state` must not be touched afterwards.
        delete &state;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list ends at -1 and has to match the cases above; libzip relies on seek and tell to
        // reach the directory at the end of the archive.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default: zip_error_set(&state.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

zip_source* MakeZipFileSource(std::shared_ptr<const ReadOnlyFile> file, zip_error* error)
{
    auto* state = new FileSourceState{std::move(file)};
    zip_error_init(&state->error);
    zip_source_t* source = zip_source_function_create(Serve, state, error);
    if (source == nullptr) {
        // Without a source no ZIP_SOURCE_FREE will arrive, so the state is released here.
        zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

}  // namespace somvara
