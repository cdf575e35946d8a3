// A timeline a target throws the seeds and carries the hit (a timeline that cannot be
// added strikes its target at once). A seed below the ground (y > 0) is put back on it
// with its fall reversed and halved.
#include "effects/enemy/tane.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs a thrown-seed attack as independent frame tasks. Starting it loads the module and hands a
// launch callback to the target loop, which sets up a target's timeline through the hari code.
// That timeline adds the seeds and bursts and queues the hit itself. The pieces copy what they
// need into their own slots, so they do not depend on the timeline's slot once they are added.
// Seeds and bursts draw from the one module handle and pass on a shared draw cursor.
render_object *tane_handle;

namespace {

constexpr int32_t THROW_SOUND = 100;
constexpr int32_t MOUTH_JOINT = 8;
constexpr int16_t THROW_FRAMES = 15, HIT_FRAME = 15, BURST_FIRST = 9, BURST_LAST = 27;
constexpr int16_t MAIN_FRAMES = 40, SEED_FRAMES = 30, SCATTER = 8;
constexpr int16_t SEED_SCALE = 512;
constexpr int32_t ROW_BURST = 2;

void *tane_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw seed_models[2] = {{nullptr, 0, 0, 128, 0, 0}, {nullptr, 0, 0, 0, 0, 0}};

using main_data = hari_main_data;
struct seed_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t model;        // word 10: 1 the first model, 0 the second
    int16_t pad;          // word 11
    int16_t turn_y;       // word 12
    int16_t turn_x;       // word 13
};
struct burst_data {
    psx_svector position; // words 2-5
    int16_t pad[5];       // words 6-10
    int16_t push;         // word 11
};

void fx_tane_seed(int32_t) {
    task_slot &s = fx_running_slot();
    seed_data &d = slot_data<seed_data>(s);
    hari_place(&d.position, d.turn_x, d.turn_y, SEED_SCALE);
    // Flag 1 picks record and model 0, and the other value picks 1, so the stored flag is the
    // reverse of the index.
    effect_model_draw &record = seed_models[d.model == 1 ? 0 : 1];
    record.model = render_object_get_model(d.model == 1 ? 0 : 1, tane_handle);
    if (d.model == 1) {
        record.fade = 128;
        record.palette = 0;
    }
    tane_cursor = draw_effect_model(&record, nullptr, 12, tane_cursor);
    // The seed is drawn before this test, so a held timeline keeps it visible but neither moves
    // nor ages it.
    if (fx_timeline_held()) return;
    // The straight flight ends here. v is 0 to 5 and the cosine peaks at 4096, so the sideways
    // speed is at most 4096 * 5 / 256 = 80 a frame, while -256 throws the seed upwards. Later
    // frames add 52 to that: -204, -152, -100, -48, then 4, so it sinks from the fifth step on.
    if (s.word1 == SCATTER) {
        const int32_t a = host_rand() & 4095;
        const int32_t v = host_rand() % 6;
        d.velocity = {int16_t(psx_rcos(a) * v / 256), -256, int16_t(psx_rsin(a) * v / 256), 0};
        d.turn_x = int16_t(host_rand() & 4095);
        d.turn_y = int16_t(host_rand() & 4095);
    } else if (s.word1 > SCATTER) {
        d.turn_x = int16_t(d.turn_x + 128);
        d.velocity.y = int16_t(d.velocity.y + 52);
    }
    hari_move(&d.position, &d.velocity);
    // Tested after the move, so the next draw finds the seed on the ground; a fall of 108 becomes
    // a rise of 54.
    if (d.position.y > 0) {
        d.position.y = 0;
        d.velocity.y = int16_t(-(d.velocity.y / 2));
    }
    fx_draw_advance(s, SEED_FRAMES);
}

void fx_tane_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const burst_data &d = slot_data<burst_data>(s);
    skill_sprite_at(&burst_sprite, tane_handle, ROW_BURST, &d.position, 4096, d.push, s.word1,
                    &tane_cursor);
    // The record starts with a null table and nothing else here sets it, so the draw call that
    // receives the record has to come before this read.
    fx_sprite_advance(s, burst_sprite.table);
}

void throw_seeds(const main_data &d) {
    hari_throw aim{};
    hari_aim(&d.start, &d.target, &aim);
    for (int32_t n = 0; n < 2; n++) {
        const int32_t x = host_rand() % 300 - 150;
        const int32_t y = host_rand() % 300 - 150;
        const int32_t z = host_rand() % 100 - 50;
        const int32_t model = host_rand() % 2;
        const psx_svector offset = {int16_t(x), int16_t(y), int16_t(z), 0};
        psx_svector turned{};
        // Turning the random offset by the aim matrix lines the 300 x 300 x 100 scatter box up
        // with the throw instead of the world axes.
        psx_apply_matrix_sv(&aim.turn, &offset, &turned);
        if (seed_data *p = fx_add<seed_data>(fx_tane_seed)) {
            p->position = {int16_t(d.start.x + turned.x), int16_t(d.start.y + turned.y),
                           int16_t(d.start.z + turned.z), 0};
            p->velocity = aim.step;
            p->model = int16_t(model);
            p->turn_y = aim.facing;
            p->turn_x = -1024;
        }
    }
}

void fx_tane_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f < THROW_FRAMES) throw_seeds(d);
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (f >= BURST_FIRST && f <= BURST_LAST) {
        const psx_svector at = hari_burst_point(d.actor, 400);
        if (burst_data *p = fx_add<burst_data>(fx_tane_burst)) {
            p->position = at;
            p->push = hari_burst_push(d.actor);
        }
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_tane_launch(int16_t target, int16_t actor) {
    hari_launch(fx_tane_main, target, actor, MOUTH_JOINT);
}

} // namespace

void load_fx_tane(void) {
    fx_load_module(&tane_handle, "SPECIAL/TANE");
}

int32_t start_fx_tane(uint16_t targets, int32_t actor) {
    load_fx_tane();
    // The module is loaded even when there are no targets, but then neither timeline nor sound
    // starts.
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_tane_launch);
    fx_actor_sound(THROW_SOUND, actor, 0);
    return 0;
}
