// One timeline a target drives every piece: the beams (which also throw the tip sprites),
// the flash, the sparks, the growing stone and the sinking column of swirls. The stone is
// drawn from the set's models while it grows and from the carried primitive crust once it
// bursts, each triangle about its own centre, moved by its fragment.
#include "effects/enemy/sekika.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/poly_parts.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// One start shares this state among its targets. The set is loaded first, then the fade and draw
// cursor are reset, then a timeline is launched for each target. The timeline only counts frames
// and adds tasks; the tasks draw, chaining their primitives through the one cursor, and count
// their own life in their slot's word1. Positions are copied into a task as it is added, so pieces
// do not follow an actor that moves later.
render_object *sekika_set;
int16_t sekika_fade;
psx_svector sekika_fragment_positions[SEKIKA_FRAGMENTS];
psx_svector sekika_fragment_velocities[SEKIKA_FRAGMENTS];
psx_matrix sekika_aim;

namespace {

#include "effects/enemy/sekika_crust.inc"

const uint8_t *const CRUST[SEKIKA_CRUST_STAGES] = {SEKIKA_STAGE_1, SEKIKA_STAGE_2, SEKIKA_STAGE_3,
                                                   SEKIKA_STAGE_4, SEKIKA_STAGE_5, SEKIKA_STAGE_6,
                                                   SEKIKA_STAGE_7, SEKIKA_STAGE_8};
// Taken from the arrays by name, since the pointers in CRUST no longer carry a size; both lists
// must keep the same stage order.
const size_t CRUST_SIZE[SEKIKA_CRUST_STAGES] = {
    sizeof SEKIKA_STAGE_1, sizeof SEKIKA_STAGE_2, sizeof SEKIKA_STAGE_3, sizeof SEKIKA_STAGE_4,
    sizeof SEKIKA_STAGE_5, sizeof SEKIKA_STAGE_6, sizeof SEKIKA_STAGE_7, sizeof SEKIKA_STAGE_8};

// Some rows are bases that a number is added to: the stone covers 3-10 by stage, the tip 11-12 by
// phase, the spark 13-15 by kind.
constexpr int32_t ROW_BEAM_ODD = 0, ROW_BEAM_EVEN = 1, ROW_FLASH = 2, ROW_STONE = 3, ROW_TIP = 11,
                  ROW_SPARK = 13, ROW_SWIRL = 16, ROW_CRUST_TEXTURE = 17;
constexpr int32_t SOURCE_SLOT = 9, COMMON_TEXTURE = 1;
constexpr int32_t OPEN_SOUND = 98, FLASH_SOUND = 392, STONE_SOUND = 316, HIT_SOUND = 393;
// Timeline frames. The stone is added at 55 and bursts at its own frame 30, which is how the hit
// falls at 85; move one of the three and the others must follow.
constexpr int32_t FLASH_FRAME = 45, SPARKS_LAST = 56, STONE_FRAME = 55, HIT_FRAME = 85,
                  MAIN_LAST = 99;
constexpr int32_t BEAM_LIFE = 32, FLASH_LIFE = 15, COLUMN_LIFE = 15, STONE_LIFE = 45,
                  STONE_BURST = 30;
constexpr int32_t COLUMN_LIFT = 1400, DEBRIS = 24;
const psx_vector STONE_SCALE = {10240, 10240, 10240};
const psx_svector STONE_ANGLES = {0, 0, 0, 0}; // the stone is never turned
const psx_svector FLASH_ANGLES = {-1024, 0, 0, 0};

void *sekika_cursor;
effect_sprite_draw tip_record = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
crust_swirl_kit swirls = {
    &sekika_set, &sekika_cursor, ROW_SWIRL, {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr}};
// One record serves every piece of debris, because draw_common_row refills its table, page and
// frame before each draw.
effect_sprite_draw debris_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw stone_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw beam_model = {nullptr, 0, 0, 0, 0, 0};
// The model, its size and the intensity are filled in by the stone on each frame of its burst.
prim_shatter_draw shatter = {nullptr, 0, 0x20, 128, 0x20};

// Laid over the slot's data words, so the pads hold the later fields at their word numbers. The
// length is a y scale in 4096ths, while the distance is in world units along the aim.
struct beam_task {
    psx_svector start; // 2-5
    int16_t pad[4];    // 6-9
    int16_t length;    // 10
    int16_t pad11;     // 11
    int16_t distance;  // 12
    int16_t index;     // 13
};
struct piece_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9
    int16_t pad[3];       // 10-12
    int16_t kind;         // 13: the tip's phase, the spark's kind
};
psx_svector plus(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x + b.x), int16_t(a.y + b.y), int16_t(a.z + b.z), 0};
}

// Gives null when no slot is to be had. The callers here ignore the result, so a piece that finds
// no slot is simply left out.
piece_task *add_piece(task_routine routine, const psx_svector &at, const psx_svector &velocity,
                      int16_t kind) {
    piece_task *p = fx_add<piece_task>(routine);
    if (p) {
        *p = {};
        p->position = at;
        p->velocity = velocity;
        p->kind = kind;
    }
    return p;
}

// A frame of a row without an image of its own, on common effect texture 1.
spt_record *draw_common_row(effect_sprite_draw &record, render_object *set, int32_t row,
                            const psx_svector &at, int32_t scale, uint16_t frame, void **cursor) {
    effect_matrix_at(&at, scale, 0);
    record.table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    record.page_batch = fx_world.common_texture(COMMON_TEXTURE);
    record.frame = frame;
    *cursor = draw_effect_sprite(&record, nullptr, 12, *cursor);
    return record.table;
}

// ---- the pieces

void fx_sekika_tip(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 9216, 0);
    const spt_record *table = limit_draw_sprite(&tip_record, sekika_set, ROW_TIP + (d.kind ? 1 : 0),
                                                s.word1, &sekika_cursor);
    // The draw comes before this test, so a paused tip stays on screen without advancing.
    if (fx_paused()) return;
    // Without its table the tip would wait for ever for a frame count.
    if (!table) return fx_end(s);
    // The count is raised before the comparison: a table of 5 frames shows 0-4, then the tip goes
    // on to its second row at frame 0, or ends if it was already there.
    if (++s.word1 < fx_sprite_frames(table)) return;
    if (d.kind == 0) {
        d.kind = 1;
        s.word1 = 0;
    } else {
        fx_end(s);
    }
}

// Flies in a straight line at constant speed, drawn before it is moved so that it first shows
// where it was added. The clamp keeps the row within the three spark rows.
void fx_sekika_spark(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 6144, 0);
    const spt_record *table =
        limit_draw_sprite(&spark_record, sekika_set, ROW_SPARK + std::clamp<int16_t>(d.kind, 0, 2),
                          s.word1, &sekika_cursor);
    if (fx_paused()) return;
    d.position = plus(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

void fx_sekika_debris(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    const spt_record *table = draw_common_row(debris_record, sekika_set, ROW_SWIRL, d.position,
                                              12288, uint16_t(s.word1), &sekika_cursor);
    if (fx_paused()) return;
    // The same figures as in move_fragments, so the debris and the crust's triangles drift alike.
    limit_drift(&d.position, &d.velocity.x, 4096, 20);
    fx_sprite_advance(s, table);
}

// Sinks 190 a frame, leaving three swirls a frame on a ring that opens to 800.
void fx_sekika_column(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    // Larger y is lower. The column starts 1400 above the target's point and passes it on the
    // eighth step, 8 * 190 = 1520.
    d.position.y = int16_t(d.position.y + 190);
    crust_add_swirls(&swirls, d.position, s.word1);
    fx_draw_advance(s, COLUMN_LIFE);
}

// A bloom facing the camera, growing from half size by 600/4096 a frame as it fades.
void fx_sekika_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    // The camera must be loaded before psx_rot_trans, which uses it to bring the point into view
    // space. The matrix loaded further down then holds only scale, a quarter turn and that point,
    // with none of the camera's rotation, and this is what keeps the bloom facing the viewer.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_vector at{};
    int32_t flag = 0;
    psx_rot_trans(&d.position, &at, &flag);
    // 4096 is full size: 2048 at frame 0, 4448 at frame 4.
    const int16_t k = int16_t(600 * n + 2048);
    psx_matrix m{}, turn{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = k;
    psx_rot_matrix_yxz(&FLASH_ANGLES, &turn);
    psx_mul_matrix(&m, &turn);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    flash_model.model = static_cast<rsd_resource *>(render_object_get_model(ROW_FLASH, sekika_set));
    flash_model.fade = int16_t(256 * n);
    sekika_cursor = draw_effect_model(&flash_model, nullptr, 12, sekika_cursor);
    fx_draw_advance(s, FLASH_LIFE);
}

void move_fragments(void) {
    for (int32_t i = 0; i < SEKIKA_FRAGMENTS; i++)
        limit_drift(&sekika_fragment_positions[i], &sekika_fragment_velocities[i].x, 4096, 20);
}

// Up to frame 29 the stone is a model of the set; from frame 30 it is the carried crust, drawn
// triangle by triangle under the same placement and scale of 2.5.
void fx_sekika_stone(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    psx_matrix local{};
    psx_rot_matrix_yxz(&STONE_ANGLES, &local);
    psx_scale_matrix(&local, &STONE_SCALE);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    if (n < STONE_BURST) {
        // Two frames a stage: frames 0-1 give stage 0, 14-15 stage 7. Without the cap frame 16
        // would give 8, and row 3 + 8 is already the tip's.
        const int32_t stage = n > 15 ? 7 : n >> 1;
        limit_draw_model(&stone_model, sekika_set, ROW_STONE + stage, local, 128, &sekika_cursor);
    } else {
        psx_matrix view{}, spin{};
        psx_comp_matrix(fx_camera(), &local, &view);
        psx_rot_matrix_yxz(&STONE_ANGLES, &spin);
        // A sixteenth of a turn a frame, applied on top of the unturned matrix made just before,
        // which has to be there first.
        psx_rot_matrix_x((n - STONE_BURST) * 256, &spin);
        // Only the full crust bursts, whatever stage a later target's stone has reached.
        shatter.model = sekika_crust(SEKIKA_CRUST_STAGES - 1, &shatter.size);
        // Starts at 128 on frame 30, the level the whole stone was drawn with, so the change of
        // model makes no jump; then 8 darker a frame, 88 at frame 35.
        shatter.intensity = int16_t(368 - 8 * n);
        psx_bind_texture(9, 4, render_object_get_batch(ROW_CRUST_TEXTURE, sekika_set));
        draw_shattered_model(&shatter, sekika_fragment_positions, SEKIKA_FRAGMENTS, &view, &spin);
        // draw_shattered_model is not handed the cursor, so it is read back here for the draws
        // that follow.
        sekika_cursor = psx_get_prim_buffer();
    }
    // Must stay ahead of the debris: a paused stone keeps its frame number, and at frame 30 it
    // would add another 24 pieces on every paused frame.
    if (fx_paused()) return;
    if (n == STONE_BURST)
        for (int32_t i = 0; i < DEBRIS; i++) {
            // A random heading and a level speed of 0-399, with up to 399 upward, which is
            // negative y. Heading 0 and speed 300 give x 300, z 0.
            const int32_t t = host_rand() % 4096, r = host_rand() % 400;
            const int16_t up = int16_t(-(host_rand() % 400));
            add_piece(fx_sekika_debris, d.position,
                      {int16_t(psx_rcos(t) * r >> 12), up, int16_t(psx_rsin(t) * r >> 12), 0}, 0);
        }
    // Moved after the draw, so the first stone to burst shows its triangles still in place on that
    // frame.
    if (n >= STONE_BURST) move_fragments();
    fx_draw_advance(s, STONE_LIFE);
}

// s is -1 for beams 0 and 1, +1 for 2 and 3: the pairs sway opposite ways.
void beam_sway(int32_t n, int32_t index, psx_svector *angles) {
    const int32_t side = index < 2 ? -1 : 1;
    // Angles have 4096 to a turn. The x sway peaks at 102, about 9 degrees, and repeats every 16
    // frames; the y sway peaks at 128, about 11 degrees, and takes the beam's whole 32 frames.
    // Beam 0 at frame 4 has x -102 and y -90.
    angles->x = int16_t(side * (psx_rsin(256 * n) / 40));
    angles->y = int16_t(side * (psx_rsin(128 * n) >> 5));
    angles->z = 0;
}

void fx_sekika_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_task &d = fx_own<beam_task>();
    const int32_t n = s.word1;
    const bool odd = d.index & 1;
    psx_svector sway{};
    beam_sway(n, d.index, &sway);
    // The model is long in y, the axis that is stretched, but the aim runs along z; the extra
    // quarter turn lays one on the other. The tip below uses the sway without it, as its reach is
    // already along z.
    const psx_svector tilted = {int16_t(sway.x - 1024), sway.y, 0, 0};
    psx_matrix r{}, local{};
    psx_rot_matrix_yxz(&tilted, &r);
    psx_mul_matrix0(&sekika_aim, &r, &local);
    const psx_vector stretch = {12288, d.length, 12288};
    psx_scale_matrix(&local, &stretch);
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    // A larger value is darker. One target's four beams bring the shared count to 4 * 8 = 32,
    // which gives 3072 for even beams and 3328 for odd ones.
    const int16_t fade = int16_t(4096 - sekika_fade * (odd ? 24 : 32));
    limit_draw_model(&beam_model, sekika_set, odd ? ROW_BEAM_ODD : ROW_BEAM_EVEN, local, fade,
                     &sekika_cursor);
    if (fx_paused()) return;
    // Only beams 0 and 2 throw tips, one a frame each, at the swaying far end: the distance along
    // z, turned by sway and aim, then added to the start.
    if (!odd) {
        psx_matrix turn{}, along{};
        psx_rot_matrix_yxz(&sway, &turn);
        psx_mul_matrix0(&sekika_aim, &turn, &along);
        const psx_svector reach = {0, 0, d.distance, 0};
        psx_svector tip{};
        psx_apply_matrix_sv(&along, &reach, &tip);
        add_piece(fx_sekika_tip, plus(d.start, tip), {0, 0, 0, 0}, 0);
    }
    // Each beam changes the shared count by itself, so the rate depends on how many are running.
    if (n < 8) sekika_fade++;
    if (n > 24) sekika_fade--;
    fx_draw_advance(s, BEAM_LIFE);
}

void add_spark(const psx_svector &target) {
    // Offsets run from -600 to 599 on each axis, scattering the sparks through a cube about the
    // point.
    const int16_t x = int16_t(target.x + host_rand() % 1200 - 600);
    const int16_t y = int16_t(target.y + host_rand() % 1200 - 600);
    const int16_t z = int16_t(target.z + host_rand() % 1200 - 600);
    const int16_t kind = int16_t(host_rand() % 3);
    const int32_t l = host_rand() % 4096;
    const psx_svector turn = {0, int16_t(host_rand() % 4096), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    // A speed of 60 at a random angle in the x-y plane; the random turn about y then swings that
    // plane round, so sparks leave in all directions. Angle 1024 gives (0, 60, 0), which the turn
    // leaves as it is.
    const psx_svector speed = {int16_t(60 * psx_rcos(l) >> 12), int16_t(60 * psx_rsin(l) >> 12), 0,
                               0};
    psx_svector velocity{};
    psx_apply_matrix_sv(&m, &speed, &velocity);
    add_piece(fx_sekika_spark, {x, y, z, 0}, velocity, kind);
}

void fx_sekika_main(int32_t) {
    // Nothing below may run while held: the frame number stands still, and the equality tests
    // would fire again on each held frame.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &t = fx_own<blast_timeline>();
    const int32_t n = s.word1;
    if (n == 0) {
        // Differences of 16-bit coordinates can reach 65535, whose squares overflow 32 bits, hence
        // the wide sums.
        const int64_t dx = t.point.x - t.start.x, dy = t.point.y - t.start.y,
                      dz = t.point.z - t.start.z;
        // With the sum capped at INT32_MAX the root is at most 46340, so the product with 5376
        // below still fits 32 bits. A distance of 2800 gives a stretch of 5376, about 1.31 times
        // the model's length.
        const int32_t distance =
            psx_sqrt(int32_t(std::min<int64_t>(dx * dx + dy * dy + dz * dz, INT32_MAX)));
        // The beams differ only in index: its low bit picks the row, the fade and whether tips are
        // thrown, and 0-1 against 2-3 picks the side of the sway.
        for (int16_t i = 0; i < 4; i++)
            if (beam_task *b = fx_add<beam_task>(fx_sekika_beam)) {
                *b = {};
                b->start = t.start;
                // The stretch and reach are slot words: a target past their range is
                // reached as far as they go.
                b->length = int16_t(std::min(distance * 5376 / 2800, 32767));
                b->distance = int16_t(std::min(distance, 32767));
                b->index = i;
            }
    }
    if (n == FLASH_FRAME) {
        add_piece(fx_sekika_flash, t.point, {0, 0, 0, 0}, 0);
        fx_actor_sound(FLASH_SOUND, t.target, 0);
    }
    // Both ends count, so a target gets twelve sparks, one a frame.
    if (n >= FLASH_FRAME && n <= SPARKS_LAST) add_spark(t.point);
    if (n == STONE_FRAME) {
        add_piece(fx_sekika_stone, t.point, {0, 0, 0, 0}, 0);
        add_piece(fx_sekika_column, {t.point.x, int16_t(t.point.y - COLUMN_LIFT), t.point.z, 0},
                  {0, 0, 0, 0}, 0);
        fx_actor_sound(STONE_SOUND, t.target, 0);
    }
    if (n == HIT_FRAME) {
        queue_hit_event(t.target);
        fx_actor_sound(HIT_SOUND, t.target, 0);
    }
    // Frame 99 is the last one played. Each timeline then asks for the stage's light back, undoing
    // the dim to 4096 made at the start.
    if (++s.word1 > MAIN_LAST) {
        fx_end(s);
        start_stage_dim(0, 10);
    }
}

void fx_sekika_launch(int16_t target, int16_t actor) {
    blast_timeline *t = blast_add_timeline(fx_sekika_main, target, actor);
    if (!t) return;
    t->start = blast_joint_slot(actor, SOURCE_SLOT);
    limit_hit_point(target, &t->point);
    const psx_svector aim = {int16_t(t->point.x - t->start.x), int16_t(t->point.y - t->start.y),
                             int16_t(t->point.z - t->start.z), 0};
    look_matrix(&aim, &sekika_aim);
    fx_actor_sound(OPEN_SOUND, actor, 0);
}

// Zero positions make the crust begin whole, clearing what an earlier burst left. Speeds are 0-179
// outward at a random heading and 100-199 upward.
void fx_sekika_init_fragments(void) {
    for (int32_t i = 0; i < SEKIKA_FRAGMENTS; i++) {
        sekika_fragment_positions[i] = {0, 0, 0, 0};
        const int32_t s = host_rand() % 180, t = host_rand() % 4096;
        const int16_t up = int16_t(-(host_rand() % 100) - 100);
        sekika_fragment_velocities[i] = {int16_t(s * psx_rcos(t) >> 12), up,
                                         int16_t(s * psx_rsin(t) >> 12), 0};
    }
}

void begin_fx_sekika(uint16_t mask, int32_t actor) {
    limit_for_each_target(mask, int16_t(actor), 4, fx_sekika_launch);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 10);
    fx_actor_sound(OPEN_SOUND, actor, 64);
    // Can come after the launches because the fragments are not read until a stone reaches its
    // burst.
    fx_sekika_init_fragments();
}

} // namespace

namespace {

// The radius is fixed when the swirl is added; only the angle and the centre's height change
// afterwards.
struct swirl_task {
    psx_svector centre; // 2-5
    int16_t pad[5];     // 6-10
    int16_t angle;      // 11
    int16_t radius;     // 12
};

void fx_crust_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_task &d = slot_data<swirl_task>(s);
    // The slot holds a bare pointer, so a kit must outlive its swirls; the one used here has
    // static storage.
    crust_swirl_kit &k = *static_cast<crust_swirl_kit *>(s.pointer[0]);
    const psx_svector at = {int16_t(d.centre.x + (psx_rcos(d.angle) * d.radius >> 12)), d.centre.y,
                            int16_t(d.centre.z + (psx_rsin(d.angle) * d.radius >> 12)), 0};
    const spt_record *table =
        draw_common_row(k.record, *k.set, k.row, at, 8192, uint16_t(s.word1), k.cursor);
    if (fx_paused()) return;
    d.centre.y = int16_t(d.centre.y - 50);
    d.angle = int16_t(d.angle + 256);
    fx_sprite_advance(s, table);
}

// The level byte of textured triangle i of a model whose triangles start at `at`.
uint8_t &level_of(uint8_t *model, size_t at, int32_t i) {
    // Triangle records are 16 bytes with the level at byte 6: triangle 2 of a block at 100 is byte
    // 138. The reference writes straight into the model and the index is not checked, so callers
    // keep it below the parsed triangle count.
    return model[at + size_t(i) * 16 + 6];
}

} // namespace

void crust_add_swirls(crust_swirl_kit *kit, const psx_svector &at, int32_t n) {
    // The sine reaches its peak at frame 8: frame 0 gives 0, frame 4 gives 565, frame 8 gives 800.
    // The three swirls of a frame share the radius.
    const int16_t radius = int16_t((800 * psx_rsin(128 * n) + 400) >> 12);
    for (int32_t i = 0; i < 3; i++) {
        task_slot *s = fx_add_task(fx_crust_swirl);
        if (!s) continue;
        swirl_task &w = slot_data<swirl_task>(*s);
        w.centre = at;
        w.angle = int16_t(host_rand() % 4096);
        w.radius = radius;
        s->pointer[0] = kit;
    }
}

// Offsets, flags and order are left alone. crust_fall_order resets those and reads the working
// copy, so it belongs after this call and before the first step.
void crust_fall_restore(crust_fall *fall) {
    prim_model_restore(fall->working, fall->working_size, fall->pristine, fall->pristine_size);
    fall->index = 0;
}

void crust_fall_order(crust_fall *fall) {
    prim_model_view v{};
    // A model that does not parse gives 0: the sort is skipped, leaving list order and cleared
    // flags. The minimum keeps the arrays from being overrun when the model has more triangles
    // than they hold.
    const int32_t n = prim_model_parse(fall->working, fall->working_size, &v)
                          ? std::min<int32_t>(v.textured, fall->count)
                          : 0;
    for (int32_t i = 0; i < fall->count; i++) {
        fall->offsets[i] = {0, 0, 0, 0};
        fall->flags[i] = 0;
        fall->order[i] = int16_t(i);
    }
    // The lowest point of each: its first vertex's y (a vertex outside the block counts
    // as the highest, so that such a triangle falls last).
    auto low = [&](int32_t t) {
        const uint8_t *rec = v.triangles + size_t(t) * 16;
        // The record opens with a little-endian byte offset into 8-byte vertices, y being at byte
        // 2 of a vertex. Bytes 16 and 0 mean the third vertex.
        const int32_t at = int16_t(rec[0] | rec[1] << 8);
        if (at < 0 || size_t(at) + 8 > v.vertex_bytes) return INT32_MIN;
        return int32_t(int16_t(v.vertices[at + 2] | v.vertices[at + 3] << 8));
    };
    for (int32_t k = 0; k < n; k++) {
        int32_t best = -1, best_y = 0;
        for (int32_t t = 0; t < n; t++) {
            if (fall->flags[t]) continue;
            const int32_t y = low(t);
            // The test for no choice yet lets a triangle at INT32_MIN be taken when nothing better
            // is left, so best is always valid after the pass. The strict comparison keeps list
            // order on a tie: heights 10, 40, 40 give the order 1, 2, 0.
            if (best < 0 || y > best_y) best = t, best_y = y;
        }
        fall->order[k] = int16_t(best);
        fall->flags[best] = 1;
    }
    // During the sort a flag meant already taken; crust_fall_step reads it as falling, so the
    // marks must go.
    for (int32_t i = 0; i < fall->count; i++)
        fall->flags[i] = 0;
}

void crust_fall_step(crust_fall *fall, int32_t per_frame, int32_t drop) {
    prim_model_view v{};
    if (!prim_model_parse(fall->working, fall->working_size, &v)) return;
    const int32_t n = std::min<int32_t>(v.textured, fall->count);
    // With 5 triangles and 2 a frame the index goes 2, 4, 5 and stays there. Triangles flagged now
    // also drop in the loop below on this same frame.
    for (int32_t i = 0; i < per_frame && fall->index < n; i++)
        fall->flags[fall->order[fall->index++]] = 1;
    const size_t at = size_t(v.triangles - fall->working);
    for (int32_t t = 0; t < n; t++) {
        if (!fall->flags[t]) continue;
        fall->offsets[t].y = int16_t(fall->offsets[t].y + drop);
        uint8_t &level = level_of(fall->working, at, t);
        // The test stops the byte from wrapping round to bright: 40 goes to 24, 8, then 0.
        level = uint8_t(level > 16 ? level - 16 : 0);
    }
}

const uint8_t *sekika_crust(int32_t k, size_t *size) {
    // A stage out of range gives the nearest one, so the result and the size are always set.
    k = std::clamp(k, 0, SEKIKA_CRUST_STAGES - 1);
    *size = CRUST_SIZE[k];
    return CRUST[k];
}

void load_fx_sekika(void) {
    fx_load_module(&sekika_set, "SPECIAL/SEKIKA");
}

int32_t start_fx_sekika(uint16_t targets, int32_t actor) {
    load_fx_sekika();
    // Begins the count afresh, so that nothing left from an earlier start alters the beams'
    // brightness.
    sekika_fade = 0;
    sekika_cursor = psx_get_prim_buffer();
    begin_fx_sekika(targets, actor);
    return 0;
}
