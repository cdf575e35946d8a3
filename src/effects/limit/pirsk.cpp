// Each target's task lays a light on the floor under it at frame 56, which dims the stage
// and holds at half intensity, and starts ten glows, one a frame, that fall 1875 onto
// random joints of its body. At frame 97, as the light fades out, twenty stars fly up and
// out from its hit joint and it is struck. One task plays the two sounds; the stage keeps
// the colour it had.
#include "effects/limit/pirsk.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *pirsk_set;

namespace {

constexpr int32_t OPENING_SOUND = 21, BURST_SOUND = 286;
constexpr int32_t ROW_LIGHT = 0, ROW_STAR = 1, ROW_GLOW = 2;
constexpr int16_t LIGHT_AT = 56, BURST_AT = 97, FIRST_SOUND_AT = 5;
constexpr int32_t LIGHT_RUNS = 55, GLOWS = 10, GLOW_RUNS = 30, STARS = 20;

// Held by the target's task and copied whole into its glow spawner, so the spawner can run on
// after the target's task ends.
struct target_data {
    int16_t target;
    int16_t push;
    psx_svector point;
};

// The light's task borrows this layout too, reading just point and push.
struct glow_data {
    psx_svector point;
    int16_t angle;
    int16_t size;
    int16_t push;
};

struct star_data {
    psx_svector point;
    psx_svector velocity;
};

effect_model_draw light_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw star_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *pirsk_cursor;

// Returns the table, which may be null, so that the star can take its frame count from it. The
// page batch and table must come from the same row.
spt_record *draw_sprite(effect_sprite_draw &sprite, int32_t row, int32_t frame, int32_t grey) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, pirsk_set));
    sprite.table = table;
    sprite.page_batch = render_object_get_batch(row, pirsk_set);
    sprite.frame = uint16_t(frame);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    pirsk_cursor = draw_effect_sprite(&sprite, nullptr, 12, pirsk_cursor);
    return table;
}

// Fades in to half intensity over 15 runs, holds for 25 and fades out over 15, the stage
// dimming with it.
void fx_pirsk_light(int32_t) {
    task_slot &s = fx_running_slot();
    const glow_data &d = slot_data<glow_data>(s);
    const int32_t i = s.word1;
    if (i >= LIGHT_RUNS) {
        fx_end(s);
        return;
    }
    // A larger fade is darker, as the far colour is black. Run 0 gives 4096 (black), run 7 gives
    // 4096 - 955 = 3141, runs 15 to 39 give 2048, and run 47 gives 955 + 2048 = 3003.
    const int32_t fade = i < 15   ? 4096 - i * 2048 / 15
                         : i < 40 ? 2048
                                  : (i - 40) * 2048 / 15 + 2048;
    effect_matrix_at(&d.point, 2048, d.push);
    psx_set_far_color(0, 0, 0);
    light_model.model = render_object_get_model(ROW_LIGHT, pirsk_set);
    light_model.fade = int16_t(fade);
    pirsk_cursor = draw_effect_model(&light_model, nullptr, 12, pirsk_cursor);
    // A paused light is still drawn but leaves before the dim calls and the counter. Otherwise a
    // pause at run 0 or 40 would start the dim again on every paused run.
    if (fx_paused()) return;
    if (i == 0) start_stage_dim(2048, 15);
    if (i == 40) start_stage_dim(0, 15);
    s.word1++;
}

void fx_pirsk_glow(int32_t) {
    task_slot &s = fx_running_slot();
    glow_data &d = slot_data<glow_data>(s);
    const int32_t i = s.word1;
    if (i >= GLOW_RUNS) {
        fx_end(s);
        return;
    }
    // Brightness ramps over the first five runs and the last five, and the sprite shrinks only in
    // the last. At run 27, c is 2: grey is 128 - 51 = 77, and a size of 1500 becomes 1500 - 600 =
    // 900.
    int32_t grey = 128, scale = d.size;
    if (i < 5) {
        grey = i * 128 / 5;
    } else if (i >= 25) {
        const int32_t c = i - 25;
        grey = 128 - c * 128 / 5;
        scale = d.size - d.size * c / 5;
    }
    const psx_svector angles = {0, 0, d.angle, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector v = {scale, scale, scale};
    psx_scale_matrix(&m, &v);
    effect_matrix_into(&d.point, d.push, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_sprite(glow_sprite, ROW_GLOW, 0, grey);
    if (fx_paused()) return;
    // 25 runs of 75 make the whole fall of 1875. The glow then stays where it landed while it
    // fades, so this count, the step and the spawn height have to change together.
    if (i < 25) {
        d.point.y = int16_t(d.point.y + 75);
        d.angle = int16_t(d.angle + 128);
    }
    s.word1++;
}

// A glow starts 1875 above a random joint of the actor (within 100 of it every way) and
// falls onto it; an actor without joints takes joint 0.
void fx_pirsk_glows(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    const fx_actor *a = fx_actor_of(d.target);
    const int32_t joint = fx_rand_mod(a ? a->joint_count : 0);
    // The joint is read afresh for each glow, so new glows follow a moving target, while one
    // already falling keeps its own line.
    psx_svector at{};
    actor_joint_position(d.target, joint, &at);
    const int16_t x = int16_t(at.x + host_rand() % 200 - 100);
    // Up is negative y. The offset of -1975 to -1776 plus the fall of 1875 ends at -100 to 99 from
    // the joint, the same spread as x and z.
    const int16_t y = int16_t(at.y + host_rand() % 200 - 1975);
    const int16_t z = int16_t(at.z + host_rand() % 200 - 100);
    const int16_t angle = int16_t(host_rand() & 0xfff);
    const int16_t size = int16_t(host_rand() % 1024 + 1024);
    if (glow_data *g = fx_add<glow_data>(fx_pirsk_glow)) *g = {{x, y, z, 0}, angle, size, d.push};
    // The count goes up even if the glow could not be added, so the spawner ends after ten runs
    // either way.
    if (++s.word1 >= GLOWS) fx_end(s);
}

// The stars slow and fall.
void fx_pirsk_star(int32_t) {
    task_slot &s = fx_running_slot();
    star_data &d = slot_data<star_data>(s);
    effect_matrix_at(&d.point, 4096, -256);
    spt_record *table = draw_sprite(star_sprite, ROW_STAR, s.word1 / 2, 128);
    // Without a table there is no frame count to wait for.
    if (!table) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    d.point = {int16_t(d.point.x + d.velocity.x), int16_t(d.point.y + d.velocity.y),
               int16_t(d.point.z + d.velocity.z), 0};
    // Applied after the move, so the first step uses the full launch speed. Sideways speed keeps
    // 3/4 a run and vertical speed 7/8 plus 30 downward: 400 sideways becomes 300, and -400
    // vertical becomes -350 + 30 = -320.
    d.velocity = {int16_t(d.velocity.x * 3072 >> 12), int16_t((d.velocity.y * 3584 >> 12) + 30),
                  int16_t(d.velocity.z * 3072 >> 12), 0};
    // Two runs to a sprite frame; the star ends when its next frame would be past the table's
    // last.
    if (++s.word1 / 2 >= fx_sprite_frames(table)) fx_end(s);
}

// At 300-499, 45 to 67 degrees above the floor, any heading.
void add_star(const psx_svector &at) {
    const int16_t heading = int16_t(host_rand() & 0xfff);
    // The vector starts along x. A negative turn about z lifts it, since up is negative y, and the
    // heading then swings it round the vertical.
    const int16_t elevation = int16_t(-(host_rand() % 256 + 512));
    const psx_svector out = {int16_t(host_rand() % 200 + 300), 0, 0, 0};
    const psx_svector angles = {0, heading, elevation, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_svector v;
    psx_apply_matrix_sv(&turn, &out, &v);
    if (star_data *d = fx_add<star_data>(fx_pirsk_star)) *d = {at, {v.x, v.y, v.z, 0}};
}

// The counter is the target's timeline. The hit is queued at its end whether or not the light,
// glows or stars found a slot, so a full pool costs pictures and not the strike.
void fx_pirsk_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    if (s.word1 == LIGHT_AT) {
        if (glow_data *l = fx_add<glow_data>(fx_pirsk_light))
            *l = {{d.point.x, 0, d.point.z, 0}, 0, 0, d.push};
        if (target_data *g = fx_add<target_data>(fx_pirsk_glows)) *g = d;
    }
    if (s.word1 == BURST_AT) {
        for (int32_t i = 0; i < STARS; i++)
            add_star(d.point);
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_pirsk_sound(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // The slot holds a star_data of which just the point is filled: the acting actor's joint at
    // the start.
    const psx_svector &at = slot_data<star_data>(s).point;
    if (s.word1 == FIRST_SOUND_AT) play_effect_sound(32, pan_of_point(&at), OPENING_SOUND);
    // The second sound begins with the light at 56, not with the stars at 97, and the task has no
    // more to do after it.
    if (s.word1 == LIGHT_AT) {
        play_effect_sound(32, pan_of_point(&at), BURST_SOUND);
        fx_end(s);
        return;
    }
    s.word1++;
}

void pirsk_per_target(int16_t target, int16_t) {
    if (target_data *d = fx_add<target_data>(fx_pirsk_target)) {
        d->target = target;
        d->push = int16_t(-fx_world.actor_size(target));
        // Read once, at the start. The light and the stars stay at this place even if the target
        // moves before frame 56 or 97.
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    } else {
        // With no task there would be nothing to queue the hit later, so it is dealt now.
        limit_strike_now(target);
    }
}

} // namespace

void load_fx_pirsk(void) {
    fx_load_module(&pirsk_set, "LIMIT/PIRSK");
}

void begin_fx_pirsk(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 0, pirsk_per_target);
    if (star_data *d = fx_add<star_data>(fx_pirsk_sound))
        actor_joint_position(actor, fx_world.actor_joint(actor, 0), &d->point);
}

int32_t start_fx_pirsk(uint16_t targets, int32_t actor) {
    load_fx_pirsk();
    if (fx_has_targets(targets)) begin_fx_pirsk(targets, actor);
    return 0;
}
