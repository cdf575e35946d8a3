/*
 * Runs one timeline per target that throws three fireballs, then adds flames and debris about the
 * target and queues its hit. Each ball is a separate task with its own position and speed, and
 * leaves a burst after its eighth move. Flashes, flames, bursts and debris all go through the
 * shared piece kit, which is reset after the load and before any timeline is launched. The hit
 * follows the timeline's count, so it does not depend on a ball getting a slot.
 */
#include "effects/enemy/kaen2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *kaen2_set;

namespace {

constexpr int32_t LAUNCH_SOUND = 355, DEBRIS_SOUND = 124;
constexpr int16_t MAIN_LIFE = 40, HIT_FRAME = 15, DEBRIS_FRAME = 14, BALL_MOVES = 8;
constexpr int32_t GLOW_ROW = 9, BALL_MODELS = 8;

void *kaen2_cursor;
effect_sprite_draw kaen2_glow = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw kaen2_ball = {nullptr, 0, 0, 0, 0, 0};

// Sprite variants 0-2: the fireball's burst, the flames at the target, the muzzle flash.
constexpr once_look SPRITES[3] = {
    {10, -1, 12288, 128, 8, 0, FX_SEQUENCE_POOL},
    {11, -1, 12288, 128, 8, 0, FX_SEQUENCE_POOL},
    {8, -1, 8192, 128, 8, 0, FX_SEQUENCE_POOL},
};
constexpr debris_look DEBRIS = {12, -1, 20, 5120, 8192, FX_EFFECT_POOL};
const psx_svector BALL_TURN = {-1024, 0, 0, 0};
const psx_vector BALL_SCALE = {2048, 3072, 2048};

// Words 2-5 position, 6-9 velocity.
struct kaen2_ball_data {
    psx_svector position;
    psx_svector velocity;
};

// The fireball along its flight, one of its eight fire models a frame, with its glow.
void fx_kaen2_fireball(int32_t) {
    task_slot &s = fx_running_slot();
    kaen2_ball_data &d = slot_data<kaen2_ball_data>(s);
    // The fixed turn acts on the model first and the look matrix then points it along the flight.
    // The position is written in afterwards, because the matrix product covers only the rotation
    // part.
    psx_matrix look{}, turn{}, local{}, work{};
    look_matrix(&d.velocity, &look);
    psx_rot_matrix_yxz(&BALL_TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    psx_scale_matrix(&local, &BALL_SCALE);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    // The mask works as a modulo only while BALL_MODELS is a power of two; counts 0 to 7 show each
    // model once.
    kaen2_ball.model = render_object_get_model(s.word1 & (BALL_MODELS - 1), kaen2_set);
    kaen2_cursor = draw_effect_model(&kaen2_ball, nullptr, 12, kaen2_cursor);
    effect_matrix_at(&d.position, 4096, 0);
    limit_draw_sprite(&kaen2_glow, kaen2_set, GLOW_ROW, 0, &kaen2_cursor);
    // While paused the ball is still drawn, but it neither moves nor ages.
    if (fx_paused()) return;
    piece_move(d.position, d.velocity);
    // The move comes first, so at count 7 the burst is placed about the end of the flight, not one
    // step before it.
    if (s.word1 == BALL_MOVES - 1)
        once_add(&kaen2_kit, &SPRITES[0], blast_scatter(d.position, 400));
    fx_draw_advance(s, BALL_MOVES);
}

void fx_kaen2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    // Each ball takes eight moves and the next leaves after four, so flights overlap; the last one
    // ends at about the time of the hit.
    if (f == 0 || f == 4 || f == 8) {
        once_add(&kaen2_kit, &SPRITES[2], d.start);
        // An eighth of the way per move, rounded toward zero: an x distance of -804 gives -100 a
        // move and ends at -800, 4 units short.
        if (kaen2_ball_data *b = fx_add<kaen2_ball_data>(fx_kaen2_fireball))
            *b = {d.start,
                  {int16_t((t.x - d.start.x) / 8), int16_t((t.y - d.start.y) / 8),
                   int16_t((t.z - d.start.z) / 8), 0}};
        fx_actor_sound(LAUNCH_SOUND, d.actor, 0);
    }
    // Two flames a frame for seven frames, fourteen in all.
    if (f >= 12 && f <= 18) {
        for (int32_t i = 0; i < 2; i++) {
            const psx_svector at = blast_scatter(t, 600);
            // Tilts the upward speed of 160 by up to about 600 of 4096, some 53 degrees, on x and
            // z, so the flames fan out at nearly equal speed. With both angles 0 a flame goes
            // straight up.
            const int16_t ax = int16_t(host_rand() % 1200 - 600);
            const int16_t az = int16_t(host_rand() % 1200 - 600);
            const psx_svector angles = {ax, 0, az, 0}, up = {0, -160, 0, 0};
            psx_matrix m{};
            psx_rot_matrix_yxz(&angles, &m);
            psx_svector v{};
            psx_apply_matrix_sv(&m, &up, &v);
            once_add(&kaen2_kit, &SPRITES[1], at, v);
        }
    }
    // One frame before the hit, eight pieces leave the ground within about 200 units of the target
    // on x and z.
    if (f == DEBRIS_FRAME) {
        for (int32_t i = 0; i < 8; i++) {
            const int16_t x = int16_t(t.x + host_rand() % 400 - 200);
            const int16_t z = int16_t(t.z + host_rand() % 400 - 200);
            psx_svector v{};
            random_point_near(-250, 100, &v);
            const int16_t frame = int16_t(host_rand() % 20);
            debris_add(&kaen2_kit, &DEBRIS, {x, 0, z, 0}, v, frame);
        }
        fx_actor_sound(DEBRIS_SOUND, d.target, 0);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_kaen2_target(int16_t target, int16_t actor) {
    // Nothing else here fills the start and the point that fx_kaen2_main reads, so both must come
    // from this call.
    piece_timeline(fx_kaen2_main, target, actor, 8);
}

void begin_fx_kaen2(uint16_t targets, int32_t actor) {
    load_fx_kaen2();
    piece_kit_reset(&kaen2_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_kaen2_target);
}

} // namespace

// Defined outside the unnamed namespace because the header declares it extern. It keeps the
// addresses of the set and the cursor, so it sees a set loaded later.
piece_kit kaen2_kit = {&kaen2_set, &kaen2_cursor};

void load_fx_kaen2(void) {
    fx_load_module(&kaen2_set, "SPECIAL/KAEN2");
}

int32_t start_fx_kaen2(uint16_t targets, int32_t actor) {
    begin_fx_kaen2(targets, actor);
    return 0;
}
