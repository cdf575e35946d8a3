// Seven puffs a frame for 30 frames, each playing the smoke table once at a random offset
// above the screen's middle.
#include "effects/magic/kemuri.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *kemuri_handle;

namespace {

constexpr int32_t SMOKE_SOUND = 609;
constexpr int16_t SPAWN_FRAMES = 30, PUFFS_A_FRAME = 7;

psx_matrix puff_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *kemuri_cursor;

struct puff_data {
    int16_t x, y; // from the screen's middle
};

void fx_kemuri_puff(int32_t) {
    task_slot &s = fx_running_slot();
    const puff_data &d = slot_data<puff_data>(s);
    puff_matrix.t[0] = 4 * d.x;
    puff_matrix.t[1] = 4 * d.y;
    puff_matrix.t[2] = 4 * psx_get_geom_screen();
    psx_set_rot_matrix(&puff_matrix);
    psx_set_trans_matrix(&puff_matrix);
    puff_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, kemuri_handle));
    puff_sprite.page_batch = render_object_get_batch(0, kemuri_handle);
    puff_sprite.frame = uint16_t(s.word1);
    kemuri_cursor = draw_effect_sprite(&puff_sprite, nullptr, 12, kemuri_cursor);
    // Without its data a puff would wait for ever for the table's end: it ends at once.
    fx_sprite_advance(s, puff_sprite.table);
}

void fx_kemuri_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 < SPAWN_FRAMES)
        for (int32_t i = 0; i < PUFFS_A_FRAME; i++) {
            const int16_t x = int16_t(host_rand() % 320 - 160);
            const int16_t y = int16_t(host_rand() % 92 - 120);
            if (puff_data *p = fx_add<puff_data>(fx_kemuri_puff)) *p = {x, y};
        }
    if (s.word1 >= SPAWN_FRAMES) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void begin_fx_kemuri(uint16_t, int32_t) {
    fx_add_task(fx_kemuri_main);
    play_effect_sound(' ', 64, SMOKE_SOUND);
}

} // namespace

void load_fx_kemuri(void) {
    fx_load_module(&kemuri_handle, "ITEM/KEMURI");
}

int32_t start_fx_kemuri(uint16_t targets, int32_t actor) {
    load_fx_kemuri();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_kemuri(targets, actor);
    return 0;
}
