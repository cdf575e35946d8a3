// Partial loads.
#include "file/smcdfile.h"

#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "mem/mem.h"

// Loads a file whole through file_load, then hands over all of it, a slice or its unpacked form.
// The out pointer is cleared first and set before the callback runs; on failure it stays null, the
// callback is not called and the result is 0. An unpacker must be set before file_load_lzss can
// succeed.
static const char SRC[] = "lib/src/file/smcdfile";

static file_unpack_proc g_lzss_unpack;

void file_set_lzss_unpacker(file_unpack_proc unpack) {
    g_lzss_unpack = unpack;
}

int32_t file_load_part(const char *path, int32_t offset, int32_t size, void **out,
                       file_load_callback callback) {
    if (!out) return 0;
    *out = nullptr;
    int32_t length = 0;
    auto *whole = static_cast<uint8_t *>(file_load(&length, path));
    if (!whole) return 0;
    // Size 0 asks for the whole file: the offset is ignored and the loaded block itself is handed
    // over without a copy.
    if (size == 0) {
        *out = whole;
        if (callback) callback();
        return length;
    }
    // The slice must lie inside the file.
    if (offset < 0 || size < 0 || int64_t(offset) + size > length) {
        debug_printf("ERROR: PART %d %d OUTSIDE FILE %s\n", offset, size, path);
        mem_free(whole, SRC, __LINE__);
        return 0;
    }
    void *slice = mem_malloc(size, SRC, __LINE__);
    if (!slice) {
        mem_free(whole, SRC, __LINE__);
        return 0;
    }
    memcpy(slice, whole + offset, size_t(size));
    mem_free(whole, SRC, __LINE__);
    *out = slice;
    if (callback) callback();
    return size;
}

int32_t file_load_lzss(const char *path, int32_t unpacked_size, void **out,
                       file_load_callback callback) {
    if (!out) return 0;
    *out = nullptr;
    int32_t length = 0;
    auto *packed = static_cast<uint8_t *>(file_load(&length, path));
    if (!packed) return 0;
    // A size of zero or less leaves the block null, which fails below like a lack of memory.
    void *block = unpacked_size > 0 ? mem_malloc(unpacked_size, SRC, __LINE__) : nullptr;
    if (!block || !g_lzss_unpack ||
        g_lzss_unpack(packed, length, static_cast<uint8_t *>(block), unpacked_size) < 0) {
        debug_printf("ERROR: COULD NOT UNPACK FILE %s\n", path);
        if (block) mem_free(block, SRC, __LINE__);
        mem_free(packed, SRC, __LINE__);
        return 0;
    }
    *out = block;
    if (callback) callback();
    mem_free(packed, SRC, __LINE__);
    // The result is the packed file's length, not the unpacked count.
    return length;
}
