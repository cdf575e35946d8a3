// The three streak spells share one design and differ in their texture, sound, cell size
// and the rates at which their cells slow and curl.
#include "effects/magic/streak.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *rezist_set, *mirt_set, *howin_set;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t TARGET_BITS = 10;
constexpr int32_t FAN_FRAMES = 10;

struct streak_main {
    int16_t actor; // word 2
    int16_t spare;
    psx_svector position; // 4-7: the ground spot, word 7 zero
};
struct streak_cell {
    int16_t spare[2];
    psx_svector position; // words 4-7
    int16_t angles[3];    // 8-10
    int16_t spare2;
    int16_t speed, scale, turn; // 12, 13, 14
};

// What a module keeps between its entry and its tasks.
struct streak_state {
    int32_t count;
    int32_t per_frame;
    psx_svector angle; // y: the heading of the next cell
    uint16_t mask;     // HOWIN's targets
    void *cursor;
};

struct streak_kind {
    render_object **set;
    streak_state *state;
    int32_t sound;
    int16_t half, size; // the cell's half size and size
    int32_t scale_range, scale_base;
    int32_t speed_range, speed_base;
    // The part of the speed taken off each frame, and of the z angle's distance from
    // straight up closed each frame: x mul >> 12 when mul is set, else >> shift.
    int16_t slow_mul, slow_shift;
    int16_t curl_mul, curl_shift;
    int32_t hit_all; // the hit strikes every target of the mask
};

streak_state rezist, mirt, howin;

constexpr streak_kind REZIST = {&rezist_set, &rezist, 128, -128, 255, 768, 256,
                                400,         100,     768, 0,    768, 0,   0};
constexpr streak_kind MIRT = {&mirt_set, &mirt, 139, -48, 95, 2048, 2048, 400, 100, 0, 3, 0, 2, 0};
constexpr streak_kind HOWIN = {&howin_set, &howin, 129, -64, 127, 3072, 1024,
                               600,        200,    0,   3,   0,   3,    1};

int32_t part_of(int32_t v, int32_t mul, int32_t shift) {
    return mul ? v * mul >> 12 : v >> shift;
}

// MIRT keeps one record that each draw overwrites; the others build theirs afresh, which
// comes to the same since every field they use is written.
effect_cell_draw mirt_cell;

void cell_step(const streak_kind &k) {
    task_slot &s = fx_running_slot();
    streak_cell &d = slot_data<streak_cell>(s);
    const int32_t t = s.word1;
    if (t > 16) {
        fx_end(s);
        return;
    }
    const uint8_t g = uint8_t(t <= 12 ? 128 : 128 - 32 * (t - 13));
    effect_cell_draw cell = {
        k.half, k.half, 0, 0,   uint8_t(k.size), uint8_t(k.size),
        g,      g,      g, 172, 16368,           render_object_get_batch(0, *k.set)};
    effect_cell_draw *record = &cell;
    if (&k == &MIRT) {
        mirt_cell = cell;
        record = &mirt_cell;
    }
    effect_matrix_at(&d.position, d.scale, 0);
    k.state->cursor = draw_common_sprite(record, nullptr, 12, k.state->cursor);
    if (fx_paused()) return;
    s.word1++;
    psx_matrix m{};
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_svector ahead = {d.speed, 0, 0, 0};
    psx_svector step;
    psx_apply_matrix_sv(&m, &ahead, &step);
    d.position.x = int16_t(d.position.x + (step.x >> 4));
    d.position.y = int16_t(d.position.y + (step.y >> 4));
    d.position.z = int16_t(d.position.z + (step.z >> 4));
    d.speed = int16_t(d.speed - part_of(d.speed, k.slow_mul, k.slow_shift));
    d.angles[2] = int16_t(d.angles[2] + part_of(-1024 - d.angles[2], k.curl_mul, k.curl_shift));
    d.angles[0] = int16_t(d.angles[0] + d.turn);
}

void fx_rezist_streak(int32_t) {
    cell_step(REZIST);
}
void fx_mirt_streak(int32_t) {
    cell_step(MIRT);
}
void fx_howin_streak(int32_t) {
    cell_step(HOWIN);
}

void main_step(const streak_kind &k, task_routine streak) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const streak_main &d = slot_data<streak_main>(s);
    streak_state &st = *k.state;
    if (s.word1 >= FAN_FRAMES) {
        if (!k.hit_all) queue_hit_event(d.actor);
        for (int32_t a = 0; k.hit_all && a < TARGET_BITS; a++)
            if (st.mask >> a & 1) queue_hit_event(int16_t(a));
        fx_end(s);
        return;
    }
    // Each frame's fan evenly spread around a random start.
    st.angle.y = int16_t(host_rand() & 4095);
    for (int32_t i = 0; i < st.per_frame; i++) {
        const int16_t scale = int16_t(host_rand() % k.scale_range + k.scale_base);
        const int16_t speed = int16_t((host_rand() % k.speed_range + k.speed_base) * 16);
        const int16_t turn = int16_t(host_rand() % 100 - 50);
        if (streak_cell *c = fx_add<streak_cell>(streak)) {
            c->position = d.position;
            c->angles[0] = st.angle.x;
            c->angles[1] = st.angle.y;
            c->angles[2] = st.angle.z;
            c->speed = speed;
            c->scale = scale;
            c->turn = turn;
        }
        st.angle.y = int16_t(st.angle.y + 4096 / st.per_frame);
    }
    s.word1++;
}

void fx_rezist_main(int32_t) {
    main_step(REZIST, fx_rezist_streak);
}
void fx_mirt_main(int32_t) {
    main_step(MIRT, fx_mirt_streak);
}
void fx_howin_main(int32_t) {
    main_step(HOWIN, fx_howin_streak);
}

psx_svector ground_under(int32_t actor) {
    psx_svector p{};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    p.y = 0;
    p.pad = 0;
    return p;
}

void add_main(task_routine routine, int32_t actor, const psx_svector &at) {
    if (streak_main *m = fx_add<streak_main>(routine)) {
        m->actor = int16_t(actor);
        m->position = at;
    }
}

void on_target(const streak_kind &k, task_routine main, int16_t target) {
    const psx_svector at = ground_under(target);
    add_main(main, target, at);
    if (k.state->count > 3) play_effect_sound(ONE_SOUND, pan_of_point(&at), k.sound);
}

void fx_rezist_on_target(int16_t target, int16_t) {
    on_target(REZIST, fx_rezist_main, target);
}
void fx_mirt_on_target(int16_t target, int16_t) {
    on_target(MIRT, fx_mirt_main, target);
}

void count_and_spread(streak_state &st, uint16_t targets) {
    st.count = count_targets(targets);
    st.per_frame = st.count == 1 ? 6 : 3;
}

// One main per target, all at once for up to three targets (one sound for them all), one
// every ten frames for more (a sound each).
void begin_per_target(const streak_kind &k, uint16_t targets, int32_t actor, target_callback on) {
    count_and_spread(*k.state, targets);
    const int32_t many = k.state->count > 3;
    for_each_target_timed(targets, int16_t(actor), int16_t(many ? 10 : 0), on);
    if (!many) play_effect_sound(ONE_SOUND, pan_of_targets(targets), k.sound);
}

} // namespace

void load_fx_rezist(void) {
    fx_load_module(&rezist_set, "MAGIC/REZIST");
}

int32_t start_fx_rezist(uint16_t targets, int32_t actor) {
    load_fx_rezist();
    if (fx_has_targets(targets)) begin_per_target(REZIST, targets, actor, fx_rezist_on_target);
    return 0;
}

void load_fx_mirt(void) {
    fx_load_module(&mirt_set, "MAGIC/MIRT");
}

void begin_fx_mirt(uint16_t targets, int32_t actor) {
    begin_per_target(MIRT, targets, actor, fx_mirt_on_target);
}

int32_t start_fx_mirt(uint16_t targets, int32_t actor) {
    load_fx_mirt();
    if (fx_has_targets(targets)) begin_fx_mirt(targets, actor);
    return 0;
}

void load_fx_howin(void) {
    fx_load_module(&howin_set, "BLUE/HOWIN");
}

int32_t howin_centre(uint16_t targets, int32_t actor) {
    if (actor >= 0 && actor < TARGET_BITS && (targets >> actor & 1)) return actor;
    int32_t k = (count_targets(targets) - 1) / 2;
    for (int32_t a = 0; a < TARGET_BITS; a++)
        if ((targets >> a & 1) && k-- == 0) return a;
    return -1;
}

int32_t start_fx_howin(uint16_t targets, int32_t actor) {
    load_fx_howin();
    count_and_spread(howin, targets);
    howin.mask = targets;
    const int32_t centre = howin_centre(targets, actor);
    if (centre >= 0) add_main(fx_howin_main, centre, ground_under(centre));
    play_effect_sound(ONE_SOUND, pan_of_targets(targets), HOWIN.sound);
    return 0;
}
