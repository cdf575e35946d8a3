/*
 * Runs one timeline for each target, which fires a tapering burst of drops, rings the target with
 * splashes, raises a geyser under it and queues the hit. The launch works out start, velocity and
 * flight time, and the timeline copies what each drop needs into that drop's own slot. Pieces draw
 * themselves first and then, unless paused, move and age. One sprite record, one draw cursor and
 * the geyser brightness are shared by all shots, so the entry resets the brightness before any
 * timeline starts.
 */
#include "effects/enemy/mizufuki.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *mizufuki_set;
int16_t mizufuki_geyser_level;

namespace {

constexpr int16_t DROP_LIFE = 20, GEYSER_LIFE = 45, GEYSER_SPAWN = 37, COLUMN_LIFE = 16,
                  MIST_LIFE = 20, DROPS = 8;
constexpr int16_t GEYSER_FRAME = 15, HIT_FRAME = 55, LAST_FRAME = 69;
constexpr int16_t LAUNCH_SOUND = 235, GEYSER_SOUND = 446;
constexpr int32_t ROW_GEYSER = 0, ROW_MUZZLE = 1, ROW_DROP = 2, ROW_SPRAY = 3, ROW_SPLASH = 4,
                  ROW_MIST = 9;
// Indexed by a piece's random choice, so about half the column pieces use the mist's row.
constexpr int32_t COLUMN_ROWS[2] = {7, 9};
constexpr int32_t COMMON_TEXTURE = 3;

void *mizufuki_cursor;
effect_model_draw mizufuki_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw mizufuki_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Words 2-4 a position, 6-8 a velocity, 10 the frames to the target (a column's angle), 11
// a choice, 12 a drop's size (a column's radius), 13 its index, 14 the target.
struct water_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t frames;
    int16_t choice;
    int16_t size;
    int16_t index;
    int16_t target;
    int16_t actor;
};

// A common-texture row has no picture of its own: its table on the battle's texture.
spt_record *draw_sprite(int32_t row, int32_t frame, int32_t grey, bool common = false) {
    // The record is shared, so the grey is set on each call; otherwise a fading mist would leave
    // the next sprite dark. The table is returned because fx_sprite_advance needs it to age the
    // piece.
    mizufuki_sprite.r = mizufuki_sprite.g = mizufuki_sprite.b = uint8_t(grey);
    if (!common)
        return limit_draw_sprite(&mizufuki_sprite, mizufuki_set, row, frame, &mizufuki_cursor);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, mizufuki_set));
    mizufuki_sprite.table = table;
    mizufuki_sprite.page_batch = fx_world.common_texture(COMMON_TEXTURE);
    mizufuki_sprite.frame = uint16_t(frame);
    mizufuki_cursor = draw_effect_sprite(&mizufuki_sprite, nullptr, 12, mizufuki_cursor);
    return table;
}

// Sets the position alone and returns null when no slot is free, so callers test the result before
// they fill in the rest.
water_piece *add(task_routine routine, const psx_svector &at) {
    water_piece *p = fx_add<water_piece>(routine);
    if (p) p->position = at;
    return p;
}

void step(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

void fx_mizufuki_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    const water_piece &d = slot_data<water_piece>(s);
    effect_matrix_at(&d.position, 8192, 0);
    fx_sprite_advance(s, draw_sprite(ROW_MUZZLE, s.word1, 128));
}

void fx_mizufuki_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const water_piece &d = slot_data<water_piece>(s);
    effect_matrix_at(&d.position, 12288, 0);
    // Choice 1 takes the row after ROW_SPLASH, drawn on the common texture; the timeline's ring
    // uses it, while drops landing use choice 0.
    const bool common = d.choice == 1;
    fx_sprite_advance(s, draw_sprite(ROW_SPLASH + (common ? 1 : 0), s.word1, 128, common));
}

void add_splash(const psx_svector &at, int16_t choice) {
    if (water_piece *p = add(fx_mizufuki_splash, at)) p->choice = choice;
}

void fx_mizufuki_drop(int32_t) {
    task_slot &s = fx_running_slot();
    water_piece &d = slot_data<water_piece>(s);
    // Sizes run from 40 down to 1, which gives scales from 12096 down to 4296.
    effect_matrix_at(&d.position, 4096 + 200 * d.size, 0);
    draw_sprite(ROW_DROP, 0, 128);
    if (fx_paused()) return;
    // Tested before the step, so a drop takes exactly `frames` steps. Of the eight drops fired in
    // a frame only index 0, the foremost, splashes, which keeps a shot to at most five such
    // splashes. A drop whose flight time lies beyond DROP_LIFE ends without one.
    if (s.word1 == d.frames) {
        if (d.index == 0) {
            psx_svector joint{};
            limit_hit_point(d.target, &joint);
            add_splash(blast_scatter(joint, 400), 0);
        }
        return fx_end(s);
    }
    step(d.position, d.velocity);
    fx_draw_advance(s, DROP_LIFE);
}

void fx_mizufuki_spray(int32_t) {
    task_slot &s = fx_running_slot();
    water_piece &d = slot_data<water_piece>(s);
    effect_matrix_at(&d.position, 8192, 0);
    const spt_record *table = draw_sprite(ROW_SPRAY, s.word1, 128);
    if (fx_paused()) return;
    step(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

void fx_mizufuki_column(int32_t) {
    task_slot &s = fx_running_slot();
    water_piece &d = slot_data<water_piece>(s);
    // Position stays on the column's axis; the sprite is set off from it by the radius at the
    // present angle.
    const psx_svector at = {int16_t(d.position.x + (psx_rsin(d.frames) * d.size >> 12)),
                            d.position.y,
                            int16_t(d.position.z + (psx_rcos(d.frames) * d.size >> 12)), 0};
    effect_matrix_at(&at, 4096, 0);
    draw_sprite(COLUMN_ROWS[d.choice & 1], 0, 128);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 200);
    // 256 is a sixteenth of a turn, so a piece winds once round the axis in its 16 frames while it
    // rises 200 and moves out 100 a frame.
    d.frames = int16_t(d.frames + 256);
    d.size = int16_t(d.size + 100);
    fx_draw_advance(s, COLUMN_LIFE);
}

void fx_mizufuki_mist(int32_t) {
    task_slot &s = fx_running_slot();
    water_piece &d = slot_data<water_piece>(s);
    const int32_t n = s.word1;
    effect_matrix_at(&d.position, 2048, 0);
    // Grey stays at 128 up to frame 12, where 20 - n is also 8, then falls by 16 a frame: 112 at
    // frame 13, 16 at frame 19.
    draw_sprite(ROW_MIST, 0, 16 * (n <= 11 ? 8 : 20 - n));
    if (fx_paused()) return;
    step(d.position, d.velocity);
    // The pull comes after the step. A puff that starts at -150 rises for 15 frames and then
    // begins to sink.
    d.velocity.y = int16_t(d.velocity.y + 10);
    fx_draw_advance(s, MIST_LIFE);
}

void fx_mizufuki_geyser(int32_t) {
    task_slot &s = fx_running_slot();
    const water_piece &d = slot_data<water_piece>(s);
    const int32_t n = s.word1;
    // A sixty-fourth of a turn each frame.
    const psx_svector turn = {0, int16_t(64 * n), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_vector scale = {20480, 20480, 20480};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y + 400, m.t[2] = d.position.z;
    limit_draw_model(&mizufuki_model, mizufuki_set, ROW_GEYSER, m,
                     int16_t(8 * mizufuki_geyser_level), &mizufuki_cursor);
    if (fx_paused()) return;
    // The overlapping geysers share the level: it never falls below 0.
    if (n < 16) mizufuki_geyser_level++;
    if (n > 29 && mizufuki_geyser_level > 0) mizufuki_geyser_level--;
    if (n < GEYSER_SPAWN) {
        for (int32_t k = 0; k < 2; k++) {
            // The two sprays leave on opposite sides, half a turn apart, and the pair turns by 192
            // each frame, a full round in a little over 21 frames.
            const int32_t a = 192 * n + 2048 * k;
            if (water_piece *p = add(fx_mizufuki_spray, d.position))
                p->velocity = {int16_t(70 * psx_rsin(a) >> 12), -180,
                               int16_t(70 * psx_rcos(a) >> 12), 0};
        }
        // Random values are taken before the slot is asked for, so the sequence does not depend on
        // whether a piece could be added.
        const int16_t angle = int16_t(host_rand() & 4095);
        const int16_t choice = int16_t(host_rand() & 1);
        if (water_piece *p = add(fx_mizufuki_column, d.position)) {
            p->frames = angle;
            p->choice = choice;
        }
        for (int32_t i = 0; i < 2; i++) {
            const int32_t t = host_rand() & 4095;
            const int16_t vy = int16_t(-100 - host_rand() % 100);
            if (water_piece *p = add(fx_mizufuki_mist, d.position))
                p->velocity = {int16_t(120 * psx_rsin(t) >> 12), vy,
                               int16_t(120 * psx_rcos(t) >> 12), 0};
        }
    }
    fx_draw_advance(s, GEYSER_LIFE);
}

void fx_mizufuki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const water_piece &d = slot_data<water_piece>(s);
    const int32_t n = s.word1;
    if (n == 0) add(fx_mizufuki_muzzle, d.position);
    // Eight drops on each of five frames, 40 for a shot.
    if (n <= 4)
        for (int32_t k = 0; k < DROPS; k++) {
            // Drops start an eighth of a step apart, from 7/8 of a step ahead (k = 0) back to the
            // launch point (k = 7). A drop moves one whole step a frame, so the next frame's
            // foremost drop falls in an eighth behind this frame's last one and the jet has no
            // gaps.
            const psx_svector at = {int16_t(d.position.x + d.velocity.x * (7 - k) / 8),
                                    int16_t(d.position.y + d.velocity.y * (7 - k) / 8),
                                    int16_t(d.position.z + d.velocity.z * (7 - k) / 8), 0};
            if (water_piece *p = add(fx_mizufuki_drop, at)) {
                p->velocity = d.velocity;
                p->frames = d.frames;
                // The taper runs on across frames: 40 to 33 on frame 0, 32 to 25 on frame 1, and 8
                // to 1 on frame 4.
                p->size = int16_t(40 - k - 8 * n);
                p->index = int16_t(k);
                p->target = d.target;
            }
        }
    // Asked for anew on each frame, so the ring and the geyser are placed by the hit point of that
    // moment, not by the one aimed at.
    psx_svector joint{};
    limit_hit_point(d.target, &joint);
    if (n >= 10 && n <= 17) {
        // Eight steps of an eighth turn make one full ring of radius 600 in the x-y plane. Frame
        // 10 gives -1024, straight above the joint, and frame 12 gives 0, beside it.
        const int32_t g = 512 * n - 6144;
        add_splash({int16_t(joint.x + (600 * psx_rcos(g) >> 12)),
                    int16_t(joint.y + (600 * psx_rsin(g) >> 12)), joint.z, 0},
                   1);
    }
    if (n == GEYSER_FRAME) {
        // Takes x and z from the joint but y 0, so the geyser stands at ground height and not at
        // the hit point.
        add(fx_mizufuki_geyser, {joint.x, 0, joint.z, 0});
        fx_actor_sound(GEYSER_SOUND, d.target, 0);
    }
    if (n == HIT_FRAME) queue_hit_event(d.target);
    s.word1++;
    // The test uses the frame number read before the increment, so the timeline runs 70 frames, 0
    // to 69, and asks for a dim level of 0 on its last.
    if (n == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void fx_mizufuki_launch(int16_t target, int16_t actor) {
    water_piece *d = fx_add<water_piece>(fx_mizufuki_main);
    // The timeline carries the hit, so without a slot the target is struck at once instead of not
    // at all.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->position = blast_joint_slot(actor, 8);
    psx_svector hit{};
    limit_hit_point(target, &hit);
    const psx_vector dir = {hit.x - d->position.x, hit.y - d->position.y, hit.z - d->position.z};
    psx_vector u{};
    psx_vector_normal(&dir, &u);
    // The unit vector has 4096 for 1, so this makes a speed of 1000 a frame: straight along z,
    // 4096 * 1000 >> 12 is 1000.
    d->velocity = {int16_t(u.x * 1000 >> 12), int16_t(u.y * 1000 >> 12), int16_t(u.z * 1000 >> 12),
                   0};
    // Counted along z alone and cut to whole frames: 6500 units at 1000 a frame give 6. It needs
    // the velocity set just above.
    d->frames = mizufuki_frames_to_target(dir.z, d->velocity.z);
    d->target = target;
    d->actor = actor;
    fx_actor_sound(LAUNCH_SOUND, actor, 0);
}

void begin_fx_mizufuki(uint16_t targets, int32_t actor) {
    load_fx_mizufuki();
    mizufuki_cursor = psx_get_prim_buffer();
    limit_for_each_target(targets, int16_t(actor), 4, fx_mizufuki_launch);
    // The stage colour is set to black before the dim towards it is started.
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3072, 10);
}

} // namespace

int16_t mizufuki_frames_to_target(int32_t dz, int32_t vz) {
    // The test keeps a shot straight across, with no z speed, from dividing by zero; its drops
    // then last one step.
    return int16_t(vz == 0 ? 1 : dz / vz);
}

void load_fx_mizufuki(void) {
    fx_load_module(&mizufuki_set, "SPECIAL/MIZUFUKI");
}

// The level must go back to 0 here, because a lone geyser raises it 16 times and lowers it 15,
// leaving 1 behind.
int32_t start_fx_mizufuki(uint16_t targets, int32_t actor) {
    mizufuki_geyser_level = 0;
    begin_fx_mizufuki(targets, actor);
    return 0;
}
