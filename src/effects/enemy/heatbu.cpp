// One flame a frame from 2 to 32: sideways only for its first 7 frames, then rising, the
// rise halving each frame from its frame 16. The closing frame stops the effect channels.
#include "effects/enemy/heatbu.h"

#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/swarm_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

// Breathes a stream of flame sprites from one joint of the attacker while the stage turns red and
// fades back. The start loads the set and stores the mask and the actor, then hands swarm_begin a
// setup that reads the joint and places the main task on a swarm box. Main times the tint, the
// flames and the close; each flame then moves as a task of its own. The flames share one source
// point, sprite record and draw cursor.
render_object *heatbu_handle;

namespace {

constexpr swarm_box_values BOX = {-1536, 2048, 1536, 2304, 2621};
constexpr int32_t HEAT_SOUND = 357;
constexpr int32_t MOUTH_JOINT = 8;
constexpr int16_t FLAME_FIRST = 2, FLAME_LAST = 32, HIT_FRAME = 45, END_FRAME = 55;
constexpr int16_t FLAME_END = 18, FLAME_GROWS = 11;
constexpr uint8_t TINT_RED = 32;

uint16_t heatbu_mask;
int32_t heatbu_actor;
psx_svector heatbu_source;
void *heatbu_cursor;
effect_sprite_draw flame_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct flame_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t size;         // word 10
    int16_t growth;       // word 11
};

void fx_heatbu_flame(int32_t) {
    task_slot &s = fx_running_slot();
    flame_data &d = slot_data<flame_data>(s);
    const int16_t f = s.word1;
    // The last value holds at 128 through frame 9, then drops 16 a frame: still 128 at frame 10,
    // down to 16 at frame 17.
    swarm_sprite(&flame_sprite, heatbu_handle, d.position, d.size, 4, 0,
                 f <= 9 ? 128 : 288 - 16 * f, &heatbu_cursor);
    if (!swarm_count(s, FLAME_END)) return;
    // Frames 0 to 16 make 17 steps, matching the division by 17 in add_flame: an aim 1700 away
    // moves 100 a frame and arrives, less what the integer division drops.
    if (f < 17) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.z = int16_t(d.position.z + d.velocity.z);
    }
    if (f >= 7) d.position.y = int16_t(d.position.y + d.velocity.y);
    if (f >= 16) d.velocity.y = int16_t(d.velocity.y / 2);
    if (f < FLAME_GROWS) d.size = int16_t(d.size + d.growth);
}

void add_flame(const swarm_box &b) {
    const psx_svector aim = swarm_box_point(b);
    // One eleventh of the full size, since the flame grows on its frames 0 to 10.
    const int32_t growth = swarm_size(b.size_base) / FLAME_GROWS;
    flame_data *d = fx_add<flame_data>(fx_heatbu_flame);
    if (!d) return;
    // The height is split over nine steps, but frame 16 still moves at full speed before the first
    // halving, so a flame ends above its aim. The sign is forced negative, so it rises even when
    // the aim lies lower than the joint.
    const int32_t rise = (aim.y - heatbu_source.y) / 9;
    d->position = heatbu_source;
    d->velocity = {int16_t((aim.x - heatbu_source.x) / 17), int16_t(rise > 0 ? -rise : rise),
                   int16_t((aim.z - heatbu_source.z) / 17), 0};
    d->growth = int16_t(growth);
}

void fx_heatbu_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swarm_box &b = slot_data<swarm_box>(s);
    const int16_t f = s.word1;
    if (f <= 7) {
        stage_colour[0] = TINT_RED;
        stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(320 * f);
    } else if (f <= 46) {
        stage_fade_level = 2560;
    } else if (f <= 54) {
        // Mirrors the opening ramp: frame 47 still gives 2560, frame 54 gives 320, and the close
        // below writes the final 0.
        const int32_t level = 2560 - 320 * (f - 47);
        stage_fade_level = int16_t(level < 0 ? 0 : level);
    }
    if (f >= FLAME_FIRST && f <= FLAME_LAST) add_flame(b);
    if (swarm_close(s, f, heatbu_mask, HIT_FRAME, END_FRAME)) {
        play_effect_sound(' ', pan_of_targets(heatbu_mask), 0);
        stage_colour[0] = 0;
        stage_fade_level = 0;
    }
}

void fx_heatbu_setup(int32_t) {
    // Read once, before main can add a flame, so the whole stream leaves from one point even if
    // the joint moves later.
    heatbu_source = skill_joint(heatbu_actor, MOUTH_JOINT);
    swarm_place(fx_heatbu_main, heatbu_mask, BOX);
}

void begin_fx_heatbu(uint16_t targets, int32_t actor) {
    heatbu_mask = targets;
    heatbu_actor = actor;
    swarm_begin(fx_heatbu_setup, targets);
    play_effect_sound(' ', pan_of_targets(targets), HEAT_SOUND);
}

} // namespace

void load_fx_heatbu(void) {
    fx_load_module(&heatbu_handle, "special/heatbu");
}

int32_t start_fx_heatbu(uint16_t targets, int32_t actor) {
    load_fx_heatbu();
    begin_fx_heatbu(targets, actor);
    return 0;
}
