/*
 * Sends a crack running along the ground from the attacker to each target, where bursts, debris
 * and one hit follow. Each target has a timeline that starts a runner in its frame 0 and then
 * looks after the target's side alone. The runner moves on each frame, dropping a crack, a piece
 * of debris and smoke. Timelines, runners and cracks share geki1_start, which must hold the
 * attacker's position before a timeline's first frame.
 */
#include "effects/enemy/geki1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *geki1_set;
psx_svector geki1_start;

namespace {

constexpr int32_t OPENING_SOUND = 371, DEBRIS_SOUND = 20;
constexpr int16_t MAIN_LIFE = 35, HIT_FRAME = 12, DEBRIS_FRAME = 10, RUNNER_LIFE = 12,
                  CRACK_LIFE = 4, SHAKE = 32;
constexpr int32_t CRACK_ROW = 0;

void *geki1_cursor;
effect_model_draw geki1_crack_model = {nullptr, 0, 0, 0, 0, 0};

constexpr debris_look DEBRIS = {3, -1, 15, 5120, 8192, FX_EFFECT_POOL};
constexpr once_look SMOKE = {4, -1, 8192, 128, 0, 0, FX_EFFECT_POOL};
// Burst variants 0 and 1: the blast, the flare on the common texture.
constexpr once_look BURSTS[2] = {
    {1, -1, 8192, 128, 0, 0, FX_SEQUENCE_POOL},
    {2, 3, 8192, 128, 0, 0, FX_SEQUENCE_POOL},
};
const psx_svector CRACK_TURN = {1024, -1024, 0, 0};

// Words 2-5 position, 6-9 velocity, 10 size index.
struct geki1_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t size;
};

// A piece of debris thrown up from the ground point, outward 100 and up 100-299.
void throw_debris(const psx_svector &ground, int16_t frame_base, int16_t frame_range) {
    const int32_t a = host_rand() % 4096;
    const int16_t up = int16_t(-(host_rand() % 200) - 100);
    const psx_svector v = {int16_t(100 * psx_rcos(a) / 4096), up, int16_t(100 * psx_rsin(a) / 4096),
                           0};
    const int16_t frame = int16_t(host_rand() % frame_range + frame_base);
    debris_add(&geki1_kit, &DEBRIS, ground, v, frame);
}

// The crack lies along the run from the start, growing with its size index, fading.
void fx_geki1_crack(int32_t) {
    task_slot &s = fx_running_slot();
    const geki1_piece &d = slot_data<geki1_piece>(s);
    // Height is left out, so a joint above the ground does not tilt the crack.
    const psx_svector along = {int16_t(d.position.x - geki1_start.x), 0,
                               int16_t(d.position.z - geki1_start.z), 0};
    psx_matrix look{}, turn{}, local{};
    look_matrix(&along, &look);
    psx_rot_matrix_yxz(&CRACK_TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    // size is the runner's frame when it dropped the crack, 0 to 11, so the scale grows from 3584
    // to 3584 + 4224 = 7808 along the run.
    const int32_t scale = 3584 + 384 * d.size;
    const psx_vector v = {scale, scale, scale};
    psx_scale_matrix(&local, &v);
    local.t[0] = d.position.x, local.t[1] = 0, local.t[2] = d.position.z;
    // The last factor falls through 96, 72, 48 and 24 over the crack's four frames; a longer
    // CRACK_LIFE would take it to 0 and below.
    limit_draw_model(&geki1_crack_model, geki1_set, CRACK_ROW, local, int16_t(96 - 24 * s.word1),
                     &geki1_cursor);
    if (fx_paused()) return;
    fx_draw_advance(s, CRACK_LIFE);
}

// The crack is dropped before the move, debris and smoke after it, so they lie one step further
// on. A gap of 3000 gives 300 a frame: the tenth move reaches the target, and the last two of the
// twelve carry the run 600 past it.
void fx_geki1_runner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    geki1_piece &d = slot_data<geki1_piece>(s);
    if (geki1_piece *c = fx_add<geki1_piece>(fx_geki1_crack))
        *c = {{d.position.x, 0, d.position.z, 0}, {0, 0, 0, 0}, s.word1};
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    const psx_svector ground = {d.position.x, 0, d.position.z, 0};
    throw_debris(ground, 4, 16);
    const int16_t x = int16_t(d.position.x + host_rand() % 600 - 300);
    const int16_t z = int16_t(d.position.z + host_rand() % 600 - 300);
    once_add(&geki1_kit, &SMOKE, {x, 0, z, 0});
    if (++s.word1 >= RUNNER_LIFE) fx_end(s);
}

void fx_geki1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        if (geki1_piece *r = fx_add<geki1_piece>(fx_geki1_runner))
            *r = {{geki1_start.x, 0, geki1_start.z, 0},
                  {int16_t((t.x - geki1_start.x) / 10), 0, int16_t((t.z - geki1_start.z) / 10), 0},
                  0};
    }
    if (f >= 7 && f <= 13) {
        once_add(&geki1_kit, &BURSTS[0], blast_scatter(t, 600));
        once_add(&geki1_kit, &BURSTS[1], blast_scatter(t, 800));
        // pad[0] in the timeline's slot is the shake's own word from frame to frame. shake_settle
        // must follow the last step, so frame 14 has to move along if the range 7 to 13 changes.
        shake_step(d.pad[0], f, SHAKE);
    }
    if (f == 14) shake_settle(d.pad[0]);
    // The runner's tenth move brings it to the target at about this time. Eight pieces spring up
    // within 200 of it, each starting at a random frame from 0 to 19.
    if (f == DEBRIS_FRAME) {
        for (int32_t i = 0; i < 8; i++) {
            const int16_t x = int16_t(t.x + host_rand() % 400 - 200);
            const int16_t z = int16_t(t.z + host_rand() % 400 - 200);
            throw_debris({x, 0, z, 0}, 0, 20);
        }
        play_effect_sound(41, 64, DEBRIS_SOUND);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// The start is written at each launch, even when no timeline could be added; all targets of one
// use have the same attacker, so they can share it.
void fx_geki1_target(int16_t target, int16_t actor) {
    blast_timeline *d = blast_add_timeline(fx_geki1_main, target, actor);
    if (d) limit_hit_point(target, &d->point);
    geki1_start = blast_joint_slot(actor, 0);
}

void begin_fx_geki1(uint16_t targets, int32_t actor) {
    // The kit serves all targets, so it is reset once here and not in the launch, which would
    // disturb the pieces of earlier targets.
    piece_kit_reset(&geki1_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_geki1_target);
    play_effect_sound(40, 64, OPENING_SOUND);
}

} // namespace

// The kit holds addresses, so it is valid before load_fx_geki1 has filled the set.
piece_kit geki1_kit = {&geki1_set, &geki1_cursor};

void load_fx_geki1(void) {
    fx_load_module(&geki1_set, "SPECIAL/GEKI1");
}

int32_t start_fx_geki1(uint16_t targets, int32_t actor) {
    load_fx_geki1();
    begin_fx_geki1(targets, actor);
    return 0;
}
