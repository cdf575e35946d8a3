// Model sets, the player model, and the terrain and model lights.
#include "wm/draw/wm_models.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "graphics/light.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "polygon/rsd.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/terrain/wm_block.h"

// Loads skeletal models from name tables into a fixed array and a separate player record, finds
// them again by small ids, and owns the two light records. A set number picks table rows,
// load_model fills one record per row, and wm_model_slots then says which record shows an id;
// wm_model_record follows that byte and loads party models when they are first asked for. The
// lights have to be created before the models that use them, because load_model puts the
// wm_model_light pointer into the load options. Loading a set also rebuilds the slots, since both
// depend on the same number.
wm_model wm_model_set[WM_MODEL_SET_SIZE];
wm_model wm_player_model;
// The set loaded last; the loader reloads whole sets, so nothing compares it.
int32_t wm_model_set_number = -1;
light_record *wm_terrain_light;
light_record *wm_model_light;
// For ids 3-31 a byte is a position counted from 1, so byte 3 means wm_model_set[2]. Ids 0-2 hold
// 0 when the player record shows them.
uint8_t wm_model_slots[WM_MODEL_IDS];
// Extra ids asked for; nothing loads extra models, so the marks are only cleared.
uint32_t wm_extra_models_wanted;
// Read by the release step; no step of the world map loads the extra models, so it
// stays 0: the release never runs, and ids 32-42 draw nothing.
int32_t wm_extra_models_loaded;

namespace {

constexpr const char *SRC = "wmmodel";
constexpr int32_t BLEND_HALF = 0, BLEND_OPAQUE = 4;
constexpr uint32_t SET_FLAGS = 0x2100000, PLAYER_FLAGS = 0x900000;
constexpr uint32_t EXTRA_RASTER_BITS = 0x6;
constexpr uint32_t GREY_6E = 0xFF6E6E6Eu;

// The distinct rows, numbered from 1.
const wm_model_row ROWS[] = {
    {"velra", "/aja.hrc", 3, {"ASC.a", "ASD.a", "ASE.a"}, 512},
    {"wostel", "/dva.hrc", 1, {"DYA.a"}, 640},
    {"buggy", "/aba.hrc", 6, {"AGE.a", "AHA.a", "AHB.a", "AHC.a", "AHD.a", "AHE.a"}, 512},
    {"barrier", "/aaa.hrc", 1, {"AAE.a"}, 3500},
    {"dravon", "/bkd.hrc", 1, {"BLD.a"}, 3200},
    {"rocket", "/coc.hrc", 1, {"CPB.a"}, 2300},
    {"rocketbase", "/cpc.hrc", 1, {"CQB.a"}, 2300},
    {"brassdrome", "/cfc.hrc", 1, {"CGC.a"}, 2800},
    {"canon", "/aia.hrc", 1, {"AIE.a"}, 4096},
    {"rock", "/cnb.hrc", 1, {"COB.a"}, 2100},
    {"trevanor", "/cgd.hrc", 1, {"CIC.a"}, 768},
    {"trevanor02", "/cid.hrc", 1, {"CMA.a"}, 768},
    {"sbmrn", "/ddd.hrc", 1, {"DFE.a"}, 512},
    {"tail", "/dkc.hrc", 1, {"DLA.a"}, 768},
    {"kelweapon", "/bna.hrc", 5, {"BTD.a", "BTE.a", "BUA.a", "BUB.a", "BUC.a"}, 1024},
    {"tarvuscanon", "/cmb.hrc", 1, {"CNA.a"}, 4096},
    {"vonnar", "/dyb.hrc", 7, {"EIC.a", "EID.a", "EIE.a", "EJA.a", "EJB.a", "EJC.a", "EJD.a"}, 512},
    {"sorn", "/cqc.hrc", 3, {"DDA.a", "DDB.a", "DDC.a"}, 640},
    {"fostrel", "/cec.hrc", 1, {"CFB.a"}, 4096},
    {"underseemk", "/eje.hrc", 1, {"EKD.a"}, 4096},
    {"coralkey", "/ble.hrc", 1, {"BME.a"}, 768},
    {"seeobject", "/dic.hrc", 1, {"DJB.a"}, 2048},
    {"sbmrn2", "/dga.hrc", 1, {"DIB.a"}, 512},
    {"quellin", "/bud.hrc", 2, {"CEA.a", "CEB.a"}, 640},
    {"snowpole", "/djc.hrc", 1, {"DKB.a"}, 768},
    {"warship", "/eke.hrc", 1, {"ENA.a"}, 440},
};

// Row numbers count from 1, so each lookup in ROWS subtracts 1. The order matters:
// wm_model_table_byte names models by their position in the set, not by row.
struct set_rows {
    int32_t count;
    uint8_t row[WM_MODEL_SET_SIZE];
};

// A row may appear twice in a set and is then loaded twice, into separate records: sets 1-8 begin
// with row 1 in positions 0 and 1.
constexpr set_rows SETS[] = {
    {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {13, {1, 1, 11, 13, 5, 6, 7, 8, 9, 14, 4, 15, 10}},
    {13, {1, 1, 11, 13, 5, 6, 7, 8, 16, 14, 4, 15, 10}},
    {13, {1, 1, 12, 13, 5, 6, 7, 8, 9, 14, 4, 15, 10}},
    {13, {1, 1, 12, 13, 5, 6, 7, 8, 16, 14, 4, 15, 10}},
    {13, {1, 1, 11, 13, 5, 6, 7, 8, 16, 14, 4, 17, 10}},
    {13, {1, 1, 12, 13, 5, 6, 7, 8, 16, 14, 4, 17, 10}},
    {12, {1, 1, 11, 13, 5, 6, 7, 8, 16, 14, 18, 10}},
    {12, {1, 1, 12, 13, 5, 6, 7, 8, 16, 14, 18, 10}},
};
constexpr set_rows SET_11 = {7, {13, 19, 20, 21, 22, 23, 24}};
constexpr set_rows SET_12 = {3, {25, 25, 25}};
constexpr set_rows SET_OTHER = {2, {26, 9}};

// The empty labels match none of the label tests in load_model; these rows get the model light
// through its lit argument instead.
const wm_model_row PLAYER_ROWS[3] = {
    {"",
     "/bbe.hrc",
     10,
     {"BID.a", "BIE.a", "BJA.a", "BJB.a", "BJC.a", "BJD.a", "BJE.a", "BKA.a", "BKB.a", "BKC.a"},
     512},
    {"",
     "/dlb.hrc",
     11,
     {"DSE.a", "DTA.a", "DTB.a", "DTC.a", "DTD.a", "DTE.a", "DUA.a", "DUB.a", "DUC.a", "DUD.a",
      "DUE.a"},
     512},
    {"",
     "/ata.hrc",
     10,
     {"AZE.a", "BAA.a", "BAB.a", "BAC.a", "BAD.a", "BAE.a", "BBA.a", "BBB.a", "BBC.a", "BBD.a"},
     512},
};

// Numbers without a table of their own, such as 9, 10 or a negative one, get the two models of
// SET_OTHER, rows 26 and 9.
const set_rows &rows_of(int32_t number) {
    if (number >= 0 && number <= 8) return SETS[number];
    if (number == 11) return SET_11;
    if (number == 12) return SET_12;
    return SET_OTHER;
}

int32_t loaded_count;
app_record *models_app;
// The party model that could not be loaded, so that it is not read again every frame.
int32_t failed_party_model = -1;
// Calls of wm_model_slots_release_step left until wm_stream_start; 0 means nothing is pending.
int32_t release_countdown;
int32_t light_mode;
// Starts at the same grey as the other modes, so mode 2 looks no different until a region colour
// is set.
uint32_t region_colour = GREY_6E;
int32_t lights_variant;

// Only states whose blend bit is already clear in value get the mask bit, so blending groups keep
// theirs. Groups without states, or with use_state_table set, are passed over.
void blend_off_when_opaque(void *, render_group *g) {
    for (int32_t i = 0; g->states && !g->use_state_table && i < g->group_count; i++)
        if (!(g->states[i].value & (1u << RS_BLEND))) g->states[i].mask |= 1u << RS_BLEND;
}

// Overwrites the record without freeing what it held, so callers free it first. If the skeleton
// cannot be read, skel stays null, which is how the rest of the code recognises a model that is
// not there.
void load_model(const wm_model_row &row, uint32_t flags, bool extra_bits, bool lit, app_record *app,
                wm_model *out) {
    *out = {};
    out->tint = WM_NO_TINT;
    render_setup setup = wm_archive_setup(BLEND_OPAQUE);
    setup.flags = flags;
    // Posing draws each part at once with its bone's matrix: no instances.
    setup.matrix_count = 0;
    if (extra_bits) setup.raster_options |= EXTRA_RASTER_BITS;
    // Set models are loaded with lit false, so among them only velra is given the model light
    // here.
    if (lit || strcmp(row.label, "velra") == 0) setup.light_set = wm_model_light;
    if (strcmp(row.label, "barrier") == 0) render_setup_set_mode(BLEND_HALF, &setup);
    // The reader names a skeleton it cannot find.
    skeleton *skel = hrc_read(&setup.mode, "", row.skeleton);
    // The record is already blank with no tint at this point, so leaving early gives a valid empty
    // model.
    if (!skel) return;
    // Parts and bone lengths at the model's size, as the root translations below.
    setup.vertex_scale = wm_model_scale(row.scale_word);
    skeleton_load_models("", skel, &setup, app);
    skeleton_set_group_word(1, skel);
    // An opaque part turns blending off when it is drawn, whatever the quad drawn before it
    // left on.
    skeleton_for_each_group(nullptr, blend_off_when_opaque, skel);
    // Tints start from the colours as loaded.
    skeleton_save_colors(skel);
    skel->draw = 1;
    out->skel = skel;
    out->scale = wm_model_scale(row.scale_word);
    out->current_frame = 0.0f;
    anm_transform_init(&out->pose);
    // The array is zeroed, so an animation that fails to load leaves a null entry. The count is
    // still the row's, which keeps animation indices equal to their places in the table.
    out->animations = static_cast<anim **>(
        mem_calloc(size_t(row.animation_count), sizeof(anim *), SRC, __LINE__));
    if (!out->animations) return;
    out->animation_count = uint8_t(row.animation_count);
    for (int32_t i = 0; i < row.animation_count; i++) {
        // Replaces the extension with an upper-case one: "AGE.a" is cut to "AGE" and becomes
        // "AGE.A".
        char name[32];
        snprintf(name, sizeof name, "%s", row.animations[i]);
        if (char *dot = strrchr(name, '.')) *dot = 0;
        strncat(name, ".A", sizeof name - strlen(name) - 1);
        anim *a = anim_read(&setup.mode, name);
        if (!a) continue;
        // Root translations need the same scale as the vertices and bones, or the model would move
        // by the wrong distance for its size.
        anim_scale_translation(out->scale, a);
        out->animations[i] = a;
    }
}

// Also accepts a blank record, and leaves one behind, so freeing twice does nothing the second
// time.
void free_model(wm_model *m) {
    if (m->animations) {
        for (int32_t i = 0; i < m->animation_count; i++)
            if (m->animations[i]) anim_free(m->animations[i]);
        mem_free(m->animations, SRC, __LINE__);
    }
    if (m->skel) skeleton_free(m->skel);
    *m = {};
    m->tint = WM_NO_TINT;
}

// Turns the model light's directions only: (0, 1, 0) becomes (0, 0, -1). The terrain light keeps
// its directions unturned.
float_vector3 quarter_turn(float x, float y, float z) {
    // Model space has y down: (x, y, z) is stored as (x, z, -y).
    return {x, z, -y};
}

void recreate_light(light_record **light, const float_vector3 d[3], const uint32_t c[3],
                    uint32_t ambient) {
    if (*light) light_free(1, *light);
    *light = light_create3(&d[0], &d[1], &d[2], c[0], c[1], c[2], ambient);
}

} // namespace

// Words up to 512 all give 15.2, so 440 is not shrunk; 640 gives 1.25 * 15.2 = 19 and 4096 gives 8
// * 15.2 = 121.6.
float wm_model_scale(int32_t word) {
    const float s = word > 512 ? float(word) / 512.0f : 1.0f;
    return s * 15.2f;
}

// The model tables by set and position; the world map itself loads whole sets, so only
// checks of the tables read rows one by one.
const wm_model_row *wm_model_set_row(int32_t number, int32_t position) {
    const set_rows &r = rows_of(number);
    if (position < 0 || position >= r.count) return nullptr;
    return &ROWS[r.row[position] - 1];
}

// The number of rows of a set, for the same checks.
int32_t wm_model_set_rows(int32_t number) {
    return rows_of(number).count;
}

const wm_model_row *wm_player_model_row(int32_t number) {
    return number >= 0 && number < 3 ? &PLAYER_ROWS[number] : nullptr;
}

// The old set is freed first because load_model overwrites the records. The slots are rebuilt
// last, from the same number.
void wm_load_model_set(int32_t number, app_record *app) {
    wm_free_model_set();
    // Kept for wm_model_record, which loads party models later without being given an app.
    models_app = app;
    const set_rows &r = rows_of(number);
    for (int32_t i = 0; i < r.count; i++) {
        // In set 11 these positions are rows 19, 20 and 22: fostrel, underseemk and seeobject.
        const bool extra = number == 11 && (i == 1 || i == 2 || i == 4);
        load_model(ROWS[r.row[i] - 1], SET_FLAGS, extra, false, app, &wm_model_set[i]);
    }
    // Counts rows, not successful loads; a model that failed keeps its position, so the slot bytes
    // after it still name the right records.
    loaded_count = r.count;
    wm_model_set_number = number;
    wm_model_slots_reset(number);
}

// The slot bytes are left alone. Until the next reset wm_model_record returns null for set ids,
// because the records they name have no skeleton.
void wm_free_model_set(void) {
    for (wm_model &m : wm_model_set)
        free_model(&m);
    loaded_count = 0;
    wm_model_set_number = -1;
}

// The old model is freed before the number is checked, so a number outside 0-2 leaves no player
// model. All three party slots stay at WM_NO_MODEL; wm_model_record fills in the one it asked for.
void wm_load_player_model(int32_t number, app_record *app) {
    wm_free_player_model();
    if (app) models_app = app;
    const wm_model_row *row = wm_player_model_row(number);
    if (!row) {
        debug_printf("ERROR: WORLD MAP PLAYER MODEL %d OUTSIDE 0-2\n", number);
        return;
    }
    load_model(*row, PLAYER_FLAGS, false, true, app, &wm_player_model);
}

// Also clears the failure mark, so a party model that failed before may be tried again.
void wm_free_player_model(void) {
    free_model(&wm_player_model);
    for (int32_t id = 0; id < 3; id++)
        wm_model_slots[id] = WM_NO_MODEL;
    failed_party_model = -1;
}

app_record *wm_models_app(void) {
    return models_app;
}

// The result is a position from 1, limited by the size of the set: id 15 gives 13 in set 1, but
// 255 in set 7, which has 12 models. Ids 16-31 have no entry and give 255.
uint8_t wm_model_table_byte(int32_t file_number, int32_t id) {
    if (id < 3 || id >= WM_FIRST_EXTRA_MODEL) return WM_NO_MODEL;
    // Ids 3-15 show the set's models; the rider (6) its first, the buggy (3) its third.
    static const uint8_t TABLE[13] = {3, 2, 5, 1, 6, 7, 8, 9, 10, 4, 11, 12, 13};
    const int32_t n = id < 16 ? TABLE[id - 3] : 0;
    return n >= 1 && n <= rows_of(file_number).count ? uint8_t(n) : WM_NO_MODEL;
}

void wm_model_slots_reset(int32_t file_number) {
    memset(wm_model_slots, WM_NO_MODEL, sizeof wm_model_slots);
    for (int32_t id = 3; id < WM_FIRST_EXTRA_MODEL; id++)
        wm_model_slots[id] = wm_model_table_byte(file_number, id);
    wm_extra_models_wanted = 0;
    wm_extra_models_loaded = 0;
    // Drops a countdown still running, so the release step will not call wm_stream_start for it.
    release_countdown = 0;
    // A party model still loaded keeps showing.
    if (wm_player_model.skel) wm_model_slots[0] = 0;
    failed_party_model = -1;
}

// The pointer refers to a shared record whose contents change with the next load. Asking for
// another party id replaces the player model, since there is only one record for all three.
wm_model *wm_model_record(int32_t id) {
    if (id < 0 || id >= WM_MODEL_IDS) id = 0;
    if (id < 3) {
        if (wm_model_slots[id] == WM_NO_MODEL) {
            if (failed_party_model == id) return nullptr;
            // A refused claim is not marked as a failure, so the next call tries again.
            if (!wm_claim_level(2)) return nullptr;
            wm_load_player_model(id, models_app);
            wm_release_level(2);
            if (!wm_player_model.skel) {
                debug_printf("ERROR: WORLD MAP PARTY MODEL %d COULD NOT BE LOADED\n", id);
                // Set after the load, because wm_load_player_model clears this mark when it frees
                // the old model.
                failed_party_model = id;
                return nullptr;
            }
            // Only the loaded id gets byte 0; the other two go back to WM_NO_MODEL so that asking
            // for them triggers a load.
            for (int32_t k = 0; k < 3; k++)
                wm_model_slots[k] = k == id ? 0 : WM_NO_MODEL;
        }
        return wm_player_model.skel ? &wm_player_model : nullptr;
    }
    if (id >= WM_FIRST_EXTRA_MODEL) {
        wm_extra_models_wanted |= 1u << (id - WM_FIRST_EXTRA_MODEL);
        return nullptr;
    }
    const uint8_t b = wm_model_slots[id];
    if (b == WM_NO_MODEL || b < 1 || b > WM_MODEL_SET_SIZE) return nullptr;
    wm_model *m = &wm_model_set[b - 1];
    // The slot may name a model whose skeleton was not loaded; callers get null for it.
    return m->skel ? m : nullptr;
}

void wm_model_slots_release_step(void) {
    // Runs before a new countdown can be set below, so a value of 3 reaches 0 on the third call
    // after this one.
    if (release_countdown > 0 && --release_countdown == 0) wm_stream_start();
    if (!wm_extra_models_loaded) return;
    // One listed actor with an extra model is enough to keep them all.
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actors[wm_actor_list[i]].model >= WM_FIRST_EXTRA_MODEL) return;
    wm_extra_models_wanted = 0;
    wm_extra_models_loaded = 0;
    for (int32_t id = WM_FIRST_EXTRA_MODEL; id < WM_MODEL_IDS; id++)
        wm_model_slots[id] = WM_NO_MODEL;
    release_countdown = 3;
}

// Nothing in the world map asks for the count; it is kept with the set for its readers.
int32_t wm_model_count(void) {
    return loaded_count;
}

// May be called again for a new variant: recreate_light frees the old records before making new
// ones.
void wm_create_lights(int32_t variant) {
    lights_variant = variant;
    const float_vector3 zero = {0.0f, 0.0f, 0.0f};
    // Variant 2 lights models from a single direction; its other two sources are black.
    if (variant == 2) {
        const float_vector3 d[3] = {quarter_turn(0.0f, 1.0f, 0.0f), zero, zero};
        const uint32_t c[3] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u};
        recreate_light(&wm_model_light, d, c, 0xFF202030u);
    } else {
        const float_vector3 d[3] = {
            quarter_turn(0.160888671875f, -0.100341796875f, -0.98486328125f),
            quarter_turn(-0.375f, 0.817626953125f, 0.448974609375f),
            quarter_turn(0.712890625f, 0.35986328125f, 0.6064453125f)};
        const uint32_t c[3] = {GREY_6E, 0xFFAAAAAAu, 0xFF3C3C3Cu};
        recreate_light(&wm_model_light, d, c, 0xFF404040u);
    }
    const float_vector3 d[3] = {variant == 2 ? float_vector3{0.0f, 1.0f, 0.0f}
                                             : float_vector3{1.0f, 1.0f, 1.0f},
                                zero, zero};
    const uint32_t c[3] = {GREY_6E, 0xFF000000u, 0xFF000000u};
    recreate_light(&wm_terrain_light, d, c, variant == 2 ? 0xFF202020u : 0xFF404040u);
    light_mode = variant == 2 ? 1 : 0;
}

// Without a terrain light only the mode is stored. Modes 2 and 3 set no direction, so the light
// keeps the one it had.
void wm_set_terrain_light_mode(int32_t mode) {
    light_mode = mode;
    light_record *l = wm_terrain_light;
    if (!l) return;
    light_source *s = l->sources[0];
    if (s) {
        if (mode == 0) s->direction = {1.0f, 1.0f, 1.0f};
        if (mode == 1) s->direction = {0.0f, 1.0f, 0.0f};
        s->color = mode == 2 ? region_colour : GREY_6E;
        // color_unit is derived from color and has to be recomputed, in this order, whenever color
        // changes.
        color_unpack(s->color, s->color_unit);
        color_scale_unit(s->color_unit);
    }
    for (int i = 1; i < 3; i++)
        if (light_source *o = l->sources[i]) {
            o->color = 0xFF000000u;
            o->direction = {0.0f, 0.0f, 0.0f};
            color_unpack(o->color, o->color_unit);
            color_scale_unit(o->color_unit);
        }
    // The record is brought up to date before the terrain's vertex colours are told to follow it.
    light_update(l);
    wm_terrain_light_changed();
}

// Only stores the colour; the light takes it at the next wm_set_terrain_light_mode(2). Components
// are clamped after dividing: 1760 gives 110, 5000 gives 312 and so 255, and -100 gives 0.
void wm_set_region_light_colour(int32_t red, int32_t green, int32_t blue) {
    auto c = [](int32_t v) {
        v /= 16;
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    region_colour = 0xFF000000u | c(red) << 16 | c(green) << 8 | c(blue);
}

void wm_free_lights(void) {
    if (wm_terrain_light) light_free(1, wm_terrain_light);
    if (wm_model_light) light_free(1, wm_model_light);
    // The null pointers keep recreate_light from freeing the records again and make
    // wm_terrain_light_values use its defaults.
    wm_terrain_light = wm_model_light = nullptr;
}

// Works without a light too, giving grey, the variant's ambient colour and the direction (1, 1,
// 1).
void wm_terrain_light_values(float colour[3], float ambient[3], float direction[3]) {
    uint32_t c = GREY_6E, a = lights_variant == 2 ? 0xFF202020u : 0xFF404040u;
    float_vector3 d = {1.0f, 1.0f, 1.0f};
    if (const light_record *l = wm_terrain_light) {
        a = l->ambient_color;
        if (const light_source *s = l->sources[0]) {
            c = s->color;
            d = s->direction;
        }
    }
    for (int i = 0; i < 3; i++) {
        // Shifts of 16, 8 and 0 pick red, green and blue: 0xFF6E6E6E gives 110 three times.
        colour[i] = float((c >> (16 - 8 * i)) & 0xFF);
        ambient[i] = float((a >> (16 - 8 * i)) & 0xFF);
    }
    // (1, 1, 1) becomes about 0.577 on each axis; a zero direction stays zero instead of being
    // divided by 0.
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    direction[0] = n > 0.0f ? d.x / n : 0.0f;
    direction[1] = n > 0.0f ? d.y / n : 0.0f;
    direction[2] = n > 0.0f ? d.z / n : 0.0f;
}
