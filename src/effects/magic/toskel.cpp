// Each target's timeline raises its three shells and strikes; the shells outlive it.
#include "effects/magic/toskel.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/shells.h"
#include "graphics/render.h"

// Swells three copies of one model out of each target's guard place and then strikes the target.
// start_fx_toskel starts the targets together; each gets a fx_toskel_main timeline, which adds
// fx_toskel_shell tasks and queues the hit.
render_object *toskel_set;
int32_t toskel_scale;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t TOSKEL_SOUND = 67;
constexpr int32_t CENTRE_PAN = 64;

struct toskel_main {
    guard_place place; // words 2-9
    int16_t target;    // 10
};
struct toskel_shell {
    guard_place place;
};

effect_model_draw shell_model = {nullptr, 0, 0, 0, 0, 0};
void *toskel_cursor;

// With toskel_scale at 8192, k runs from 2048 at t = 0 to 30846 at t = 15. The clock is not
// stepped here but left to fx_draw_advance.
void fx_toskel_shell(int32_t) {
    task_slot &s = fx_running_slot();
    const toskel_shell &d = slot_data<toskel_shell>(s);
    const int32_t t = s.word1;
    // Twice the unit at first, near 7.5 times it at the last frame.
    const int32_t k = (1024 + (15359 * t >> 4)) * toskel_scale >> 12;
    shell_model.fade = guard_shell_fade(t);
    toskel_cursor = guard_draw_model(&shell_model, render_object_get_model(0, toskel_set),
                                     d.place.angles, k, d.place.position, toskel_cursor);
    fx_draw_advance(s, 16);
}

void fx_toskel_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const toskel_main &d = slot_data<toskel_main>(s);
    const int32_t t = s.word1;
    // The place is copied into each shell, because the third starts at frame 8 and is still
    // growing when this slot ends at 16.
    if (t == 0 || t == 4 || t == 8)
        if (toskel_shell *shell = fx_add<toskel_shell>(fx_toskel_shell)) shell->place = d.place;
    if (t == 16) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_toskel_on_target(int16_t target, int16_t) {
    const guard_place place = guard_place_of(target);
    if (toskel_main *m = fx_add<toskel_main>(fx_toskel_main)) *m = {place, target};
}

} // namespace

void load_fx_toskel(void) {
    fx_load_module(&toskel_set, "MAGIC/TOSKEL");
}

int32_t start_fx_toskel(uint16_t targets, int32_t actor) {
    load_fx_toskel();
    if (!fx_has_targets(targets)) return 0;
    toskel_scale = 8192;
    for_each_target_timed(targets, int16_t(actor), 0, fx_toskel_on_target);
    // Played once for the whole cast, at a fixed pan, however many targets there are.
    play_effect_sound(ONE_SOUND, CENTRE_PAN, TOSKEL_SOUND);
    return 0;
}
