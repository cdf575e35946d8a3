// The field's model list, read with a cursor from section 2 of the field file or from
// the loose development file, into one array of entries owned here.
#include "field/model_list.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bytes/bytes.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "file/file.h"
#include "graphics/dx_dbg.h"
#include "mem/mem.h"

// Turns a model list into an array of checked entries. load_model_list takes the bytes from the
// loaded field file and load_model_list_file from a loose file; both pass them to
// parse_model_list, which drops the old list, reads the header and fills the entries one by one. A
// refusal at any point frees the whole list, so model_list_loaded is 1 only after a complete
// parse. The array belongs to this code, and pointers into it go stale at the next parse or free.
static const char SRC[] = "src/field/model_list";

model_list_entry *model_list_entries;
int32_t model_list_count;
uint16_t model_list_value;
int32_t model_list_loaded;

namespace {

// A u16 length and that many bytes into a text field; refused when it does not fit.
bool read_text(byte_reader &in, char *out, size_t size, const char *what) {
    uint16_t n = in.u16();
    if (!in.ok()) return false;
    // The last byte is kept for the closing zero: a 16-byte field takes 15 characters and refuses
    // 16.
    if (n >= size) {
        debug_printf("Model list refused: %s of %u characters\n", what, unsigned(n));
        return false;
    }
    if (!in.bytes(out, n)) return false;
    out[n] = 0;
    return true;
}

// The caller's buffer must hold chars + 1 bytes, since the closing zero goes after the text.
bool read_fixed(byte_reader &in, char *out, size_t chars) {
    if (!in.bytes(out, chars)) return false;
    out[chars] = 0;
    return true;
}

// The reads are not checked one by one; the single ok() at the end covers them all.
bool read_light(byte_reader &in, uint8_t colour[3], int16_t dir[3]) {
    in.bytes(colour, 3);
    for (int i = 0; i < 3; i++)
        dir[i] = in.i16();
    return in.ok();
}

bool checked_name(const char *name, const char *what) {
    if (model_file_name_ok(name)) return true;
    debug_printf("Model list refused: %s \"%s\" leaves its folder\n", what, name);
    return false;
}

bool checked_path(char *path, size_t size, const char *what) {
    if (rewrite_model_path(path, size)) return true;
    debug_printf("Model list refused: %s \"%s\" cannot be placed\n", what, path);
    return false;
}

// The two layouts differ in the names: a loose list carries paths with a length, which are
// rewritten to the model folder, while the section carries bare names, which are only checked. The
// read order is the file layout, so no step can move.
bool read_entry(byte_reader &in, model_list_entry &e, int loose) {
    if (!read_text(in, e.name, sizeof e.name, "model name")) return false;
    e.model_value = in.i16();
    if (loose) {
        if (!read_text(in, e.skeleton, sizeof e.skeleton, "skeleton path")) return false;
        if (!checked_path(e.skeleton, sizeof e.skeleton, "skeleton path")) return false;
    } else {
        if (!read_fixed(in, e.skeleton, MODEL_SECTION_SKELETON_CHARS)) return false;
        if (!checked_name(e.skeleton, "skeleton")) return false;
    }
    if (!read_fixed(in, e.scale_text, MODEL_SCALE_CHARS)) return false;
    e.anim_count = in.u16();
    if (!in.ok()) return false;
    // Checked before the loop below uses the count to index anim_names and speed_factors.
    if (e.anim_count > MODEL_LIST_MAX_ANIMS) {
        debug_printf("Model list refused: %u animations\n", unsigned(e.anim_count));
        return false;
    }
    for (int l = 0; l < 3; l++)
        if (!read_light(in, e.light_colour[l], e.light_dir[l])) return false;
    if (!in.bytes(e.ambient, 3)) return false;
    for (int a = 0; a < e.anim_count; a++) {
        char *name = e.anim_names[a];
        if (!read_text(in, name, MODEL_ANIM_NAME_SIZE, "animation name")) return false;
        // The file stores a 16-bit word but only its low byte is kept: 0x0110 becomes 0x10.
        e.speed_factors[a] = uint8_t(in.u16());
        if (!in.ok()) return false;
        if (loose ? !checked_path(name, MODEL_ANIM_NAME_SIZE, "animation path")
                  : !checked_name(name, "animation"))
            return false;
    }
    return true;
}

} // namespace

// Refuses null, any separator or colon, and two dots in a row anywhere, so "a..b" fails too. An
// empty name passes.
int model_file_name_ok(const char *name) {
    if (!name) return 0;
    if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':')) return 0;
    return strstr(name, "..") == nullptr;
}

// A count of 0 succeeds with a null array, so test model_list_loaded or the count, not the
// pointer, to tell an empty list from a failure.
int model_list_alloc(int32_t count) {
    model_list_free();
    if (count < 0) return 0;
    if (count == 0) return 1;
    auto *entries = static_cast<model_list_entry *>(
        mem_calloc(size_t(count), sizeof(model_list_entry), SRC, __LINE__));
    if (!entries) return 0;
    model_list_entries = entries;
    model_list_count = count;
    return 1;
}

// Can be called again at once, because the pointer is cleared. model_list_value keeps its last
// value.
void model_list_free(void) {
    if (model_list_entries) mem_free(model_list_entries, SRC, __LINE__);
    model_list_entries = nullptr;
    model_list_count = 0;
    model_list_loaded = 0;
}

void free_model_list(void) {
    model_list_free();
}

int parse_model_list(const uint8_t *data, size_t size, int loose) {
    model_list_free();
    // Null data is read as zero bytes, so it ends at the header refusal below.
    byte_reader in(data, data ? size : 0);
    uint16_t reserved = in.u16();
    uint16_t count = in.u16();
    uint16_t value = in.u16();
    if (!in.ok()) {
        debug_printf("Model list refused: %zu bytes hold no header\n", size);
        return 0;
    }
    // Only a loose list must start with a zero word; in the section the word is skipped.
    if (loose && reserved != 0) {
        debug_printf("Model list refused: first word %u\n", unsigned(reserved));
        return 0;
    }
    if (count > MODEL_LIST_MAX_MODELS) {
        debug_printf("Model list refused: %u models\n", unsigned(count));
        return 0;
    }
    if (!model_list_alloc(count)) return 0;
    model_list_value = value;
    for (int32_t k = 0; k < count; k++) {
        if (!read_entry(in, model_list_entries[k], loose)) {
            // Refusals for other reasons have printed their own message, so this one is only for
            // data that ran out.
            if (!in.ok()) debug_printf("Model list refused: model %d runs past the end\n", k);
            model_list_free();
            return 0;
        }
    }
    model_list_loaded = 1;
    return 1;
}

// The entries come from the field file already in memory; path is not opened here. A null path
// leaves the old list in place, a missing section frees it.
int load_model_list(const char *path) {
    data_file_reading reading(path);
    if (!path) return 0;
    const uint8_t *section = get_field_section(FIELD_SECTION_MODELS);
    if (!section) {
        model_list_free();
        return 0;
    }
    return parse_model_list(section, get_field_section_size(FIELD_SECTION_MODELS), 0);
}

// If the file cannot be loaded the old list stays, since only the parse drops it. The bytes can be
// freed afterwards because the entries hold copies.
int load_model_list_file(const char *path) {
    data_file_reading reading(path);
    if (!path) return 0;
    int32_t size = 0;
    auto *bytes = static_cast<uint8_t *>(file_load(&size, path));
    if (!bytes) return 0;
    int ok = parse_model_list(bytes, size_t(size > 0 ? size : 0), 1);
    mem_free(bytes, SRC, __LINE__);
    return ok;
}

// Cuts a fixed-length prefix from the path and puts the model folder in its place. With the usual
// cut of 11, "C:\abcdefgh\x.hrc" keeps "\x.hrc", which lands after "\field\char". No separator is
// added, so the kept part must bring its own. An empty path succeeds unchanged, and a refused path
// is left as it was.
int rewrite_model_path(char *path, size_t size) {
    if (!path || size == 0 || path[0] == 0) return 1;
    std::string p(path, strnlen(path, size));
    size_t tail = 11;
    if (p.size() > 2 && p[1] == '1' && p[2] == 'd') {
        // Drops one of two backslashes in a row; it lies behind position 16, so the cut chosen
        // next is not affected.
        if (p.size() > 33 && p.compare(17, 3, "tor") == 0 && p[32] == '\\' && p[33] == '\\')
            p.erase(32, 1);
        tail = (p.size() > 16 && p[16] == '\\') ? 16 : 13;
    }
    std::string rest = tail < p.size() ? p.substr(tail) : std::string();
    // Tested after the cut, so dots in the dropped prefix do not matter.
    if (rest.find("..") != std::string::npos) return 0;
    std::string out = std::string(model_base_path()) + "\\field\\char" + rest;
    if (out.size() >= size) return 0;
    memcpy(path, out.c_str(), out.size() + 1);
    return 1;
}

// Pairs the two lists line by line: "ab.hrc" and "x\abc.hrc" give "ren ab.hrc abc.hrc". It stops
// at the end of the shorter list and still returns 1; 0 means that a file did not open.
int write_rename_list(void) {
    FILE *in_short = field_fopen("short.txt", "r");
    FILE *in_long = field_fopen("long.txt", "r");
    FILE *out = field_fopen("rename.txt", "w");
    int ok = in_short && in_long && out;
    for (int i = 0; ok && i < 18763; i++) {
        char s[128], l[128];
        if (!fgets(s, sizeof s, in_short) || !fgets(l, sizeof l, in_long)) break;
        s[strcspn(s, "\r\n")] = 0;
        l[strcspn(l, "\r\n")] = 0;
        const char *slash = strrchr(l, '\\');
        fprintf(out, "ren %s %s\n", s, slash ? slash + 1 : l);
    }
    field_fclose(in_short);
    field_fclose(in_long);
    field_fclose(out);
    return ok;
}
