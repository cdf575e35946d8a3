// The menu layer's batches: the texture table, the two sets of font and window pages,
// the faces and the load screen's picture, all read from the menu archive.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "main/main.h"
#include "menu/menu_layer.h"
#include "polygon/rsd.h"

menu_texture_table menu_textures;
// The real layout query; a seam the tests replace to load either layout.
int32_t (*menu_resolution_mode)(void) = get_resolution_mode;

namespace {

constexpr int32_t MENU_ARCHIVE_SLOT = 4;
// Both only steer the conversion path, which the menu never takes.
constexpr uint32_t PAGE_SETUP_FLAG = 0x10;
constexpr uint32_t PICTURE_TIM_OPTION = 0x1;

constexpr int32_t BLEND_HALF = 0;
constexpr int32_t BLEND_ADD = 1;
constexpr int32_t BLEND_OPAQUE = 4;

// Indexed by set (0, 1).
constexpr const char *FONT_A[2] = {"usfont_a_l.tim", "usfont_a_h.tim"};
constexpr const char *FONT_B[2] = {"usfont_b_l.tim", "usfont_b_h.tim"};
constexpr const char *WIN_A[2] = {"btl_win_a_l.tim", "btl_win_a_h.tim"};
constexpr const char *WIN_B[2] = {"btl_win_b_l.tim", "btl_win_b_h.tim"};
constexpr const char *WIN_C[2] = {"btl_win_c_l.tim", "btl_win_c_h.tim"};
constexpr const char *WIN_D[2] = {"btl_win_d_l.tim", "btl_win_d_h.tim"};
constexpr const char *FONT_LO[2] = {"usfont_l.tim", "usfont_h.tim"};
constexpr const char *WIN_LO[2] = {"btl_win_l.tim", "btl_win_h.tim"};

constexpr int32_t FACE_CHARACTERS = 12;
constexpr const char *FACE_NAMES[FACE_CHARACTERS] = {"brenk", "dasko",  "rova",  "ilvera",
                                                     "red",   "urva",   "gask",  "tolm",
                                                     "zebo",  "pbrenk", "pulme", "velun"};
constexpr int32_t FACE_FLAG_CHARACTER = 11;
constexpr const char PICTURE_NAME[] = "harvok.tim";

bool layout_640(void) {
    return menu_resolution_mode() == 2;
}

prim_batch_pool *batch_pool(void) {
    app_record *app = app_get();
    return app ? app->prim_batch_pool : nullptr;
}

// A kind-12 batch of one texture from the menu archive; null when the texture fails
// (the loader prints its own line).
prim_batch *load_batch(const char *name, int32_t blend, uint32_t flags, uint32_t tim_options) {
    prim_batch_pool *pool = batch_pool();
    if (!pool) return nullptr;
    rsd_set_convert_mode(0);
    render_setup setup;
    render_setup_init_mode(BLEND_OPAQUE, &setup);
    render_setup_set_mode(blend, &setup);
    setup.convert_mode = 0;
    setup.flags |= flags;
    setup.tim_options |= tim_options;
    file_mode_init(FILE_MODE_READ, &setup.mode);
    setup.mode.in_archive = 1;
    setup.mode.slot = MENU_ARCHIVE_SLOT;
    setup.mode.map_name = nullptr;
    setup.folder = "";
    return prim_batch_create(1, PRIM_S2D, &setup, name, pool);
}

prim_batch *load_page(const char *name, int32_t blend) {
    return load_batch(name, blend, PAGE_SETUP_FLAG, 0);
}

prim_batch *plain_batch(int clip, int kind, int32_t blend) {
    prim_batch_pool *pool = batch_pool();
    if (!pool) return nullptr;
    render_setup setup;
    render_setup_init_mode(BLEND_OPAQUE, &setup);
    render_setup_set_mode(blend, &setup);
    return prim_batch_create(clip, kind, &setup, nullptr, pool);
}

void release(prim_batch *&batch) {
    if (batch) prim_batch_release(&batch);
    batch = nullptr;
}

// Visits the table's entries for the layout's font and window pages.
template <typename Visit> void each_page(Visit visit) {
    menu_texture_table &t = menu_textures;
    if (layout_640()) {
        prim_batch **pages[] = {&t.font_page_a,     &t.font_page_b,    &t.win_page_a,
                                &t.win_page_b,      &t.win_page_c,     &t.win_page_d,
                                &t.win_page_a_half, &t.win_page_a_add, &t.win_page_b_add,
                                &t.win_page_c_add,  &t.win_page_d_add};
        for (prim_batch **page : pages)
            visit(*page);
    } else {
        for (int32_t slot = MENU_SLOT_FONT_LO; slot <= MENU_SLOT_WIN_LO_ADD; slot++)
            visit(menu_slot_batch(slot));
    }
}

// Visits the untextured batches and the fade, then the faces.
template <typename Visit> void each_plain_and_face(Visit visit) {
    menu_texture_table &t = menu_textures;
    prim_batch **plain[] = {&t.gouraud_opaque, &t.gouraud_half,   &t.gouraud_add,    &t.flat_add,
                            &t.flat_half,      &t.flat_add_spare, &t.menu_fade_batch};
    for (prim_batch **batch : plain)
        visit(*batch);
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++)
        visit(menu_slot_batch(slot));
}

void release_pages(void) {
    each_page(release);
}

// The face file of a character for the current layout: "_l" before the extension at 320x240.
prim_batch *load_face_batch(int32_t character) {
    if (character < 0 || character >= FACE_CHARACTERS) {
        debug_printf("Menu face of character %d: no such character\n", int(character));
        return nullptr;
    }
    char name[32];
    std::snprintf(name, sizeof name, layout_640() ? "%s.tim" : "%s_l.tim", FACE_NAMES[character]);
    return load_batch(name, BLEND_OPAQUE, 0, 0);
}

} // namespace

void menu_texture_table_clear(void) {
    // The battle menu's slots from 26 on are its own.
    std::memset(&menu_textures, 0, offsetof(menu_texture_table, slots));
    for (int32_t slot = 0; slot <= MENU_SLOT_SPARE; slot++)
        menu_textures.slots[slot].batch = nullptr;
    gradient_alpha_flag() = 1;
}

void menu_render_states_create(void) {
    menu_load_font_pages(0);
    menu_texture_table &t = menu_textures;
    t.gouraud_opaque = plain_batch(1, PRIM_SG2D, BLEND_OPAQUE);
    t.gouraud_half = plain_batch(1, PRIM_SG2D, BLEND_HALF);
    t.gouraud_add = plain_batch(1, PRIM_SG2D, BLEND_ADD);
    t.flat_add = plain_batch(1, PRIM_SF2D, BLEND_ADD);
    t.flat_half = plain_batch(1, PRIM_SF2D, BLEND_HALF);
    t.flat_add_spare = plain_batch(1, PRIM_SF2D, BLEND_ADD);
    // The full-screen fade is never clipped.
    t.menu_fade_batch = plain_batch(0, PRIM_SF2D, BLEND_HALF);
}

void menu_load_font_pages(int32_t set) {
    const int32_t s = set ? 1 : 0;
    release_pages();
    menu_texture_table &t = menu_textures;
    if (layout_640()) {
        t.font_page_a = load_page(FONT_A[s], BLEND_OPAQUE);
        t.font_page_b = load_page(FONT_B[s], BLEND_OPAQUE);
        t.win_page_a = load_page(WIN_A[s], BLEND_OPAQUE);
        t.win_page_a_half = load_page(WIN_A[s], BLEND_HALF);
        t.win_page_a_add = load_page(WIN_A[s], BLEND_ADD);
        t.win_page_b = load_page(WIN_B[s], BLEND_OPAQUE);
        t.win_page_b_add = load_page(WIN_B[s], BLEND_ADD);
        t.win_page_c = load_page(WIN_C[s], BLEND_OPAQUE);
        t.win_page_c_add = load_page(WIN_C[s], BLEND_ADD);
        t.win_page_d = load_page(WIN_D[s], BLEND_OPAQUE);
        t.win_page_d_add = load_page(WIN_D[s], BLEND_ADD);
    } else {
        menu_slot_batch(MENU_SLOT_FONT_LO) = load_page(FONT_LO[s], BLEND_OPAQUE);
        menu_slot_batch(MENU_SLOT_WIN_LO) = load_page(WIN_LO[s], BLEND_OPAQUE);
        menu_slot_batch(MENU_SLOT_WIN_LO_HALF) = load_page(WIN_LO[s], BLEND_HALF);
        menu_slot_batch(MENU_SLOT_WIN_LO_ADD) = load_page(WIN_LO[s], BLEND_ADD);
    }
}

void menu_load_face(int32_t character, int32_t slot) {
    if (slot < 0 || slot >= MENU_FACE_SLOTS) {
        debug_printf("Menu face slot %d: no such slot\n", int(slot));
        return;
    }
    release(menu_slot_batch(slot));
    menu_slot_batch(slot) = load_face_batch(character);
}

void menu_load_faces(int32_t flag) {
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++) {
        const int32_t character =
            (flag && slot == MENU_FACE_SLOTS - 1) ? FACE_FLAG_CHARACTER : slot;
        menu_load_face(character, slot);
    }
}

void menu_load_picture(void) {
    // Whatever picture is there is the menu module's exit's to release.
    menu_slot_batch(MENU_SLOT_PICTURE) =
        load_batch(PICTURE_NAME, BLEND_OPAQUE, 0, PICTURE_TIM_OPTION);
}

void menu_render_states_free(void) {
    release_pages();
    each_plain_and_face(release);
}

// How many render states are held, for the shutdown check that every one is released.
int32_t menu_render_states_held(void) {
    int32_t held = 0;
    auto count = [&](prim_batch *batch) { held += batch != nullptr; };
    each_page(count);
    each_plain_and_face(count);
    return held;
}
