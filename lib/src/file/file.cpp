// The file layer: open-mode records, handles on disk and in archive slots, transfers,
// whole-file loads, names, name records and the file-open log.
#include "file/file.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "dbg/dbg.h"
#include "file/direct.h"
#include "file/lgp.h"
#include "host/host_file.h"
#include "mem/mem.h"

// Opens, reads, writes and loads files through one handle type, whether the bytes lie on disk or
// in an archive. file_open_mode turns a mode record into a handle, open_archive or open_disk
// completes it, and the later calls branch on its in_archive field. An archive handle carries its
// own entry offset and read position, so handles on the same slot do not disturb each other's
// place. Whole-file loads chain open, size, read and close, and leave the caller a block to free.
// The open log is separate file-level state, written at each open while its flag is on.
static const char SRC[] = "lib/src/file/file";

namespace {

// Kept apart from the log object, so that logging can pause and resume while the log stays open.
int file_log_on = 0;
log_file *file_log = nullptr;
// The log object keeps the path it is given; this copy outlives the caller's text.
char file_log_path[FILE_PATH_MAX];

// Up to 200 characters of the current folder, as the directory routines keep it.
constexpr int FILE_FOLDER_MAX = 200;

// Each text brings its own line end because it is written unformatted; an unknown mode gives an
// empty text.
const char *mode_text(int32_t mode) {
    switch (mode) {
    case FILE_MODE_READ:
        return "READ \n";
    case FILE_MODE_READ_TEXT:
        return "READ TEXT \n";
    case FILE_MODE_WRITE:
        return "WRITE \n";
    case FILE_MODE_CREATE:
        return "CREATE \n";
    default:
        return "";
    }
}

void log_line(const char *format, const char *text) {
    // The 8 spare bytes hold the format's own characters, the space and the line end, around a
    // path of full length.
    char line[FILE_PATH_MAX + 8];
    snprintf(line, sizeof line, format, text);
    log_file_write(line, file_log);
}

// Gives the error lines something printable when the handle or its path is null.
const char *path_text(const file_handle *handle) {
    return handle && handle->path ? handle->path : "";
}

// Opens an entry of an archive slot. Writes are refused: archives are read-only.
file_handle *open_archive(file_handle *handle, const char *path, const char *name, int mapped) {
    // This function takes the handle over: it comes back completed, or is freed at the bottom and
    // null is returned. `path` is the caller's text for messages, `name` the one looked up in the
    // archive.
    switch (handle->mode) {
    case FILE_MODE_READ: {
        lgp_set_current_slot(handle->slot);
        const lgp_slot *archive = lgp_get_slot(handle->slot);
        const char *archive_name = archive && archive->name[0] ? archive->name : nullptr;
        uint32_t offset = lgp_find(name, handle->slot);
        // An offset of 0 stands for "no such entry".
        if (offset) {
            // Lines about this file name the archive and its entry too.
            if (archive_name) debug_archive_entry(path, archive_name, name);
            if (lgp_seek(offset + LGP_DATA_HEADER, handle->slot)) {
                // Keeps the entry's own offset, without the data header added for the seek;
                // archive_read hands it to lgp_read in that form.
                handle->descriptor = int32_t(offset);
                handle->archive_size = lgp_entry_size(offset, handle->slot);
                return handle;
            }
            debug_printf("SEEK ERROR: %s \n", path);
            debug_missing_file(path);
            break;
        }
        // No such entry: the offset line is the debug output's alone; the person is told
        // which entry the archive lacks, for the file that asked for it.
        const char *reading = debug_data_file(nullptr);
        if (mapped)
            debug_printf("OFFSET ERROR: %s %s \n", path, name);
        else
            debug_printf("OFFSET ERROR: %s \n", path);
        // Named again before the missing entry is reported, because that refusal depends on which
        // file is being read.
        debug_data_file(reading);
        if (archive_name)
            debug_missing_entry(path, archive_name, name);
        else
            debug_missing_file(path);
        break;
    }
    case FILE_MODE_READ_TEXT:
        // Names no entry: sized 0, so every read fails.
        handle->descriptor = 0;
        return handle;
    case FILE_MODE_WRITE:
    case FILE_MODE_CREATE:
        debug_printf("ERROR: CANT CREATE/WRITE TO FILE %s; FILE SYSTEM IS READ ONLY \n", path);
        break;
    default:
        debug_missing_file(path);
        break;
    }
    mem_free(handle, SRC, __LINE__);
    return nullptr;
}

// Owns the handle as open_archive does: it is returned open, or freed with null as the result.
file_handle *open_disk(file_handle *handle, const char *path, const char *name) {
    // Stays -1 for a mode outside the four below, which then fails like a missing file without any
    // call to the host.
    int flags = -1;
    switch (handle->mode) {
    case FILE_MODE_READ:
        flags = HOST_O_RDONLY | HOST_O_BINARY;
        break;
    case FILE_MODE_READ_TEXT:
        flags = HOST_O_RDONLY | HOST_O_TEXT;
        break;
    case FILE_MODE_WRITE:
        // There is no truncation here, unlike the create mode: existing bytes stay until they are
        // overwritten.
        flags = HOST_O_RDWR | HOST_O_BINARY | HOST_O_CREAT;
        break;
    case FILE_MODE_CREATE:
        flags = HOST_O_RDWR | HOST_O_BINARY | HOST_O_CREAT | HOST_O_TRUNC;
        break;
    }
    handle->descriptor = flags < 0 ? -1 : host_open(name, flags);
    if (handle->descriptor < 0) {
        debug_missing_file(path);
        mem_free(handle, SRC, __LINE__);
        return nullptr;
    }
    return handle;
}

// Archive transfer at the handle's own position; returns the count read or -1.
int32_t archive_read(int32_t size, void *buffer, file_handle *handle) {
    if (!buffer || size < 0) return -1;
    // The count is capped to what is left, so the position never passes the size and this unsigned
    // subtraction cannot wrap. At position 90 of a 100-byte entry, a request for 20 reads 10 and
    // moves to 100; file_read then reports failure, while file_read_some returns 10.
    uint32_t left = handle->archive_size - handle->archive_position;
    uint32_t count = uint32_t(size) < left ? uint32_t(size) : left;
    if (!lgp_read(uint32_t(handle->descriptor) + handle->archive_position, handle->slot, buffer,
                  count))
        return -1;
    handle->archive_position += count;
    return int32_t(count);
}

} // namespace

// Zeroing the rest makes a plain disk mode: no archive, slot 0 and no name mapping.
void file_mode_init(int32_t mode, file_mode *record) {
    if (!record) return;
    memset(record, 0, sizeof *record);
    record->mode = mode;
}

// The handle keeps the caller's `path` pointer, not a copy, and later error lines print it, so
// that text must live as long as the handle. The mapped name is needed only during the open and
// lives in this call's buffer.
file_handle *file_open_mode(const file_mode *mode, const char *path) {
    if (!mode || !path) return nullptr;
    if (file_log_on) {
        char folder[FILE_FOLDER_MAX];
        // Changes to the folder it is already in; the call is made for the folder text it saves.
        dir_change(".", folder);
        log_file_write(mode_text(mode->mode), file_log);
        log_line("%s \n", folder);
        log_line("%s \n", path);
    }
    char mapped[FILE_PATH_MAX];
    const char *name = path;
    if (mode->map_name) {
        // The mapping function is not told the buffer's size, so its result must fit in
        // FILE_PATH_MAX. Starting empty keeps the text defined if it writes nothing.
        mapped[0] = 0;
        mode->map_name(path, mapped);
        mapped[sizeof mapped - 1] = 0;
        name = mapped;
    }
    auto *handle = static_cast<file_handle *>(mem_calloc(1, sizeof(file_handle), SRC, __LINE__));
    if (!handle) return nullptr;
    handle->path = path;
    // The mark for "nothing open" that file_close tests for; the 0 left by mem_calloc could be a
    // real descriptor.
    handle->descriptor = -1;
    handle->mode = mode->mode;
    handle->in_archive = mode->in_archive;
    handle->slot = mode->slot;
    handle->map_name = mode->map_name;
    if (mode->in_archive) return open_archive(handle, path, name, mode->map_name != nullptr);
    return open_disk(handle, path, name);
}

file_handle *file_open(int32_t mode, const char *path) {
    file_mode record;
    file_mode_init(mode, &record);
    return file_open_mode(&record, path);
}

// For an archive entry the descriptor field holds an offset, which must not reach host_close; the
// archive slot itself is left open.
void file_close(file_handle *handle) {
    if (!handle) return;
    if (!handle->in_archive && handle->descriptor != -1) host_close(handle->descriptor);
    mem_free(handle, SRC, __LINE__);
}

// All or nothing: a short read returns 0, though the bytes that did arrive are in the buffer and
// the position has moved. Only the disk branch prints an error line.
int file_read(int32_t size, void *buffer, file_handle *handle) {
    if (!handle) return 0;
    if (handle->in_archive) return archive_read(size, buffer, handle) == size;
    int got = size >= 0 && buffer ? host_read(handle->descriptor, buffer, unsigned(size)) : -1;
    if (got != size) {
        debug_printf("ERROR: COULD NOT READ FROM FILE %s\n", path_text(handle));
        return 0;
    }
    return 1;
}

// For callers that accept a short read: returns the count, 0 at the end of the file, and -1 on
// failure.
int32_t file_read_some(int32_t size, void *buffer, file_handle *handle) {
    if (!handle) return -1;
    // In an archive: the count actually read, which stops at the entry's end.
    if (handle->in_archive) return archive_read(size, buffer, handle);
    int got = size >= 0 && buffer ? host_read(handle->descriptor, buffer, unsigned(size)) : -1;
    if (got < 0) {
        debug_printf("ERROR: COULD NOT READ FROM FILE %s\n", path_text(handle));
        return -1;
    }
    return got;
}

// A size of 0 or less, or an archive handle, is refused without an error line. A partial write
// counts as a failure.
int file_write(int32_t size, const void *buffer, file_handle *handle) {
    if (!handle || size <= 0 || handle->in_archive) return 0;
    int put = buffer ? host_write(handle->descriptor, buffer, unsigned(size)) : -1;
    if (put != size) {
        debug_printf("ERROR: COULD NOT WRITE TO FILE %s\n", path_text(handle));
        return 0;
    }
    return 1;
}

// The file fills the first size * count bytes; the `spare` bytes behind them are for the caller to
// set, for instance to a terminator. The caller owns the block.
void *file_read_alloc(int32_t spare, int32_t size, int32_t count, file_handle *handle) {
    if (count <= 0 || size < 0 || spare < 0) return nullptr;
    // Multiplied in 64 bits so that an oversized request is seen and refused: 70000 items of 70000
    // bytes come to 4,900,000,000, above INT32_MAX.
    int64_t bytes = int64_t(size) * count;
    if (bytes + spare > INT32_MAX) return nullptr;
    void *block = mem_malloc(int32_t(bytes + spare), SRC, __LINE__);
    if (!block) return nullptr;
    if (!file_read(int32_t(bytes), block, handle)) {
        mem_free(block, SRC, __LINE__);
        return nullptr;
    }
    return block;
}

void *file_read_new(int32_t size, int32_t count, file_handle *handle) {
    return file_read_alloc(0, size, count, handle);
}

// A result of 0 may mean an empty file, a null handle or a failure. On an archive handle the call
// also rewinds, so sizing in the middle of a read starts the entry again.
int32_t file_size(file_handle *handle) {
    if (!handle) return 0;
    if (handle->in_archive) {
        // As on the shared stream, sizing goes back to the entry's first data byte.
        handle->archive_position = 0;
        return int32_t(handle->archive_size);
    }
    int64_t length = host_filelength(handle->descriptor);
    if (length < 0 || length > INT32_MAX) {
        debug_printf("ERROR: COULD NOT READ FROM FILE %s\n", path_text(handle));
        return 0;
    }
    return int32_t(length);
}

// Disk only: an archive handle gives 0 wherever it stands, and a failure on disk gives -1.
int32_t file_tell(file_handle *handle) {
    if (!handle || handle->in_archive) return 0;
    int64_t at = host_lseek(handle->descriptor, 0, HOST_SEEK_CUR);
    if (at < 0 || at > INT32_MAX) {
        debug_printf("ERROR: COULD NOT GET FILE POINTER%s\n", path_text(handle));
        return -1;
    }
    return int32_t(at);
}

// The position counts from the start of the file. Archive handles are refused; theirs moves only
// through reads and file_size.
int file_seek(file_handle *handle, int32_t position) {
    if (!handle || handle->in_archive) return 0;
    if (host_lseek(handle->descriptor, position, HOST_SEEK_SET) < 0) {
        debug_printf("ERROR: COULD NOT SEEK FILE %s\n", path_text(handle));
        return 0;
    }
    return 1;
}

// `out_size` receives the bytes read, without the spare ones, and 0 when the load fails after the
// open; if the open itself fails, it is not written. An empty file gives null and 0, so it looks
// like a failed read.
void *file_load_mode_extra(const file_mode *mode, int32_t spare, int32_t *out_size,
                           const char *path) {
    file_handle *handle = file_open_mode(mode, path);
    if (!handle) return nullptr;
    int32_t size = file_size(handle);
    void *block = nullptr;
    int32_t got = 0;
    // The sum is taken in 64 bits, so the 32-bit additions passed to the allocator below cannot
    // overflow.
    if (size > 0 && spare >= 0 && int64_t(size) + spare <= INT32_MAX) {
        if (!handle->in_archive && handle->mode == FILE_MODE_READ_TEXT) {
            // Text mode drops the CR of each CR LF: the size is what was read.
            block = mem_malloc(size + spare, SRC, __LINE__);
            // A 12-byte file with three CR LF pairs arrives as 9 bytes, which file_read would
            // reject as short; the block keeps its full 12 bytes plus the spare.
            got = block ? file_read_some(size, block, handle) : -1;
            if (got < 0) {
                mem_free(block, SRC, __LINE__);
                block = nullptr;
                got = 0;
            }
        } else {
            block = file_read_alloc(spare, size, 1, handle);
            got = block ? size : 0;
        }
    }
    if (out_size) *out_size = got;
    file_close(handle);
    return block;
}

void *file_load_extra(int32_t spare, int32_t *out_size, const char *path) {
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    return file_load_mode_extra(&mode, spare, out_size, path);
}

void *file_load_mode(const file_mode *mode, int32_t *out_size, const char *path) {
    return file_load_mode_extra(mode, 0, out_size, path);
}

void *file_load(int32_t *out_size, const char *path) {
    return file_load_extra(0, out_size, path);
}

// An existing file is emptied by the open, before it is known whether the write succeeds.
int file_save(int32_t size, const char *path, const void *data) {
    file_handle *handle = file_open(FILE_MODE_CREATE, path);
    if (!handle) return 0;
    int ok = file_write(size, data, handle);
    file_close(handle);
    return ok;
}

void file_strip_ext(const char *path, char *out) {
    if (!path || !out) return;
    snprintf(out, FILE_PATH_MAX, "%s", path);
    // Runs from the end and cuts at the last dot only: "a.b.tex" becomes "a.b". Counting one above
    // the character looked at lets the unsigned index stop at 0.
    for (size_t i = strlen(out); i > 0; i--)
        if (out[i - 1] == '.') {
            out[i - 1] = 0;
            break;
        }
}

// Letter 'a' and number 7 turn "walk.tex" into "walk.a07"; numbers from 100 up take more digits.
// `out` must hold FILE_PATH_MAX bytes.
void file_name_numbered(char letter, int32_t number, const char *path, char *out) {
    char stem[FILE_PATH_MAX];
    file_strip_ext(path, stem);
    snprintf(out, FILE_PATH_MAX, "%s.%c%02d", stem, letter, number);
}

// `ext` comes without its dot: "tex" turns "a.bmp" into "a.tex". A null one leaves the bare dot,
// "a.".
void file_replace_ext(const char *ext, const char *path, char *out) {
    char stem[FILE_PATH_MAX];
    file_strip_ext(path, stem);
    snprintf(out, FILE_PATH_MAX, "%s.%s", stem, ext ? ext : "");
}

// The record owns copies of both texts. Without a folder it takes the current one; if that cannot
// be had, the folder stays null and the record equals no other.
file_name_record *file_name_create(int32_t kind, const char *name, const char *folder) {
    auto *record =
        static_cast<file_name_record *>(mem_calloc(1, sizeof(file_name_record), SRC, __LINE__));
    if (!record) return nullptr;
    record->kind = kind;
    record->name = name ? mem_strdup(name) : nullptr;
    if (folder) {
        record->folder = mem_strdup(folder);
    } else {
        char current[FILE_FOLDER_MAX];
        if (host_getcwd(current, sizeof current)) record->folder = mem_strdup(current);
    }
    return record;
}

void file_name_free(file_name_record *record) {
    if (!record) return;
    mem_free(record->folder, SRC, __LINE__);
    mem_free(record->name, SRC, __LINE__);
    mem_free(record, SRC, __LINE__);
}

// Ignores case but compares the folders as text, so two spellings of one folder count as
// different. A missing name or folder makes the records unequal, even a record and itself.
int file_name_equal(const file_name_record *a, const file_name_record *b) {
    if (!a || !b || a->kind != b->kind || !a->name || !b->name || !a->folder || !b->folder)
        return 0;
    return strcasecmp(a->name, b->name) == 0 && strcasecmp(a->folder, b->folder) == 0;
}

int file_name_match_object(int32_t pair, void *object, void *record) {
    auto *r = static_cast<file_name_record *>(record);
    // The range check comes before `pair` indexes the record's uses, of which 0 and 1 are
    // accepted.
    if (!r || pair < 0 || pair > 1) return 0;
    return r->uses[pair].object == object;
}

void file_log_start(const char *path) {
    if (!path) return;
    // Closed before the copy below, because an earlier log object still points at file_log_path.
    log_file_close(file_log);
    snprintf(file_log_path, sizeof file_log_path, "%s", path);
    // Removes what an earlier log left under this name, so the new one starts without old lines.
    host_remove(file_log_path);
    file_log_on = 1;
    file_log = log_file_create_reopen(file_log_path);
    if (file_log) file_log->to_debugger = 0;
}

void file_log_stop(void) {
    log_file_close(file_log);
    // Cleared so that neither a later open nor the next file_log_start uses the closed log.
    file_log = nullptr;
    file_log_on = 0;
}

int file_log_active(void) {
    return file_log_on;
}

// Switches the flag alone and neither opens nor closes a log: after a pause, lines go on in the
// log that file_log_start opened.
void file_log_set_active(int flag) {
    file_log_on = flag;
}
