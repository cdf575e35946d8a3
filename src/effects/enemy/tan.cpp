// A per-target timeline spits the pairs and carries the hit (a timeline that cannot be
// added strikes its target at once).
#include "effects/enemy/tan.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

render_object *tan_handle;

namespace {

constexpr int32_t SPIT_SOUND = 102, CENTRE_PAN = 64, MOUTH_JOINT_SLOT = 8;
// STEPS and HIT_AT agree, so the hit comes as the first pair has covered its 12 steps. Changing
// one without the other parts the blobs from the hit.
constexpr int16_t MAIN_FRAMES = 40, STEPS = 12, PAIRS_LAST = 2, HIT_AT = 12;
constexpr int16_t HITS_FIRST = 11, HITS_LAST = 19, BLOB_FRAMES = 12;
constexpr int32_t ROW_BLOB = 0, ROW_HIT = 1;
const int32_t BLOB_SIZES[6] = {4096, 6144, 5120, 4352, 2432, 1536};

void *tan_cursor;
effect_sprite_draw blob_sprite = {nullptr, nullptr, 48, 48, 48, 0, 0, nullptr};
effect_sprite_draw hit_sprite = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector step;   // words 6-9
    // Kept from the launch as the centre for the hit bursts, while the hit itself goes to the
    // actor.
    psx_svector target; // words 10-13
    int16_t actor;      // word 14: the target
};
struct blob_data {
    psx_svector position; // words 2-5
    psx_svector step;     // words 6-9
    int16_t kind;         // word 10
};
struct hit_data {
    psx_svector position; // words 2-5
};

// Draws the blob, then moves it one step. The pause test lies between, so a paused blob stays
// visible in place.
void fx_tan_blob(int32_t) {
    task_slot &s = fx_running_slot();
    blob_data &d = slot_data<blob_data>(s);
    // The double remainder keeps the index within 0-5 even for a negative kind: -1 becomes 5. The
    // matrix set here is the one the sprite is drawn under.
    effect_matrix_at(&d.position, BLOB_SIZES[(d.kind % 6 + 6) % 6], 0);
    limit_draw_sprite(&blob_sprite, tan_handle, ROW_BLOB, 0, &tan_cursor);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.step.x), int16_t(d.position.y + d.step.y),
                  int16_t(d.position.z + d.step.z), 0};
    fx_draw_advance(s, BLOB_FRAMES);
}

void fx_tan_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const hit_data &d = slot_data<hit_data>(s);
    // The call fills in the record's table, which the advance below needs. Size 7168 is 1.75 times
    // the unit of 4096.
    skill_sprite_at(&hit_sprite, tan_handle, ROW_HIT, &d.position, 7168, 0, s.word1, &tan_cursor);
    fx_sprite_advance(s, hit_sprite.table);
}

// Spits a pair on each of frames 0-2, queues the hit at frame 12 and adds one burst a frame from
// 11 to 19, nine in all. The counter goes up only when the timeline isn't held, so a hold can't
// skip or repeat a frame's work.
void fx_tan_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f <= PAIRS_LAST)
        for (int16_t i = 0; i < 2; i++)
            if (blob_data *p = fx_add<blob_data>(fx_tan_blob)) {
                // The second blob starts half a step behind the first, filling the gap between
                // successive pairs.
                p->position = {int16_t(d.start.x - i * (d.step.x / 2)),
                               int16_t(d.start.y - i * (d.step.y / 2)),
                               int16_t(d.start.z - i * (d.step.z / 2)), 0};
                p->step = d.step;
                // Frames 0-2 give kinds 0-5; frame 2 yields 4 and 5, the smallest sizes, so the
                // spit tapers off.
                p->kind = int16_t(i + 2 * f);
            }
    if (f == HIT_AT) queue_hit_event(d.actor);
    if (f >= HITS_FIRST && f <= HITS_LAST) {
        // The scatter is drawn before the task is added, so a full pool costs the burst but not
        // its random numbers.
        const psx_svector at = blast_scatter(d.target, 400);
        if (hit_data *p = fx_add<hit_data>(fx_tan_hit)) p->position = at;
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_tan_launch(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_tan_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    // Mouth and target are read once, so later movement doesn't bend the flight. The division
    // drops remainders: 100 units become 8 a frame, 96 after 12 steps.
    const psx_svector start = blast_joint_slot(actor, MOUTH_JOINT_SLOT);
    const psx_svector aim = skill_joint(target);
    d->start = start;
    d->step = {int16_t((aim.x - start.x) / STEPS), int16_t((aim.y - start.y) / STEPS),
               int16_t((aim.z - start.z) / STEPS), 0};
    d->target = aim;
    d->actor = target;
}

} // namespace

void load_fx_tan(void) {
    fx_load_module(&tan_handle, "special/tan");
}

int32_t start_fx_tan(uint16_t targets, int32_t actor) {
    load_fx_tan();
    limit_for_each_target(targets, int16_t(actor), 4, fx_tan_launch);
    // The sound is outside the per-target launch, so it is asked for once per attack, whatever the
    // number of targets.
    fx_actor_sound(SPIT_SOUND, actor, CENTRE_PAN);
    return 0;
}
