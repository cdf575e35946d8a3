// The timeline lives 80 runs. A strike reads the next entry of the damage list; past its
// end (255) there is no actor to stand beside, and that strike is left out.
#include "effects/limit/fevoska.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Moves the acting actor from one struck actor to another while smoke is thrown up around both. A
// single main task, added directly by the begin step, counts runs, compares them with a table of
// strike frames and adds the puffs. Each strike takes its index into the damage list from
// fevoska_strike, which also selects the next frame to wait for. Puffs are separate tasks that
// drift and animate on their own. If the main task cannot be added, each target in the mask is
// struck immediately.
render_object *fevoska_handle;
psx_svector fevoska_centre;
int16_t fevoska_strike;

namespace {

constexpr int32_t ROW_PUFF = 0;
constexpr int32_t STRIKES = 8;
// Must stay in ascending order without repeats: only the next entry is compared, and for equality,
// so an entry already passed would hold back all those after it.
constexpr int16_t fevoska_strike_frames[STRIKES] = {31, 35, 41, 46, 52, 57, 63, 68};
constexpr int16_t LAST_RUN = 79;
constexpr int32_t STRIKE_SOUND = 346;
constexpr uint8_t NO_ENTRY = 255;

struct main_data {
    int16_t pad[13];
    int16_t actor; // word 15
};
struct puff_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8
};

// Shared by all puffs, so each one sets its own frame before drawing.
effect_sprite_draw fevoska_puff_sprite = {nullptr, nullptr, 32, 32, 32, 0, 0, nullptr};
void *fevoska_cursor;

void fx_fevoska_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PUFF, fevoska_handle));
    fevoska_puff_sprite.table = table;
    fevoska_puff_sprite.page_batch = render_object_get_batch(ROW_PUFF, fevoska_handle);
    fevoska_puff_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 16384, 0);
    fevoska_cursor = draw_effect_sprite(&fevoska_puff_sprite, nullptr, 12, fevoska_cursor);
    // A pause stops the drift, but the puff has already been drawn for this run.
    if (!fx_paused()) {
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
        d.position.z = int16_t(d.position.z + d.velocity.z);
    }
    fx_sprite_advance(s, table);
}

void add_puff(const psx_svector &at, int32_t spread, int32_t angle) {
    if (puff_data *p = fx_add<puff_data>(fx_fevoska_puff)) {
        p->position = at;
        // The angle spreads the puff sideways at the given speed; the rise is 0 to 99 units a run,
        // negative because y points down.
        p->velocity = {int16_t(psx_rsin(angle) * spread >> 12), int16_t(-(host_rand() % 100)),
                       int16_t(psx_rcos(angle) * spread >> 12), 0};
    } else {
        host_rand(); // the rise is drawn all the same, so that the sequence stays the same
    }
}

// Entry k names the struck actor. The acting actor is put at a random angle around it, at its size
// plus 1500: angle 0 gives an offset along z only, angle 1024 along x only. The same k goes into
// the event, so the result shown belongs to that entry.
void strike(int32_t actor, int16_t k) {
    const uint8_t e = played_damage_entry(k);
    if (e == NO_ENTRY) return;
    psx_svector at;
    limit_actor_point(e, &at);
    const int32_t a = host_rand() % 4096;
    const int32_t m = fx_world.actor_size(e) + 1500;
    if (fx_actor *me = fx_actor_of(actor)) {
        me->x = int16_t(at.x + (psx_rsin(a) * m >> 12));
        me->y = 0;
        me->z = int16_t(at.z + (psx_rcos(a) * m >> 12));
        me->rot_x = 0, me->facing = int16_t(a), me->rot_z = 0;
    }
    effect_event *ev = push_effect_event(FX_EVENT_HIT_INDEXED);
    ev->word[0] = e;
    ev->word[8] = k;
    fx_actor_sound(STRIKE_SOUND, e, 0);
}

void fx_fevoska_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    if (fevoska_strike < STRIKES && c == fevoska_strike_frames[fevoska_strike]) {
        strike(d.actor, fevoska_strike);
        // Advances even when the strike was left out, so later strikes keep their own frames and
        // entries.
        fevoska_strike++;
    }
    // Comes after the strike, so on a strike run the puffs already rise at the actor's new place.
    // Runs 31 to 70 ask for four puffs each, 160 in all.
    if (c > 30 && c < 71) {
        psx_svector here = {};
        if (const fx_actor *me = fx_actor_of(d.actor)) here = {me->x, me->y, me->z, 0};
        for (int32_t i = 0; i < 2; i++)
            add_puff(here, 200, host_rand() % 4096);
        for (int32_t i = 0; i < 2; i++) {
            // The distance is drawn evenly from 0 to 3999, so puffs gather more thickly near the
            // centre of the targets.
            const int32_t b = host_rand() % 4096, g = host_rand() % 4000;
            const psx_svector over = {int16_t(fevoska_centre.x + (psx_rsin(b) * g >> 12)), 0,
                                      int16_t(fevoska_centre.z + (psx_rcos(b) * g >> 12)), 0};
            add_puff(over, 100, host_rand() % 4096);
        }
    }
    if (c == LAST_RUN) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_fevoska(void) {
    fx_load_module(&fevoska_handle, "LIMIT3/FEVOSKA");
}

void begin_fx_fevoska(uint16_t targets, int32_t actor) {
    // Both globals are set before the task is added, since the timeline reads them on every strike
    // and puff.
    fevoska_strike = 0;
    targets_centre(targets, &fevoska_centre);
    if (main_data *d = fx_add<main_data>(fx_fevoska_main))
        d->actor = int16_t(actor);
    else
        for (int32_t i = 0; i < 10; i++)
            if (targets >> i & 1) limit_strike_now(i);
}

int32_t start_fx_fevoska(uint16_t targets, int32_t actor) {
    load_fx_fevoska();
    if (fx_has_targets(targets)) begin_fx_fevoska(targets, actor);
    return 0;
}
