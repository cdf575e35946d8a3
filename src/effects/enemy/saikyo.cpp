/*
 * Plays the attack as a tree of tasks that all share one shock_kit. start_fx_saikyo loads the
 * module and calls shock_begin, which adds the main timeline; the timeline adds the wave, the
 * ground and the flash at set frames, and the wave and the ground throw off short-lived pieces.
 * shock_add puts the kit's address in each slot and shock_kit_of reads it back, so the tasks have
 * the primitive cursor, the wave counter and the flash level in common. The load must come before
 * the begin, because the begin leaves those two counters as they are.
 */
#include "effects/enemy/saikyo.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/tyokyu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr psx_svector CENTRE = {0, -1200, 0, 0};
constexpr int16_t WAVE_LIFE = 30, WAVE_COUNTDOWN = 15, WAVE_SPAWN = 12, GROUND_LIFE = 20,
                  PIECE_LIFE = 15, SPARK_LIFE = 12, FLASH_LIFE = 32;
constexpr int16_t SHAKE = 32, RING_STEP = 240;
// The wave takes the eight rows 3 to 10, picked by n & 7, and the rocks the four rows 11 to 14, so
// neither range can grow without moving the other.
constexpr int32_t ROW_GROUND = 0, ROW_SHADOW = 1, ROW_DOME = 2, ROW_WAVE = 3, ROW_ROCK = 11;
constexpr int16_t SPARK_ROWS[7] = {18, 19, 20, 21, 22, 23, 24};
constexpr int16_t ARC_ROWS[2] = {23, 24};
// Holds each number from 0 to 11 once, so the arcs fill the whole circle in scattered order. The
// wave's frame number is the index, so WAVE_SPAWN may not exceed 12.
constexpr int16_t ARC_STEPS[12] = {2, 8, 5, 0, 3, 10, 1, 4, 6, 11, 7, 9};

void count_down(int16_t &counter) {
    if (counter > 0) counter--;
}

// Draws before testing the pause, so a paused piece stays on screen but neither moves nor ages;
// the other pieces do the same. Negative y is up, so the debris climbs 300 a frame.
void fx_shock_debris(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    shock_piece &d = slot_data<shock_piece>(s);
    effect_matrix_at(&d.position, 8192, 0);
    shock_draw_sprite(k, k.look->debris_row, d.choice, 128 - 8 * s.word1);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 300);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_shock_rock(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    shock_piece &d = slot_data<shock_piece>(s);
    const psx_svector turn = {0, 0, d.angle, 0};
    psx_matrix m{};
    psx_rot_matrix(&turn, &m);
    shock_draw_model(k, ROW_ROCK + (d.choice & 3), m, 4096, d.position, 128 - 8 * s.word1);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 400);
    // A turn has 4096 units, so the rock rolls a sixteenth of a turn each frame.
    d.angle = int16_t(d.angle + 256);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_shock_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const shock_piece &d = slot_data<shock_piece>(s);
    effect_matrix_at(&d.position, 12288, 0);
    fx_sprite_advance(s, shock_draw_sprite(k, k.look->smoke_row, s.word1, 128));
}

// Picks a random point at distance k from the origin, at height 0. The sine and cosine use 4096
// for 1.0, and the shift by 12 takes that out again: k 1200 at angle 0 gives x 1200, z 0.
psx_svector on_circle(int32_t k) {
    const int32_t t = host_rand() & 4095;
    return {int16_t(k * psx_rcos(t) >> 12), 0, int16_t(k * psx_rsin(t) >> 12), 0};
}

void fx_shock_ground(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const int32_t n = s.word1;
    const psx_svector turn = {0, int16_t(64 * n), 0, 0};
    psx_matrix ring{}, shadow{};
    psx_rot_matrix_yxz(&turn, &ring);
    psx_rot_matrix(&turn, &shadow);
    shock_draw_model(k, ROW_GROUND, ring, 2000 * n, CENTRE, 128 - 6 * n);
    shock_draw_model(k, ROW_SHADOW, shadow, 800 * n, {0, 0, 0, 0}, 128 - 6 * n);
    if (fx_paused()) return;
    // The circle widens by 240 a frame: frame 5 throws its pieces up at 1200, frame 19 at 4560.
    const int32_t radius = RING_STEP * n;
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector at = on_circle(radius);
        // The random values are drawn before a slot is asked for, so a full pool does not change
        // the random sequence. debris_choices must not be 0, as it is the divisor.
        const int16_t choice = int16_t(host_rand() % k.look->debris_choices);
        if (shock_piece *p = shock_add(&k, fx_shock_debris, at)) p->choice = choice;
    }
    if (n % 2 == 0) {
        const psx_svector at = on_circle(radius);
        const int16_t choice = int16_t(host_rand() & 3);
        const int16_t angle = int16_t(host_rand() & 4095);
        if (shock_piece *p = shock_add(&k, fx_shock_rock, at)) p->choice = choice, p->angle = angle;
    }
    for (int32_t i = 0; i < 3; i++)
        shock_add(&k, fx_shock_smoke, on_circle(radius));
    fx_draw_advance(s, GROUND_LIFE);
}

void fx_shock_spark(int32_t) {
    // Sparks and arcs are added to the sequence pool, so the lookup has to name that pool too.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    shock_kit &k = shock_kit_of(s);
    shock_piece &d = slot_data<shock_piece>(s);
    const int32_t n = s.word1;
    blast_facing_matrix(d.position, 5120, int16_t(256 * n));
    // The grey stays at 128 through frame 4, then loses 16 a frame: 112 at frame 5, 16 at frame
    // 11.
    shock_draw_sprite(k, SPARK_ROWS[d.choice % 7], 0, 16 * (n <= 3 ? 8 : 12 - n), FX_SEQUENCE_POOL);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    fx_draw_advance(s, SPARK_LIFE);
}

// The arc stays where it was added. Its velocity.z is no speed but the turn that add_arc stored
// there.
void fx_shock_arc(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    shock_kit &k = shock_kit_of(s);
    const shock_piece &d = slot_data<shock_piece>(s);
    blast_facing_matrix(d.position, 12288, d.velocity.z);
    fx_sprite_advance(s,
                      shock_draw_sprite(k, ARC_ROWS[d.choice & 1], s.word1, 128, FX_SEQUENCE_POOL));
}

// Turns the vector (0, 400, 0) by random x and z angles, so sparks differ in direction but keep a
// speed of about 400 a frame.
void add_spark(shock_kit &k, const psx_svector &at) {
    const psx_svector angles = {int16_t(host_rand() & 4095), 0, int16_t(host_rand() & 4095), 0};
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    const psx_svector out = {0, 400, 0, 0};
    psx_svector v{};
    psx_apply_matrix_sv(&r, &out, &v);
    const int16_t choice = int16_t(host_rand() % 7);
    if (shock_piece *p = shock_add(&k, fx_shock_spark, at, FX_SEQUENCE_POOL))
        p->velocity = v, p->choice = choice;
}

void add_arc(shock_kit &k, const psx_svector &at, int32_t n) {
    // 340 is nearly a twelfth of a turn, and the random part blurs it: n 0 takes step 2, which
    // gives 680 give or take 100.
    const int16_t turn = int16_t(340 * ARC_STEPS[n] + host_rand() % 200 - 100);
    const int16_t choice = int16_t(host_rand() & 1);
    if (shock_piece *p = shock_add(&k, fx_shock_arc, at, FX_SEQUENCE_POOL))
        p->velocity = {0, 0, turn, 0}, p->choice = choice;
}

// The fading hangs on the kit's wave_count, which stays at 16 until frame 15 has been drawn and
// then drops by one a frame. By frame 29 it is 2, so the glow's grey has gone from 128 to 16 and
// the dome's fade from 2048 to 3840. As the counter is in the kit and not in the slot, two waves
// running on one kit would both count it down.
void fx_shock_wave(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const shock_piece &d = slot_data<shock_piece>(s);
    const int32_t n = s.word1;
    psx_matrix none{};
    psx_identity_matrix(&none);
    shock_draw_model(k, ROW_DOME, none, 1024 * n, d.position, 4096 - 128 * k.wave_count);
    shock_draw_model(k, ROW_WAVE + (n & 7), none, 1024 * n, d.position, 8 * k.wave_count);
    effect_matrix_at(&d.position, 8192, 0);
    shock_draw_sprite(k, k.look->glow_row, 0, 8 * k.wave_count);
    if (fx_paused()) return;
    if (n >= WAVE_COUNTDOWN) count_down(k.wave_count);
    if (n < WAVE_SPAWN) {
        if (k.look->arcs)
            add_arc(k, d.position, n);
        else
            for (int32_t i = 0; i < 4; i++)
                add_spark(k, d.position);
    }
    // 15 frames up and 15 down: the focus ends where it stood.
    if (camera_script_out.focus)
        camera_script_out.focus->y =
            int16_t(camera_script_out.focus->y + (n % 2 == 0 ? SHAKE : -SHAKE));
    fx_draw_advance(s, WAVE_LIFE);
}

// The level gains 15 on each of frames 0 to 15, holds its peak of 240 through frame 16, then falls
// by 15 a frame. Starting from 0 keeps the peak within the byte it is cast to; at 240 the fill
// colour is (240, 60, 0).
void fx_saikyo_flash(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const uint8_t l = uint8_t(k.level);
    k.cursor = fill_screen_colour(l, uint8_t(l >> 2), 0);
    if (fx_paused()) return;
    if (s.word1 < 16) k.level = int16_t(k.level + 15);
    if (s.word1 > 16) k.level = int16_t(k.level - 15);
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_saikyo_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const int32_t n = s.word1;
    if (n == 0) {
        shock_wave(&k);
        fx_actor_sound(356, -1, 64);
    }
    if (n == 12) shock_add(&k, fx_saikyo_flash, CENTRE);
    if (n == 28) start_stage_dim(0, 16);
    if (n == 40) limit_strike_all(k.mask);
    s.word1++;
    // Frames count from 0, so the slot ends on its fiftieth run, after the strike at 40.
    if (n == 49) fx_end(s);
}

constexpr shock_look SAIKYO = {15, 16, 17, 16, 0};

} // namespace

// Holds only for slots made by shock_add, which fills the pointer cell.
shock_kit &shock_kit_of(task_slot &s) {
    return *static_cast<shock_kit *>(s.pointer[0]);
}

// Writes just the kit and the position; the caller fills velocity, angle and choice through the
// returned pointer, which points into the slot itself. The kit is kept by address and must outlive
// the task.
shock_piece *shock_add(shock_kit *kit, task_routine routine, const psx_svector &at, fx_pool pool) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    shock_piece &p = slot_data<shock_piece>(*s);
    p.position = at;
    return &p;
}

// The matrix comes in as a copy, so scaling it leaves the caller's alone. The wave relies on this
// when it passes one identity matrix to two draws.
void shock_draw_model(shock_kit &k, int32_t row, psx_matrix m, int32_t scale, const psx_svector &at,
                      int32_t fade) {
    const psx_vector v = {scale, scale, scale};
    psx_scale_matrix(&m, &v);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    limit_draw_model(&k.model, *k.set, row, m, int16_t(fade), &k.cursor);
}

// Takes no position: callers first set the matrix with effect_matrix_at or blast_facing_matrix.
spt_record *shock_draw_sprite(shock_kit &k, int32_t row, int32_t frame, int32_t grey,
                              fx_pool pool) {
    k.sprite.r = k.sprite.g = k.sprite.b = uint8_t(grey);
    return fx_pool_sprite(&k.sprite, *k.set, row, frame, &k.cursor, pool);
}

void shock_wave(shock_kit *kit) {
    shock_add(kit, fx_shock_wave, CENTRE);
    shock_add(kit, fx_shock_ground, CENTRE);
}

// Does not touch look, set, level or wave_count, so the kit must arrive with them ready.
void shock_begin(shock_kit *kit, task_routine main, uint16_t mask) {
    kit->mask = mask;
    kit->cursor = psx_get_prim_buffer();
    kit->model = {nullptr, 0, 0, 0, 0, 0};
    kit->sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    if (!shock_add(kit, main, CENTRE)) limit_strike_all(mask);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 16);
}

render_object *saikyo_set;
shock_kit saikyo_kit = {.look = &SAIKYO, .set = &saikyo_set};

// The flash level and the wave counter are reset by every load, a preload's too.
void load_fx_saikyo(void) {
    saikyo_kit.level = 0;
    saikyo_kit.wave_count = 16;
    fx_load_module(&saikyo_set, "SPECIAL/SAIKYO");
}

int32_t start_fx_saikyo(uint16_t targets, int32_t) {
    load_fx_saikyo();
    shock_begin(&saikyo_kit, fx_saikyo_main, targets);
    return 0;
}
