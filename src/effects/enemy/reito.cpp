// One timeline a target. The crystals share one working model, its fall offsets and its
// fall order (as the gaze's stones share their fragments); each crystal task lets four
// more triangles fall a frame once it has grown.
#include "effects/enemy/reito.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/sekika.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/poly_parts.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {
#include "effects/enemy/reito_crystal.inc"
} // namespace

render_object *reito_set;
psx_matrix reito_aim;
uint8_t reito_crystal[sizeof REITO_CRYSTAL];
const size_t reito_crystal_size = sizeof REITO_CRYSTAL;
psx_svector reito_offsets[REITO_TRIANGLES];
int16_t reito_order[REITO_TRIANGLES];

namespace {

// ROW_STAGE is the first of eight growth stages in rows 1 to 8, which is why the column's row is
// 9.
constexpr int32_t ROW_SHARD = 0, ROW_STAGE = 1, ROW_COLUMN = 9, ROW_SPARKLE = 10, ROW_SWIRL = 11,
                  ROW_GLOW = 12, ROW_CRYSTAL_OPAQUE = 13, ROW_CRYSTAL_ADDITIVE = 14;
constexpr int32_t SOURCE_SLOT = 6;
constexpr int32_t OPEN_SOUND = 101, CRYSTAL_SOUND = 391;
constexpr int32_t SHARDS_LAST = 14, SPARKLES_FIRST = 9, SPARKLES_LAST = 17, CRYSTAL_FRAME = 13,
                  HIT_FRAME = 65, MAIN_LIFE = 70;
constexpr int32_t GLOW_LIFE = 20, SHARD_LIFE = 7, CRYSTAL_LIFE = 60, COLUMN_LIFE = 15,
                  CRYSTAL_FALL = 30;
constexpr int32_t COLUMN_LIFT = 1400;
const psx_svector CRYSTAL_ANGLES = {0, 0, 0, 0}; // the crystal is never turned
const psx_svector GLOW_ANGLES = {0, -1024, 0, 0};
const psx_svector SHARD_ANGLES = {-1024, 0, 0, 0};

int16_t fall_flags[REITO_TRIANGLES];
crust_fall fall = {reito_crystal,        sizeof reito_crystal, REITO_CRYSTAL,
                   sizeof REITO_CRYSTAL, reito_offsets,        fall_flags,
                   reito_order,          REITO_TRIANGLES,      0};
void *reito_cursor;
effect_sprite_draw glow_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw sparkle_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
crust_swirl_kit swirls = {
    &reito_set, &reito_cursor, ROW_SWIRL, {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr}};
effect_model_draw stage_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw column_model = {nullptr, 0, 0, 32, 0, 0};
effect_model_draw shard_model = {nullptr, 0, 0, 0, 0, 0};
prim_shatter_draw shatter = {reito_crystal, sizeof reito_crystal,
                             PRIM_SHATTER_OWN_LEVEL | PRIM_SHATTER_SEMI | 0x20, 128, 0x20};

// Shared by the glow, shards, sparkles, crystal and column; only the shards read the velocity.
struct piece_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9
};

// Returns null when no slot is free. The callers here ignore that, so the piece is just not shown
// and the rest goes on.
piece_task *add_piece(task_routine routine, const psx_svector &at,
                      const psx_svector &velocity = {0, 0, 0, 0}) {
    piece_task *p = fx_add<piece_task>(routine);
    if (p) {
        *p = {};
        p->position = at;
        p->velocity = velocity;
    }
    return p;
}

psx_svector plus(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x + b.x), int16_t(a.y + b.y), int16_t(a.z + b.z), 0};
}

// The aim's rotation applied to a vector (its translation left out).
psx_svector along_aim(const psx_svector &v) {
    psx_svector out{};
    psx_apply_matrix_sv(&reito_aim, &v, &out);
    return out;
}

// The aim turned by the angles, scaled, at the point: the local matrix of a glow or shard.
psx_matrix aimed(const psx_svector &angles, int32_t scale, const psx_svector &at) {
    psx_matrix turn{}, local{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_mul_matrix0(&reito_aim, &turn, &local);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&local, &s);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    return local;
}

void make_current(const psx_matrix &local) {
    psx_matrix m{};
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// The muzzle glow at the attacker's joint, across the aim, looping its table.
void fx_reito_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    make_current(aimed(GLOW_ANGLES, 4608, d.position));
    auto *table = static_cast<spt_record *>(render_object_get_sprite(ROW_GLOW, reito_set));
    limit_draw_sprite(&glow_record, reito_set, ROW_GLOW,
                      fx_safe_mod(s.word1, fx_sprite_frames(table)), &reito_cursor);
    fx_draw_advance(s, GLOW_LIFE);
}

void fx_reito_shard(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    // The heading comes from the shared reito_aim on each frame, but the path comes from the
    // shard's own velocity. Shards still in flight therefore turn to a later target's aim while
    // flying on toward their own target.
    limit_draw_model(&shard_model, reito_set, ROW_SHARD, aimed(SHARD_ANGLES, 1024, d.position), 0,
                     &reito_cursor);
    if (fx_paused()) return;
    d.position = plus(d.position, d.velocity);
    fx_draw_advance(s, SHARD_LIFE);
}

void fx_reito_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 4096, 0);
    fx_sprite_advance(
        s, limit_draw_sprite(&sparkle_record, reito_set, ROW_SPARKLE, s.word1, &reito_cursor));
}

void fx_reito_crystal(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    psx_matrix local{};
    psx_rot_matrix_yxz(&CRYSTAL_ANGLES, &local);
    const psx_vector scale = {10240, 10240, 10240};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    if (n < CRYSTAL_FALL) {
        // Two frames a stage until the last: n = 5 gives stage 2, drawn from row 3, and stage 7
        // holds from n = 14 to 29.
        const int32_t stage = n > 15 ? 7 : n >> 1;
        limit_draw_model(&stage_model, reito_set, ROW_STAGE + stage, local, 128, &reito_cursor);
    } else {
        psx_matrix view{}, still{};
        psx_comp_matrix(fx_camera(), &local, &view);
        psx_rot_matrix_yxz(&CRYSTAL_ANGLES, &still);
        psx_set_far_color(0, 0, 0);
        psx_bind_texture(9, 4, render_object_get_batch(ROW_CRYSTAL_OPAQUE, reito_set));
        psx_bind_texture(9, 1, render_object_get_batch(ROW_CRYSTAL_ADDITIVE, reito_set));
        draw_shattered_model(&shatter, reito_offsets, REITO_TRIANGLES, &view, &still);
        // draw_shattered_model is not handed the cursor, so it is read back here for the next draw
        // to carry on from.
        reito_cursor = psx_get_prim_buffer();
    }
    if (fx_paused()) return;
    // The fall is shared state that every grown crystal advances. One crystal alone needs 80 / 4 =
    // 20 frames to let all its triangles go; several together need fewer, and a later target's
    // crystal can change over to a model that is already crumbling.
    if (n >= CRYSTAL_FALL) crust_fall_step(&fall, 4, 20);
    fx_draw_advance(s, CRYSTAL_LIFE);
}

// Two funnels turning against each other, swelling and shrinking as they sink; three
// swirls a frame.
void fx_reito_column(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    // n stays below 15, so the angle ends at 1792, short of the half turn at 2048, and the sine
    // does not go negative. The 8192 makes the width 2 instead of 0 at n = 0. At n = 8 the widths
    // peak at 16386 and 12290, about four and three times full size.
    const int32_t swell = psx_rsin(128 * n);
    const int32_t widths[2] = {(16384 * swell + 8192) >> 12, (12288 * swell + 8192) >> 12};
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector turn = {0, int16_t(i == 0 ? 256 * n : -256 * n), 0, 0};
        psx_matrix local{};
        psx_rot_matrix_yxz(&turn, &local);
        const psx_vector scale = {widths[i], 12288, widths[i]};
        psx_scale_matrix(&local, &scale);
        local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
        limit_draw_model(&column_model, reito_set, ROW_COLUMN, local, 32, &reito_cursor);
    }
    if (fx_paused()) return;
    // Starting 1400 above the point, the column passes it on the eighth move (8 * 190 = 1520). The
    // swirls are added after the move, so they appear at the new height.
    d.position.y = int16_t(d.position.y + 190);
    crust_add_swirls(&swirls, d.position, n);
    fx_draw_advance(s, COLUMN_LIFE);
}

void fx_reito_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    blast_timeline &t = fx_own<blast_timeline>();
    const int32_t n = s.word1;
    if (n == 0) {
        reito_aim.t[0] = t.start.x, reito_aim.t[1] = t.start.y, reito_aim.t[2] = t.start.z;
        // The launch aimed from the joint itself. Moving start 200 along the aim makes the glow
        // and shards begin in front of the joint. It must happen only once, or start would creep
        // forward every frame.
        t.start = plus(t.start, along_aim({0, 0, 200, 0}));
        add_piece(fx_reito_glow, t.start);
    }
    if (n <= SHARDS_LAST) {
        reito_aim.t[0] = t.start.x, reito_aim.t[1] = t.start.y, reito_aim.t[2] = t.start.z;
        const psx_svector step = {int16_t((t.point.x - t.start.x) / 8),
                                  int16_t((t.point.y - t.start.y) / 8),
                                  int16_t((t.point.z - t.start.z) / 8), 0};
        for (int32_t k = 0; k < 3; k++) {
            // 1365 is about a third of a 4096 turn, which sets the three shards in a triangle, and
            // 512 turns it by an eighth of a turn each frame: at n = 1 the angles are 512, 1877
            // and 3242. The ring is laid out in the aim's axes first and only then moved to start.
            const int32_t a = 512 * n + 1365 * k;
            const psx_svector ring = {int16_t(80 * psx_rcos(a) >> 12),
                                      int16_t(80 * psx_rsin(a) >> 12),
                                      int16_t(host_rand() % 100 - 50), 0};
            add_piece(fx_reito_shard, plus(along_aim(ring), t.start), step);
        }
    }
    if (n >= SPARKLES_FIRST && n <= SPARKLES_LAST)
        add_piece(fx_reito_sparkle, blast_scatter(t.point, 400));
    if (n == CRYSTAL_FRAME) {
        add_piece(fx_reito_crystal, t.point);
        add_piece(fx_reito_column, {t.point.x, int16_t(t.point.y - COLUMN_LIFT), t.point.z, 0});
        fx_actor_sound(CRYSTAL_SOUND, t.target, 0);
    }
    // With one target the crystal starts at frame 13, begins to fall 30 frames later, at about 43,
    // and has let go of its 80 triangles by about 63, just before the hit. Changing any of these
    // numbers can upset that order.
    if (n == HIT_FRAME) queue_hit_event(t.target);
    if (++s.word1 >= MAIN_LIFE) {
        // Every target's timeline asks for this when it ends, so with several targets the first
        // one starts the return and the later ones ask again.
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void fx_reito_launch(int16_t target, int16_t actor) {
    blast_timeline *t = blast_add_timeline(fx_reito_main, target, actor);
    if (!t) return;
    t->start = blast_joint_slot(actor, SOURCE_SLOT);
    limit_hit_point(target, &t->point);
    const psx_svector eighth = {int16_t((t->point.x - t->start.x) / 8),
                                int16_t((t->point.y - t->start.y) / 8),
                                int16_t((t->point.z - t->start.z) / 8), 0};
    look_matrix(&eighth, &reito_aim);
}

void begin_fx_reito(uint16_t mask, int32_t actor) {
    limit_for_each_target(mask, int16_t(actor), 4, fx_reito_launch);
    fx_actor_sound(OPEN_SOUND, actor, 0);
    crust_fall_order(&fall);
    stage_colour[0] = stage_colour[1] = 0;
    stage_colour[2] = 64;
    start_stage_dim(3072, 10);
}

} // namespace

void load_fx_reito(void) {
    fx_load_module(&reito_set, "SPECIAL/REITO");
}

int32_t start_fx_reito(uint16_t targets, int32_t actor) {
    // An earlier run leaves the working crystal crumbled, so it is restored before a new one is
    // drawn. As the model is shared, this also affects crystals still running from an earlier
    // start.
    crust_fall_restore(&fall);
    load_fx_reito();
    // The draws pass the cursor on from one to the next, so it must be set before the first task
    // draws.
    reito_cursor = psx_get_prim_buffer();
    begin_fx_reito(targets, actor);
    return 0;
}
