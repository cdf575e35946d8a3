// Raw party, enemy and limit-break files into battle models and their binary sets, and
// the drivers that convert every model of the game.
#include <cstdio>
#include <cstring>

#include "battle/models/amp.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/convert.h"
#include "battle/models/lmd.h"
#include "battle/models/stage_model.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"

// Loads raw party, enemy, limit-break and stage files into models, and with opts->convert set also
// writes their binary sets. Each loader enters the battle data folder, holds the raw file in a
// loaded_raw within an inner block, works out from the section count which section is what, and
// decodes. The block ends before the folder is left, so the animation pack is closed and the raw
// bytes are freed while the folder is still current. The drivers at the end run the loaders over
// the whole game and keep none of the converted models.
static const char SRC[] = "src/battle/models/convert_raw";

// Size 0 with null data is accepted, so an empty header section still goes to file_save.
int save_header_file(int32_t size, const uint8_t *data, const char *name) {
    if (!name || size < 0 || (size > 0 && !data)) return 0;
    char path[FILE_PATH_MAX];
    file_replace_ext("B", name, path);
    return file_save(size, path, data);
}

namespace {

// One raw file loaded and checked, freed on every way out.
struct loaded_raw {
    uint8_t *bytes = nullptr;
    raw_file file;
    tim_image *tim = nullptr;
    file_handle *pack = nullptr;
    // Also runs after a load that stopped halfway, when later members are still null. The sections
    // point into `bytes`, so none may be used after this.
    ~loaded_raw() {
        close_anim_pack(pack);
        tim_free(tim);
        mem_free(bytes, SRC, __LINE__);
    }
    // When parsing fails the bytes stay in the member, and the destructor frees them.
    bool load(const char *path, int word_units, int high_bit_flags = 0) {
        int32_t size = 0;
        bytes = static_cast<uint8_t *>(file_load(&size, path));
        return bytes && raw_file_parse(bytes, size, word_units, high_bit_flags, path, &file);
    }
    // Section `i` written as N.TIM and read back.
    bool read_tim(int32_t i, const char *name) {
        const raw_section s = raw_file_section(i, file);
        char path[FILE_PATH_MAX];
        file_replace_ext("TIM", name, path);
        // tim_read_file takes a path, so the section goes through a file on disk, whether or not
        // opts->convert is set.
        if (!file_save(s.size, path, s.data)) return false;
        tim = tim_read_file(path);
        return tim != nullptr;
    }
};

// Animations from sections first .. first+count-1 into anims[at ..], each added to the
// pack (a section that does not decode keeps its place with no frames, so that the
// entries after it keep their numbers).
void decode_sections(int32_t first, int32_t count, int32_t rotations, int32_t at,
                     battle_load_opts *opts, battle_model *m, loaded_raw &raw,
                     skeleton *cache_for) {
    for (int32_t i = 0; i < count; i++) {
        const raw_section s = raw_file_section(first + i, raw.file);
        int32_t frames = 0;
        anim *a = decode_amp_anim(&frames, opts->negate_y, rotations, uint32_t(s.size), s.data);
        // The pack entry must say 0 frames for an animation that was not decoded, whatever the
        // decoder left in `frames`.
        if (!a) frames = 0;
        // Done for the first section alone, and only when a skeleton is passed; the party body
        // animations are the one case.
        if (a && cache_for && i == 0) anim_cache_frames(a, cache_for);
        m->anims[at + i] = a;
        append_anim_pack(frames, rotations, s.size, s.data, raw.pack);
    }
}

// Needs a model with a skeleton, which the callers check. It reads the final texture count from
// opts, so it has to come after the body and the weapons are converted.
void write_descriptor(int32_t kind, const battle_model *m, int32_t anims, int32_t weapon_section,
                      int32_t weapon_anims, const battle_load_opts *opts, const char *name) {
    anim_set *set = create_anim_set(kind, m->skel->bone_count);
    if (!set) return;
    set->has_header = 1;
    set->has_skeleton = 1;
    set->texture_count = opts->texture_count;
    set->anim_count = anims;
    set->weapon_anim_section = weapon_section;
    set->weapon_count = m->weapon_count;
    set->weapon_anim_count = weapon_anims;
    fill_anim_set_bones(set->entries, m->skel);
    if (!save_anim_set(set, name))
        debug_printf("ERROR: COULD NOT WRITE THE DESCRIPTOR OF %s\n", name);
    destroy_anim_set(set);
}

// Section `i` kept as the model's header, and written as N.B when converting.
void take_header(int32_t i, const battle_load_opts *opts, const loaded_raw &raw, const char *name,
                 uint8_t **out, int32_t *out_size) {
    // The header is copied because the raw bytes go away with loaded_raw while the model lives on.
    const raw_section header = raw_file_section(i, raw.file);
    *out = static_cast<uint8_t *>(mem_malloc(header.size > 0 ? header.size : 1, SRC, __LINE__));
    if (*out) {
        if (header.size > 0) memcpy(*out, header.data, size_t(header.size));
        *out_size = header.size;
    }
    // Written from the raw section and not from the copy, so it does not depend on the allocation.
    if (opts->convert) save_header_file(header.size, header.data, name);
}

// Weapon `index` from its section: blend mode 6 and files named W.
skeleton *convert_weapon(int32_t index, int32_t section, battle_load_opts *opts,
                         render_setup *setup, const loaded_raw &raw, const char *name) {
    // Kept and put back at the end, so that mode 6 does not reach whatever is built next with the
    // same setup.
    const int32_t blend = setup->blend_mode;
    setup->blend_mode = 6;
    opts->weapon_pass = 1;
    // convert_model_section leaves this index alone in the weapon pass, so weapon 3 is written as
    // N.W03.
    opts->part_index = index;
    const raw_section s = raw_file_section(section, raw.file);
    skeleton *weapon = convert_model_section(opts, s.data, s.size, raw.tim, setup, name);
    opts->weapon_pass = 0;
    setup->blend_mode = blend;
    return weapon;
}

bool too_few(const char *name, int32_t sections, int32_t needed) {
    if (sections >= needed) return false;
    debug_printf("ERROR: RAW MODEL %s HAS %d SECTIONS, ITS LAYOUT NEEDS %d\n", name, sections,
                 needed);
    return true;
}

} // namespace

battle_model *load_player_model(battle_load_opts *opts, render_setup *setup, const char *name) {
    if (!opts || !setup || !name) return nullptr;
    battle_dir_save save;
    battle_dir_enter(&save);
    battle_model *m = nullptr;
    {
        loaded_raw raw;
        // -1 stands for a file that did not load. The counts worked out from it below are
        // meaningless, but `ok` keeps them from being used.
        const int32_t n = raw.load(name, 0) ? raw_section_count(raw.file) : -1;
        int32_t a = 0, w = 0;
        if (opts->no_texture) {
            // Without textures the file is a skeleton, a header and animations: 10 sections hold 8
            // animations.
            a = n - 2;
        } else {
            // 19 is the skeleton, the header, the TIM and 16 weapons. A file of 100 sections has
            // 81 animations in sections 2-82, the TIM in 83 and the weapons in 84-99. With
            // no_weapons the 16 last sections are still counted off but not read.
            a = n - 19;
            w = opts->no_weapons ? 0 : PARTY_WEAPONS;
        }
        // The standard layout has its 52 body animations before the weapon ones.
        const int32_t needed = opts->no_texture ? 2 : opts->no_weapons ? 19 : 19 + PARTY_BODY_ANIMS;
        // A standard file needs 19 + 52 = 71 sections, which keeps the weapon animation count
        // below from going negative.
        bool ok = n >= 0 && !too_few(name, n, needed);
        if (ok && !opts->no_texture) ok = raw.read_tim(n - 17, name);
        if (ok) m = create_battle_model(a, w);
        if (m) {
            // Opened before any decoding, because decode_sections appends to the pack as it goes;
            // left null when not converting.
            if (opts->convert) raw.pack = open_anim_pack(0, a, name);
            opts->texture_count = 0;
            opts->weapon_pass = 0;
            const raw_section body = raw_file_section(0, raw.file);
            m->skel = convert_model_section(opts, body.data, body.size, raw.tim, setup, name);
            take_header(1, opts, raw, name, &m->header, &m->header_size);
            // In these two layouts all animations belong to the body and there are no weapon
            // animations.
            const bool variant = opts->no_texture || opts->no_weapons;
            const int32_t b = variant ? a : PARTY_BODY_ANIMS;
            const int32_t c = variant ? 0 : a - PARTY_BODY_ANIMS;
            // The raw section where the weapon animations start: 52 body animations after the
            // skeleton and header make it 54.
            const int32_t f = variant ? 0 : PARTY_BODY_ANIMS + 2;
            if (m->skel) {
                // Body animations have one rotation per bone and one more. The weapon animations
                // below have a single rotation and are stored after the body's, from index 52 on.
                decode_sections(2, b, m->skel->bone_count + 1, 0, opts, m, raw, m->skel);
                decode_sections(f, c, 1, b, opts, m, raw, nullptr);
            }
            // Also skipped for a standard file of exactly 71 sections, which has no weapon
            // animations.
            if (c > 0) {
                for (int32_t i = 0; i < PARTY_WEAPONS; i++)
                    m->weapons[i] =
                        convert_weapon(i, n - PARTY_WEAPONS + i, opts, setup, raw, name);
            }
            // Comes after the weapons because their textures add to the count the descriptor
            // stores.
            if (opts->convert && m->skel) write_descriptor(ANIM_SET_PARTY, m, b, f, c, opts, name);
        }
    }
    battle_dir_leave(&save);
    return m;
}

battle_model *load_enemy_model(battle_load_opts *opts, render_setup *setup, const char *name) {
    if (!opts || !setup || !name) return nullptr;
    battle_dir_save save;
    battle_dir_enter(&save);
    battle_model *m = nullptr;
    {
        loaded_raw raw;
        const int32_t n = raw.load(name, opts->word_units) ? raw_section_count(raw.file) : -1;
        // Effect models (offsets in words) carry no texture section.
        const int32_t textures = opts->word_units ? 0 : 1;
        // Just the count of 36 marks this layout: skeleton, header, 16 body animations in sections
        // 2-17, 16 weapon animations in 18-33, the weapon in 34 and the TIM in 35.
        const bool weapon_layout =
            !opts->word_units && n == ENEMY_WEAPON_LAYOUT_SECTIONS && !opts->no_weapon_model;
        bool ok = n >= 0 && !too_few(name, n, 2 + textures);
        if (ok && textures) ok = raw.read_tim(n - 1, name);
        // Otherwise everything between the header and the TIM is a body animation: 20 sections
        // give 17, or 18 in an effect model, which has no TIM.
        const int32_t b = weapon_layout ? 16 : n - 2 - textures;
        const int32_t c = weapon_layout ? 16 : 0;
        if (ok) m = create_battle_model(b + c, weapon_layout ? 1 : 0);
        if (m) {
            if (opts->convert) raw.pack = open_anim_pack(0, b + c, name);
            opts->texture_count = 0;
            opts->weapon_pass = 0;
            const raw_section body = raw_file_section(0, raw.file);
            m->skel = convert_model_section(opts, body.data, body.size, raw.tim, setup, name);
            take_header(1, opts, raw, name, &m->header, &m->header_size);
            if (m->skel) {
                const int32_t rotations = opts->single_bone_anims ? 1 : m->skel->bone_count + 1;
                decode_sections(2, b, rotations, 0, opts, m, raw, nullptr);
                // 18 is the skeleton and header plus 16 body animations. In the plain layout c is
                // 0 and nothing is read here.
                decode_sections(18, c, 1, b, opts, m, raw, nullptr);
            }
            if (weapon_layout) {
                m->weapons[0] = convert_weapon(0, n - 2, opts, setup, raw, name);
            }
            if (opts->convert && m->skel)
                write_descriptor(ANIM_SET_ENEMY, m, b, b + 2, c, opts, name);
        }
    }
    battle_dir_leave(&save);
    return m;
}

// The converter's off-line drivers: the data tools convert one file at a time.
void convert_limit_anims(battle_load_opts *opts, battle_model *model, const char *name) {
    if (!opts || !model || !name) return;
    battle_dir_save save;
    battle_dir_enter(&save);
    char path[FILE_PATH_MAX], stem[FILE_PATH_MAX];
    snprintf(path, sizeof path, "LIMIT/%s", name);
    {
        loaded_raw raw;
        if (raw.load(path, 0)) {
            const int32_t n = raw_section_count(raw.file);
            // Checked before the old animations are freed, so a file that is too short leaves the
            // model's set as it was.
            if (n < BATTLE_LIMIT_ANIMS) {
                debug_printf("ERROR: %s TOTAL LIMIT DATA %d < 16 \n", path, n);
            } else {
                free_limit_anims(model);
                model->limit_anims = static_cast<anim **>(
                    mem_calloc(BATTLE_LIMIT_ANIMS, sizeof(anim *), SRC, __LINE__));
                if (model->limit_anims) {
                    model->limit_anim_count = BATTLE_LIMIT_ANIMS;
                    file_strip_ext(path, stem);
                    if (opts->convert) raw.pack = open_anim_pack(0, BATTLE_LIMIT_ANIMS, stem);
                    // Without a skeleton this is 0, and all 16 animations are then decoded with
                    // one rotation.
                    const int32_t bones = model->skel ? model->skel->bone_count : 0;
                    for (int32_t i = 0; i < BATTLE_LIMIT_ANIMS; i++) {
                        const raw_section s = raw_file_section(i, raw.file);
                        // The first eight move the whole body, so a skeleton of 20 bones needs 21
                        // rotations; the last eight have one.
                        const int32_t rotations = i < 8 ? bones + 1 : 1;
                        int32_t frames = 0;
                        model->limit_anims[i] = decode_amp_anim(&frames, opts->negate_y, rotations,
                                                                uint32_t(s.size), s.data);
                        // An animation that fails to decode still gets a pack entry, with 0
                        // frames, so the later ones keep their numbers.
                        append_anim_pack(model->limit_anims[i] ? frames : 0, rotations, s.size,
                                         s.data, raw.pack);
                    }
                }
            }
        }
    }
    battle_dir_leave(&save);
}

stage_model *load_stage_model_raw(int32_t number, battle_load_opts *opts, render_setup *setup,
                                  const char *name) {
    if (!opts || !setup || !name) return nullptr;
    battle_dir_save save;
    battle_dir_enter(&save);
    (void)stage_flag(0); // the depth table is filled before any stage is drawn
    stage_model *stage = nullptr;
    {
        loaded_raw raw;
        // The last argument turns on the bit 31 flags, which are read back from raw.file.flagged
        // when the parts are emitted.
        const int32_t n = raw.load(name, 0, 1) ? raw_section_count(raw.file) : -1;
        // The header comes first and the TIM last, so the n - 2 sections between them are the
        // parts.
        bool ok = n >= 0 && !too_few(name, n, 2);
        if (ok && n - 2 > BATTLE_MAX_PARTS) {
            debug_printf("ERROR: RAW STAGE %s HAS %d PARTS, MORE THAN %d\n", name, n - 2,
                         BATTLE_MAX_PARTS);
            ok = false;
        }
        // Created without a TIM, since that is read only later; the calls below are given raw.tim
        // themselves.
        lmd_context *ctx = ok ? lmd_context_create(LMD_RAW, nullptr) : nullptr;
        if (ctx)
            stage = static_cast<stage_model *>(mem_calloc(1, sizeof(stage_model), SRC, __LINE__));
        if (stage) {
            ctx->name = name;
            ctx->whole_page = 1;
            ctx->setup = setup;
            stage->number = number;
            take_header(0, opts, raw, name, &stage->header, &stage->header_size);
            // If the TIM cannot be read, the stage is still returned with its number and header
            // but no parts.
            if (raw.read_tim(n - 1, name)) {
                const int32_t parts = n - 2;
                stage->parts = rsd_list_create(parts, app_get());
                opts->texture_count = 0;
                opts->weapon_pass = 0;
                // The same two passes as in convert_model_section: all parts are collected, the
                // textures are built, then the models are emitted.
                ctx->mode = LMD_COLLECT;
                for (int32_t i = 0; i < parts; i++) {
                    const raw_section s = raw_file_section(1 + i, raw.file);
                    opts->part_index = i;
                    lmd_to_polygon(opts, s.data, s.size, ctx, raw.tim);
                }
                build_part_textures(ctx, raw.tim);
                ctx->mode = LMD_EMIT;
                for (int32_t i = 0; stage->parts && i < parts; i++) {
                    // Nothing sets the mode back, so it holds for the later parts and remains in
                    // the caller's setup after the return. Each stage therefore needs a freshly
                    // initialised setup.
                    if (raw.file.flagged[size_t(1 + i)]) setup->blend_mode = 1;
                    const raw_section s = raw_file_section(1 + i, raw.file);
                    opts->part_index = i;
                    stage->parts->items[i] =
                        lmd_to_part_model(opts, s.data, s.size, raw.tim, setup, ctx, name);
                }
                opts->texture_count = lmd_texture_count(ctx);
                if (opts->convert) {
                    anim_set *set = create_anim_set(ANIM_SET_STAGE, 0);
                    if (set) {
                        set->has_header = 1;
                        set->part_count = parts;
                        set->texture_count = opts->texture_count;
                        if (!save_anim_set(set, name))
                            debug_printf("ERROR: COULD NOT WRITE THE DESCRIPTOR OF %s\n", name);
                        destroy_anim_set(set);
                    }
                }
            }
        }
        // Inside the block, so the context is freed before loaded_raw frees the TIM it worked
        // with.
        lmd_context_free(ctx);
    }
    battle_dir_leave(&save);
    return stage;
}

// Off-line drivers like the one above: the data tools convert one file at a time.
void convert_all_stages(stage_model **current) {
    if (!current) return;
    // Read before the stage is freed. When `current` points at a null stage, stage 0 is the one
    // loaded at the end.
    const int32_t number = *current ? (*current)->number : 0;
    stage_free(*current);
    *current = nullptr;
    render_setup setup;
    battle_load_opts opts;
    for (int32_t n = 0; n < BATTLE_STAGE_COUNT; n++) {
        debug_printf("CONVERTING STAGE %d \n", n);
        char name[16];
        snprintf(name, sizeof name, "STAGE%02d.DAT", n);
        // Both records are reset for each stage, as the loader changes the texture count and may
        // leave the blend mode at 1.
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        apply_model_preset(1, MODEL_PRESET_STAGE, &opts, &setup);
        // Freed at once, since the files written on the way are what the loop is for.
        stage_free(load_stage_model_raw(n, &opts, &setup, name));
    }
    char name[16];
    snprintf(name, sizeof name, "STAGE%02d.DAT", number);
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    apply_model_preset(0, MODEL_PRESET_STAGE, &opts, &setup);
    *current = build_stage_model(number, &opts, &setup, name);
}

// Goes through every enemy number with fresh options and frees each model before the next, so one
// model at most is held at a time.
void convert_all_enemies(void) {
    for (int32_t number = 0; number < BATTLE_ENEMY_MODELS; number++) {
        debug_printf("CONVERTING ENEMY %d \n", number);
        battle_load_opts opts;
        render_setup setup;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        battle_model_free(load_enemy_battle_model(1, number, &opts, &setup));
    }
}

void convert_all_players(void) {
    struct row {
        const char *name;
        int no_texture, no_weapons;
    };
    // The two flags choose the section layout in load_player_model: FROG.DAT is read as a file
    // without textures, and the last four rows as files whose weapons are left out.
    static const row ROWS[] = {
        {"FROG.DAT", 1, 0},     {"BRENK.DAT", 0, 0},    {"DASKORN.DAT", 0, 0},
        {"ROVA.DAT", 0, 0},     {"ILVERA.DAT", 0, 0},   {"QUORV.DAT", 0, 0},
        {"URVA.DAT", 0, 0},     {"GASKU.DAT", 0, 0},    {"HALVRIN.DAT", 0, 0},
        {"ZEB1.DAT", 0, 0},     {"BRENK.DAT", 0, 0},    {"ULMARIS.DAT", 0, 0},
        {"DASKORN2.DAT", 0, 0}, {"DASKORN3.DAT", 0, 0}, {"DASKORN4.DAT", 0, 0},
        {"HALVRIN2.DAT", 0, 0}, {"HALVRIN3.DAT", 0, 0}, {"HIBRENK.DAT", 0, 0},
        {"WULF.DAT", 0, 1},     {"GRIMHULK.DAT", 0, 1}, {"DIREFACE.DAT", 0, 1},
        {"UMBRA.DAT", 0, 1},
    };
    for (const row &r : ROWS) {
        debug_printf("CONVERTING PLAYER %s \n", r.name);
        battle_load_opts opts;
        render_setup setup;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        // Set after battle_load_opts_init, so that the initialisation cannot undo them.
        opts.no_texture = r.no_texture;
        opts.no_weapons = r.no_weapons;
        battle_model_free(load_player_battle_model(1, 0, &opts, &setup, r.name));
    }
}
