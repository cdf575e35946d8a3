// Each target's timeline lives 100 runs: the dust at run 58, the strike at run 68.
#include "effects/limit/g_rask.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *g_rask_handle;

namespace {

constexpr int32_t ROW_DUST = 0, ROW_HIT = 1;
constexpr int16_t RUN_SOUND = 32, RUN_DUST = 58, RUN_STRIKE = 68, LAST_RUN = 99;
constexpr int32_t RISE_SOUND = 48, DUST_SOUND = 346, STRIKE_SOUND = 321;
constexpr int32_t DUST = 16;

// The struct lies over the slot's words from word 2 on, so the pads hold hit, target and actor at
// their word numbers and must keep their sizes.
struct main_data {
    int16_t pad[4];
    psx_svector hit; // words 6-8
    int16_t pad2[4];
    int16_t target; // 14
    int16_t actor;  // 15
};
struct sprite_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8
};

// One record serves all the dust tasks: draw_and_play refills table, page_batch and frame before
// each draw, so those carry nothing over between tasks.
effect_sprite_draw g_rask_dust_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw g_rask_hit_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *g_rask_cursor;

void draw_and_play(effect_sprite_draw &sprite, int32_t row, bool moves) {
    task_slot &s = fx_running_slot();
    sprite_data &d = slot_data<sprite_data>(s);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, g_rask_handle));
    sprite.table = table;
    sprite.page_batch = render_object_get_batch(row, g_rask_handle);
    sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 8192, 0);
    g_rask_cursor = draw_effect_sprite(&sprite, nullptr, 12, g_rask_cursor);
    // The move comes after the draw, so the first frame shows at the spawn point. A pause stops
    // the drift but not the drawing.
    if (moves && !fx_paused()) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
        d.position.z = int16_t(d.position.z + d.velocity.z);
    }
    fx_sprite_advance(s, table);
}

void fx_g_rask_dust(int32_t) {
    draw_and_play(g_rask_dust_sprite, ROW_DUST, true);
}

void fx_g_rask_hit(int32_t) {
    draw_and_play(g_rask_hit_sprite, ROW_HIT, false);
}

void fx_g_rask_main(int32_t) {
    // A held timeline returns before the counter moves, so each equality test below matches on a
    // single run.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    if (c == RUN_SOUND) fx_actor_sound(RISE_SOUND, d.actor, 0);
    if (c == RUN_DUST) {
        for (int32_t i = 0; i < DUST; i++) {
            // Taken before the slot is requested, so a full pool uses up as many random numbers as
            // an empty one.
            const int16_t rise = int16_t(-(host_rand() % 200));
            if (sprite_data *p = fx_add<sprite_data>(fx_g_rask_dust)) {
                p->position = {d.hit.x, 0, d.hit.z, 0};
                // 256 is a sixteenth of the 4096-unit turn: i = 4 gives angle 1024, whose sine is
                // 4096, so that sprite moves 200 along x and 0 along z.
                p->velocity = {int16_t(psx_rsin(i * 256) * 200 >> 12), rise,
                               int16_t(psx_rcos(i * 256) * 200 >> 12), 0};
            }
        }
        show_hit_mark_at_actor(d.target, 33, 4096);
        fx_actor_sound(DUST_SOUND, d.actor, 0);
    }
    if (c == RUN_STRIKE) {
        // The velocity stays unset because fx_g_rask_hit does not move its sprite. The strike is
        // queued outside this test, so it comes even when no slot is left for the sprite.
        if (sprite_data *p = fx_add<sprite_data>(fx_g_rask_hit)) p->position = d.hit;
        queue_hit_event(d.target);
        fx_actor_sound(STRIKE_SOUND, d.actor, 0);
    }
    if (++s.word1 > LAST_RUN) fx_end(s);
}

void fx_g_rask_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_g_rask_main);
    // With no timeline no run would reach the strike, so the target is struck here.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    limit_hit_point(target, &d->hit);
    d->target = target;
    d->actor = actor;
}

} // namespace

void load_fx_g_rask(void) {
    fx_load_module(&g_rask_handle, "LIMIT3/G_RASK");
}

// Loads nothing itself: g_rask_handle must be filled before the first sprite is drawn.
void begin_fx_g_rask(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_g_rask_target);
}

int32_t start_fx_g_rask(uint16_t targets, int32_t actor) {
    load_fx_g_rask();
    begin_fx_g_rask(targets, actor);
    return 0;
}
