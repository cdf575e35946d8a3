// Each particle is a task of its own here (no pool, no tint); the per-target timelines
// carry the hits, one that cannot be added striking its target at once.
#include "effects/enemy/shower.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/kona.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Set by load_fx_shower. The draw tasks below look their sprite rows up through it, so the load
// has to come before the launch.
render_object *shower_handle;

namespace {

constexpr int32_t LAUNCH_JOINT_SLOT = 9;
constexpr int32_t OPEN_SOUND = 287, NEAR_SOUND = 267;
constexpr int16_t MAIN_FRAMES = 100, EMITTER_FRAMES = 32, FLASH_FRAMES = 60, DROP_FRAMES = 30;
// Frames of one target's timeline, counted in word1. The two burst limits are both inclusive,
// seven frames in all. HIT_AT has to stay below MAIN_FRAMES, since the task ends at that count and
// the hit would then not be queued.
constexpr int16_t SOUND_AT = 32, BURST_FIRST = 41, BURST_LAST = 47, FLASH_AT = 48, HIT_AT = 90;
constexpr int32_t ROW_FLASH = 0, ROW_PARTICLE = 1, ROW_DROP = 2, ROW_DROPLET = 3;
constexpr int32_t BURST_TEXTURE = 3;
// Both tables are indexed by burst kind: kind 0 takes row 4 at scale 8192, kind 1 takes row 5 at
// 12288.
const int16_t BURST_ROWS[2] = {4, 5};
const int32_t BURST_SCALES[2] = {8192, 12288};

void *shower_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw drop_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw particle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw droplet_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};

using piece_data = stream_piece;
// A particle: words 2-5 position, 6-9 velocity, 10 angle, 11 radius, 12 scale, 13 frame.
struct particle_data {
    psx_svector position;
    psx_svector velocity;
    int16_t angle, radius, scale, frame;
};

// Sums are narrowed back to 16 bits, so a coordinate past 32767 wraps. The fourth component is
// left alone.
void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

spt_record *draw(effect_sprite_draw &record, int32_t row, int32_t frame) {
    return limit_draw_sprite(&record, shower_handle, row, frame, &shower_cursor);
}

// Draws the particle at its centre, then one droplet on a circle round it. word1 counts lifetime
// and does not pick the picture: d.frame, given at birth, is not advanced here.
void fx_shower_particle(int32_t) {
    task_slot &s = fx_running_slot();
    particle_data &d = slot_data<particle_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    const spt_record *table = draw(particle_sprite, ROW_PARTICLE, d.frame);
    // Sine and cosine are scaled by 4096, hence the shift. With radius 400, angle 0 puts the
    // droplet 400 along x and angle 1024 puts it 400 along y. The circle stays upright because z
    // is the particle's own.
    const psx_svector circling = {int16_t(d.position.x + (psx_rcos(d.angle) * d.radius >> 12)),
                                  int16_t(d.position.y + (psx_rsin(d.angle) * d.radius >> 12)),
                                  d.position.z, 0};
    effect_matrix_at(&circling, d.scale, 0);
    draw(droplet_sprite, ROW_DROPLET, 0);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    // A turn is 4096, so the droplet goes round once in 16 frames. Wrapping at 16 bits does no
    // harm, as 65536 is a whole number of turns.
    d.angle = int16_t(d.angle + 256);
    // Twice the table's length; without a table there is nothing to show.
    if (++s.word1 >> 1 >= fx_sprite_frames(table)) fx_end(s);
}

// Adds one particle a frame for 32 frames, its own count telling kona_emit which one is due. A
// particle that cannot be added is lost, and the count still goes on. Those already launched live
// on after this task ends.
void fx_shower_emitter(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    particle_record r{};
    kona_emit(d.position, d.heading, d.step, s.word1, 0, 5, r);
    if (particle_data *p = fx_add<particle_data>(fx_shower_particle))
        *p = {r.position, r.velocity, r.angle, r.radius, r.scale, r.frame};
    if (++s.word1 >= EMITTER_FRAMES) fx_end(s);
}

void fx_shower_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // A kind other than 1 is read as 0, which keeps the index inside the two-entry tables.
    const int32_t kind = d.kind == 1 ? 1 : 0;
    effect_matrix_at(&d.position, BURST_SCALES[kind], 0);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(BURST_ROWS[kind], shower_handle));
    burst_sprite.table = table;
    // Kind 0's row has no picture of its own: the battle's common texture.
    burst_sprite.page_batch = kind == 0 ? fx_world.common_texture(BURST_TEXTURE)
                                        : render_object_get_batch(BURST_ROWS[kind], shower_handle);
    burst_sprite.frame = uint16_t(s.word1);
    shower_cursor = draw_effect_sprite(&burst_sprite, nullptr, 12, shower_cursor);
    fx_sprite_advance(s, table);
}

void fx_shower_drop(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // For a drop, step holds the sprite scale chosen by the flash, not a movement.
    effect_matrix_at(&d.position, d.step, 0);
    // The product is cut to a byte, so a fade level of 16 or more would wrap to dark.
    drop_sprite.r = drop_sprite.g = drop_sprite.b =
        uint8_t(16 * blast_fade_out(s.word1, DROP_FRAMES));
    draw(drop_sprite, ROW_DROP, 0);
    if (fx_paused()) return;
    move(d.position, d.velocity);
    // Gravity, applied after the move. A drop launched at -150 climbs for 15 frames to 1200 above
    // the ground and is almost back down at its 30th.
    d.velocity.y = int16_t(d.velocity.y + 10);
    fx_draw_advance(s, DROP_FRAMES);
}

// The light grows by 200 and turns by 64 a frame from its centre at the target. It also throws up
// the drops, which are tasks of their own and may outlast it.
void fx_shower_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    facing_flash(&flash_model, shower_handle, ROW_FLASH, d.position, 200 * n + 2048,
                 int16_t(64 * n), &shower_cursor);
    if (fx_paused()) return;
    // Two drops a frame for the first 35 frames, 70 at most.
    if (n < 35)
        for (int32_t i = 0; i < 2; i++) {
            // The random numbers are drawn before the add, so a failed add does not shift the
            // sequence for later draws. The upward speed is 150 to 199 and the scale 1536, 1792 or
            // 2048.
            const int32_t e = host_rand() % 4096;
            const int16_t vy = int16_t(-150 - host_rand() % 50);
            const int16_t scale = int16_t(1536 + 256 * (host_rand() % 3));
            if (piece_data *p = fx_add<piece_data>(fx_shower_drop)) {
                // Drops start at y 0, the ground, whatever the height of the flash.
                p->position = {d.position.x, 0, d.position.z, 0};
                p->velocity = {int16_t(psx_rsin(e) * 60 >> 12), vy, int16_t(psx_rcos(e) * 60 >> 12),
                               0};
                p->step = scale;
            }
        }
    fx_draw_advance(s, FLASH_FRAMES);
}

void add_burst(const psx_svector &at, int16_t kind) {
    if (piece_data *p = fx_add<piece_data>(fx_shower_burst)) {
        p->position = at;
        p->kind = kind;
    }
}

void fx_shower_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t n = s.word1;
    const psx_svector &t = d.point;
    if (n == 0)
        if (piece_data *p = fx_add<piece_data>(fx_shower_emitter)) {
            p->position = d.start;
            p->heading = kona_heading(d.start, d.point);
            p->step = kona_step(d.start, d.point, 24);
        }
    if (n == SOUND_AT) fx_actor_sound(NEAR_SOUND, d.target, 0);
    if (n >= BURST_FIRST && n <= BURST_LAST) {
        // Seven points of an upright circle about the target, -512 to 2560.
        const int16_t g = int16_t(512 * n - 21504);
        add_burst({int16_t(t.x + (psx_rcos(g) * 800 >> 12)),
                   int16_t(t.y + (psx_rsin(g) * 800 >> 12)), t.z, 0},
                  1);
        add_burst(blast_scatter(t, 300), 0);
    }
    // The flash is a separate task of 60 frames, so it is still showing when the hit is queued and
    // after this timeline ends at 100.
    if (n == FLASH_AT)
        if (piece_data *p = fx_add<piece_data>(fx_shower_flash)) p->position = t;
    if (n == HIT_AT) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_shower_launch(int16_t target, int16_t actor) {
    stream_timeline(fx_shower_main, target, actor, LAUNCH_JOINT_SLOT);
    // Played once per launch, so several targets repeat the sound, each with its own stream.
    fx_actor_sound(OPEN_SOUND, actor, 0);
}

void begin_fx_shower(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_shower_launch);
}

} // namespace

void load_fx_shower(void) {
    fx_load_module(&shower_handle, "SPECIAL/SHOWER");
}

int32_t start_fx_shower(uint16_t targets, int32_t actor) {
    // Loading comes before the target test: an empty mask still loads the module, then launches
    // nothing.
    load_fx_shower();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_shower(targets, actor);
    return 0;
}
