// LGP archives and the buffered-stream wrappers the reader uses.
#include "file/lgp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "dbg/dbg.h"
#include "host/host_file.h"

namespace {

// The platform's path length, which bounds a request's folder.
constexpr int LGP_PATH_MAX = 260;
constexpr int LGP_CELL_RECORD = 4;
// 30 x 30 cells of 4 bytes give 3600 bytes. The same figure sizes the block in memory, because
// lgp_cell is just two 16-bit fields.
constexpr int LGP_TABLE_SIZE = LGP_KEY_COUNT * LGP_KEY_COUNT * LGP_CELL_RECORD;
// The folder text and its u16 entry index, 130 bytes. It is the largest record read through
// read_record, so it also sizes that function's buffer.
constexpr int LGP_FOLDER_RECORD = LGP_FOLDER_SIZE + 2;

lgp_slot lgp_slots[LGP_SLOT_COUNT] = {};
bool lgp_slots_ready = false;
char lgp_prefix[LGP_FOLDER_SIZE];
int lgp_prefix_active = 0;
int lgp_current_slot = 0;

// Zero is a valid descriptor, so zeroed slots must be set to -1 before use; otherwise slot_release
// on a slot that was never opened would close descriptor 0. slot_at runs this before handing out a
// slot.
void slots_init() {
    if (lgp_slots_ready) return;
    for (lgp_slot &slot : lgp_slots)
        slot.descriptor = -1;
    lgp_slots_ready = true;
}

lgp_slot *slot_at(int slot) {
    if (slot < 0 || slot >= LGP_SLOT_COUNT) return nullptr;
    slots_init();
    return &lgp_slots[slot];
}

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

// Gives 0 so that a loader can print its reason and fail in one return statement.
int refuse(const char *path, const char *why) {
    debug_printf("LGP ERROR: %s: %s \n", path, why);
    return 0;
}

// Walks all 1000 groups instead of conflict_count, so a table that was only partly read is freed
// too; unused groups hold null, which free accepts.
void lgp_free_conflicts(lgp_slot *s) {
    for (int32_t g = 0; g < LGP_MAX_CONFLICTS; g++) {
        free(s->conflicts[g].folders);
        s->conflicts[g].folders = nullptr;
    }
}

// Works on a full, half-loaded or empty slot, and leaves it in the closed state: the null stream
// is what the other functions test for.
void slot_release(lgp_slot *s) {
    lgp_fclose(s->stream);
    s->stream = nullptr;
    if (s->descriptor >= 0) host_close(s->descriptor);
    s->descriptor = -1;
    free(s->entries);
    s->entries = nullptr;
    s->entry_count = 0;
    free(s->lookup);
    s->lookup = nullptr;
    lgp_free_conflicts(s);
    s->length = 0;
    s->name[0] = 0;
}

// Reads a record of `size` file bytes from the stream through its field list.
template <class R> bool read_record(FILE *stream, uint32_t size, R *record) {
    uint8_t bytes[LGP_FOLDER_RECORD];
    if (size > sizeof bytes || !lgp_read_bytes(stream, bytes, size)) return false;
    byte_reader in(bytes, size);
    io_fields(in, *record);
    return in.ok();
}

// Header, count and directory. Every entry's data header must lie inside the file.
int lgp_read_directory(const char *path, lgp_slot *s) {
    lgp_header header;
    if (!read_record(s->stream, LGP_HEADER_RECORD, &header))
        return refuse(path, "HEADER TRUNCATED");
    uint32_t count = header.count;
    // The least size of a file with this many entries: 16 + count * 27 + 3600 + 2, the last 2
    // being the conflict group count. The sum is 64-bit because a damaged count could overflow 32
    // bits, and it is checked before the count sizes an allocation.
    int64_t tables = LGP_HEADER_RECORD + int64_t(count) * LGP_ENTRY_RECORD + LGP_TABLE_SIZE + 2;
    if (tables > s->length) return refuse(path, "ENTRY COUNT PAST END OF FILE");
    // At least one element is asked for, since calloc of zero may give null and look like a lack
    // of memory. The zero fill is what leaves an overlong name empty.
    s->entries = static_cast<lgp_entry *>(calloc(count ? count : 1, sizeof(lgp_entry)));
    if (!s->entries) return refuse(path, "OUT OF MEMORY");
    s->entry_count = int32_t(count);
    for (uint32_t i = 0; i < count; i++) {
        lgp_entry *e = &s->entries[i];
        lgp_entry_record record;
        if (!read_record(s->stream, LGP_ENTRY_RECORD, &record))
            return refuse(path, "DIRECTORY TRUNCATED");
        e->flag = record.flag;
        e->conflict = record.conflict;
        // Only names that end within the kept 16 bytes can match; a longer one is kept
        // empty so that no lookup reaches it.
        if (memchr(record.name, 0, sizeof e->name))
            memcpy(e->name, record.name, sizeof e->name);
        else
            debug_printf("LGP ERROR: %s: NAME OF ENTRY %u TOO LONG \n", path, i);
        e->offset = record.offset;
        if (int64_t(record.offset) + LGP_DATA_HEADER > s->length)
            return refuse(path, "ENTRY PAST END OF FILE");
    }
    return 1;
}

// The lookup table; each cell's range must lie inside the directory.
int lgp_read_lookup(const char *path, lgp_slot *s) {
    s->lookup = static_cast<lgp_cell *>(malloc(LGP_TABLE_SIZE));
    if (!s->lookup) return refuse(path, "OUT OF MEMORY");
    for (int i = 0; i < LGP_KEY_COUNT; i++)
        for (int j = 0; j < LGP_KEY_COUNT; j++) {
            // Row is the first key and column the second, the same order lgp_find uses to index
            // the table.
            lgp_cell *cell = &s->lookup[i * LGP_KEY_COUNT + j];
            if (!read_record(s->stream, LGP_CELL_RECORD, cell))
                return refuse(path, "LOOKUP TABLE TRUNCATED");
            // With first 5 and count 3 the cell covers entries 4 to 6, so the directory needs at
            // least 7. lgp_find relies on this and walks the range unchecked. A cell with first 0
            // is left alone because lgp_find stops there.
            if (cell->first && int32_t(cell->first) - 1 + cell->count > s->entry_count)
                return refuse(path, "LOOKUP CELL OUTSIDE DIRECTORY");
        }
    return 1;
}

// The conflict groups: at most 1000, folder texts ended within their 128 bytes, entry
// indices inside the directory, and every entry's group present.
int lgp_read_conflicts(const char *path, lgp_slot *s) {
    uint16_t groups;
    if (!lgp_read_u16(s->stream, &groups)) return refuse(path, "CONFLICT TABLE TRUNCATED");
    if (groups > LGP_MAX_CONFLICTS) return refuse(path, "TOO MANY CONFLICT GROUPS");
    s->conflict_count = groups;
    for (int32_t g = 0; g < groups; g++) {
        uint16_t count;
        if (!lgp_read_u16(s->stream, &count)) return refuse(path, "CONFLICT TABLE TRUNCATED");
        int64_t at = lgp_ftell(s->stream);
        // Bounds the count by the bytes left in the file before it sizes the allocation.
        if (at < 0 || at + int64_t(count) * LGP_FOLDER_RECORD > s->length)
            return refuse(path, "FOLDER COUNT PAST END OF FILE");
        lgp_conflict *c = &s->conflicts[g];
        // A reused slot may still hold an old count, so it is cleared here and set only once every
        // folder of the group has passed its checks.
        c->count = 0;
        c->folders = static_cast<lgp_folder *>(calloc(count ? count : 1, sizeof(lgp_folder)));
        if (!c->folders) return refuse(path, "OUT OF MEMORY");
        for (uint16_t k = 0; k < count; k++) {
            lgp_folder *f = &c->folders[k];
            if (!read_record(s->stream, LGP_FOLDER_RECORD, f))
                return refuse(path, "CONFLICT TABLE TRUNCATED");
            if (!memchr(f->folder, 0, sizeof f->folder))
                return refuse(path, "FOLDER NAME NOT TERMINATED");
            if (f->entry >= s->entry_count) return refuse(path, "FOLDER ENTRY OUTSIDE DIRECTORY");
        }
        c->count = count;
    }
    // Group numbers are 1-based, so a value equal to groups is still valid. lgp_find uses conflict
    // - 1 as an index with no check of its own.
    for (int32_t i = 0; i < s->entry_count; i++)
        if (s->entries[i].conflict > groups)
            return refuse(path, "ENTRY CONFLICT GROUP OUTSIDE TABLE");
    return 1;
}

// A folder with one leading and one trailing separator dropped.
void trim_folder(char *folder) {
    // The length still counts the dropped character, so the move takes the terminator along.
    // "/a/b/" becomes "a/b", and "/" becomes empty, which is why the next step tests n.
    if (is_sep(folder[0])) memmove(folder, folder + 1, strlen(folder));
    size_t n = strlen(folder);
    if (n > 0 && is_sep(folder[n - 1])) folder[n - 1] = 0;
}

// Letters, digits, '_' and '-' all key to a letter.
int key_valid(int c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

// Digits fold onto 'a' to 'j', so "0" and "a" share a cell and lgp_find must still compare whole
// names. Any other character comes back unchanged for key_valid to turn down.
int lgp_key_char(int c) {
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c >= 'a' && c <= 'z') return c;
    if (c >= '0' && c <= '9') return c - '0' + 'a';
    if (c == '_') return 'k';
    if (c == '-') return 'l';
    return c;
}

// The first key is 0 to 25; the second is 0 for a '.' and otherwise 1 to 26. "cloud.tex" gives 2
// and 12, which is cell 2 * 30 + 12 = 72. A one-character name without an extension has no cell,
// since its terminator is not a valid key. On failure the outputs are not written.
int lgp_name_keys(const char *name, int *first, int *second) {
    if (!name || !name[0]) return 0;
    // Characters other than letters, digits, '_' and '-' (and '.' second) have no cell.
    int k0 = lgp_key_char((unsigned char)name[0]);
    if (!key_valid(k0)) return 0;
    int k1 = 0;
    if (name[1] != '.') {
        int c = lgp_key_char((unsigned char)name[1]);
        if (!key_valid(c)) return 0;
        k1 = c - 'a' + 1;
    }
    *first = k0 - 'a';
    *second = k1;
    return 1;
}

// Opens the file twice, as a stream for the tables and as a descriptor for positional reads, then
// loads the tables. Any failure gives 0 and leaves the slot closed; an archive the slot held
// before is gone by then.
int lgp_open(const char *path, int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s || !path) return 0;
    // Reopening a slot closes the archive it held.
    if (s->stream) lgp_close(slot);
    s->stream = lgp_fopen(path, "rb");
    if (!s->stream) return 0;
    s->descriptor = host_open(path, HOST_O_RDONLY | HOST_O_BINARY);
    s->length = s->descriptor >= 0 ? host_filelength(s->descriptor) : -1;
    if (s->length < 0) {
        refuse(path, "COULD NOT OPEN");
        slot_release(s);
        return 0;
    }
    s->conflict_count = 0;
    const char *base = path;
    for (const char *c = path; *c; c++)
        if (is_sep(*c)) base = c + 1;
    snprintf(s->name, sizeof s->name, "%s", base);
    // The order is fixed: the three tables follow one another in the stream, and the later two
    // check their indices against the entry count set by the first.
    if (!lgp_read_directory(path, s) || !lgp_read_lookup(path, s) || !lgp_read_conflicts(path, s)) {
        slot_release(s);
        return 0;
    }
    return 1;
}

int lgp_close(int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s) return 0;
    slot_release(s);
    return 1;
}

int lgp_close_all(void) {
    for (int slot = 0; slot < LGP_SLOT_COUNT; slot++)
        lgp_close(slot);
    return 1;
}

const lgp_slot *lgp_get_slot(int slot) {
    return slot_at(slot);
}

// Gives the offset of the entry's data header, or 0 when nothing matches. The name picks a lookup
// cell, the cell's entries are compared without regard to case, and the folder matters only for a
// name that belongs to a conflict group.
uint32_t lgp_find(const char *path, int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s || !s->stream || !s->lookup || !path) return 0;

    // Split into drive, folder and name (base name and extension).
    const char *p = path;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    const char *name = p;
    for (const char *q = p; *q; q++)
        if (is_sep(*q)) name = q + 1;
    size_t name_len = strlen(name);
    size_t dir_len = size_t(name - p);
    if (name_len > LGP_NAME_SIZE - 1) return 0;
    char folder[LGP_PATH_MAX];
    // An active prefix goes before the request's own folder; lgp_set_folder has already ended it
    // with a separator. When inactive its length is 0 and nothing of it is copied.
    size_t prefix_len = lgp_prefix_active ? strlen(lgp_prefix) : 0;
    if (prefix_len + dir_len >= sizeof folder) return 0;
    memcpy(folder, lgp_prefix, prefix_len);
    memcpy(folder + prefix_len, p, dir_len);
    folder[prefix_len + dir_len] = 0;

    int k0, k1;
    if (!lgp_name_keys(name, &k0, &k1)) return 0;
    const lgp_cell *cell = &s->lookup[k0 * LGP_KEY_COUNT + k1];
    if (cell->first == 0) return 0;

    // The folder is prepared at most once, at the first entry that needs it. A second pass could
    // take a folder trimmed to nothing for a missing one and put the current directory in its
    // place.
    bool folder_ready = false;
    for (int32_t i = cell->first - 1; i < cell->first - 1 + cell->count; i++) {
        const lgp_entry *e = &s->entries[i];
        if (strcasecmp(name, e->name) != 0) continue;
        if (e->conflict == 0) return e->offset;
        if (!folder_ready) {
            // No folder asked for: the current folder decides.
            if (!folder[0]) {
                // One byte is held back for the separator appended next.
                if (!host_getcwd(folder, sizeof folder - 1)) folder[0] = 0;
                strcat(folder, "/");
            }
            trim_folder(folder);
            folder_ready = true;
        }
        // The group names an entry for each folder, so the result may be a different entry from
        // the one whose name matched. If no folder fits, the search goes on through the cell.
        const lgp_conflict *c = &s->conflicts[e->conflict - 1];
        for (int32_t k = 0; k < c->count; k++)
            if (strcasecmp(folder, c->folders[k].folder) == 0)
                return s->entries[c->folders[k].entry].offset;
    }
    return 0;
}

// Takes an offset from lgp_find. 0 stands for a failure as well as for an entry with no data.
uint32_t lgp_entry_size(uint32_t offset, int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s || !s->stream) return 0;
    uint8_t b[LGP_DATA_HEADER];
    if (int64_t(offset) + LGP_DATA_HEADER > s->length ||
        host_pread(s->descriptor, b, LGP_DATA_HEADER, int64_t(offset)) != LGP_DATA_HEADER) {
        debug_printf("LGP ERROR: SLOT %d: ENTRY AT %u PAST END OF ARCHIVE \n", slot, offset);
        return 0;
    }
    byte_reader r(b, sizeof b);
    lgp_data_header header;
    io_fields(r, header);
    uint32_t size = header.size;
    // In an archive of 1000 bytes, an entry at 900 can hold at most 1000 - 900 - 24 = 76 bytes.
    if (int64_t(size) > s->length - int64_t(offset) - LGP_DATA_HEADER) {
        debug_printf("LGP ERROR: SLOT %d: ENTRY AT %u SIZE %u PAST END OF ARCHIVE \n", slot, offset,
                     size);
        return 0;
    }
    return size;
}

// Takes the data header's offset and steps over the 24 bytes itself. The caller keeps size within
// lgp_entry_size, as a longer request reads on into what follows the entry.
int lgp_read(uint32_t offset, int slot, void *buffer, uint32_t size) {
    lgp_slot *s = slot_at(slot);
    // A closed slot reads nothing, which is a failure.
    if (!s || !s->stream || !buffer) return 0;
    int64_t at = int64_t(offset) + LGP_DATA_HEADER;
    auto *out = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    while (done < size) {
        // A positional read may return fewer bytes than asked, so it repeats from where it
        // stopped. End of file or an error fails the call, with the buffer perhaps partly filled.
        int got = host_pread(s->descriptor, out + done, size - done, at + done);
        if (got <= 0) return 0;
        done += uint32_t(got);
    }
    return 1;
}

// Reads at the stream's own position, which lgp_seek and lgp_skip move and all users of the slot
// share.
int lgp_read_next(int slot, void *buffer, uint32_t size) {
    lgp_slot *s = slot_at(slot);
    if (!s || !s->stream || !buffer) return 0;
    return lgp_read_bytes(s->stream, buffer, size);
}

// The offset is a plain file position: seeking to a result of lgp_find lands on the data header,
// not on the data.
int lgp_seek(uint32_t offset, int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s || !s->stream) return 0;
    return lgp_fseek(s->stream, int64_t(offset), SEEK_SET) == 0;
}

int lgp_skip(int32_t bytes, int slot) {
    lgp_slot *s = slot_at(slot);
    if (!s || !s->stream) return 0;
    lgp_fseek(s->stream, bytes, SEEK_CUR);
    return 1;
}

// The slot keeps ownership of the stream, and lgp_close ends it.
FILE *lgp_get_stream(int slot) {
    lgp_slot *s = slot_at(slot);
    return s ? s->stream : nullptr;
}

int lgp_set_folder(const char *path) {
    // The prefix and its separator must fit in 128 bytes.
    if (!path || strlen(path) > LGP_FOLDER_SIZE - 2) {
        debug_printf("LGP ERROR: FOLDER PREFIX %s TOO LONG \n", path ? path : "");
        lgp_prefix_active = 0;
        return 0;
    }
    strcpy(lgp_prefix, path);
    size_t n = strlen(lgp_prefix);
    // An empty path becomes "/", which lgp_find trims to an empty folder without turning to the
    // current directory.
    if (n == 0 || !is_sep(lgp_prefix[n - 1])) strcat(lgp_prefix, "/");
    lgp_prefix_active = 1;
    return 1;
}

int lgp_clear_folder(void) {
    lgp_prefix_active = 0;
    return 1;
}

void lgp_set_current_slot(int slot) {
    lgp_current_slot = slot;
}

int lgp_get_current_slot(void) {
    return lgp_current_slot;
}

FILE *lgp_fopen(const char *path, const char *mode) {
    return host_fopen(path, mode);
}

void lgp_fclose(FILE *stream) {
    if (stream) fclose(stream);
}

int lgp_fseek(FILE *stream, int64_t offset, int origin) {
    return stream ? fseeko(stream, off_t(offset), origin) : -1;
}

int64_t lgp_ftell(FILE *stream) {
    return stream ? int64_t(ftello(stream)) : -1;
}

// Measures by seeking to the end and back, so the stream's position is the same afterwards.
int64_t lgp_stream_size(FILE *stream) {
    int64_t at = lgp_ftell(stream);
    if (at < 0 || lgp_fseek(stream, 0, SEEK_END) != 0) return -1;
    int64_t size = lgp_ftell(stream);
    lgp_fseek(stream, at, SEEK_SET);
    return size;
}

int lgp_read_u8(FILE *stream, uint8_t *value) {
    return lgp_read_bytes(stream, value, 1);
}

int lgp_read_u16(FILE *stream, uint16_t *value) {
    uint8_t b[2];
    if (!lgp_read_bytes(stream, b, 2)) return 0;
    *value = byte_reader(b, 2).u16();
    return 1;
}

int lgp_read_u32(FILE *stream, uint32_t *value) {
    uint8_t b[4];
    if (!lgp_read_bytes(stream, b, 4)) return 0;
    *value = byte_reader(b, 4).u32();
    return 1;
}

// A short read gives 0 but still moves the stream. A null buffer is accepted only with a count of
// 0.
int lgp_read_bytes(FILE *stream, void *buffer, uint32_t count) {
    if (!stream || (!buffer && count)) return 0;
    return fread(buffer, 1, count, stream) == count;
}

int lgp_write_bytes(FILE *stream, const void *buffer, uint32_t count) {
    if (!stream || (!buffer && count)) return 0;
    return fwrite(buffer, 1, count, stream) == count;
}

int lgp_write_u8(FILE *stream, uint8_t value) {
    return lgp_write_bytes(stream, &value, 1);
}

int lgp_write_u16(FILE *stream, uint16_t value) {
    uint8_t b[2];
    byte_writer(b, 2).u16(value);
    return lgp_write_bytes(stream, b, 2);
}

int lgp_write_u32(FILE *stream, uint32_t value) {
    uint8_t b[4];
    byte_writer(b, 4).u32(value);
    return lgp_write_bytes(stream, b, 4);
}
