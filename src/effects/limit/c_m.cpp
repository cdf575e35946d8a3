// The timeline adds each stage at its frame: stars and core at 20, orbs at 50, the burst
// at 135, the wave at 140, the flash, the blast column and the first ring at 170, hits at
// 230, the stage back after 249. Every task draws also while paused; motion, levels,
// spawning and counting stop. The levels live in module words: one blast at a time.
#include "effects/limit/c_m.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

// Runs one blast effect as a set of small tasks driven by a single timeline task. start_fx_c_m
// resets the shared levels, then begin_fx_c_m works out the targets' centre and the aim, adds the
// timeline and raises the busy word. The timeline counts frames in its slot and adds the drawing
// tasks, handing them the point above the actor or the targets' centre. Those tasks take their
// size and fade from their own frame count or from the module words, and pass one primitive cursor
// from draw to draw. The timeline alone strikes the targets and clears the busy word.
render_object *c_m_handle;
uint16_t c_m_mask;
psx_svector c_m_centre;
psx_matrix c_m_aim;
// Starts at 8, which gives a fade of 4096 - 8 * 256 = 2048. It falls by one a frame from the
// wave's frame 22, so the last frame, 29, draws with level 1 and fade 3840.
int16_t c_m_wave_level;
int16_t c_m_star_level;
int16_t c_m_flash_colour[3];
int16_t c_m_orb_scale;
int16_t c_m_core_scale;

namespace {

// Three runs of rows are indexed by arithmetic and must stay unbroken: 6-13 and 19-26 by f % 8,
// and 15-18 by the rock's kind.
constexpr int32_t ROW_STAR = 0, ROW_CORE = 1, ROW_CORE_2 = 2, ROW_SHARD = 3, ROW_BURST = 4;
constexpr int32_t ROW_WAVE = 5, ROW_WAVE_CYCLE = 6, ROW_RING = 14, ROW_ROCK = 15;
constexpr int32_t ROW_BLAST_CYCLE = 19, ROW_BLAST = 27;
constexpr int32_t ROW_ORB = 28, ROW_SPARK = 29, ROW_CORE_SPRITE = 30, ROW_SMOKE = 31;
constexpr int32_t SPARK_TEXTURE = 3;
constexpr int32_t POINT_JOINT = 10;
constexpr int32_t CHANNEL_1 = SOUND_PLAY_CH, CHANNEL_2 = SOUND_PLAY_CH + 1;
constexpr int16_t RUN_HIT = 230, RUN_LAST = 249;

// Every task keeps its place in words 2-4.
struct point_data {
    psx_svector point;
};
struct shard_data {
    psx_svector point;
    psx_svector velocity; // 6-8
};
struct rock_data {
    psx_svector point;
    // Fills words 6-9, where a shard has its velocity, so that spin lands on word 10.
    int16_t pad[4];
    int16_t spin; // 10
    int16_t kind; // 11
};

// Running tasks of one kind share a record, as overlapping rings do, so a task with a changing
// fade must write it just before its own draw.
effect_model_draw star_model, core_model, shard_model, burst_model, wave_model, blast_model,
    ring_model;
effect_model_draw rock_model = {nullptr, 0, 0, 128, 0, 0};
effect_sprite_draw core_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw orb_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *c_m_cursor;

// Angles run 4096 to the turn, so 1024 is a quarter. The axis order matters as soon as two angles
// are set; for the plain quarter turns about x both orders give the same matrix.
psx_matrix rotation(const psx_svector &angles, int32_t yxz) {
    psx_matrix m{};
    if (yxz)
        psx_rot_matrix_yxz(&angles, &m);
    else
        psx_rot_matrix(&angles, &m);
    return m;
}

const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};

// The model of the row placed at p with rotation r and column scales s, under the camera.
void draw_row(int32_t row, effect_model_draw &record, psx_matrix r, const psx_vector &s,
              const psx_svector &p, int32_t black = 1) {
    // r is the caller's matrix by value, so scaling it here leaves the original alone. The
    // translation goes in afterwards and is therefore not scaled.
    psx_scale_matrix(&r, &s);
    r.t[0] = p.x, r.t[1] = p.y, r.t[2] = p.z;
    psx_matrix work;
    fx_local_current(&r, &work);
    // The far colour is shared drawing state. Passing black = 0, as the rocks do, leaves whatever
    // colour was set last.
    if (black) psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, c_m_handle);
    c_m_cursor = draw_effect_model(&record, nullptr, 12, c_m_cursor);
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

void draw_sprite(int32_t row, effect_sprite_draw &record, const psx_svector &p, int32_t scale,
                 int32_t frame) {
    // Table, batch and frame are written again for each draw. The smoke task also relies on this,
    // since it reads the table back from the record after drawing.
    record.table = static_cast<spt_record *>(render_object_get_sprite(row, c_m_handle));
    record.page_batch = render_object_get_batch(row, c_m_handle);
    record.frame = uint16_t(frame);
    effect_matrix_at(&p, scale, 0);
    c_m_cursor = draw_effect_sprite(&record, nullptr, 12, c_m_cursor);
}

// The burst and the wave point along the aim, stood up by a quarter turn.
psx_matrix aimed(void) {
    const psx_matrix quarter = rotation({-1024, 0, 0, 0}, 1);
    // The quarter turn is the right-hand factor, so it acts on the model first and the aim then
    // turns the result. Swapping the two would tip the model about the wrong axis.
    psx_matrix out = IDENTITY;
    psx_mul_matrix0(&c_m_aim, &quarter, &out);
    return out;
}

// Rotates local, scales it in 4096ths and adds it to the base point: with scale 2048 an offset of
// 800 becomes 400. A negative scale puts the point on the opposite side.
psx_svector moved(const psx_matrix &r, const psx_svector &local, int32_t scale,
                  const psx_svector &to) {
    psx_svector v;
    psx_apply_matrix_sv(&r, &local, &v);
    return {int16_t(to.x + (v.x * scale >> 12)), int16_t(to.y + (v.y * scale >> 12)),
            int16_t(to.z + (v.z * scale >> 12)), 0};
}

// ---- the gathering

void fx_c_m_stars(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    // The level climbs from 0 to 16 in the first 16 frames, taking the fade from 4096 down to 0.
    star_model.fade = int16_t(4096 - c_m_star_level * 256);
    const psx_matrix turn = rotation({int16_t(16 * f), int16_t(16 * f + 1024), 0, 0}, 1);
    static constexpr int32_t SPIN[3] = {48, 64, 80};
    for (int32_t i = 0; i < 3; i++) {
        // The outer two stars start 800 either side of the point and close in by 40/4096 of that a
        // frame. The factor is 16 at frame 102 and -24 at 103, so they cross the centre and come
        // out on the other side.
        const psx_svector at = moved(turn, {0, 0, int16_t((i - 1) * 800), 0}, 4096 - 40 * f, p);
        const psx_matrix spin = rotation({1024, int16_t(f * SPIN[i]), 0, 0}, 0);
        psx_matrix r = IDENTITY;
        psx_mul_matrix0(&spin, &turn, &r);
        // 4096 * 32512 >> 12 is 32512, just inside a 16-bit matrix element. At frame 119 the size
        // is down to 382, still positive; the outer stars are drawn at 5/8 of it.
        int32_t scale = 32512 - 270 * f;
        if (i != 1) scale = scale * 2560 >> 12;
        draw_row(ROW_STAR, star_model, r, uniform(scale), at);
    }
    if (fx_paused()) return;
    if (f < 16) c_m_star_level++;
    fx_draw_advance(s, 120);
}

void fx_c_m_spark(int32_t) {
    // The pool named here must be the one the shard used when adding the spark.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    spark_sprite.table = static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, c_m_handle));
    spark_sprite.page_batch = fx_world.common_texture(SPARK_TEXTURE);
    spark_sprite.frame = uint16_t(f ? 1 : 0);
    // Falls from 128 to 16 over the eight frames; a longer run would reach zero and then wrap in
    // the byte.
    spark_sprite.r = spark_sprite.g = spark_sprite.b = uint8_t(128 - 16 * f);
    effect_matrix_at(&p, 8192, 0);
    c_m_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, c_m_cursor);
    fx_draw_advance(s, 8);
}

void fx_c_m_shard(int32_t) {
    task_slot &s = fx_running_slot();
    shard_data &d = slot_data<shard_data>(s);
    psx_matrix look = IDENTITY, r = IDENTITY;
    look_matrix(&d.velocity, &look);
    const psx_matrix quarter = rotation({-1024, 0, 0, 0}, 1);
    psx_mul_matrix0(&look, &quarter, &r);
    draw_row(ROW_SHARD, shard_model, r, uniform(12288), d.point);
    if (fx_paused()) return;
    d.point.x = int16_t(d.point.x + d.velocity.x);
    d.point.y = int16_t(d.point.y + d.velocity.y);
    d.point.z = int16_t(d.point.z + d.velocity.z);
    // The ninth move ends the shard. It starts 4000 out and covers a tenth of that a frame, so it
    // stops about 400 short of the core and leaves its spark there.
    if (++s.word1 < 9) return;
    if (point_data *spark = fx_add<point_data>(fx_c_m_spark, FX_SEQUENCE_POOL))
        spark->point = d.point;
    fx_end(s);
}

void fx_c_m_core(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    draw_row(ROW_CORE, core_model, IDENTITY, uniform(c_m_core_scale), p);
    draw_row(ROW_CORE_2, core_model, IDENTITY, uniform(c_m_core_scale), p);
    draw_sprite(ROW_CORE_SPRITE, core_sprite, p, c_m_core_scale, f % 2);
    if (fx_paused()) return;
    // One shard a frame for 90 frames. Being below the pause check, this also draws no random
    // numbers while paused.
    if (f >= 20 && f < 110) {
        const psx_matrix r =
            rotation({int16_t(host_rand() % 4096), int16_t(host_rand() % 4096), 0, 0}, 1);
        const psx_svector v = moved(r, {0, 0, 4000, 0}, 4096, {0, 0, 0, 0});
        if (shard_data *d = fx_add<shard_data>(fx_c_m_shard)) {
            d->point = {int16_t(p.x + v.x), int16_t(p.y + v.y), int16_t(p.z + v.z), 0};
            // The velocity is the start offset reversed and divided by ten, so the shard heads
            // straight for the core from any direction.
            d->velocity = {int16_t(-v.x / 10), int16_t(-v.y / 10), int16_t(-v.z / 10), 0};
        }
    }
    // Grows from 1024 by 64 over 120 frames to 8704, holds for frame 120, then loses 256 a frame
    // and is drawn last at 1536.
    if (f < 120) c_m_core_scale = int16_t(c_m_core_scale + 64);
    if (f > 120) c_m_core_scale = int16_t(c_m_core_scale - 256);
    fx_draw_advance(s, 150);
}

void fx_c_m_orbs(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    for (int32_t i = 0; i < 3; i++) {
        // 1365 is a third of a turn, which spreads the three rings evenly.
        const psx_matrix tilt = rotation({int16_t(64 * f), int16_t(1365 * i), 0, 0}, 0);
        for (int32_t j = 0; j < 16; j++) {
            // Sixteen orbs at 256 apart fill the circle. The 128 a frame moves them half a gap, so
            // a full round takes 32 frames.
            const int32_t a = 256 * j + 128 * f;
            const psx_svector local = {int16_t(600 * psx_rcos(a) >> 12),
                                       int16_t(600 * psx_rsin(a) >> 12), 0, 0};
            draw_sprite(ROW_ORB, orb_sprite, moved(tilt, local, c_m_orb_scale, p), 4096, 0);
        }
    }
    if (fx_paused()) return;
    // Peaks at 1024 + 40 * 128 = 6144, a ring radius of 600 * 6144 / 4096 = 900, then shrinks to
    // 528 by the last drawn frame.
    if (f < 40) c_m_orb_scale = int16_t(c_m_orb_scale + 128);
    if (f > 40) c_m_orb_scale = int16_t(c_m_orb_scale - 72);
    fx_draw_advance(s, 120);
}

// ---- the strike

void fx_c_m_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    burst_model.fade = int16_t(256 * f);
    draw_row(ROW_BURST, burst_model, aimed(), uniform(1500 * f), slot_data<point_data>(s).point);
    fx_draw_advance(s, 30);
}

void fx_c_m_wave(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    wave_model.fade = int16_t(4096 - c_m_wave_level * 256);
    // Only the two cross axes narrow, from 20480 to 3080 at frame 29; the length along the aim
    // stays the same.
    const psx_vector scale = {20480 - 600 * f, 16384, 20480 - 600 * f};
    draw_row(ROW_WAVE, wave_model, aimed(), scale, p);
    draw_row(ROW_WAVE_CYCLE + f % 8, wave_model, aimed(), scale, p);
    if (fx_paused()) return;
    if (f >= 22) c_m_wave_level--;
    fx_draw_advance(s, 30);
}

void fx_c_m_flash(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *c = c_m_flash_colour;
    fill_screen_colour(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
    if (fx_paused()) return;
    c[0] = int16_t(c[0] - 4);
    // All three start at 240. The second and third reach 0 after 24 steps of 10, while the first
    // needs 60 steps of 4, so the white flash turns into a single colour that fades out. Changing
    // the start value or a step without the others would take a component below zero.
    if (s.word1 < 24) c[1] = int16_t(c[1] - 10), c[2] = int16_t(c[2] - 10);
    fx_draw_advance(s, 60);
}

void fx_c_m_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t scale = d.kind < 2 ? 2048 : 8192;
    draw_row(ROW_ROCK + (d.kind & 3), rock_model, rotation({0, 0, d.spin, 0}, 0), uniform(scale),
             d.point, 0);
    if (fx_paused()) return;
    // Negative y is up: the rock climbs 400 a frame, 4000 over its ten frames.
    d.point.y = int16_t(d.point.y - 400);
    d.spin = int16_t(d.spin + 256);
    fx_draw_advance(s, 10);
}

// Plays the table once; a missing table would leave it waiting for ever.
void fx_c_m_smoke(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    draw_sprite(ROW_SMOKE, smoke_sprite, slot_data<point_data>(s).point, 16384, s.word1);
    fx_sprite_advance(s, smoke_sprite.table);
}

// Picks a random point on the circle of radius r, not inside it. The height is fixed at 0,
// whatever the centre's y.
psx_svector around(const psx_svector &centre, int32_t r) {
    const int32_t a = host_rand() % 4096;
    return {int16_t(centre.x + (psx_rsin(a) * r >> 12)), 0,
            int16_t(centre.z + (psx_rcos(a) * r >> 12)), 0};
}

void fx_c_m_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    blast_model.fade = int16_t(68 * f);
    const psx_vector scale = {4096 + 400 * f, 32512, 4096 + 400 * f};
    draw_row(ROW_BLAST, blast_model, IDENTITY, scale, p);
    draw_row(ROW_BLAST_CYCLE + f % 8, blast_model, IDENTITY, scale, p);
    if (fx_paused()) return;
    // The circle for rocks and smoke widens with the column, from 400 to 4530 at frame 59.
    const int32_t r = 70 * f + 400;
    if (f < 50) {
        // Place, kind and spin are drawn before asking for a slot, so a full pool does not shift
        // the random sequence.
        const psx_svector at = around(p, r);
        const int16_t kind = int16_t(host_rand() % 4);
        const int16_t spin = int16_t(host_rand() % 4096);
        if (rock_data *d = fx_add<rock_data>(fx_c_m_rock)) {
            *d = {};
            d->point = at, d->kind = kind, d->spin = spin;
        }
    }
    for (int32_t i = 0; i < 4; i++) {
        const psx_svector at = around(p, r);
        if (point_data *d = fx_add<point_data>(fx_c_m_smoke, FX_SEQUENCE_POOL)) d->point = at;
    }
    // Shakes the view by 64 up and down on alternate frames. Sixty frames make thirty pairs that
    // cancel out, so an odd run length would leave the focus displaced.
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + (f & 1 ? -64 : 64));
    fx_draw_advance(s, 60);
}

void fx_c_m_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    ring_model.fade = int16_t(256 * f);
    draw_row(ROW_RING, ring_model, IDENTITY, uniform(2000 * f), slot_data<point_data>(s).point);
    fx_draw_advance(s, 30);
}

// ---- the timeline

void add_at(task_routine routine, const psx_svector &p) {
    // With no free slot the stage is simply left out; the timeline still goes on to the strike and
    // its own end.
    if (point_data *d = fx_add<point_data>(routine)) d->point = p;
}

void channel_sound(int32_t code, int32_t id, const psx_svector &at) {
    SoundAccessSection(code, pan_of_point(&at), id, 0, 0, 0);
}

void fx_c_m_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector p = slot_data<point_data>(s).point;
    const int32_t f = s.word1;
    // The start frames fit the run lengths: the core (20 + 150), the orbs (50 + 120) and the wave
    // (140 + 30) all run out at about 170, when the flash begins. The flash and the blast then
    // last 60 frames, up to the hit at 230.
    switch (f) {
    case 20:
        add_at(fx_c_m_stars, p);
        add_at(fx_c_m_core, p);
        break;
    case 50:
        add_at(fx_c_m_orbs, p);
        break;
    case 135:
        add_at(fx_c_m_burst, p);
        break;
    case 140:
        add_at(fx_c_m_wave, p);
        channel_sound(CHANNEL_1, 386, p);
        break;
    case 170:
        add_at(fx_c_m_flash, p);
        add_at(fx_c_m_blast, c_m_centre);
        channel_sound(CHANNEL_1, 525, c_m_centre);
        channel_sound(CHANNEL_2, 602, c_m_centre);
        break;
    case RUN_HIT:
        limit_strike_all(c_m_mask);
        break;
    default:
        break;
    }
    // Adds six rings, at frames 170, 175, 180, 185, 190 and 195.
    if (f >= 170 && f <= 195 && (f - 170) % 5 == 0) add_at(fx_c_m_ring, c_m_centre);
    if (f >= RUN_LAST) {
        start_stage_dim(0, 12);
        effect_busy = 0;
        fx_end(s);
    }
    s.word1++;
}

void begin_fx_c_m(uint16_t mask, int32_t actor) {
    c_m_mask = mask;
    targets_centre(mask, &c_m_centre);
    psx_svector p{};
    actor_joint_position(actor, fx_world.actor_joint(actor, POINT_JOINT), &p);
    // Raises the gathering point 1000 above the joint, since y grows downwards.
    p.y = int16_t(p.y - 1000);
    p.pad = 0;
    point_data *d = fx_add<point_data>(fx_c_m_main);
    // Without its timeline nothing would end the dark stage or the busy word: the targets
    // are struck and the stage is left alone.
    if (!d) {
        fx_strike_mask_now(mask);
        return;
    }
    d->point = p;
    // The height difference is dropped, so the burst and the wave travel level even though the
    // point hangs above the actor.
    const psx_svector toward = {int16_t(c_m_centre.x - p.x), 0, int16_t(c_m_centre.z - p.z), 0};
    c_m_aim = IDENTITY;
    look_matrix(&toward, &c_m_aim);
    load_fx_c_m();
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 16);
    channel_sound(CHANNEL_1, 296, p);
    channel_sound(CHANNEL_2, 426, p);
    effect_busy = 1;
}

} // namespace

void load_fx_c_m(void) {
    fx_load_module(&c_m_handle, "LIMIT3/C_M");
}

int32_t start_fx_c_m(uint16_t targets, int32_t actor) {
    load_fx_c_m();
    if (!fx_has_targets(targets)) return 0;
    // The tasks leave these words at their final values, such as a star level of 16 and a wave
    // level of 0, so a second blast needs them reset before its tasks run.
    c_m_wave_level = 8;
    c_m_star_level = 0;
    c_m_flash_colour[0] = c_m_flash_colour[1] = c_m_flash_colour[2] = 240;
    c_m_orb_scale = 1024;
    c_m_core_scale = 1024;
    c_m_cursor = psx_get_prim_buffer();
    begin_fx_c_m(targets, actor);
    return 0;
}
