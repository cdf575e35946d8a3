// The blackout hides every actor for its two frames; what it gives back is only the bit it
// set, as it found it, so that anything else the scene changed meanwhile stays.
#include "effects/enemy/hikari.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

// Runs one 40-frame timeline for each target, which blacks out the stage, flashes the screen,
// queues the hit and scatters sparks. The start loads the set, then the launcher gives every
// target its own main task holding a start and a target point. Main adds the flare and the sparks
// as small tasks that keep only a position and play a sprite row. All timelines share the saved
// flags, the stage fade and the sprite records.
render_object *hikari_handle;

namespace {

constexpr int32_t OPEN_SOUND = 107, HIT_SOUND = 149, CENTRE_PAN = 64, LAUNCH_JOINT = 9;
constexpr int16_t MAIN_FRAMES = 40, BLACK_AT = 2, FLASH_AT = 4, FLASH_OUT_AT = 20, HIT_AT = 30;
constexpr int16_t SPARKS_FIRST = 31, SPARKS_LAST = 34, FLASH_FRAMES = 15;
constexpr int32_t ROW_FLARE = 0, ROW_SPARK = 1;

void *hikari_cursor;
// One copy serves all targets because their blackouts do not overlap: the first covers its frames
// 2 to 4, and the next, starting 4 frames later, saves at 6. With a spacing of 1 the second would
// save flags already hidden and leave the actors hidden for good.
uint32_t saved_flags[FX_ACTORS];
effect_sprite_draw flare_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct point_data {
    psx_svector position; // words 2-5
};

void fx_hikari_flare(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    skill_sprite_at(&flare_sprite, hikari_handle, ROW_FLARE, &d.position, 6144, 0, s.word1,
                    &hikari_cursor);
    // The record's table starts null and is not set elsewhere here, so the draw has to come before
    // the advance that reads it.
    fx_sprite_advance(s, flare_sprite.table);
}

void fx_hikari_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    skill_sprite_at(&spark_sprite, hikari_handle, ROW_SPARK, &d.position, 8192, 0, s.word1,
                    &hikari_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

void add_point(task_routine routine, const psx_svector &at) {
    // With no free slot the sprite is simply dropped; the timeline goes on without it.
    if (point_data *p = fx_add<point_data>(routine)) p->position = at;
}

void fx_hikari_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // The heading runs from start to target, 4096 to a turn, and the flare sits 100 units
        // along it at the start's height. A target straight along +z gives heading 0, so only z
        // grows, by 100.
        const int16_t heading = int16_t(psx_ratan2(d.target.x - d.start.x, d.target.z - d.start.z));
        add_point(fx_hikari_flare, {int16_t(d.start.x + (psx_rsin(heading) * 100 >> 12)), d.start.y,
                                    int16_t(d.start.z + (psx_rcos(heading) * 100 >> 12)), 0});
    }
    if (f == BLACK_AT) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 4096;
        for (int32_t a = 0; a < FX_ACTORS; a++) {
            saved_flags[a] = fx_actors[a].state_flags;
            fx_actors[a].state_flags |= ACTOR_HIDDEN;
        }
    }
    if (f == FLASH_AT) {
        stage_fade_level = 0;
        screen_flash_in(FLASH_FRAMES);
        for (int32_t a = 0; a < FX_ACTORS; a++)
            fx_actors[a].state_flags =
                (fx_actors[a].state_flags & ~ACTOR_HIDDEN) | (saved_flags[a] & ACTOR_HIDDEN);
    }
    // The flash in begins at frame 4 and is given 15 frames, so it is through by 19, before this
    // fade starts.
    if (f == FLASH_OUT_AT) screen_flash_out(FLASH_FRAMES);
    if (f == HIT_AT) {
        queue_hit_event(d.actor);
        fx_actor_sound(HIT_SOUND, d.actor, CENTRE_PAN);
    }
    // Two sparks on each of four frames, eight in all, starting just after the hit.
    if (f >= SPARKS_FIRST && f <= SPARKS_LAST)
        for (int32_t n = 0; n < 2; n++)
            add_point(fx_hikari_spark, blast_scatter(d.target, 500));
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_hikari_launch(int16_t target, int16_t actor) {
    hari_launch(fx_hikari_main, target, actor, LAUNCH_JOINT);
}

} // namespace

void load_fx_hikari(void) {
    fx_load_module(&hikari_handle, "SPECIAL/HIKARI");
}

int32_t start_fx_hikari(uint16_t targets, int32_t actor) {
    load_fx_hikari();
    limit_for_each_target(targets, int16_t(actor), 4, fx_hikari_launch);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    return 0;
}
