// Enemy skill 13 (and item 49). The timeline tints the stage by hand and puts it back at
// its last frame.
#include "effects/magic/aqua.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

render_object *aqua_handle;
aqua_entry aqua_ring[AQUA_RING];
int32_t aqua_ring_index;

namespace {

constexpr int32_t OPENING_SOUND = 157;
constexpr int32_t ROW_SPRITE = 0;
constexpr int32_t GROUP = 2, GROUP_LIFE = 14;
constexpr int32_t HIT_FRAME = 40, LAST_FRAME = 48;
constexpr int16_t LARGEST = 28672;

struct box_data {
    psx_svector centre;
    int16_t half_width, height, scale;
};
// Holds just the index of the pair's first ring entry. The second is the next one modulo
// AQUA_RING, so a pair may straddle the ring's end.
struct group_data {
    int16_t first;
};

uint16_t aqua_targets;
effect_sprite_draw aqua_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *aqua_cursor;

// Draws the pair before testing for a pause, so a paused battle keeps showing the sprites while
// their sizes stand still.
void fx_aqua_group(int32_t) {
    task_slot &s = fx_running_slot();
    const group_data &d = slot_data<group_data>(s);
    for (int32_t i = 0; i < GROUP; i++) {
        const aqua_entry &e = aqua_ring[(d.first + i) % AQUA_RING];
        skill_sprite_at(&aqua_sprite, aqua_handle, ROW_SPRITE, &e.position, e.scale,
                        -(e.scale >> 2), 0, &aqua_cursor);
    }
    if (fx_paused()) return;
    const int16_t f = s.word1;
    for (int32_t i = 0; i < GROUP; i++) {
        aqua_entry &e = aqua_ring[(d.first + i) % AQUA_RING];
        if (f <= 5) {
            const int32_t v = e.scale + e.grow;
            e.scale = int16_t(v < LARGEST ? v : LARGEST);
        } else if (f == 6) {
            // The step is most / 6 rounded down, so six additions can stop short: a most of 2995
            // gives steps of 499 and reaches 2994. This frame sets the exact size.
            e.scale = e.most;
        } else {
            // The same remainder shows up on the way down: 2995 less six steps of 499 leaves 1,
            // and the seventh would go negative without the clamp.
            const int32_t v = e.scale - e.shrink;
            e.scale = int16_t(v > 0 ? v : 0);
        }
    }
    fx_draw_advance(s, GROUP_LIFE);
}

// The stretches meet without a jump: 384 a frame up to 2688 at frame 7, 3072 held through frame
// 39, then 3072 again at frame 40, falling by 384 a frame to 0 at frame 48.
void tint_stage(int32_t f) {
    if (f <= 7) {
        stage_colour[0] = stage_colour[1] = 0;
        stage_colour[2] = 48;
        stage_fade_level = int16_t(384 * f);
    } else if (f <= 39) {
        stage_fade_level = 3072;
    } else {
        const int32_t level = 18432 - 384 * f;
        stage_fade_level = int16_t(level > 0 ? level : 0);
    }
}

void fx_aqua_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const box_data &d = slot_data<box_data>(s);
    const int16_t f = s.word1;
    if (f >= 2 && f <= 32) {
        // The index is noted before the loop advances it, so the group owns the two entries filled
        // next. Frames 2 to 32 use 62 entries, well under AQUA_RING, so a run never overwrites its
        // own pairs.
        if (group_data *g = fx_add<group_data>(fx_aqua_group)) g->first = int16_t(aqua_ring_index);
        for (int32_t i = 0; i < GROUP; i++) {
            aqua_entry &e = aqua_ring[aqua_ring_index];
            aqua_ring_index = (aqua_ring_index + 1) % AQUA_RING;
            const int32_t size = fx_rand_mod(4096) + 2048;
            e.position = skill_box_point(&d.centre, d.half_width, d.height);
            e.most = int16_t(size * d.scale >> 12);
            e.scale = 0;
            e.grow = e.shrink = int16_t(e.most / 6);
        }
    }
    tint_stage(f);
    if (f == HIT_FRAME) skill_hit_all(aqua_targets);
    if (f >= LAST_FRAME) {
        // Must follow tint_stage, which writes the level on this frame too. Its opening frames
        // already zeroed colour entries 0 and 1, which leaves entry 2 to clear.
        stage_fade_level = 0;
        stage_colour[2] = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once, handing the box to a new fx_aqua_main task. It reads aqua_targets when it runs, so
// the mask must be set by then.
void fx_aqua_setup(int32_t) {
    fx_end(fx_running_slot());
    if (box_data *b = fx_add<box_data>(fx_aqua_main)) {
        targets_centre(aqua_targets, &b->centre);
        // Overrides the height targets_centre gave: only x and z follow the targets.
        b->centre.y = -1536;
        b->half_width = 2560;
        b->height = 2304;
        b->scale = 2995;
    }
}

void begin_fx_aqua(uint16_t targets, int32_t) {
    fx_add_task(fx_aqua_setup);
    aqua_targets = targets;
    aqua_ring_index = 0;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_aqua(void) {
    fx_load_module(&aqua_handle, "blue/aqua");
}

int32_t start_fx_aqua(uint16_t targets, int32_t actor) {
    load_fx_aqua();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_aqua(targets, actor);
    return 0;
}
