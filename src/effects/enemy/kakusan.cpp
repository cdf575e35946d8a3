// One timeline for all targets. The beams, the ray and the core stand at the attacker's
// joint, turned by the one aim toward the targets' average hit point; the glow lies flat
// on the ground under the joint; the sparks face the camera at the targets.
#include "effects/enemy/kakusan.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hado.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *kakusan_set;
int16_t kakusan_core_count, kakusan_glow_count;

namespace {

// Row 8 is in use too: a beam draws from ROW_BEAM plus its sheet, 7 or 8.
constexpr int32_t ROW_CORE_SPRITE = 4, ROW_GLOW = 5, ROW_RAY = 6, ROW_BEAM = 7, ROW_SPARK = 9;
constexpr int32_t SOURCE_SLOT = 9, BEAMS = 20;
constexpr int32_t OPEN_SOUND = 305, HIT_SOUND = 149, HIT_MARK = 58;
constexpr int16_t SPARKS_LAST = 38, HIT_FRAME = 40, LAST_FRAME = 49;
constexpr int16_t PIECE_LIFE = 40, BEAM_FULL = 31, FADE_FROM = 33;

// Beam frames by sheet; the last four loop.
const uint16_t SEQUENCE_0[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11, 12, 13, 14, 15, 16, 13, 14, 15, 16};
const uint16_t SEQUENCE_1[12] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};
const uint16_t *const SEQUENCES[2] = {SEQUENCE_0, SEQUENCE_1};
// Must match the arrays above: both the clamp and the loop in fx_kakusan_beam rely on these sizes.
const int16_t SEQUENCE_SIZES[2] = {20, 12};

// One set of values for the whole effect, written by begin_fx_kakusan before the timeline is added
// and read by the pieces while they run. A further start replaces them for pieces that are still
// alive.
uint16_t kakusan_mask;
psx_svector kakusan_aim_point;
psx_matrix kakusan_aim;
int16_t kakusan_distance;
void *kakusan_cursor;
effect_sprite_draw beam_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw ray_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw core_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw core_model = {nullptr, 0, 0, 0, 0, 0};

// Words 2-4 the start (or a piece's position), 6-8 angles, 10 the beam's place in its
// sequence, 11 its sheet, 12 its length.
struct kakusan_data {
    psx_svector start;
    psx_svector angles;
    int16_t index;
    int16_t sheet;
    int16_t length;
};

// Returns null when no task can be had, so callers test the result before filling in more. The
// slot is cleared first, since the ray, core and sparks set nothing but the position.
kakusan_data *add_piece(task_routine routine, const psx_svector &at) {
    kakusan_data *p = fx_add<kakusan_data>(routine);
    if (p) {
        *p = {};
        p->start = at;
    }
    return p;
}

void set_grey(effect_sprite_draw &record, int32_t c) {
    // Clamped before the cast, so a value outside 0-255 saturates and does not wrap to an
    // unrelated brightness.
    record.r = record.g = record.b = uint8_t(std::clamp(c, 0, 255));
}

// The aim turned by the piece's own angles (X, Y, Z order), scaled and at the start,
// made current under the camera.
void aimed_current(const psx_svector &angles, const psx_vector &scale, const psx_svector &at) {
    psx_matrix turn{}, local{}, work{};
    psx_rot_matrix(&angles, &turn);
    // The piece's own angles act first and the aim second, so the same spread of angles fans out
    // around whatever line the aim gives.
    psx_mul_matrix0(&kakusan_aim, &turn, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    fx_local_current(&local, &work);
}

void fx_kakusan_beam(int32_t) {
    task_slot &s = fx_running_slot();
    kakusan_data &d = fx_own<kakusan_data>();
    const int32_t n = s.word1;
    const int32_t sheet = d.sheet & 1;
    aimed_current(d.angles, {12288, d.length, 12288}, d.start);
    // Full grey is 16 * 8 = 128, and frame 32 still gives it through 40 - 32. From there it loses
    // 16 a frame: 112 in frame 33, 16 in frame 39, the last one.
    set_grey(beam_sprite, 16 * (n <= BEAM_FULL ? 8 : 40 - n));
    const int32_t index = std::clamp<int32_t>(d.index, 0, SEQUENCE_SIZES[sheet] - 1);
    limit_draw_sprite(&beam_sprite, kakusan_set, ROW_BEAM + sheet, SEQUENCES[sheet][index],
                      &kakusan_cursor);
    if (fx_paused()) return;
    // Stepping back 4 from the end repeats the last four entries. On sheet 0 index 20 becomes 16,
    // on sheet 1 index 12 becomes 8, where the pictures 5 to 8 start again.
    if (++d.index >= SEQUENCE_SIZES[sheet]) d.index = int16_t(d.index - 4);
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_kakusan_ray(int32_t) {
    task_slot &s = fx_running_slot();
    const kakusan_data &d = fx_own<kakusan_data>();
    // A quarter turn about Y, then a stretch along X in proportion to the distance: 2000 units
    // give 4096, which is 1.0, and 4000 give 8192. The other two axes stay at 4.0.
    aimed_current({0, -1024, 0, 0}, {kakusan_distance * 4096 / 2000, 16384, 16384}, d.start);
    fx_sprite_advance(
        s, limit_draw_sprite(&ray_sprite, kakusan_set, ROW_RAY, s.word1, &kakusan_cursor));
}

void fx_kakusan_core(int32_t) {
    task_slot &s = fx_running_slot();
    const kakusan_data &d = fx_own<kakusan_data>();
    const int32_t n = s.word1;
    psx_matrix local{};
    local.m[0][0] = local.m[1][1] = local.m[2][2] = 2048;
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    // The model cycles through entries 0-3 and the sprite below through two pictures. Both take
    // their strength from the one count, so they fade together.
    limit_draw_model(&core_model, kakusan_set, n & 3, local, int16_t(16 * kakusan_core_count),
                     &kakusan_cursor);
    // The sprite needs a matrix of its own, facing the camera at twice the size, where the model
    // used half size.
    effect_matrix_at(&d.start, 8192, 0);
    set_grey(core_sprite, 16 * kakusan_core_count);
    limit_draw_sprite(&core_sprite, kakusan_set, ROW_CORE_SPRITE, n & 1, &kakusan_cursor);
    if (fx_paused()) return;
    // Lowered after drawing, so frame 33 still shows 8, frame 34 shows 7 and frame 39, the last,
    // shows 2. The count is global and is not restored here; the next start does that.
    if (n >= FADE_FROM && kakusan_core_count > 0) kakusan_core_count--;
    fx_draw_advance(s, PIECE_LIFE);
}

// Flat on the ground: the camera's rotation applied, not turned to face it.
void fx_kakusan_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const kakusan_data &d = fx_own<kakusan_data>();
    const int32_t n = s.word1;
    psx_matrix turn{}, work{};
    psx_rot_matrix_yxz(&d.angles, &turn);
    fx_turned_current(&turn, 8192, &d.start, &work);
    set_grey(glow_sprite, 16 * kakusan_glow_count);
    limit_draw_sprite(&glow_sprite, kakusan_set, ROW_GLOW, n % 3, &kakusan_cursor);
    if (fx_paused()) return;
    // Same timing as the core's count but a separate variable, since each task lowers its own once
    // a frame.
    if (n >= FADE_FROM && kakusan_glow_count > 0) kakusan_glow_count--;
    fx_draw_advance(s, PIECE_LIFE);
}

void fx_kakusan_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const kakusan_data &d = fx_own<kakusan_data>();
    effect_matrix_at(&d.start, 8192, 0);
    fx_sprite_advance(
        s, limit_draw_sprite(&spark_sprite, kakusan_set, ROW_SPARK, s.word1, &kakusan_cursor));
}

void launch_pieces(const psx_svector &start) {
    // The slot holds the length in 16 bits. A distance of 2000 gives 6144, or 1.5; from 10667 on
    // the product would pass 32767 and is capped.
    const int16_t length = int16_t(std::min<int32_t>(kakusan_distance * 6144 / 2000, 32767));
    for (int32_t k = 0; k < BEAMS; k++) {
        // With 4096 units to a turn, X spreads from -256 to 255 and Y from 768 to 1279, around a
        // quarter turn. The numbers are drawn before the task is asked for, so a beam that gets
        // none uses up as many as one that does.
        const int16_t ax = int16_t((host_rand() & 511) - 256);
        const int16_t ay = int16_t((host_rand() & 511) + 768);
        // Starting somewhere in the first eight entries keeps the beams from flickering in step.
        const int16_t index = int16_t(host_rand() & 7);
        if (kakusan_data *b = add_piece(fx_kakusan_beam, start)) {
            b->angles = {ax, ay, 1024, 0};
            b->index = index;
            b->sheet = int16_t(k & 1);
            b->length = length;
        }
    }
    add_piece(fx_kakusan_ray, start);
    add_piece(fx_kakusan_core, start);
    // The heading toward the aim point on the ground plane, 0 along +Z; height plays no part in
    // it.
    const int16_t h =
        int16_t(psx_ratan2(kakusan_aim_point.x - start.x, kakusan_aim_point.z - start.z));
    if (kakusan_data *g = add_piece(fx_kakusan_glow, {start.x, 0, start.z, 0}))
        g->angles = {1024, h, 0, 0};
}

void fx_kakusan_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const kakusan_data &d = fx_own<kakusan_data>();
    const int16_t n = s.word1;
    if (n == 0) launch_pieces(d.start);
    // Even frames 0 to 38 make 20 rounds. The hit point is asked for again in each round, so the
    // sparks keep up with a target that moves.
    if (n <= SPARKS_LAST && n % 2 == 0)
        for (int32_t a = 0; a < 10; a++) {
            // Bits 0-9 of the mask stand for actors 0-9.
            if (!(kakusan_mask >> a & 1)) continue;
            psx_svector joint{};
            limit_hit_point(a, &joint);
            add_piece(fx_kakusan_spark, blast_scatter(joint, 700));
        }
    if (n == HIT_FRAME) {
        for (int32_t a = 0; a < 10; a++) {
            if (!(kakusan_mask >> a & 1)) continue;
            show_hit_mark_at_actor(a, HIT_MARK, 4096);
            queue_hit_event(int16_t(a));
        }
        fx_actor_sound(HIT_SOUND, -1, 64);
    }
    s.word1++;
    if (n == LAST_FRAME) {
        // Takes back the dimming to 3072 that begin_fx_kakusan started, over 20 frames.
        start_stage_dim(0, 20);
        fx_end(s);
    }
}

void begin_fx_kakusan(uint16_t mask, int32_t actor) {
    load_fx_kakusan();
    // The aim is the targets' average: without a target there is nothing to aim at.
    if (!fx_has_targets(mask)) return;
    kakusan_mask = mask;
    const psx_svector start = blast_joint_slot(actor, SOURCE_SLOT);
    targets_joint_average(mask, &kakusan_aim_point);
    const psx_svector dir = {int16_t(kakusan_aim_point.x - start.x),
                             int16_t(kakusan_aim_point.y - start.y),
                             int16_t(kakusan_aim_point.z - start.z), 0};
    look_matrix(&dir, &kakusan_aim);
    // Only the two end points are filled in; the rest of the record stays zero for shot_distance.
    shot_data line{};
    line.start = start;
    line.point = kakusan_aim_point;
    kakusan_distance = shot_distance(line);
    if (kakusan_data *m = fx_add<kakusan_data>(fx_kakusan_main)) {
        *m = {};
        m->start = start;
    } else {
        // Without the timeline nothing would reach frame 40, so every target is struck here and no
        // hit is lost.
        for (int32_t a = 0; a < 10; a++)
            if (mask >> a & 1) limit_strike_now(a);
    }
    fx_actor_sound(OPEN_SOUND, actor, 0);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3072, 10);
}

} // namespace

void load_fx_kakusan(void) {
    fx_load_module(&kakusan_set, "SPECIAL/KAKUSAN");
}

int32_t start_fx_kakusan(uint16_t targets, int32_t actor) {
    // The last run's fade leaves both counts lowered, so they go back to 8 before any piece can
    // draw.
    kakusan_glow_count = kakusan_core_count = 8;
    begin_fx_kakusan(targets, actor);
    return 0;
}
