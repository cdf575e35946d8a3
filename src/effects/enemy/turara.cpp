/*
 * Drops five icicles around each target, splashes frost from the ground as they land and strikes
 * the target at its frame 30. A start loads the module, turns the stage dark blue, adds a task
 * that waits to undo this, and sets off one timeline per target, 4 frames apart. Each timeline
 * adds the icicles in frame 0, the frost ring in frame 10 and puffs and shards in frames 10-13;
 * every piece then moves and ends by itself. Shards live in the sequence pool and draw through
 * effect_cursor_cell, while the other pieces share turara_cursor.
 */
#include "effects/enemy/turara.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *turara_set;

namespace {

constexpr int32_t OPENING_SOUND = 366;
constexpr int16_t MAIN_LIFE = 45, HIT_FRAME = 30, ICICLE_LIFE = 25, SHARD_LIFE = 20;
constexpr int16_t RING_LIFE = 15, ICICLES = 5;
constexpr int32_t RING_ROW = 3, PUFF_ROW = 4;
constexpr int16_t LANDED = 99; // an icicle below this height has struck the ground

const int16_t SHARD_ROWS[2] = {5, 6};
const int16_t ICICLE_ROWS[3] = {0, 1, 2};
const psx_vector ICICLE_SCALE = {4096, 4096, 4096};

void *turara_cursor;
effect_sprite_draw turara_shard = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw turara_puff = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw turara_icicle_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw turara_ring_model = {nullptr, 0, 0, 0, 0, 0};

// Point: the target's hit joint.
using turara_main_data = blast_timeline;
// Words 2-4 the position, 6-8 the velocity, 10 the row choice, 11-12 the turns about Y
// and X.
struct turara_piece_data {
    psx_svector position;
    psx_svector velocity;
    // An icicle's model (0-2) or a shard's row (0-1); puffs and the ring leave it at 0.
    int16_t choice;
    int16_t turn_y, turn_x;
};

// The caller fills only rotation, scale and place in local; fx_local_current makes the drawing
// transform from it. Model and fade are written into the record at each draw, as one record serves
// all pieces of its kind.
void draw_model(effect_model_draw &record, int32_t row, const psx_matrix &local, int16_t fade) {
    psx_matrix work{};
    fx_local_current(&local, &work);
    record.model = render_object_get_model(row, turara_set);
    record.fade = fade;
    turara_cursor = draw_effect_model(&record, nullptr, 12, turara_cursor);
}

void fx_turara_icicle(int32_t) {
    task_slot &s = fx_running_slot();
    turara_piece_data &d = slot_data<turara_piece_data>(s);
    const int32_t f = s.word1;
    psx_matrix local{};
    // In YXZ order the tilt about X is made before the turn about Y, so each icicle tips over
    // along its own facing.
    const psx_svector angles = {d.turn_x, d.turn_y, 0, 0};
    psx_rot_matrix_yxz(&angles, &local);
    psx_scale_matrix(&local, &ICICLE_SCALE);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    // A choice outside 0-2 falls back to the first model rather than read past ICICLE_ROWS.
    const int32_t choice = d.choice >= 0 && d.choice < 3 ? d.choice : 0;
    // The fade holds 128 to count 16, still gives 128 at 17, where the second formula takes over
    // without a jump, and then drops by 16 a frame to 16 at 24.
    draw_model(turara_icicle_model, ICICLE_ROWS[choice], local,
               int16_t(f <= 16 ? 128 : (25 - f) * 16));
    if (fx_paused()) return;
    // Falls until it strikes the ground, then tips over where it stands.
    if (d.position.y <= LANDED) {
        // The speed grows before the move, so the steps are 150, 200, 250 and so on. From -3000
        // the ninth move ends at 150 and from -4999 the twelfth at 101, both past LANDED.
        d.velocity.y = int16_t(d.velocity.y + 50);
        d.position.y = int16_t(d.position.y + d.velocity.y);
    } else {
        // An icicle down after nine moves has sixteen frames left, and 16 * 64 = 1024 is a quarter
        // turn; later ones tip less far.
        d.turn_x = int16_t(d.turn_x + 64);
    }
    fx_draw_advance(s, ICICLE_LIFE);
}

void fx_turara_shard(int32_t) {
    // The slot must be asked of the pool that add_splash puts shards in.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    turara_piece_data &d = slot_data<turara_piece_data>(s);
    const int32_t f = s.word1;
    blast_facing_matrix(d.position, 6144, int16_t(256 * f));
    const int32_t row = SHARD_ROWS[d.choice & 1];
    turara_shard.table = static_cast<spt_record *>(render_object_get_sprite(row, turara_set));
    turara_shard.page_batch = render_object_get_batch(row, turara_set);
    turara_shard.frame = 0;
    turara_shard.r = turara_shard.g = turara_shard.b = uint8_t(blast_fade_out(f, SHARD_LIFE) * 16);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&turara_shard, nullptr, 12, effect_cursor_cell));
    if (fx_paused()) return;
    // The pull is added first: a shard thrown at -300 moves by -260, then -220, and begins to fall
    // after seven frames.
    d.velocity.y = int16_t(d.velocity.y + 40);
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    fx_draw_advance(s, SHARD_LIFE);
}

void fx_turara_puff(int32_t) {
    task_slot &s = fx_running_slot();
    turara_piece_data &d = slot_data<turara_piece_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(PUFF_ROW, turara_set));
    turara_puff.table = table;
    turara_puff.page_batch = render_object_get_batch(PUFF_ROW, turara_set);
    turara_puff.frame = uint16_t(s.word1);
    turara_cursor = draw_effect_sprite(&turara_puff, nullptr, 12, turara_cursor);
    if (!fx_paused()) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
        d.position.z = int16_t(d.position.z + d.velocity.z);
    }
    fx_sprite_advance(s, table);
}

// The frost ring spreads over the ground and fades out.
void fx_turara_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const turara_piece_data &d = slot_data<turara_piece_data>(s);
    const int32_t f = s.word1;
    psx_matrix local{};
    // The scale must fit 16 bits: count 14 gives 28000, but 17 would give 34000 and overflow, so
    // RING_LIFE cannot go past 17 unless the growth is slowed.
    local.m[0][0] = local.m[1][1] = local.m[2][2] = int16_t(2000 * f);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    psx_set_far_color(0, 0, 0);
    // 273 is a fifteenth of 4096, so the ring is at 3822 toward black at count 14, its last.
    draw_model(turara_ring_model, RING_ROW, local, int16_t(273 * f));
    fx_draw_advance(s, RING_LIFE);
}

// A puff or a shard leaving the target's ground point outward.
void add_splash(const psx_svector &t, int32_t shard_row) {
    // One random angle sets both the ground speed, 100 a frame, and the starting point four steps
    // out, so each piece begins 400 from the target and keeps moving straight away from it.
    const int32_t b = host_rand() & 4095;
    const psx_svector d = {int16_t(psx_rcos(b) * 100 / 4096), 0, int16_t(psx_rsin(b) * 100 / 4096),
                           0};
    const psx_svector at = {int16_t(t.x + 4 * d.x), 0, int16_t(t.z + 4 * d.z), 0};
    // A negative value asks for a puff; otherwise it is an index into SHARD_ROWS and not a row
    // itself, so 1 means row 6.
    if (shard_row < 0) {
        const int16_t vy = int16_t(-(host_rand() % 100));
        if (turara_piece_data *p = fx_add<turara_piece_data>(fx_turara_puff))
            *p = {at, {d.x, vy, d.z, 0}, 0, 0, 0};
    } else {
        const int16_t vy = int16_t(-300 - host_rand() % 200);
        if (turara_piece_data *p = fx_add<turara_piece_data>(fx_turara_shard, FX_SEQUENCE_POOL))
            *p = {at, {d.x, vy, d.z, 0}, int16_t(shard_row), 0, 0};
    }
}

void fx_turara_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    turara_main_data &d = slot_data<turara_main_data>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        int32_t a = host_rand() & 4095;
        for (int32_t i = 0; i < ICICLES; i++) {
            // Gaps of 720 to 919 keep the five apart: four of them add up to at most 3676 of 4096,
            // so the last stays at least 420 short of the first.
            if (i > 0) a += 720 + host_rand() % 200;
            // Starting heights spread over 2000 units make the icicles land in different frames.
            const int16_t y = int16_t(-3000 - host_rand() % 2000);
            const int16_t choice = int16_t(host_rand() % 3);
            if (turara_piece_data *p = fx_add<turara_piece_data>(fx_turara_icicle))
                *p = {{int16_t(t.x + psx_rcos(a) * 500 / 4096), y,
                       int16_t(t.z + psx_rsin(a) * 500 / 4096), 0},
                      {0, 100, 0, 0},
                      choice,
                      int16_t(a),
                      0};
        }
    }
    if (f == 10)
        if (turara_piece_data *p = fx_add<turara_piece_data>(fx_turara_ring))
            *p = {{t.x, 0, t.z, 0}, {0, 0, 0, 0}, 0, 0, 0};
    // Two puffs and one shard of each row in each of four frames: eight puffs and eight shards a
    // target.
    if (f >= 10 && f <= 13) {
        add_splash(t, -1);
        add_splash(t, -1);
        add_splash(t, 0);
        add_splash(t, 1);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// Brings the stage back once every other effect task of the attack has ended.
void fx_turara_undim(int32_t) {
    if (fx_timeline_held()) return;
    // This task counts among the live ones itself, so a count of 1 means that it is alone.
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 10);
    fx_end(fx_running_slot());
}

void fx_turara_target(int16_t target, int16_t actor) {
    turara_main_data *d = blast_add_timeline(fx_turara_main, target, actor);
    if (!d) return;
    // The timeline uses only x and z of this point: icicles start at heights of their own, and the
    // ring and splashes at ground level, y 0.
    limit_hit_point(target, &d->point);
}

void begin_fx_turara(uint16_t targets, int32_t actor) {
    fx_add_task(fx_turara_undim);
    limit_for_each_target(targets, int16_t(actor), 4, fx_turara_target);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    stage_colour[0] = 0;
    stage_colour[1] = 0;
    stage_colour[2] = 64;
    start_stage_dim(4096, 10);
}

} // namespace

void load_fx_turara(void) {
    fx_load_module(&turara_set, "special/turara");
}

int32_t start_fx_turara(uint16_t targets, int32_t actor) {
    // The module comes first, because each piece looks up its model or sprite through turara_set
    // when it draws.
    load_fx_turara();
    begin_fx_turara(targets, actor);
    return 0;
}
