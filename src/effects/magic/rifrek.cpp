// Each target's timeline raises three shells, each growing at its own rate, and strikes;
// the shells outlive it.
#include "effects/magic/rifrek.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/shells.h"
#include "graphics/render.h"

// Gives each target a short timeline task that releases three growing shells and then queues the
// hit. Each shell is a task of its own and carries a copy of the place, so it can go on drawing
// after the timeline has ended. The model set, the scale and the draw record are shared by all
// shells, so the fade is set again before each draw.
render_object *rifrek_set;
int32_t rifrek_scale;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t RIFREK_SOUND = 72;
constexpr int32_t CENTRE_PAN = 64;
constexpr int32_t SHELL_FRAMES = 16;

struct rifrek_main {
    guard_place place; // words 2-9
    int16_t pad[2];    // 10-11
    int16_t target;    // 12
};
struct rifrek_shell {
    guard_place place;
    int16_t size;   // 10
    int16_t growth; // 11
};

effect_model_draw shell_model = {nullptr, 0, 0, 0, 0, 0};
void *rifrek_cursor;

void fx_rifrek_shell(int32_t) {
    task_slot &s = fx_running_slot();
    rifrek_shell &d = slot_data<rifrek_shell>(s);
    shell_model.fade = guard_shell_fade(s.word1);
    // The size is multiplied before the shift: 512 at a scale of 8192 gives 1024.
    rifrek_cursor =
        guard_draw_model(&shell_model, render_object_get_model(0, rifrek_set), d.place.angles,
                         d.size * rifrek_scale >> 12, d.place.position, rifrek_cursor);
    if (!fx_draw_advance(s, SHELL_FRAMES)) return;
    if (s.word1 < SHELL_FRAMES) d.size = int16_t(d.size + d.growth);
}

void fx_rifrek_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const rifrek_main &d = slot_data<rifrek_main>(s);
    const int32_t t = s.word1;
    // The held check above must come first, or a timeline stopped at 0, 8 or 16 would release
    // another shell every frame. Growth is 352, 384 and 416 in turn.
    if (t == 0 || t == 8 || t == 16)
        if (rifrek_shell *shell = fx_add<rifrek_shell>(fx_rifrek_shell))
            *shell = {d.place, 512, int16_t(352 + 32 * (t / 8))};
    if (t == 24) {
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_rifrek_on_target(int16_t target, int16_t) {
    const guard_place place = guard_place_of(target);
    if (rifrek_main *m = fx_add<rifrek_main>(fx_rifrek_main)) *m = {place, {0, 0}, target};
}

} // namespace

void load_fx_rifrek(void) {
    fx_load_module(&rifrek_set, "MAGIC/RIFREK");
}

int32_t start_fx_rifrek(uint16_t targets, int32_t actor) {
    load_fx_rifrek();
    if (!fx_has_targets(targets)) return 0;
    rifrek_scale = 8192;
    for_each_target_timed(targets, int16_t(actor), 0, fx_rifrek_on_target);
    // One centred sound serves the whole play, whatever the number of targets.
    play_effect_sound(ONE_SOUND, CENTRE_PAN, RIFREK_SOUND);
    return 0;
}
