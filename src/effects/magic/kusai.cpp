// Enemy skill 11 (and item 61). The spawner writes each frame's sprites into the ring and
// adds one task that draws that group.
#include "effects/magic/kusai.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

render_object *kusai_handle;
// One cast fills at most 124 entries, four on each of the 31 spawning frames, so the ring does not
// come round to an entry that a group of the same cast still draws.
kusai_entry kusai_ring[KUSAI_RING];
int32_t kusai_ring_index;

namespace {

constexpr int32_t OPENING_SOUND = 162;
constexpr int32_t ROW_SPRITE = 0;
constexpr int32_t GROUP = 4, GROUP_LIFE = 12;
constexpr int32_t HIT_FRAME = 40, LAST_FRAME = 48;

struct box_data {
    psx_svector centre;
    int16_t half_width, height, scale;
};
struct group_data {
    int16_t first;
};

uint16_t kusai_targets;
// Red, green and blue of 32 are a quarter of the neutral 128, which gives the dim look.
effect_sprite_draw kusai_sprite = {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr};
void *kusai_cursor;

// A group holds no positions of its own: it keeps the index of its first ring entry and draws four
// from there, wrapping at the end of the ring.
void fx_kusai_group(int32_t) {
    task_slot &s = fx_running_slot();
    const group_data &d = slot_data<group_data>(s);
    for (int32_t i = 0; i < GROUP; i++) {
        const kusai_entry &e = kusai_ring[(d.first + i) % KUSAI_RING];
        skill_sprite_at(&kusai_sprite, kusai_handle, ROW_SPRITE, &e.position, e.scale,
                        -(e.scale >> 2), s.word1, &kusai_cursor);
    }
    fx_draw_advance(s, GROUP_LIFE);
}

void fx_kusai_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const box_data &d = slot_data<box_data>(s);
    const int16_t f = s.word1;
    if (f >= 2 && f <= 32) {
        // The group takes the index before the loop below moves it on. The entries are written
        // even when no task could be added, so the index advances by four either way.
        if (group_data *g = fx_add<group_data>(fx_kusai_group))
            g->first = int16_t(kusai_ring_index);
        for (int32_t i = 0; i < GROUP; i++) {
            kusai_entry &e = kusai_ring[kusai_ring_index];
            kusai_ring_index = (kusai_ring_index + 1) % KUSAI_RING;
            // Sizes run from 2048 to 6143; with the box scale of 10194 that gives 5097 to 15288,
            // which fits the 16-bit field.
            const int32_t size = fx_rand_mod(4096) + 2048;
            e.position = skill_box_point(&d.centre, d.half_width, d.height);
            e.scale = int16_t(size * d.scale >> 12);
        }
    }
    if (f == HIT_FRAME) skill_hit_all(kusai_targets);
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_kusai_setup(int32_t) {
    fx_end(fx_running_slot());
    if (box_data *b = fx_add<box_data>(fx_kusai_main)) {
        targets_centre(kusai_targets, &b->centre);
        // The targets' own height is replaced, so the box follows them in x and z but stands at a
        // fixed level.
        b->centre.y = -1344;
        b->half_width = 2240;
        b->height = 2016;
        b->scale = 10194;
    }
}

void begin_fx_kusai(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    fx_add_task(fx_kusai_setup);
    kusai_targets = targets;
    kusai_ring_index = 0;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_kusai(void) {
    fx_load_module(&kusai_handle, "blue/kusai");
}

int32_t start_fx_kusai(uint16_t targets, int32_t actor) {
    load_fx_kusai();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_kusai(targets, actor);
    return 0;
}
