// Battle models: the record, the loaders' options and presets, the model descriptor and
// the binary set a model is built from, posing and the frame query of the drawing.
#include "battle/models/battle_model.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/models/amp.h"
#include "battle/models/battle_paths.h"
#include "battle/models/convert.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"

// Builds battle models from a binary set: a D descriptor is parsed and range-checked, and its
// counts then size the model's arrays and decide which header, part, weapon, texture and animation
// files are read into them. The loaders first fill the options and set-up from a preset row, may
// run a raw converter, and then prefer the binary set, dropping the converted model once a
// descriptor is found. The descriptor, model and limit loads run between entering and leaving a
// battle directory, so an early return between the two would skip the restore. A finished model
// owns its header, skeletons and animations. Posing looks an animation up by index in the body or
// limit list and applies it to the body or a weapon skeleton through one transform kept in the
// model.
static const char SRC[] = "src/battle/models/battle_model";

// The flags every battle model loader adds to its set-up.
constexpr uint32_t BATTLE_MODEL_FLAGS = RSD_FLAG_POSE_DRAW | RSD_FLAG_POSE_POSITIONS |
                                        RSD_FLAG_POSE_MATRICES | RSD_FLAG_SAVE_POSED_ROOT |
                                        RSD_FLAG_LIT;
// More animations than any model of the game has; a count past it is damage.
constexpr int32_t ANIM_SET_MAX_ANIMS = 256;

// ---- options and presets

battle_load_opts *battle_load_opts_init(battle_load_opts *opts) {
    if (!opts) return nullptr;
    // Convert and binary start at zero too, so a preset must be applied afterwards: with binary
    // still 0, load_model_set would return only what the converter gives.
    memset(opts, 0, sizeof *opts);
    opts->negate_y = 1;
    opts->spare_flag = 1;
    return opts;
}

namespace {

// One row of loader settings. The first two fields go to the load options, the other three to the
// file mode inside the render set-up.
struct model_preset {
    int32_t convert;
    int32_t binary;
    int32_t in_archive; // -1: the fixed-effects-folder setting
    int32_t slot;
    file_name_map map_name;
};

// Indexed directly by the MODEL_PRESET_ values, so the row order must follow that enum. No row
// asks for conversion; through this table it comes only from the caller's force flag.
const model_preset MODEL_PRESETS[] = {
    {0, 1, 1, 2, battle_name_callback},
    {0, 1, 1, 2, battle_name_callback},
    {0, 1, 1, 2, battle_name_callback},
    {0, 1, -1, 3, nullptr},
    {0, 1, -1, 3, nullptr},
    {0, 1, -1, 3, nullptr},
};

} // namespace

// Copies one row into whichever of the two targets is given; either may be null. A row outside the
// table changes nothing, and the set-up pointer comes back in both cases.
render_setup *apply_model_preset(int force, int32_t row, battle_load_opts *opts,
                                 render_setup *setup) {
    if (row < 0 || row >= int32_t(sizeof MODEL_PRESETS / sizeof MODEL_PRESETS[0])) return setup;
    const model_preset &p = MODEL_PRESETS[row];
    if (opts) {
        opts->convert = force ? 1 : p.convert;
        opts->binary = p.binary;
    }
    if (setup) {
        // The -1 marker is replaced here, so the file mode receives the setting itself and never
        // the marker.
        setup->mode.in_archive = p.in_archive < 0 ? BATTLE_FIXED_FX_FOLDER : p.in_archive;
        setup->mode.slot = p.slot;
        setup->mode.map_name = p.map_name;
    }
    return setup;
}

void battle_model_setup_flags(render_setup *setup) {
    if (!setup) return;
    // The bits are added rather than assigned, so flags the caller has already put in the set-up
    // survive.
    setup->flags |= BATTLE_MODEL_FLAGS;
    setup->palette_flags |= 3;
}

// ---- the record

battle_model *create_battle_model(int32_t anim_count, int32_t weapon_count) {
    if (anim_count < 0 || weapon_count < 0) return nullptr;
    // The record starts zeroed so that battle_model_free can take it at any stage of the
    // construction below.
    auto *m = static_cast<battle_model *>(mem_calloc(1, sizeof(battle_model), SRC, __LINE__));
    if (!m) return nullptr;
    // An allocation of at least one entry, so that a model without animations still has
    // its (empty) list.
    m->anims = static_cast<anim **>(
        mem_calloc(anim_count > 0 ? anim_count : 1, sizeof(anim *), SRC, __LINE__));
    // Set even when the list allocation failed; the free routine tests the list pointer before it
    // uses this count.
    m->anim_count = anim_count;
    if (weapon_count > 0) {
        m->weapons =
            static_cast<skeleton **>(mem_calloc(weapon_count, sizeof(skeleton *), SRC, __LINE__));
        // The count stays 0 without an array, so a bounds check against weapon_count also protects
        // against a null weapons pointer.
        m->weapon_count = m->weapons ? weapon_count : 0;
    }
    if (!m->anims || (weapon_count > 0 && !m->weapons)) {
        battle_model_free(m);
        return nullptr;
    }
    anm_transform_init(&m->transform);
    return m;
}

// Releases the limit list and resets its fields, so a second call does nothing and
// load_limit_anims can fill the model again.
void free_limit_anims(battle_model *model) {
    if (!model || !model->limit_anims) return;
    for (int32_t i = 0; i < model->limit_anim_count; i++)
        anim_free(model->limit_anims[i]);
    mem_free(model->limit_anims, SRC, __LINE__);
    model->limit_anims = nullptr;
    model->limit_anim_count = 0;
}

// Frees the contents before the arrays that point to them, and the record last. The loops test the
// array pointers because create_battle_model also passes in half-built records.
void battle_model_free(battle_model *model) {
    if (!model) return;
    free_limit_anims(model);
    for (int32_t i = 0; model->weapons && i < model->weapon_count; i++)
        skeleton_free(model->weapons[i]);
    for (int32_t i = 0; model->anims && i < model->anim_count; i++)
        anim_free(model->anims[i]);
    skeleton_free(model->skel);
    mem_free(model->header, SRC, __LINE__);
    mem_free(model->weapons, SRC, __LINE__);
    mem_free(model->anims, SRC, __LINE__);
    mem_free(model, SRC, __LINE__);
}

// ---- the descriptor

static int refuse_set(const char *name, const char *what, int32_t value) {
    // The result is always 0, so the parser can report a bad value and fail in one return
    // statement.
    debug_printf("ERROR: MODEL DESCRIPTOR %s REFUSED: %s %d\n", name ? name : "", what, value);
    return 0;
}

int anim_set_parse(const uint8_t *data, int32_t size, const char *name, anim_set *set) {
    if (!set) return 0;
    // Cleared before anything can fail, so entries is null on each failing return that comes
    // before the entry block is allocated.
    memset(set, 0, sizeof *set);
    if (!data || size < ANIM_SET_HEADER_SIZE) return 0;
    byte_reader r(data, size_t(size));
    // Reads twelve 4-byte fields and skips one word, 52 bytes in all. The same reader then stands
    // on the first bone entry, which the loop below relies on.
    io_fields(r, *set);
    // Every count indexes a fixed table or names files by two digits: check each against
    // the file and the arrays it sizes.
    if (set->bone_count < 0 || set->bone_count > BATTLE_MAX_PARTS)
        return refuse_set(name, "BONE COUNT", set->bone_count);
    // The entries must fit in what follows the header; spare bytes at the end are accepted. A file
    // of 172 bytes leaves 120, room for 10 entries of 12 bytes, so a count of 11 is refused.
    if (int64_t(set->bone_count) * ANIM_SET_ENTRY_SIZE > size - ANIM_SET_HEADER_SIZE)
        return refuse_set(name, "BONES PAST THE FILE", set->bone_count);
    if (set->part_count < 0 || set->part_count > BATTLE_MAX_PARTS)
        return refuse_set(name, "PART COUNT", set->part_count);
    if (set->texture_count < 0 || set->texture_count > BATTLE_MAX_TEXTURES)
        return refuse_set(name, "TEXTURE COUNT", set->texture_count);
    if (set->weapon_count < 0 || set->weapon_count > BATTLE_MAX_WEAPONS)
        return refuse_set(name, "WEAPON COUNT", set->weapon_count);
    // The sum is taken in 64 bits because two large 32-bit counts could overflow. Body and weapon
    // animations share one list, hence one limit: 200 and 56 pass, 200 and 57 do not.
    if (set->anim_count < 0 || set->weapon_anim_count < 0 ||
        int64_t(set->anim_count) + set->weapon_anim_count > ANIM_SET_MAX_ANIMS)
        return refuse_set(name, "ANIMATION COUNT", set->anim_count);
    // A set without bones is valid and keeps entries null; build_model_skeleton then makes a
    // single bone.
    if (set->bone_count > 0) {
        set->entries = static_cast<anim_set_entry *>(
            mem_calloc(set->bone_count, sizeof(anim_set_entry), SRC, __LINE__));
        if (!set->entries) return 0;
        for (int32_t i = 0; i < set->bone_count; i++) {
            anim_set_entry &e = set->entries[i];
            io_fields(r, e);
            const int32_t parent = e.parent;
            // The parent is later copied into the skeleton as a bone index. With 10 bones, entry 3
            // may name -1 to 9 except 3 itself, and a parent listed after its child passes.
            if (parent < -1 || parent >= set->bone_count || parent == i) {
                // The entries are released here because load_anim_set frees only the set itself
                // when parsing fails.
                mem_free(set->entries, SRC, __LINE__);
                set->entries = nullptr;
                return refuse_set(name, "BONE PARENT", parent);
            }
        }
    }
    return 1;
}

// Gives a zeroed set with only the kind and bone count filled in. Until fill_anim_set_bones or the
// caller writes them, the entries name bone 0 as parent, not -1.
anim_set *create_anim_set(int32_t kind, int32_t bone_count) {
    if (bone_count < 0 || bone_count > BATTLE_MAX_PARTS) return nullptr;
    auto *s = static_cast<anim_set *>(mem_calloc(1, sizeof(anim_set), SRC, __LINE__));
    if (!s) return nullptr;
    s->kind = kind;
    s->bone_count = bone_count;
    if (bone_count > 0) {
        s->entries = static_cast<anim_set_entry *>(
            mem_calloc(bone_count, sizeof(anim_set_entry), SRC, __LINE__));
        if (!s->entries) {
            mem_free(s, SRC, __LINE__);
            return nullptr;
        }
    }
    return s;
}

void free_anim_set(int free_entries, anim_set *set) {
    if (!set) return;
    // The entries are decoded into a block of their own, so they always go with the set.
    (void)free_entries;
    // For a set that has no bones this pointer is null.
    mem_free(set->entries, SRC, __LINE__);
    mem_free(set, SRC, __LINE__);
}

void destroy_anim_set(anim_set *set) {
    free_anim_set(1, set);
}

int save_anim_set(const anim_set *set, const char *name) {
    if (!set || !name) return 0;
    std::vector<uint8_t> bytes;
    byte_writer w(&bytes);
    // Uses the same field list as the parser, header first and then the entries in bone order, so
    // a change to io_fields alters reading and writing together.
    io_fields(w, *set);
    for (int32_t i = 0; set->entries && i < set->bone_count; i++)
        io_fields(w, set->entries[i]);
    char path[FILE_PATH_MAX];
    file_replace_ext("D", name, path);
    return file_save(int32_t(bytes.size()), path, bytes.data());
}

void fill_anim_set_bones(anim_set_entry *entries, const skeleton *skel) {
    if (!entries || !skel) return;
    // The loop runs over the skeleton's bones, so the entries array must hold at least that many.
    for (int32_t i = 0; i < skel->bone_count; i++) {
        entries[i].parent = skel->bones[i].parent;
        entries[i].length = skel->bones[i].length;
        // Stored as a yes or no: a bone with three models is written as 1. The builder reads one
        // part file for a bone whose count is above zero.
        entries[i].part_count = skel->bones[i].model_count > 0 ? 1 : 0;
    }
}

// Saves the current state into the caller's record. The matching leave must get the same folder
// flag, mode and record.
static void enter(int fx_folder, const file_mode *mode, battle_dir_save *save) {
    if (fx_folder)
        battle_fx_dir_enter(mode, save);
    else
        battle_dir_enter(save);
}

static void leave(int fx_folder, const file_mode *mode, battle_dir_save *save) {
    if (fx_folder)
        battle_fx_dir_leave(mode, save);
    else
        battle_dir_leave(save);
}

// Returns null both when the D file cannot be read and when its contents are refused. The caller
// owns the set and releases it with free_anim_set.
anim_set *load_anim_set(int fx_folder, const file_mode *mode, const char *name) {
    if (!name) return nullptr;
    battle_dir_save save;
    enter(fx_folder, mode, &save);
    char path[FILE_PATH_MAX];
    file_replace_ext("D", name, path);
    int32_t size = 0;
    auto *data = static_cast<uint8_t *>(file_load_mode(mode, &size, path));
    anim_set *set = nullptr;
    if (data) {
        data_file_reading reading(path);
        set = static_cast<anim_set *>(mem_calloc(1, sizeof(anim_set), SRC, __LINE__));
        // On failure no entry block is left behind, so freeing the set alone is enough.
        if (set && !anim_set_parse(data, size, path, set)) {
            mem_free(set, SRC, __LINE__);
            set = nullptr;
        }
        // The file image can go at once, because the parser decoded the entries into their own
        // block.
        mem_free(data, SRC, __LINE__);
    }
    leave(fx_folder, mode, &save);
    return set;
}

// ---- building from the binary set

rsd_resource *make_part_model(int32_t texture_count, const char *name, polygon_data *polygon,
                              render_setup *setup) {
    // The polygon belongs to this function from the call on, so the failure paths release it too.
    auto *desc = static_cast<rsd_desc *>(mem_calloc(1, sizeof(rsd_desc), SRC, __LINE__));
    if (!desc) {
        polygon_free(polygon);
        return nullptr;
    }
    desc->polygon_count = 1;
    desc->polygons =
        static_cast<polygon_data **>(mem_calloc(1, sizeof(polygon_data *), SRC, __LINE__));
    if (desc->polygons) desc->polygons[0] = polygon;
    const int32_t n = texture_count > 0 ? texture_count : 0;
    desc->texture_count = n;
    if (n > 0) {
        desc->texture_names = static_cast<char **>(mem_calloc(n, sizeof(char *), SRC, __LINE__));
        desc->tims = static_cast<tim_image **>(mem_calloc(n, sizeof(tim_image *), SRC, __LINE__));
        desc->textures = static_cast<tex_data **>(mem_calloc(n, sizeof(tex_data *), SRC, __LINE__));
    }
    // The polygon is freed separately only when there is no array to hold it; otherwise it goes
    // with the descriptor, and freeing it here as well would free it twice.
    if (!desc->polygons || (n > 0 && (!desc->texture_names || !desc->tims || !desc->textures))) {
        if (!desc->polygons) polygon_free(polygon);
        rsd_desc_free(desc);
        return nullptr;
    }
    // Each texture file is read as it is stored; a missing one leaves its slot empty.
    const int32_t saved_convert = setup->convert_mode;
    const uint32_t saved_flags = setup->flags;
    // The set-up is shared by the whole model load, so both settings are changed only for the
    // texture loop and put back before the part itself is loaded.
    setup->convert_mode = 0;
    setup->flags |= RSD_FLAG_NAME_AS_IS;
    // The files are numbered from 0, so a count of 3 asks for T00, T01 and T02. This happens again
    // for each part of a model.
    for (int32_t i = 0; i < n; i++) {
        char path[FILE_PATH_MAX];
        file_name_numbered('T', i, name, path);
        desc->textures[i] = tex_data_load(&setup->mode, path);
    }
    setup->convert_mode = saved_convert;
    setup->flags = saved_flags;
    return rsd_load_ex(desc, setup, name, app_get());
}

// One part: the polygon file letter+number of the model's name, made into a render model.
static rsd_resource *load_part(char letter, int32_t number, int32_t texture_count,
                               render_setup *setup, const char *name) {
    char path[FILE_PATH_MAX];
    file_name_numbered(letter, number, name, path);
    polygon_data *polygon = polygon_read(&setup->mode, 0, path);
    // A missing part file is not fatal: the bone simply keeps no model.
    if (!polygon) return nullptr;
    return make_part_model(texture_count, name, polygon, setup);
}

void give_bone_model(skeleton_bone *bone, rsd_resource *resource) {
    bone->model_count = 1;
    // The old pointer is overwritten without being freed, so the bone must not hold models yet.
    bone->models =
        static_cast<skeleton_model *>(mem_calloc(1, sizeof(skeleton_model), SRC, __LINE__));
    if (bone->models)
        bone->models[0].resource = resource;
    else
        rsd_free(resource, app_get());
}

// Builds the body from one P file per bone that has a part, or a weapon as a single root bone with
// the W file of its index. A body without bones also becomes a single root bone, using part 0.
static skeleton *build_model_skeleton(int weapon, int32_t weapon_index, const anim_set *set,
                                      render_setup *setup, const char *name) {
    const int32_t bones = set->bone_count;
    skeleton *skel = skeleton_create(bones > 0 ? bones : 1);
    if (!skel) return nullptr;
    if (weapon || bones <= 0) {
        skeleton_bone *b = &skel->bones[0];
        b->parent = -1;
        b->length = 0.0f;
        rsd_resource *part = load_part(weapon ? 'W' : 'P', weapon ? weapon_index : 0,
                                       set->texture_count, setup, name);
        if (part) give_bone_model(b, part);
    } else {
        for (int32_t i = 0; i < bones; i++) {
            skeleton_bone *b = &skel->bones[i];
            b->parent = set->entries[i].parent;
            b->length = set->entries[i].length;
            // A bone without a part still joins the hierarchy. The file number is the bone index
            // and not a running count: if only bones 0 and 2 have parts, P files 0 and 2 are read.
            if (set->entries[i].part_count <= 0) continue;
            rsd_resource *part = load_part('P', i, set->texture_count, setup, name);
            if (part) give_bone_model(b, part);
        }
    }
    // Runs after the loop because the parts must already hang on their bones.
    skeleton_load_models(nullptr, skel, setup, app_get());
    return skel;
}

// Fills a model from the files the set names. Apart from a failed allocation of the record, a file
// that does not load leaves its field empty and the model is still returned, so users must check
// for a null header, skeleton or animation.
battle_model *build_char_model(int fx_folder, int32_t weapon_index, const anim_set *set,
                               battle_load_opts *opts, render_setup *setup, const char *name) {
    if (!set || !setup || !name) return nullptr;
    battle_dir_save save;
    enter(fx_folder, &setup->mode, &save);
    // One list holds both kinds, body animations first: 20 body and 8 weapon animations make 28
    // slots, the weapon ones starting at 20.
    const int32_t anims = set->anim_count + set->weapon_anim_count;
    battle_model *m = create_battle_model(anims, set->weapon_count);
    if (m) {
        if (set->has_header) {
            char path[FILE_PATH_MAX];
            file_replace_ext("B", name, path);
            int32_t size = 0;
            m->header = static_cast<uint8_t *>(file_load_mode(&setup->mode, &size, path));
            m->header_size = m->header ? size : 0;
            const char *entry = debug_archive_entry_of(path);
            // Joins the path and, for a file from an archive, its entry name in brackets. The text
            // is cut to fit the 96-byte field.
            snprintf(m->header_file, sizeof m->header_file, "%s%s%s%s", path, entry ? " (" : "",
                     entry ? entry : "", entry ? ")" : "");
        }
        if (set->has_skeleton) m->skel = build_model_skeleton(0, 0, set, setup, name);
        // Only the chosen weapon is loaded. The other slots stay null, and an index past the set's
        // count, such as 9 with 4 weapons, gives a model with no weapon loaded.
        if (weapon_index >= 0 && weapon_index < set->weapon_count) {
            const int32_t blend = setup->blend_mode;
            // Applies to the weapon's parts alone; the caller's blend mode is put back straight
            // after.
            setup->blend_mode = 6;
            m->weapons[weapon_index] = build_model_skeleton(1, weapon_index, set, setup, name);
            setup->blend_mode = blend;
        }
        const int32_t got = load_anim_pack(opts ? opts->negate_y : 1, 0, m->anim_count, m->anims,
                                           &setup->mode, name);
        // The model's scripts play every animation its descriptor counts: a pack that gives
        // fewer leaves actors standing still, which the person is told once.
        if (got >= 0 && got < m->anim_count) {
            char pack[FILE_PATH_MAX];
            file_name_numbered('A', 0, name, pack);
            data_file_reading reading(pack);
            debug_printf("ERROR: ANIMATION PACK %s GAVE %d OF THE MODEL'S %d ANIMATIONS\n", pack,
                         int(got), int(m->anim_count));
        }
    }
    leave(fx_folder, &setup->mode, &save);
    return m;
}

// ---- loaders

// The raw file converted when the options ask for it (or forbid the binary set), then
// the binary set, which replaces the converted model when it is there.
static battle_model *load_model_set(int fx_folder, int32_t weapon,
                                    battle_model *(*convert)(battle_load_opts *, render_setup *,
                                                             const char *),
                                    battle_load_opts *opts, render_setup *setup, const char *name) {
    // A model that does not load leaves its actor undrawn: its faults, and its absence,
    // reach the person once a file.
    data_file_reading reading(name);
    // Without the binary set the converter is the only source, so it runs then even if conversion
    // was not asked for.
    battle_model *raw = opts->convert || !opts->binary ? convert(opts, setup, name) : nullptr;
    if (!opts->binary) return raw;
    anim_set *set = load_anim_set(fx_folder, &setup->mode, name);
    // With no usable descriptor the converted model is the fallback; the error is printed only
    // when that is missing too.
    if (!set) {
        if (!raw) debug_printf("ERROR: COULD NOT LOAD BATTLE MODEL %s\n", name);
        return raw;
    }
    // Freed before the build starts, so if build_char_model fails the caller gets null and not the
    // converted model.
    battle_model_free(raw);
    // An actor's scripts live in the model header: a descriptor without one gives an actor
    // that only stands, which the person is told once.
    if (!set->has_header) {
        char descriptor[FILE_PATH_MAX];
        file_replace_ext("D", name, descriptor);
        data_file_reading naming(descriptor);
        debug_printf("ERROR: MODEL DESCRIPTOR %s NAMES NO MODEL HEADER: THE ACTOR HAS NO SCRIPTS\n",
                     descriptor);
    }
    battle_model *m = build_char_model(fx_folder, weapon, set, opts, setup, name);
    // The set is needed only while building: the model keeps its own counts and copies of the bone
    // data.
    free_anim_set(0, set);
    return m;
}

battle_model *load_battle_model(int32_t blend_mode, const char *name) {
    if (!name) return nullptr;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    render_setup_set_mode(blend_mode, &setup);
    apply_model_preset(0, MODEL_PRESET_EXTRA, &opts, &setup);
    setup.flags |= BATTLE_MODEL_FLAGS;
    return load_model_set(1, 0, load_enemy_model, &opts, &setup, name);
}

// Order of preference: the binary set, then the converted model, then the model passed in. The
// caller must go on with the returned pointer.
battle_model *load_battle_effect_model(int force, int32_t blend_mode, const char *name,
                                       battle_model *previous) {
    if (!name) return nullptr;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    apply_model_preset(force, MODEL_PRESET_EFFECT, &opts, &setup);
    opts.word_units = 1;
    render_setup_set_mode(blend_mode, &setup);
    setup.flags |= BATTLE_MODEL_FLAGS;
    battle_model *raw =
        opts.convert || !opts.binary ? load_enemy_model(&opts, &setup, name) : nullptr;
    if (!opts.binary) return raw;
    anim_set *set = load_anim_set(1, &setup.mode, name);
    // On this path previous has not been freed, whichever of the two is returned.
    if (!set) return raw ? raw : previous;
    battle_model_free(raw);
    // From here the old model is gone, even if the build below returns null, so the caller must
    // not use its old pointer again.
    battle_model_free(previous);
    battle_model *m = build_char_model(1, 0, set, &opts, &setup, name);
    free_anim_set(0, set);
    return m;
}

battle_model *load_enemy_battle_model(int convert, int32_t number, battle_load_opts *opts,
                                      render_setup *setup) {
    if (!opts || !setup) return nullptr;
    // Checked before the number is used in the file name or passed to the enemy tables.
    if (number < 0 || number >= BATTLE_ENEMY_MODELS) {
        debug_printf("ERROR: ENEMY MODEL %d OUTSIDE 0-%d\n", number, BATTLE_ENEMY_MODELS - 1);
        return nullptr;
    }
    apply_model_preset(convert, MODEL_PRESET_ENEMY, opts, setup);
    battle_model_setup_flags(setup);
    char name[32];
    // Padded to three digits: number 7 becomes ENEMY007.DAT.
    snprintf(name, sizeof name, "ENEMY%03d.DAT", number);
    const int32_t blend = enemy_blend_mode(number);
    // A table value of 0 means no special mode, and 6 is used instead.
    render_setup_set_mode(blend ? blend : 6, setup);
    // These two options are written after the preset and on each call, so an options record used
    // for several enemies carries nothing over from the last one.
    opts->single_bone_anims = enemy_single_bone(number);
    opts->no_weapon_model = number == 319;
    return load_model_set(0, 0, load_enemy_model, opts, setup, name);
}

battle_model *load_player_battle_model(int convert, int32_t weapon_byte, battle_load_opts *opts,
                                       render_setup *setup, const char *name) {
    if (!opts || !setup || !name) return nullptr;
    apply_model_preset(convert, MODEL_PRESET_PARTY, opts, setup);
    battle_model_setup_flags(setup);
    // The low four bits keep the index within 0 to 15, below BATTLE_MAX_WEAPONS: 0x23 gives weapon
    // 3. An empty slot (-1) gives weapon 0, and build_char_model still checks the index against
    // the set's own count.
    const int32_t weapon = weapon_byte < 0 ? 0 : weapon_byte & 0x0F;
    return load_model_set(0, weapon, load_player_model, opts, setup, name);
}

void load_limit_anims(battle_model *model, battle_load_opts *opts, render_setup *setup,
                      const char *limit_name) {
    if (!model || !setup || !limit_name) return;
    // Drops the previous limit list first, so the same model can be given another one without
    // leaking.
    free_limit_anims(model);
    battle_dir_save save;
    battle_fx_dir_enter(&setup->mode, &save);
    model->limit_anims =
        static_cast<anim **>(mem_calloc(BATTLE_LIMIT_ANIMS, sizeof(anim *), SRC, __LINE__));
    if (model->limit_anims) {
        // The count is the full capacity whatever the pack delivers. Unfilled slots are null, so a
        // lookup there finds no animation and free_limit_anims still covers each filled one.
        model->limit_anim_count = BATTLE_LIMIT_ANIMS;
        char stem[FILE_PATH_MAX], path[FILE_PATH_MAX];
        file_strip_ext(limit_name, stem);
        // snprintf returns the length it needed, so a result at or above the buffer size means a
        // cut path. The pack is then not read and the model keeps 16 empty slots.
        if (snprintf(path, sizeof path, "LIMIT/%s", stem) < int(sizeof path))
            load_anim_pack(opts ? opts->negate_y : 1, 0, BATTLE_LIMIT_ANIMS, model->limit_anims,
                           &setup->mode, path);
    }
    battle_fx_dir_leave(&setup->mode, &save);
}

// Nothing calls it: it would read every summon and extra model through once. Their
// tables belong to the summon sequence, a layer above the models, whose own read-through
// (preload_summon_models, preload_extra_models) no code asks for either.
void preload_effect_models(void) {}

// ---- posing and the frame query

anim *battle_model_anim(int limit, int32_t index, const battle_model *model) {
    if (!model || index < 0) return nullptr;
    // The limit list never falls back to the body list: an index past it, or a model without limit
    // animations, gives null.
    if (limit)
        return model->limit_anims && index < model->limit_anim_count ? model->limit_anims[index]
                                                                     : nullptr;
    return model->anims && index < model->anim_count ? model->anims[index] : nullptr;
}

// For the tests, which look at a model's animations frame by frame; the drawing poses
// through the animation itself.
int32_t battle_model_frame_count(int limit, int32_t index, const battle_model *model) {
    const anim *a = battle_model_anim(limit, index, model);
    return a ? a->frame_count : 0;
}

int battle_model_frame(int limit, int32_t index, int32_t frame, battle_model_pose *out,
                       const battle_model *model) {
    if (!out) return 0;
    // Cleared before the checks, so a caller that ignores the result sees zero bones and null
    // pointers rather than an older frame.
    memset(out, 0, sizeof *out);
    const anim *a = battle_model_anim(limit, index, model);
    if (!a || frame < 0 || frame >= a->frame_count || !a->frame_index) return 0;
    out->bone_count = a->bone_count;
    // Root and bones point into the animation and are not copies. They hold only until the model,
    // or its limit list, is freed or reloaded.
    out->root = a->frame_index[frame].root;
    out->bones = a->frame_index[frame].bones;
    return 1;
}

void pose_battle_model(int limit, int32_t index, int32_t frame, battle_model *model) {
    anim *a = battle_model_anim(limit, index, model);
    // A found animation already proves that the model is not null, so its skeleton can be read
    // without another check.
    if (!a || !model->skel) return;
    anm_pose(frame, a, &model->transform, model->skel, app_get());
}

void pose_battle_weapon(int limit, int32_t index, int32_t frame, int32_t weapon,
                        battle_model *model) {
    anim *a = battle_model_anim(limit, index, model);
    // The null test covers weapons that were not loaded, since build_char_model fills one slot at
    // most.
    if (!a || weapon < 0 || weapon >= model->weapon_count || !model->weapons[weapon]) return;
    // Uses the same animation lists and the same transform as the body, so a weapon follows the
    // body's placement. The index counts through the whole list: the first weapon animation comes
    // after the last body one.
    anm_pose(frame, a, &model->transform, model->weapons[weapon], app_get());
}
