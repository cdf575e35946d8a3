/*
 * Plays an arena-wide blast from one timeline task, which counts frames in word1 and starts each
 * piece at its set frame. A model piece is a task of its own, made from geki2_model_task with a
 * draw function and a life, so once added it runs without the timeline. The effects in the middle
 * use fixed points, while those at the targets look up each hit joint when they are spawned.
 * Everything draws through the single geki2_kit, whose mask the timeline also reads. The module is
 * loaded before the timeline is started.
 */
#include "effects/enemy/geki2.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/netu.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *geki2_set;

namespace {

constexpr psx_svector FLASH_AT = {0, -800, 0, 0}, ORIGIN = {0, 0, 0, 0};
constexpr int16_t MAIN_LIFE = 55, HIT_FRAME = 35, BURST_FRAME = 25, PIECE_LIFE = 15, RING_LIFE = 10,
                  SHAKE = 32, RING_STEP = 360;
constexpr int32_t OPENING_SOUND = 371, SECOND_SOUND = 124, BURST_SOUND = 250;
// The core and the dome each cycle through four consecutive rows, 1 to 4 and 5 to 8, so those rows
// must stay together and in order.
constexpr int32_t ROW_WAVE = 0, ROW_CORE = 1, ROW_DOME = 5, ROW_BURST = 13, ROW_RING = 14,
                  ROW_GLOW = 18, ROW_FLARE = 19, SHARDS = 8;

constexpr arena_look GEKI2 = {9, 16, 15, 1, FX_SEQUENCE_POOL, 0, 0, 0, 0};
constexpr debris_look SHARD = {16, -1, 15, 5120, 8192, FX_SEQUENCE_POOL};
constexpr once_look FLARE = {ROW_FLARE, 3, 8192, 128, 0, 0, FX_EFFECT_POOL};

// Words 2-5 position, 6 the shake's sum.
struct geki2_piece {
    psx_svector position;
    // Carried from frame to frame by the timeline alone; add stores 0 here for the pieces.
    int16_t moved;
};

// Unrotated matrix in which 4096 stands for 1.0; size and position go to arena_model separately.
psx_matrix still() {
    psx_matrix m{};
    psx_identity_matrix(&m);
    return m;
}

// The flat pieces keep their height 8192 and widen by w a frame.
psx_vector flat(int32_t w) {
    return {w, 8192, w};
}

// The draw of a piece of frame c; the task's life.
using geki2_draw = void (*)(arena_kit &k, const psx_svector &at, int32_t c);

// Draws before the pause check, so a paused piece stays on screen while its frame count stands
// still.
template <geki2_draw Draw, int16_t Life> void geki2_model_task(int32_t) {
    task_slot &s = fx_running_slot();
    arena_kit &k = arena_kit_of(s);
    const geki2_piece &d = slot_data<geki2_piece>(s);
    Draw(k, d.position, s.word1);
    if (fx_paused()) return;
    fx_draw_advance(s, Life);
}

// Widens by 3200 a frame, and its last argument climbs from 0 to 3681 at c = 9, where the other
// models' values fall with age.
void draw_flash_ring(arena_kit &k, const psx_svector &at, int32_t c) {
    arena_model(k, ROW_RING, still(), flat(3200 * c), at, 409 * c);
}

// Draws two neighbouring rows at once, the second at half strength, so the animation blends from
// one to the next. At c = 3 these are rows 4 and 1, the remainder wrapping back to the first.
void draw_core(arena_kit &k, const psx_svector &at, int32_t c) {
    const psx_vector s = {640 * c, 640 * c, 640 * c};
    arena_model(k, ROW_CORE + c % 4, still(), s, at, 128 - 8 * c);
    arena_model(k, ROW_CORE + (c + 1) % 4, still(), s, at, 64 - 4 * c);
    effect_matrix_at(&at, 8192, 0);
    // The grey drops from 64 to 8 at c = 14. It would pass below 0 and wrap to a bright value from
    // c = 17, so a longer PIECE_LIFE needs a slower fall.
    k.pieces.record.r = k.pieces.record.g = k.pieces.record.b = uint8_t(64 - 4 * c);
    piece_sprite(k.pieces, ROW_GLOW, 0, FX_EFFECT_POOL);
}

void draw_dome(arena_kit &k, const psx_svector &at, int32_t c) {
    arena_model(k, ROW_DOME + c % 4, still(), flat(512 * c), at, 128 - 6 * c);
}

void draw_wave(arena_kit &k, const psx_svector &at, int32_t c) {
    arena_model(k, ROW_WAVE, still(), flat(1536 * c), at, 128 - 8 * c);
}

// Spins 64 units a frame about the vertical axis, where 4096 is a full turn: 896 units, about 79
// degrees, by c = 14.
void draw_burst(arena_kit &k, const psx_svector &at, int32_t c) {
    const psx_svector turn = {0, int16_t(64 * c), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_vector s = {12288 + 256 * c, 8192 + 256 * c, 12288 + 256 * c};
    arena_model(k, ROW_BURST, m, s, at, 128 - 4 * c);
}

// A piece that finds no free slot is simply left out; the strike does not depend on it.
void add(task_routine routine, const psx_svector &at) {
    task_slot *s = fx_add_task(routine);
    if (!s) return;
    s->pointer[0] = &geki2_kit;
    slot_data<geki2_piece>(*s) = {at, 0};
}

// Each target's burst on the ground under it and its shards flying from its hit joint.
void burst_at(int32_t target) {
    psx_svector hit{};
    limit_hit_point(target, &hit);
    add(geki2_model_task<draw_burst, PIECE_LIFE>, {hit.x, 0, hit.z, 0});
    for (int32_t i = 0; i < SHARDS; i++) {
        psx_svector v{};
        random_point_near(-200, 100, &v);
        // Gives each shard one of six starting frames, so the eight do not tumble in step.
        const int16_t frame = int16_t(host_rand() % 6);
        debris_add(&geki2_kit.pieces, &SHARD, hit, v, frame);
    }
    fx_actor_sound(BURST_SOUND, -1, 64);
}

void flare_at(int32_t target) {
    psx_svector hit{};
    limit_hit_point(target, &hit);
    const int16_t x = int16_t(hit.x + host_rand() % 1200 - 600);
    // Y decreases upward, so subtracting puts the flare at or above the hit joint.
    const int16_t y = int16_t(hit.y - host_rand() % 500);
    const int16_t z = int16_t(hit.z + host_rand() % 1200 - 600);
    once_add(&geki2_kit.pieces, &FLARE, {x, y, z, 0});
}

void smoke_at(int32_t target) {
    psx_svector hit{};
    limit_hit_point(target, &hit);
    arena_smoke(&geki2_kit, blast_scatter(hit, 600));
}

// Actors are bits 0 to 9 of the mask: 0x18 calls each for actors 3 and 4. An empty mask calls
// nothing.
void for_each_target(uint16_t mask, void (*each)(int32_t)) {
    for (int32_t a = 0; a < 10; a++)
        if (mask >> a & 1) each(a);
}

void fx_geki2_main(int32_t) {
    // Returning before the count moves means a held timeline resumes on the same frame, so the
    // equality tests below do not miss their frame.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    geki2_piece &d = slot_data<geki2_piece>(s);
    const int32_t f = s.word1;
    const uint16_t mask = geki2_kit.mask;
    if (f == 0 || f == 2 || f == 4) add(geki2_model_task<draw_flash_ring, RING_LIFE>, FLASH_AT);
    if (f == 5) {
        add(geki2_model_task<draw_core, PIECE_LIFE>, ORIGIN);
        add(geki2_model_task<draw_dome, PIECE_LIFE>, ORIGIN);
    }
    if (f == 5 || f == 10 || f == 15) add(geki2_model_task<draw_wave, PIECE_LIFE>, ORIGIN);
    if (f >= 5 && f <= 19) {
        // The circle of debris moves outward with the frame, from 1800 at frame 5 to 6840 at frame
        // 19.
        const int32_t radius = RING_STEP * f;
        const psx_svector rock = piece_on_circle(ORIGIN, radius);
        // Drawn in its own statement because C++ leaves the order of argument evaluation open; two
        // host_rand calls inside one argument list could swap their results between builds.
        const int16_t index = int16_t(host_rand() % 4);
        arena_rock(&geki2_kit, rock, index, int16_t(host_rand() % 4096));
        for (int32_t i = 0; i < 2; i++) {
            const psx_svector at = piece_on_circle(ORIGIN, radius);
            arena_debris(&geki2_kit, at, int16_t(host_rand() % 6));
        }
        for (int32_t i = 0; i < 4; i++)
            arena_smoke(&geki2_kit, piece_on_circle(ORIGIN, radius));
        shake_step(d.moved, f, SHAKE);
    }
    // Follows the last shake step at frame 19 and takes the sum built up in d.moved.
    if (f == 20) shake_settle(d.moved);
    if (f == BURST_FRAME) for_each_target(mask, burst_at);
    if (f >= 26 && f <= 32) for_each_target(mask, flare_at);
    if (f >= 34 && f <= 42) for_each_target(mask, smoke_at);
    if (f == HIT_FRAME) {
        limit_strike_all(mask);
        start_stage_dim(0, 16);
    }
    // The last frame to run is 54. The pieces added up to frame 42 have their own slots and do not
    // need this one.
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void begin_fx_geki2(uint16_t targets, int32_t) {
    arena_begin(&geki2_kit, targets);
    task_slot *s = fx_add_task(fx_geki2_main);
    if (s) {
        s->pointer[0] = &geki2_kit;
    } else {
        limit_strike_all(targets); // the timeline carries the hits
    }
    play_effect_sound(33, 64, OPENING_SOUND, SECOND_SOUND);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 16);
}

} // namespace

// Holds the address of geki2_set, not its value, so the kit sees the module once load_fx_geki2 has
// filled it in.
arena_kit geki2_kit = {.look = &GEKI2, .set = &geki2_set};

void load_fx_geki2(void) {
    fx_load_module(&geki2_set, "SPECIAL/GEKI2");
}

int32_t start_fx_geki2(uint16_t targets, int32_t actor) {
    load_fx_geki2();
    begin_fx_geki2(targets, actor);
    return 0;
}
