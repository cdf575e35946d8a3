// Two notes a frame from 2 to 39; each reaches its aim point in its frame 21 and fades
// over frames 14-22. The stage darkens over 8 frames, holds and comes back by frame 60.
#include "effects/enemy/utagoe.h"

#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/swarm_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

render_object *utagoe_handle;

namespace {

constexpr swarm_box_values BOX = {-1536, 2560, 1536, 2304, 2621};
constexpr int32_t SONG_SOUND = 367;
constexpr int16_t NOTE_FIRST = 2, NOTE_LAST = 39, HIT_FRAME = 53, END_FRAME = 60;
constexpr int16_t NOTE_END = 22, NOTE_GROWS = 13, NOTE_TRAVEL = 21;

// The start leaves its arguments here because the setup and main tasks read them later.
uint16_t utagoe_mask;
int32_t utagoe_actor;
psx_svector utagoe_source;
void *utagoe_cursor;
effect_sprite_draw note_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct note_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t size;         // word 10
    int16_t growth;       // word 11
    int16_t phase;        // word 12
    int16_t step;         // word 13
    int16_t amplitude;    // word 14
    int16_t offset;       // word 15
};

// Draws a note, then moves it. The level stays at 128 through frame 14 and drops by 16 a frame to
// 16 at frame 21. The size grows on frames 0 to 12, thirteen times by a thirteenth of the full
// size. `f` is read before `swarm_count`, so the whole step uses the frame that was drawn.
void fx_utagoe_note(int32_t) {
    task_slot &s = fx_running_slot();
    note_data &d = slot_data<note_data>(s);
    const int16_t f = s.word1;
    const int32_t level = f <= 13 ? 128 : 128 - 16 * (f - 14);
    swarm_sprite(&note_sprite, utagoe_handle, d.position, d.size, 4, 0, level, &utagoe_cursor);
    if (!swarm_count(s, NOTE_END)) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // `offset` holds the previous frame's sway step, not the total shift, so two successive steps
    // add up to the wave's current value.
    const int16_t sway = int16_t(d.amplitude * psx_rsin(d.phase) / 4096 - d.offset);
    d.position.y = int16_t(d.position.y - sway);
    d.offset = sway;
    // Whole-number growth: 48 becomes 51, then 54. An amplitude under 16 would never grow.
    d.amplitude = int16_t(d.amplitude + d.amplitude / 16);
    d.phase = int16_t(d.phase + d.step);
    if (f < NOTE_GROWS) d.size = int16_t(d.size + d.growth);
}

// Sends one note from the source to a point in the box. The division drops remainders: a distance
// of 500 gives 23 a frame and 483 after 21 frames, so a note can end up to 20 units short on each
// axis, sway aside.
void add_note(const swarm_box &b) {
    const psx_svector aim = swarm_box_point(b);
    const int32_t growth = swarm_size(b.size_base) / NOTE_GROWS;
    const int16_t step = int16_t(fx_rand_mod(96) + 220);
    note_data *d = fx_add<note_data>(fx_utagoe_note);
    if (!d) return;
    d->position = utagoe_source;
    d->velocity = {int16_t((aim.x - utagoe_source.x) / NOTE_TRAVEL),
                   int16_t((aim.y - utagoe_source.y) / NOTE_TRAVEL),
                   int16_t((aim.z - utagoe_source.z) / NOTE_TRAVEL), 0};
    d->growth = int16_t(growth);
    // A step of 220 to 315 makes a full wave in about 13 to 19 frames, so neighbouring notes fall
    // out of time.
    d->step = d->phase = step;
    d->amplitude = UTAGOE_SWAY_START;
}

void fx_utagoe_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swarm_box &b = slot_data<swarm_box>(s);
    const int16_t f = s.word1;
    if (f <= 7) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(128 * f);
    } else if (f <= 51) {
        stage_fade_level = 1024;
    } else if (f <= 59) {
        // This ramp gives 1024 at frame 52 and 128 at frame 59, so the 0 written on closing
        // finishes it.
        const int32_t level = 1024 - 128 * (f - 52);
        stage_fade_level = int16_t(level < 0 ? 0 : level);
    }
    // Two notes on each of 38 frames make up to 76 in all.
    if (f >= NOTE_FIRST && f <= NOTE_LAST) {
        add_note(b);
        add_note(b);
    }
    if (swarm_close(s, f, utagoe_mask, HIT_FRAME, END_FRAME)) {
        stage_fade_level = 0;
    }
}

void fx_utagoe_setup(int32_t) {
    utagoe_source = skill_joint(utagoe_actor, 0);
    swarm_place(fx_utagoe_main, utagoe_mask, BOX);
}

void begin_fx_utagoe(uint16_t targets, int32_t actor) {
    // The mask and actor must be stored before `swarm_begin`, as the setup task reads both.
    utagoe_mask = targets;
    utagoe_actor = actor;
    swarm_begin(fx_utagoe_setup, targets);
    play_effect_sound(' ', pan_of_targets(targets), SONG_SOUND);
}

} // namespace

void load_fx_utagoe(void) {
    fx_load_module(&utagoe_handle, "SPECIAL/UTAGOE");
}

int32_t start_fx_utagoe(uint16_t targets, int32_t actor) {
    // Loading after the begin works because only notes read `utagoe_handle`, and the first are
    // added at frame 2.
    begin_fx_utagoe(targets, actor);
    load_fx_utagoe();
    return 0;
}
