/*
 * Runs short-lived burst pieces as pool tasks. A spawn function adds a task, puts the kit in its
 * slot and writes a blast_piece there. Each frame the task makes a matrix current, draws through
 * the kit's shared records, then moves and ages its piece. The matrix has to be current before the
 * draw, and the kit has to outlive its pieces. When a pool is full the piece is dropped.
 */
#include "effects/enemy/blast_pieces.h"

#include <initializer_list>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int16_t ARC_VARIANT = 5; // the one spark that moves, drawn larger
// Fixed point with 4096 as 1: sparks are drawn at 2 times size, the moving one at 3.
constexpr int32_t SPARK_SCALE = 8192, ARC_SCALE = 12288;
constexpr int32_t COMMON_TEXTURE = 3;
constexpr int16_t SMOKE_LIFE = 24, SHARD_LIFE = 8, RING_LIFE = 30;
constexpr int32_t SHARD_SCALE = 24576;
constexpr int32_t BURST_SHARDS = 12;

// Words 2-5 position, 6-9 velocity, 10 spin or tilt, 11 variant, sprite frame or heading.
struct blast_piece {
    psx_svector position;
    psx_svector velocity;
    int16_t angle;
    int16_t variant;
};

// The pool is a template argument because a task has to look up its slot in the pool it was added
// to.
template <fx_pool P> task_slot &own_slot() {
    return fx_running_slot(P);
}
blast_kit &kit_of(task_slot &s) {
    return *static_cast<blast_kit *>(s.pointer[0]);
}

// The caller must write the whole blast_piece when the result is not null; only the kit pointer is
// set here.
blast_piece *add_piece(blast_kit *kit, task_routine routine, fx_pool pool) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    return &slot_data<blast_piece>(*s);
}

// Sequence-pool pieces draw with the battle's cursor, the others with the module's.
template <fx_pool P>
spt_record *draw_piece(blast_kit &k, effect_sprite_draw &record, int32_t row, int32_t frame) {
    // The getters do not check the row: one outside the set draws nothing.
    if (!*k.set || row < 0 || row >= (*k.set)->row_count) return nullptr;
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, *k.set));
    record.table = table;
    // The common row gets its texture from the battle, since it has none in the set.
    record.page_batch = row == k.common_row ? fx_world.common_texture(COMMON_TEXTURE)
                                            : render_object_get_batch(row, *k.set);
    record.frame = uint16_t(frame);
    // Each draw returns the cursor for the next one, so the result has to go back to the cell it
    // was read from.
    if constexpr (P == FX_SEQUENCE_POOL) {
        effect_cursor_cell =
            static_cast<uint8_t *>(draw_effect_sprite(&record, nullptr, 12, effect_cursor_cell));
    } else {
        *k.cursor = draw_effect_sprite(&record, nullptr, 12, *k.cursor);
    }
    return table;
}

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

// An unknown variant gives -1, which draw_piece refuses, so the spark task ends itself.
int32_t spark_row(const blast_kit &k, int32_t variant) {
    return variant >= 0 && variant < k.spark_row_count ? k.spark_rows[variant] : -1;
}

template <fx_pool P> void blast_spark_task(int32_t) {
    task_slot &s = own_slot<P>();
    blast_kit &k = kit_of(s);
    blast_piece &d = slot_data<blast_piece>(s);
    const int32_t row = spark_row(k, d.variant);
    effect_matrix_at(&d.position, d.variant == ARC_VARIANT ? ARC_SCALE : SPARK_SCALE, 0);
    spt_record *table = draw_piece<P>(k, k.spark, row, s.word1);
    if (!table) {
        fx_end(s); // nothing to play: it would wait for ever
        return;
    }
    // Checked after the draw: a paused spark stays on screen but neither moves nor ages.
    if (fx_paused()) return;
    if (d.variant == ARC_VARIANT) move(d.position, d.velocity);
    fx_draw_advance(s, fx_sprite_frames(table));
}

void blast_smoke_task(int32_t) {
    task_slot &s = own_slot<FX_EFFECT_POOL>();
    blast_kit &k = kit_of(s);
    blast_piece &d = slot_data<blast_piece>(s);
    const int32_t f = s.word1;
    // The puff grows by 192 a frame while its grey falls by 4: 96 on frame 0, 4 on frame 23. Its
    // sprite plays frames 0 to 7, then holds the last.
    effect_matrix_at(&d.position, 8192 + 192 * f, 0);
    const uint8_t c = uint8_t(96 - 4 * f);
    k.smoke.r = k.smoke.g = k.smoke.b = c;
    draw_piece<FX_EFFECT_POOL>(k, k.smoke, k.smoke_row, f < 7 ? f : 7);
    fx_draw_advance(s, SMOKE_LIFE);
}

template <fx_pool P> void blast_debris_task(int32_t) {
    task_slot &s = own_slot<P>();
    blast_kit &k = kit_of(s);
    blast_piece &d = slot_data<blast_piece>(s);
    const int32_t f = s.word1;
    blast_facing_matrix(d.position, d.variant < 4 ? k.debris_small : k.debris_large, d.angle);
    const int32_t c = blast_fade_out(f, k.debris_life);
    // Brightness 8 becomes grey 128. With a life of 40, frame 36 has 4 left and draws at grey 64.
    k.debris.r = k.debris.g = k.debris.b = uint8_t(c * 16);
    draw_piece<P>(k, k.debris, k.debris_row, d.variant);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    // Bounces off the ground with the speed it hit it at.
    if (d.position.y > 0) {
        // Positive y is below ground. Without this reset a piece could still be under it on the
        // next frame and have its speed flipped again.
        d.position.y = 0;
        d.velocity.y = int16_t(-d.velocity.y);
    }
    // Gravity is added after the flip, so a piece that lands at 100 leaves at -80 and loses a
    // little height.
    d.velocity.y = int16_t(d.velocity.y + 20);
    // An eighth of a turn a frame. Overflow of the 16-bit angle does no harm, since 65536 is a
    // whole number of 4096-unit turns.
    d.angle = int16_t(d.angle + 512);
    fx_draw_advance(s, k.debris_life);
}

// The streak lies along its flight: its own turn under the camera's.
void blast_shard_task(int32_t) {
    task_slot &s = own_slot<FX_SEQUENCE_POOL>();
    blast_kit &k = kit_of(s);
    blast_piece &d = slot_data<blast_piece>(s);
    const int32_t f = s.word1;
    // The heading turns about y and the tilt about z, with a quarter turn (1024) added to the tilt
    // to lay the picture along its path.
    blast_view_turned_matrix(d.position, SHARD_SCALE, {0, d.variant, int16_t(d.angle + 1024), 0});
    const uint8_t c = uint8_t(128 - 16 * f);
    k.shard.r = k.shard.g = k.shard.b = c;
    draw_piece<FX_SEQUENCE_POOL>(k, k.shard, k.shard_row, 0);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    fx_draw_advance(s, SHARD_LIFE);
}

void blast_ring_task(int32_t) {
    task_slot &s = own_slot<FX_EFFECT_POOL>();
    blast_kit &k = kit_of(s);
    blast_piece &d = slot_data<blast_piece>(s);
    const int32_t f = s.word1;
    psx_matrix local{}, work{};
    // 64 units a frame is 1856 by frame 29, a little under half a turn.
    const psx_svector angles = {0, int16_t(64 * f), 0, 0};
    psx_rot_matrix_yxz(&angles, &local);
    // Starts at 3, 2, 3 times size and gains a sixteenth a frame: frame 16 gives 4, 3, 4.
    k.ring_scale = {12288 + 256 * f, 8192 + 256 * f, 12288 + 256 * f};
    psx_scale_matrix(&local, &k.ring_scale);
    // Written after the scaling, which must not affect the position.
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    k.ring.model = render_object_get_model(k.ring_row, *k.set);
    k.ring.fade = int16_t(128 - 4 * f);
    *k.cursor = draw_effect_model(&k.ring, nullptr, 12, *k.cursor);
    fx_draw_advance(s, RING_LIFE);
}

} // namespace

// Sparks never write their own colour, so they keep the 128 set here; smoke, debris and shards
// rewrite theirs each frame. The set, rows, pools and constants are left for the module to fill.
void blast_kit_reset(blast_kit *kit) {
    for (effect_sprite_draw *r : {&kit->spark, &kit->smoke, &kit->debris, &kit->shard})
        *r = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    kit->ring = {nullptr, 0, 0, 128, 0, 0};
    kit->ring_scale = {12288, 8192, 12288};
}

void blast_spark(blast_kit *kit, const psx_svector &at, const psx_svector &velocity,
                 int16_t variant) {
    // The task instance must match the pool passed to add_piece, or own_slot would read the wrong
    // pool's running slot.
    const bool sequence = kit->spark_pool == FX_SEQUENCE_POOL;
    blast_piece *p = add_piece(
        kit, sequence ? blast_spark_task<FX_SEQUENCE_POOL> : blast_spark_task<FX_EFFECT_POOL>,
        kit->spark_pool);
    if (p) *p = {at, velocity, 0, variant};
}

void blast_smoke(blast_kit *kit, const psx_svector &at) {
    if (blast_piece *p = add_piece(kit, blast_smoke_task, FX_EFFECT_POOL))
        *p = {at, {0, 0, 0, 0}, 0, 0};
}

// The frame is stored as the variant, which picks both the sprite frame and the small or large
// scale.
void blast_debris(blast_kit *kit, const psx_svector &at, const psx_svector &velocity,
                  int16_t frame) {
    const bool sequence = kit->debris_pool == FX_SEQUENCE_POOL;
    blast_piece *p = add_piece(
        kit, sequence ? blast_debris_task<FX_SEQUENCE_POOL> : blast_debris_task<FX_EFFECT_POOL>,
        kit->debris_pool);
    if (p) *p = {at, velocity, 0, frame};
}

void blast_ring(blast_kit *kit, const psx_svector &at) {
    if (blast_piece *p = add_piece(kit, blast_ring_task, FX_EFFECT_POOL))
        *p = {at, {0, 0, 0, 0}, 0, 0};
}

void blast_burst(blast_kit *kit, const psx_svector &ground) {
    for (int32_t i = 0; i < BURST_SHARDS; i++) {
        // Between 0 and -1023, so under a quarter turn upward, as negative y is up.
        const int16_t tilt = int16_t(-(host_rand() % 1024));
        const int16_t heading = int16_t(256 * i);
        psx_matrix turn{};
        const psx_svector angles = {0, heading, 0, 0};
        psx_rot_matrix_yxz(&angles, &turn);
        // Speed in the x-y plane before the heading turns it. With num / den of 1 / 16, a tilt of
        // -512 gives about 181 along and -181 up.
        const psx_svector flat = {int16_t(psx_rcos(tilt) * kit->burst_num / kit->burst_den),
                                  int16_t(psx_rsin(tilt) * kit->burst_num / kit->burst_den), 0, 0};
        psx_svector v{};
        psx_apply_matrix_sv(&turn, &flat, &v);
        // The shard gets the same tilt and heading that made its velocity, so the streak matches
        // its flight.
        if (blast_piece *p = add_piece(kit, blast_shard_task, FX_SEQUENCE_POOL))
            *p = {ground, v, tilt, heading};
    }
}

void blast_trio_ring(blast_kit *kit, const psx_svector &ground, int32_t index) {
    // Thirds of a 4096-unit turn. With a radius of 1200, index 1 lands about 1039 along x and -599
    // along z from the ground point; index 0 lies straight along z.
    static constexpr int16_t ANGLES[3] = {0, 1365, 2730};
    if (index < 0 || index > 2) return;
    const int32_t a = ANGLES[index], r = kit->trio_radius;
    blast_ring(kit, {int16_t(ground.x + psx_rsin(a) * r / 4096), ground.y,
                     int16_t(ground.z + psx_rcos(a) * r / 4096), 0});
}

// The camera's rotation is left out of the matrix, which keeps the picture flat to the screen.
void blast_facing_matrix(const psx_svector &at, int32_t scale, int16_t turn) {
    psx_matrix m{};
    const psx_svector angles = {0, 0, turn, 0};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&m, &s);
    effect_matrix_into(&at, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

void blast_view_turned_matrix(const psx_svector &at, int32_t scale, const psx_svector &angles) {
    psx_matrix turn{}, m{};
    psx_rot_matrix_yxz(&angles, &turn);
    // Camera times turn: the piece's own turn applies first, then the camera's rotation.
    psx_mul_matrix0(fx_camera(), &turn, &m);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix_l(&m, &s);
    effect_matrix_into(&at, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// For a life of 40 this gives 8 up to frame 32, 4 on frame 36 and 0 on frame 40. Past the life it
// goes negative, and a life under 8 starts already dimmed.
int32_t blast_fade_out(int32_t frame, int32_t life) {
    const int32_t left = life - frame;
    return left < 8 ? left : 8;
}

blast_timeline *blast_add_timeline(task_routine main, int16_t target, int16_t actor) {
    blast_timeline *d = fx_add<blast_timeline>(main);
    if (!d) {
        limit_strike_now(target);
        return nullptr;
    }
    d->target = target;
    d->actor = actor;
    return d;
}

// A half of 100 gives offsets from -100 to 99. It must not be zero, since it is the divisor. The
// three random draws are taken in x, y, z order.
psx_svector blast_scatter(const psx_svector &at, int32_t half) {
    const int32_t x = host_rand() % (2 * half) - half;
    const int32_t y = host_rand() % (2 * half) - half;
    const int32_t z = host_rand() % (2 * half) - half;
    return {int16_t(at.x + x), int16_t(at.y + y), int16_t(at.z + z), 0};
}

psx_svector blast_joint_slot(int32_t actor, int32_t slot) {
    psx_svector p = {0, 0, 0, 0};
    fx_world.actor_joint_position(actor, fx_world.actor_joint(actor, slot), &p);
    return p;
}
