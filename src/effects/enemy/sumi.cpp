// A per-target timeline spits the blob pairs, starts the splash and carries the hit (a
// timeline that cannot be added strikes its target at once). The mode is set before any
// target is launched and kept in each timeline, so the first target of a mode 1 start
// gets mode 1's step and a start of the other mode leaves running timelines alone.
#include "effects/enemy/sumi.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *sumi_handle;

namespace {

// Blob kinds index BLOB_SIZES two by two: a cycle's first pair uses 4096 and 6144, its third 2432
// and 1536, so each burst tapers off.
constexpr int32_t SPIT_SOUND = 138, CENTRE_PAN = 64;
constexpr int32_t MOUTH_JOINT = 9;
constexpr int16_t MAIN_FRAMES = 40, BLOB_FRAMES = 12, SPLASH_FRAMES = 30, SPLASH_GROW = 10;
constexpr int32_t ROW_BLOB = 0, ROW_SPLASH = 1;
const int32_t BLOB_SIZES[6] = {4096, 6144, 5120, 4352, 2432, 1536};
const int32_t DROPLET_ROWS[4] = {2, 3, 4, 5};

// The two modes' flights: steps to the target, the frames with pairs, the splash and hit.
struct sumi_mode {
    int16_t steps, cycle, pair_last, splash, hit;
};
// Mode 0 may spit through frame 11, but frames 3, 7 and 11 rest, so its last pair leaves at frame
// 10. Mode 1 opens its splash at frame 8, two frames ahead of its hit.
const sumi_mode MODES[2] = {{12, 4, 11, 12, 12}, {10, 3, 2, 8, 10}};

void *sumi_cursor;
// The launch callback takes only target and actor, so the mode reaches it through this variable.
uint8_t sumi_mode_byte;
effect_sprite_draw blob_sprite = {nullptr, nullptr, 48, 48, 48, 0, 0, nullptr};
effect_sprite_draw splash_sprite = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_sprite_draw droplet_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Start and step are worked out once at launch; every pair of the timeline copies them.
struct main_data {
    psx_svector start; // words 2-5
    psx_svector step;  // words 6-9
    int16_t mode;      // word 10
    int16_t pad;       // word 11
    int16_t actor;     // word 12: the target
};
struct blob_data {
    psx_svector position; // words 2-5
    psx_svector step;     // words 6-9
    int16_t kind;         // word 10
};
struct splash_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t size;         // word 10
};
struct droplet_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t size;         // word 10
    int16_t kind;         // word 11
};

// The sprite's frame at the point unless the point is behind the camera.
void draw_in_front(effect_sprite_draw &record, int32_t row, const psx_svector &at, int32_t scale,
                   int32_t frame) {
    // One record serves all tasks that use it, so table, batch and frame are filled in again
    // before each draw.
    record.table = static_cast<spt_record *>(render_object_get_sprite(row, sumi_handle));
    record.page_batch = render_object_get_batch(row, sumi_handle);
    record.frame = uint16_t(frame);
    // The call also sets up the matrix the sprite is drawn with, so it has to come first; t[2] is
    // the depth in front of the camera. The cursor moves only when something is drawn.
    if (effect_matrix_at(&at, scale, 0)->t[2] > 0)
        sumi_cursor = draw_effect_sprite(&record, nullptr, 12, sumi_cursor);
}

void fx_sumi_blob(int32_t) {
    task_slot &s = fx_running_slot();
    blob_data &d = slot_data<blob_data>(s);
    // The product is taken before the shift, making the size one and a half times the table's:
    // 4096 * 6 >> 2 = 6144. Drawing precedes the hold test, so a held blob stays visible and
    // merely stops moving.
    draw_in_front(blob_sprite, ROW_BLOB, d.position, BLOB_SIZES[d.kind] * 6 >> 2, 0);
    if (fx_timeline_held()) return;
    d.position.x = int16_t(d.position.x + d.step.x);
    d.position.y = int16_t(d.position.y + d.step.y);
    d.position.z = int16_t(d.position.z + d.step.z);
    fx_draw_advance(s, BLOB_FRAMES);
}

void fx_sumi_droplet(int32_t) {
    task_slot &s = fx_running_slot();
    const droplet_data &d = slot_data<droplet_data>(s);
    // The call fills in the record's table, which the advance below reads. A droplet never moves;
    // it plays its frames where it was born.
    skill_sprite_at(&droplet_sprite, sumi_handle, DROPLET_ROWS[d.kind & 3], &d.position,
                    d.size * 200, 0, s.word1, &sumi_cursor);
    fx_sprite_advance(s, droplet_sprite.table);
}

// Draws the splash at a size that follows half a sine wave over its 30 frames, then sheds one
// droplet at a random point around it.
void fx_sumi_splash(int32_t) {
    task_slot &s = fx_running_slot();
    splash_data &d = slot_data<splash_data>(s);
    // The sine peaks near frame 15 at about 4096 * 5 >> 9 = 40, a scale of 16000, and is back to 0
    // near frame 30.
    d.size = int16_t(psx_rsin(s.word1 * 68) * 5 >> 9);
    draw_in_front(splash_sprite, ROW_SPLASH, d.position, d.size * 400, 0);
    if (fx_timeline_held()) return;
    // This change reaches only the droplet below, because the sine sets the size afresh next
    // frame. At frame 5 the sine gives 19, so the droplet gets 23 and a ring of radius 230.
    d.size = int16_t(d.size + (s.word1 < SPLASH_GROW ? 4 : -1));
    // The three random draws come before the task is added, so a full pool doesn't alter how many
    // are used up.
    const psx_svector turn = {0, int16_t(host_rand() & 4095), 0, 0};
    const int32_t c = host_rand() & 4095;
    const int16_t kind = int16_t(host_rand() & 3);
    psx_matrix rotation{};
    // Turning an upright ring by a random angle about y spreads the droplets over a sphere instead
    // of a flat circle.
    psx_rot_matrix_yxz(&turn, &rotation);
    const psx_svector ring = {int16_t(psx_rcos(c) * d.size * 10 >> 12),
                              int16_t(psx_rsin(c) * d.size * 10 >> 12), 0, 0};
    psx_svector offset{};
    psx_apply_matrix_sv(&rotation, &ring, &offset);
    if (droplet_data *p = fx_add<droplet_data>(fx_sumi_droplet)) {
        p->position = {int16_t(d.position.x + offset.x), int16_t(d.position.y + offset.y),
                       int16_t(d.position.z + offset.z), 0};
        p->size = d.size;
        p->kind = kind;
    }
    fx_draw_advance(s, SPLASH_FRAMES);
}

// Adds two blobs with the same step, the second half a step behind the first: with a step of 100
// it starts 50 back from the mouth. Either may be missing if its task can't be added.
void spit_pair(const main_data &d, int16_t first_kind) {
    for (int16_t i = 0; i < 2; i++)
        if (blob_data *p = fx_add<blob_data>(fx_sumi_blob)) {
            p->position = {int16_t(d.start.x - i * (d.step.x / 2)),
                           int16_t(d.start.y - i * (d.step.y / 2)),
                           int16_t(d.start.z - i * (d.step.z / 2)), 0};
            p->step = d.step;
            p->kind = int16_t(first_kind + i);
        }
}

void fx_sumi_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const sumi_mode &m = MODES[d.mode ? 1 : 0];
    // The frame is read before it is counted, so the tests below see 0 first. In mode 0, frame 6
    // gives 6 % 4 = 2 and spits kinds 4 and 5.
    const int16_t f = s.word1;
    // Mode 0 rests every fourth frame; mode 1's three frames make one cycle.
    if (f <= m.pair_last && f % m.cycle != 3) spit_pair(d, int16_t(2 * (f % m.cycle)));
    if (f == m.splash)
        if (splash_data *p = fx_add<splash_data>(fx_sumi_splash)) {
            // The target's joint is looked up now, not at launch, so the splash opens where the
            // target currently stands.
            p->position = skill_joint(d.actor);
            p->size = 0;
        }
    if (f == m.hit) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_sumi_launch(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_sumi_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    const sumi_mode &m = MODES[sumi_mode_byte ? 1 : 0];
    // Both ends are read once, so the flight keeps to this line even if the target moves. Division
    // drops the remainder: 100 units in 12 steps is 8 a frame, or 96 in all.
    const psx_svector start = skill_joint(actor, MOUTH_JOINT);
    const psx_svector aim = skill_joint(target);
    d->start = start;
    d->step = {int16_t((aim.x - start.x) / m.steps), int16_t((aim.y - start.y) / m.steps),
               int16_t((aim.z - start.z) / m.steps), 0};
    d->mode = sumi_mode_byte;
    // The stored actor is the target to be hit; the actor parameter is the attacker.
    d->actor = target;
}

void begin_fx_sumi(uint16_t targets, int32_t actor, uint8_t mode) {
    load_fx_sumi();
    sumi_mode_byte = mode;
    // An empty mask leaves before the sound, so nothing is launched or heard.
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_sumi_launch);
    fx_actor_sound(SPIT_SOUND, actor, CENTRE_PAN);
}

} // namespace

void load_fx_sumi(void) {
    fx_load_module(&sumi_handle, "SPECIAL/SUMI");
}

int32_t start_fx_sumi_0(uint16_t targets, int32_t actor) {
    begin_fx_sumi(targets, actor, 0);
    return 0;
}

int32_t start_fx_sumi_1(uint16_t targets, int32_t actor) {
    begin_fx_sumi(targets, actor, 1);
    return 0;
}
