// Raw section files and model sections: the bone table with its LMD parts made into a
// skeleton, the parts' textures cut from the model's TIM.
#include <cstring>

#include "battle/models/battle_model.h"
#include "battle/models/convert.h"
#include "battle/models/lmd.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/directx.h"
#include "polygon/anm.h"
#include "polygon/polygon.h"

// Splits raw section files and turns a model section into a skeleton with a render model per part.
// A parsed raw_file and the sections taken from it point into the caller's bytes, which must
// outlive them. convert_model_section checks the whole bone table before it creates anything, then
// sends the parts twice through one lmd_context: once to collect, then, after the textures are
// built, to emit the models. The battle_load_opts carries the part index for file names and the
// running texture count from call to call.
int raw_file_parse(const uint8_t *data, int32_t size, int word_units, int high_bit_flags,
                   const char *name, raw_file *out) {
    const char *shown = name ? name : "";
    out->data = data;
    // Null data or a size below 1 becomes an empty file, on which reading the count fails.
    out->size = data && size > 0 ? size : 0;
    out->offsets.clear();
    out->flagged.clear();
    byte_reader r(data, size_t(out->size));
    const uint32_t count = r.u32();
    // Widened to 64 bits, as a count of 0x40000001 times 4 would wrap to 4 and pass the check.
    if (!r.ok() || uint64_t(count) * 4 > r.left()) {
        debug_printf("ERROR: RAW MODEL %s: %u SECTIONS IN %d BYTES\n", shown, count, out->size);
        return 0;
    }
    // The lowest offset a section may have: with 3 sections the table ends at 4 + 12 = 16, which
    // is word 4 in a file that counts words.
    const uint64_t table_end = 4 + uint64_t(count) * 4;
    uint64_t last = table_end;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t word = r.u32();
        out->flagged.push_back(high_bit_flags && (word & 0x80000000u) ? 1 : 0);
        // The flag has to come off before the range check, or a flagged offset would look far past
        // the end of the file.
        if (high_bit_flags) word &= 0x7FFFFFFFu;
        const uint64_t at = uint64_t(word) * (word_units ? 4 : 1);
        // Sections follow the table in order and end inside the file.
        if (at < last || at > uint64_t(out->size)) {
            debug_printf("ERROR: RAW MODEL %s: SECTION %u AT %llu OUTSIDE %llu-%d\n", shown, i,
                         (unsigned long long)at, (unsigned long long)last, out->size);
            // With no offsets left the section count is 0, so raw_file_section answers each index
            // with an empty section.
            out->offsets.clear();
            out->flagged.clear();
            return 0;
        }
        out->offsets.push_back(uint32_t(at));
        // The next offset may equal this one, which makes this section empty rather than an error.
        last = at;
    }
    return 1;
}

// With offsets 16 and 40 in a file of 100 bytes, section 0 has 24 bytes and section 1 has 60.
raw_section raw_file_section(int32_t i, const raw_file &f) {
    if (i < 0 || i >= raw_section_count(f)) return {nullptr, 0};
    const uint32_t at = f.offsets[size_t(i)];
    const uint32_t end = i + 1 < raw_section_count(f) ? f.offsets[size_t(i) + 1] : uint32_t(f.size);
    return {f.data + at, int32_t(end - at)};
}

// The numbered names of the binary set; the writers and the tools use them.
void texture_file_name(int32_t number, const char *name, char *out) {
    file_name_numbered('T', number, name, out);
}

void part_file_name(int32_t number, const char *name, char *out) {
    file_name_numbered('P', number, name, out);
}

void weapon_part_file_name(int32_t number, const char *name, char *out) {
    file_name_numbered('W', number, name, out);
}

// Null when the part does not decode. The file name is taken from opts->part_index, so the caller
// sets that before each call.
rsd_resource *lmd_to_part_model(battle_load_opts *opts, const uint8_t *part, int32_t size,
                                tim_image *tim, render_setup *setup, lmd_context *context,
                                const char *name) {
    polygon_data *polygon = lmd_to_polygon(opts, part, size, context, tim);
    if (!polygon) return nullptr;
    if (opts && opts->convert) {
        char path[FILE_PATH_MAX];
        if (opts->weapon_pass)
            weapon_part_file_name(opts->part_index, name, path);
        else
            part_file_name(opts->part_index, name, path);
        // A failed write is reported only; the part still becomes a render model.
        if (!polygon_write(path, polygon)) debug_printf("ERROR: COULD NOT WRITE PART %s\n", path);
    }
    return make_part_model(lmd_texture_count(context), name, polygon, setup);
}

namespace {

// One row of the bone table. `parent` is -1 for a bone without a parent, and `part` counts bytes
// from the start of the section, with 0 for a bone that has no part.
struct mdl_bone {
    int32_t parent;
    float length;
    uint32_t part;
};

// The part at `offset` of the section: it runs to the section's end. Empty when the
// offset is not past the bone table or not inside the section.
raw_section part_at(uint32_t offset, uint32_t table_end, const uint8_t *section, int32_t size,
                    const char *name, int32_t bone) {
    if (offset < table_end || offset >= uint32_t(size)) {
        debug_printf("ERROR: MODEL SECTION %s: BONE %d PART AT %u OUTSIDE %u-%d\n", name, bone,
                     offset, table_end, size);
        return {nullptr, 0};
    }
    // The table gives no part lengths, so the size is an upper bound that takes in the parts that
    // follow.
    return {section + offset, size - int32_t(offset)};
}

} // namespace

skeleton *convert_model_section(battle_load_opts *opts, const uint8_t *section, int32_t size,
                                tim_image *tim, render_setup *setup, const char *name) {
    if (!opts || !setup) return nullptr;
    const char *shown = name ? name : "";
    byte_reader r(section, section && size > 0 ? size_t(size) : 0);
    const uint32_t n = r.u32();
    r.skip(4);
    const uint32_t root_part = r.u32();
    // The cap on n comes before the multiplication and the cast to int32_t, and it bounds the
    // table allocated below.
    if (!r.ok() || n > uint32_t(BATTLE_MAX_PARTS) || uint64_t(n) * MDL_BONE_SIZE > r.left()) {
        debug_printf("ERROR: MODEL SECTION %s: %u BONES IN %d BYTES\n", shown, n, size);
        return nullptr;
    }
    const int32_t bones = int32_t(n);
    // A section with no bones still yields one row, for the single part named in the header.
    std::vector<mdl_bone> table(n > 0 ? n : 1);
    if (bones == 0) {
        table[0] = {-1, 0.0f, root_part};
    } else {
        for (int32_t i = 0; i < bones; i++) {
            // The file stores the parent's number plus one: 0 becomes -1 and 3 becomes bone 2. The
            // three reads take the 8 bytes of MDL_BONE_SIZE, so their order and widths must stay
            // as they are.
            table[size_t(i)].parent = r.i16() - 1;
            table[size_t(i)].length = float(r.i16());
            table[size_t(i)].part = r.u32();
            const int32_t parent = table[size_t(i)].parent;
            if (parent < -1 || parent >= bones || parent == i) {
                debug_printf("ERROR: MODEL SECTION %s: BONE %d HAS PARENT %d\n", shown, i, parent);
                return nullptr;
            }
        }
    }
    // Parts start after the header and table; with 20 bones that is 12 + 8 * 20 = 172.
    const uint32_t table_end = uint32_t(MDL_HEADER_SIZE + MDL_BONE_SIZE * bones);
    std::vector<raw_section> parts(table.size(), raw_section{nullptr, 0});
    for (size_t i = 0; i < table.size(); i++)
        if (table[i].part)
            parts[i] = part_at(table[i].part, table_end, section, size, shown, int32_t(i));

    skeleton *skel = skeleton_create(bones > 0 ? bones : 1);
    lmd_context *ctx = skel ? lmd_context_create(LMD_RAW, tim) : nullptr;
    if (!ctx) {
        skeleton_free(skel);
        return nullptr;
    }
    ctx->name = name;
    ctx->setup = setup;
    // Numbering goes on from the last call: if the body ended at 5 textures, the first weapon
    // starts at 5.
    ctx->first_texture = opts->texture_count;
    // In the weapon pass the index is the weapon's number, set by the caller, and must not be
    // replaced by the bone's.
    auto index_of = [&](size_t bone) {
        return opts->weapon_pass ? opts->part_index : int32_t(bone);
    };
    // Every part with data is collected before build_part_textures runs, and no model is made
    // until the textures exist.
    ctx->mode = LMD_COLLECT;
    for (size_t i = 0; i < table.size(); i++)
        if (parts[i].data) {
            opts->part_index = index_of(i);
            lmd_to_polygon(opts, parts[i].data, parts[i].size, ctx, tim);
        }
    build_part_textures(ctx, tim);
    ctx->mode = LMD_EMIT;
    for (size_t i = 0; i < table.size(); i++) {
        skeleton_bone *b = &skel->bones[i];
        b->parent = table[i].parent;
        b->length = table[i].length;
        // A bone without a part is left alone, while one whose part was refused or did not decode
        // is still given a null model.
        if (!table[i].part) continue;
        opts->part_index = index_of(i);
        rsd_resource *model = parts[i].data ? lmd_to_part_model(opts, parts[i].data, parts[i].size,
                                                                tim, setup, ctx, name)
                                            : nullptr;
        give_bone_model(b, model);
    }
    // Handed back so that the next section of the same model numbers its textures after these.
    opts->texture_count = lmd_texture_count(ctx);
    lmd_context_free(ctx);
    skeleton_load_models(nullptr, skel, setup, app_get());
    return skel;
}
