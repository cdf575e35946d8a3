// The flash level is one word for all of a twin's targets: every target's frame 4 starts
// it rising by 17 a frame and its frame 20 sets it falling from 255. Each flash task steps
// it; all of them end as soon as a falling step takes it to 0 or below (several flashes
// stepping one level past 0 would otherwise run until it wrapped).
#include "effects/enemy/hikari3.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"

// Drives both twins through routines that take the module as a parameter; the wrappers at the end
// bind them to this red one. The start loads the set and begins one timeline for each target, and
// each timeline adds a glow, a flash task and sparks. The flashes do not keep their own
// brightness: they read and step the level in the module, which the timelines set. Flags saved at
// the blackout also live there, so the twins do not disturb each other's copies.
hikari_module hikari3 = {nullptr,
                         0,
                         0,
                         {},
                         nullptr,
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         0};

namespace {

constexpr int32_t OPENING_SOUND = 107, HIT_SOUND = 149, CENTRE_PAN = 64;
constexpr int32_t SOURCE_JOINT = 9, GLOW_OFFSET = 100, SPARK_SPREAD = 500;
constexpr int32_t SPRITE_SCALE = 6144;
constexpr int16_t BLACK_FRAME = 2, FLASH_FRAME = 4, FALL_FRAME = 20, HIT_FRAME = 30;
constexpr int16_t SPARK_FIRST = 31, SPARK_LAST = 34, LAST_FRAME = 39;
// 255 / 15 is exactly 17, so 15 steps climb from 0 to 255 and 15 more come back to exactly 0.
constexpr int16_t FLASH_STEP = 255 / 15, FLASH_TOP = 255;

struct main_data {
    psx_svector source; // words 2-5
    psx_svector aim;    // words 6-9: the target's hit joint
    int16_t pad[3];     // words 10-12
    int16_t target;     // word 13
};
struct sprite_data {
    psx_svector position; // words 2-5
};

void add_sprite(task_routine routine, const psx_svector &at) {
    if (sprite_data *d = fx_add<sprite_data>(routine)) d->position = at;
}

} // namespace

void hikari_begin(uint16_t targets, int32_t actor, target_callback target) {
    // Callers load the module first, since the tasks started from here draw from its handle.
    limit_for_each_target(targets, int16_t(actor), 4, target);
    fx_actor_sound(OPENING_SOUND, actor, CENTRE_PAN);
}

void hikari_target(task_routine main, int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(main);
    if (!d) {
        // Without a slot there is no timeline to reach the hit frame, so the strike is made at
        // once rather than lost.
        limit_strike_now(target);
        return;
    }
    d->source = skill_joint(actor, SOURCE_JOINT);
    d->aim = skill_joint(target);
    d->target = target;
}

void hikari_main(hikari_module &m, task_routine flash, task_routine glow, task_routine spark) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // The angle points from the source to the aim, 4096 to a turn. The glow stands 100 units
        // along it, at the source's own height: an aim straight along +x adds 100 to x and nothing
        // to z.
        const int32_t yaw = psx_ratan2(d.aim.x - d.source.x, d.aim.z - d.source.z);
        add_sprite(glow, {int16_t(d.source.x + GLOW_OFFSET * psx_rsin(yaw) / 4096), d.source.y,
                          int16_t(d.source.z + GLOW_OFFSET * psx_rcos(yaw) / 4096), 0});
    }
    if (f == BLACK_FRAME) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 4096;
        // The flags must be saved before the bit is set. The module has room for one copy, which
        // is enough while targets start 4 frames apart: one blackout is given back at frame 4, and
        // the next saves at 6.
        for (int32_t a = 0; a < 10; a++) {
            m.saved_flags[a] = fx_actors[a].state_flags;
            fx_actors[a].state_flags |= ACTOR_HIDDEN;
        }
    }
    if (f == FLASH_FRAME) {
        stage_fade_level = 0;
        m.level = 0;
        m.step = FLASH_STEP;
        fx_add_task(flash);
        // Only the hidden bit is taken from the saved copy. An actor hidden before the blackout
        // stays hidden, and other bits changed in between keep their new values.
        for (int32_t a = 0; a < 10; a++)
            fx_actors[a].state_flags =
                (fx_actors[a].state_flags & ~ACTOR_HIDDEN) | (m.saved_flags[a] & ACTOR_HIDDEN);
        if (m.blue) {
            stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
            start_stage_dim(4096, 15);
        }
    }
    if (f == FALL_FRAME) {
        // Sets the top outright, so the fall begins from 255 whatever the rise, stepped by one
        // flash or by several, has reached.
        m.level = FLASH_TOP;
        m.step = -FLASH_STEP;
        if (m.blue) start_stage_dim(0, 15);
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_actor_sound(HIT_SOUND, d.target, CENTRE_PAN);
    }
    if (f >= SPARK_FIRST && f <= SPARK_LAST)
        for (int32_t i = 0; i < 2; i++) {
            // Each axis is shifted on its own by up to 500 either way, so the sparks fill a cube
            // about the aim, not a sphere.
            const int16_t x = int16_t(d.aim.x + fx_rand_mod(2 * SPARK_SPREAD) - SPARK_SPREAD);
            const int16_t y = int16_t(d.aim.y + fx_rand_mod(2 * SPARK_SPREAD) - SPARK_SPREAD);
            const int16_t z = int16_t(d.aim.z + fx_rand_mod(2 * SPARK_SPREAD) - SPARK_SPREAD);
            add_sprite(spark, {x, y, z, 0});
        }
    // Frame 39 is still played in full before the task ends, which makes 40 frames counting frame
    // 0.
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void hikari_flash(hikari_module &m) {
    task_slot &s = fx_running_slot();
    const uint8_t v = uint8_t(m.level & 255);
    if (m.blue)
        fill_screen_colour(0, 0, v);
    else
        fill_screen_colour(v, 0, 0);
    // A pause freezes the level but not the drawing, so the screen keeps its colour instead of
    // dropping the flash.
    if (fx_paused()) return;
    m.level = int16_t(m.level + m.step);
    if (m.step < 0 && m.level <= 0) {
        // The step stays negative, so another flash still running takes the level from 0 to -17 on
        // its next turn and ends too, unless a later target's timeline has set the level again.
        m.level = 0;
        fx_end(s);
    }
}

void hikari_sprite(hikari_module &m, int32_t row) {
    task_slot &s = fx_running_slot();
    // Row 0 uses the glow record and any other row the spark record, while the row itself also
    // picks the sprite in the set.
    effect_sprite_draw &r = row ? m.spark : m.glow;
    skill_sprite_at(&r, m.handle, row, &slot_data<sprite_data>(s).position, SPRITE_SCALE, 0,
                    s.word1, &m.cursor);
    fx_sprite_advance(s, r.table);
}

namespace {

void fx_hikari3_glow(int32_t) {
    hikari_sprite(hikari3, 0);
}
void fx_hikari3_spark(int32_t) {
    hikari_sprite(hikari3, 1);
}
void fx_hikari3_flash(int32_t) {
    hikari_flash(hikari3);
}
void fx_hikari3_main(int32_t) {
    hikari_main(hikari3, fx_hikari3_flash, fx_hikari3_glow, fx_hikari3_spark);
}
void fx_hikari3_target(int16_t target, int16_t actor) {
    hikari_target(fx_hikari3_main, target, actor);
}

void begin_fx_hikari3(uint16_t targets, int32_t actor) {
    load_fx_hikari3();
    hikari_begin(targets, actor, fx_hikari3_target);
}

} // namespace

void load_fx_hikari3(void) {
    fx_load_module(&hikari3.handle, "SPECIAL/HIKARI3");
}

int32_t start_fx_hikari3(uint16_t targets, int32_t actor) {
    // Both are cleared so the cast does not start on the last one's values; the first flash is
    // added only at frame 4, which sets them again.
    hikari3.level = hikari3.step = 0;
    begin_fx_hikari3(targets, actor);
    return 0;
}
