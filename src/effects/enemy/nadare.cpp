// One timeline for all targets. The mounds share one working model, its fall offsets and
// its fall order, so every mound crumbles alike; the collapse task drives the fall.
#include "effects/enemy/nadare.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/sekika.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/poly_parts.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {
#include "effects/enemy/nadare_mound.inc"
} // namespace

render_object *nadare_set;
// Either 1 or -1. It multiplies the body's start, speed, slowing and turn and the puffs' drift, so
// one sign mirrors the whole sweep along z.
int16_t nadare_side = 1;
psx_vector nadare_body_scale;
// The working copy that is drawn and crumbled, the same size as NADARE_MOUND, which stays const as
// the source to restore from.
uint8_t nadare_mound[sizeof NADARE_MOUND];
const size_t nadare_mound_size = sizeof NADARE_MOUND;
psx_svector nadare_offsets[NADARE_TRIANGLES];
int16_t nadare_order[NADARE_TRIANGLES];

namespace {

constexpr int32_t ROW_BODY = 0, ROW_BODY_FADING = 1, ROW_PUFF = 2, ROW_HIT = 3, ROW_SMOKE = 4,
                  ROW_MOUND_OPAQUE = 5, ROW_MOUND_ADDITIVE = 6;
constexpr int32_t SOURCE_SLOT = 9, COMMON_TEXTURE = 1;
constexpr int32_t OPEN_SOUND = 395, MOUND_SOUND = 393, COLLAPSE_SOUND = 394;
constexpr int32_t MOUND_FRAME = 40, HITS_FIRST = 87, HITS_LAST = 93, HIT_FRAME = 90,
                  MAIN_LIFE = 100;
constexpr int32_t BODY_LIFE = 50, MOUND_LIFE = 60, COLLAPSE_LIFE = 60, FALL_FROM = 30;
const psx_vector MOUND_SCALE = {5120, 5120, 5120};
const psx_svector MOUND_ANGLES = {0, 0, 0, 0}; // the mound is never turned

int16_t fall_flags[NADARE_TRIANGLES];
// Ties the working copy, its source, the offsets, the flags and the order together for the
// crust_fall routines. The sizes must match the arrays they describe.
crust_fall fall = {nadare_mound,        sizeof nadare_mound, NADARE_MOUND,
                   sizeof NADARE_MOUND, nadare_offsets,      fall_flags,
                   nadare_order,        NADARE_TRIANGLES,    0};
// Kept for the timeline, which needs the targets again at the mounds, the hit sprites and the
// strike, long after the start has returned.
uint16_t nadare_mask;
void *nadare_cursor;
effect_sprite_draw puff_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw hit_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw body_model = {nullptr, 0, 0, 0, 0, 0};
prim_shatter_draw shatter = {nadare_mound, sizeof nadare_mound,
                             PRIM_SHATTER_OWN_LEVEL | PRIM_SHATTER_SEMI | 0x20, 128, 0x20};

// One layout serves all pieces, but z_speed is used by the body alone.
struct piece_task {
    psx_svector position; // 2-5
    int16_t pad[2];       // 6-7
    int16_t z_speed;      // 8: the body's
};

piece_task *add_piece(task_routine routine, const psx_svector &at) {
    piece_task *p = fx_add<piece_task>(routine);
    if (p) {
        *p = {};
        p->position = at;
    }
    return p;
}

psx_svector hit_joint(int32_t target) {
    psx_svector at{};
    limit_hit_point(target, &at);
    return at;
}

void fx_nadare_puff(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 12288, 0);
    const spt_record *table =
        limit_draw_sprite(&puff_record, nadare_set, ROW_PUFF, s.word1, &nadare_cursor);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 100);
    // The puffs drift the way the avalanche sweeps, 900 a frame, while rising 100.
    d.position.z = int16_t(d.position.z + 900 * nadare_side);
    fx_sprite_advance(s, table);
}

void fx_nadare_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 6144, 0);
    const spt_record *table =
        limit_draw_sprite(&hit_record, nadare_set, ROW_HIT, s.word1, &nadare_cursor);
    fx_sprite_advance(s, table);
}

void fx_nadare_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    effect_matrix_at(&d.position, 8192, 0);
    // The row's table is paired with the common texture, so the record is filled here by hand
    // instead of through limit_draw_sprite.
    smoke_record.table = static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, nadare_set));
    smoke_record.page_batch = fx_world.common_texture(COMMON_TEXTURE);
    smoke_record.frame = uint16_t(s.word1);
    nadare_cursor = draw_effect_sprite(&smoke_record, nullptr, 12, nadare_cursor);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y + 80);
    fx_sprite_advance(s, smoke_record.table);
}

// The avalanche: flat at first, rising and widening as it sweeps along z, slowing.
void fx_nadare_body(int32_t) {
    task_slot &s = fx_running_slot();
    piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    // A quarter turn whose sign follows the sweep, so the model faces the way it travels.
    const psx_svector turn = {0, int16_t(-1024 * nadare_side), 0, 0};
    psx_matrix local{};
    psx_rot_matrix_yxz(&turn, &local);
    psx_scale_matrix(&local, &nadare_body_scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    // Frame 42 still gives 8 * 16 = 128, so the fading row takes over at frame 43 with 112 and
    // ends with 16 at frame 49.
    const int16_t level = int16_t(n > 41 ? (50 - n) * 16 : 128);
    limit_draw_model(&body_model, nadare_set, level == 128 ? ROW_BODY : ROW_BODY_FADING, local,
                     level, &nadare_cursor);
    if (fx_paused()) return;
    // Applied after the draw, so frame 0 shows the starting scale with y at 0. By frame 49 x has
    // grown from 8192 to 22892 and y to 19600; z is left alone.
    nadare_body_scale.x += 300;
    nadare_body_scale.y += 400;
    // Six puffs a frame for 15 frames, spread over x from -8192 to 8191 at the z the body was just
    // drawn at, hence before the step below.
    if (n < 15)
        for (int32_t i = 0; i < 6; i++)
            add_piece(fx_nadare_puff, {int16_t(host_rand() % 16384 - 8192), 0, d.position.z, 0});
    d.position.z = int16_t(d.position.z + d.z_speed);
    // The speed falls from 1000 to 265 over the 50 steps and never changes sign. They add up to
    // 31625, which carries the body from -8192 to 23433 when the side is 1 and still fits 16 bits.
    d.z_speed = int16_t(d.z_speed - 15 * nadare_side);
    // The view trembles without drifting: up on even frames, down on odd, 50 in all.
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + (n % 2 == 0 ? 64 : -64));
    fx_draw_advance(s, BODY_LIFE);
}

void fx_nadare_mound(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_task &d = fx_own<piece_task>();
    const int32_t n = s.word1;
    psx_matrix local{}, view{}, still{};
    psx_rot_matrix_yxz(&MOUND_ANGLES, &local);
    psx_scale_matrix(&local, &MOUND_SCALE);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    psx_comp_matrix(fx_camera(), &local, &view);
    psx_rot_matrix_yxz(&MOUND_ANGLES, &still);
    psx_set_far_color(0, 0, 0);
    // Both textures must be bound before the draw below, as the mound model is drawn with an
    // opaque and an additive one.
    psx_bind_texture(9, 4, render_object_get_batch(ROW_MOUND_OPAQUE, nadare_set));
    psx_bind_texture(9, 1, render_object_get_batch(ROW_MOUND_ADDITIVE, nadare_set));
    draw_shattered_model(&shatter, nadare_offsets, NADARE_TRIANGLES, &view, &still);
    // draw_shattered_model takes no cursor, so the shared one is fetched again for the draws that
    // follow.
    nadare_cursor = psx_get_prim_buffer();
    if (fx_paused()) return;
    // These are the frames in which the triangles start to fall. Mounds and collapse task are
    // added together, so their counters match and the smoke goes with the fall.
    if (n >= 30 && n <= 47) {
        const int32_t c = host_rand() % 4096;
        // The height varies by about 200 either way round a level that climbs 90 a frame: level
        // with the joint at frame 30, 1530 above it at frame 47.
        const int16_t y = int16_t(d.position.y + host_rand() % 400 - (n - 30) * 90 - 200);
        add_piece(fx_nadare_smoke, {int16_t(d.position.x + (psx_rsin(c) * 700 >> 12)), y,
                                    int16_t(d.position.z + (psx_rcos(c) * 700 >> 12)), 0});
    }
    fx_draw_advance(s, MOUND_LIFE);
}

// From its frame 30 two more triangles a frame start to fall: all 36 by frame 47.
void fx_nadare_collapse(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // A held timeline has already returned, so this frame is seen once and the sound starts once.
    if (s.word1 == FALL_FROM) fx_actor_sound(COLLAPSE_SOUND, -1, 64);
    // One task steps the shared fall. If each mound did it, several targets would make the mounds
    // crumble several times as fast.
    if (s.word1 >= FALL_FROM) crust_fall_step(&fall, 2, 40);
    if (++s.word1 >= COLLAPSE_LIFE) fx_end(s);
}

void for_each_target(void (*each)(int32_t target)) {
    // Bits 0 to 9 of the mask stand for targets 0 to 9; higher bits are ignored.
    for (int32_t t = 0; t < 10; t++)
        if (nadare_mask & (1u << t)) each(t);
}

// Frame 0 starts the avalanche, frame 40 puts a mound on each target with one collapse task for
// them all, frames 87-93 show the hit sprites, and frame 90 strikes all targets together.
void fx_nadare_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (n == 0)
        if (piece_task *b = add_piece(fx_nadare_body, {0, 0, int16_t(-8192 * nadare_side), 0}))
            b->z_speed = int16_t(1000 * nadare_side);
    if (n == MOUND_FRAME) {
        for_each_target([](int32_t target) { add_piece(fx_nadare_mound, hit_joint(target)); });
        add_piece(fx_nadare_collapse, {0, 0, 0, 0});
        fx_actor_sound(MOUND_SOUND, -1, 64);
    }
    if (n >= HITS_FIRST && n <= HITS_LAST)
        for_each_target([](int32_t target) {
            add_piece(fx_nadare_hit, blast_scatter(hit_joint(target), 300));
        });
    if (n == HIT_FRAME) limit_strike_all(nadare_mask);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void begin_fx_nadare(uint16_t mask, int32_t actor) {
    nadare_mask = mask;
    task_slot *s = fx_add_task(fx_nadare_main);
    if (!s) {
        // The timeline carries every hit: without it the targets are struck at once.
        limit_strike_all(mask);
    } else {
        blast_timeline &t = slot_data<blast_timeline>(*s);
        t.actor = int16_t(actor);
        t.start = blast_joint_slot(actor, SOURCE_SLOT);
        targets_centre(mask, &t.point);
        // Turns the sweep so that it runs from the attacker's side towards the centre of the
        // targets. It must be settled before the timeline's frame 0, where the body takes its
        // start and speed from the side.
        if (t.point.z < t.start.z) nadare_side = int16_t(-nadare_side);
    }
    // Chooses the fall order once for each start, and must follow the restore made in
    // start_fx_nadare.
    crust_fall_order(&fall);
    fx_actor_sound(OPEN_SOUND, actor, 64);
}

} // namespace

void load_fx_nadare(void) {
    fx_load_module(&nadare_set, "SPECIAL/NADARE");
}

int32_t start_fx_nadare(uint16_t targets, int32_t actor) {
    // An earlier avalanche leaves the shared mound crumbled, so it is made whole before a new one
    // can be drawn.
    crust_fall_restore(&fall);
    load_fx_nadare();
    // begin_fx_nadare only flips the sign, so the side must start from 1 each time or a second
    // start would flip it back.
    nadare_side = 1;
    nadare_body_scale = {8192, 0, 20480};
    nadare_cursor = psx_get_prim_buffer();
    begin_fx_nadare(targets, actor);
    return 0;
}
