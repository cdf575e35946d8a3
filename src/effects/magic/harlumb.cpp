// Enemy skill 17. Only the first target of the mask is shown and struck. The streaks are
// console-style lines that fade to black over their eight frames.
#include "effects/magic/harlumb.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"

// Plays the effect as one main timeline that spawns short-lived drawing tasks. begin_fx_harlumb
// stores the target in a global and queues a setup task, which measures the target, starts the
// main task and ends. The main task adds a flash on frames 1 to 7 and a burst on frames 8 to 10. A
// streak task keeps just the index of its first entry; the streaks themselves live in
// harlumb_ring, which add_burst fills and fx_harlumb_streaks draws and moves.
render_object *harlumb_handle;
// One cast writes 3 bursts of 18, entries 0 to 53, since begin_fx_harlumb restarts the index at 0.
// A burst task uses its 18 entries until it ends, so the ring has to stay larger than the number
// of streaks alive together.
harlumb_entry harlumb_ring[HARLUMB_RING];
int32_t harlumb_ring_index;

namespace {

constexpr int32_t OPENING_SOUND = 158;
constexpr int32_t ROW_FIST = 0, ROW_FLASH = 1;
constexpr int32_t HIT_FRAME = 9, LAST_FRAME = 24;
constexpr int32_t FLASH_LIFE = 2, STREAK_LIFE = 9, FIST_LIFE = 12;
constexpr uint8_t TAIL_RGB[3] = {80, 20, 28}, HEAD_RGB[3] = {240, 80, 96};

struct main_data {
    psx_svector point;
    int16_t half_width, base, range, line_speed, streak_speed;
};
struct flash_data {
    psx_svector position;
    int16_t born;
    int32_t scale;
};
struct streaks_data {
    int16_t first;
};
struct fist_data {
    psx_svector position;
    int16_t scale;
};

int32_t harlumb_target;
effect_sprite_draw harlumb_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *harlumb_cursor;

int32_t mul12(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void fx_harlumb_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const flash_data &d = slot_data<flash_data>(s);
    const int32_t scale = s.word1 == 0 ? d.scale : d.scale / 2;
    skill_sprite_at(&harlumb_sprite, harlumb_handle, ROW_FLASH, &d.position, scale, 0, 0,
                    &harlumb_cursor);
    if (fx_paused()) return;
    // Flashes born on frames 2 and 5 also light the screen, in on their first frame and out on
    // their second. The test sits past the pause return, so a held flash does not start the screen
    // flash again.
    if (d.born == 2 || d.born == 5) {
        if (s.word1 == 0) screen_flash_in(1);
        if (s.word1 == 1) screen_flash_out(1);
    }
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_harlumb_fist(int32_t) {
    task_slot &s = fx_running_slot();
    const fist_data &d = slot_data<fist_data>(s);
    skill_sprite_at(&harlumb_sprite, harlumb_handle, ROW_FIST, &d.position, d.scale,
                    -(d.scale >> 2), s.word1, &harlumb_cursor);
    fx_draw_advance(s, FIST_LIFE);
}

void fx_harlumb_streaks(int32_t) {
    task_slot &s = fx_running_slot();
    const streaks_data &d = slot_data<streaks_data>(s);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    // The far colour must be black before psx_depth_cue, which blends toward it. word1 * 512 is
    // 2048 at frame 4, half way, so the head is then about 120, 40, 48; at frame 8 it is 4096 and
    // both ends are black.
    psx_set_far_color(0, 0, 0);
    uint8_t tail[3], head[3];
    psx_depth_cue(TAIL_RGB, s.word1 * 512, tail);
    psx_depth_cue(HEAD_RGB, s.word1 * 512, head);
    for (int32_t i = 0; i < HARLUMB_STREAKS; i++) {
        const harlumb_entry &e = harlumb_ring[(d.first + i) % HARLUMB_RING];
        const psx_svector tip = {int16_t(e.position.x + e.line.x), int16_t(e.position.y + e.line.y),
                                 int16_t(e.position.z + e.line.z), 0};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers1(&e.position, &screen, &flag);
        psx_rot_trans_pers1b(&tip, &screen, &flag);
        // The shared packet is cleared first and then takes the shaded line's fields: length in
        // byte 3, tail colour at 4, code at 7, head colour at 12. It is sent before the loop
        // reuses it for the next streak.
        uint8_t *p = reinterpret_cast<uint8_t *>(&fx_shared_packet);
        std::memset(p, 0, sizeof fx_shared_packet);
        p[3] = 4;
        std::memcpy(p + 4, tail, 3);
        p[7] = 0x52;
        std::memcpy(p + 12, head, 3);
        fx_draw_prim(&fx_shared_packet.head);
    }
    if (fx_paused()) return;
    for (int32_t i = 0; i < HARLUMB_STREAKS; i++) {
        harlumb_entry &e = harlumb_ring[(d.first + i) % HARLUMB_RING];
        e.position.x = int16_t(e.position.x + e.velocity.x);
        e.position.y = int16_t(e.position.y + e.velocity.y);
        e.position.z = int16_t(e.position.z + e.velocity.z);
    }
    fx_draw_advance(s, STREAK_LIFE);
}

void add_flash(const main_data &d, int16_t f) {
    psx_svector at = d.point;
    at.x = int16_t(at.x + skill_rand_spread(d.half_width));
    // Up is -y. With the joint at y = -400, base is 200 and range 600, so the flash lies between
    // -200 and about -800: from half the joint's height to twice it.
    at.y = int16_t(at.y + d.base - skill_rand_below(d.range));
    at.z = int16_t(at.z + skill_rand_spread(d.half_width));
    // The random factor runs from 2048 to 6143, half to one and a half times; a half width of 400
    // makes the other factor 4096, or 1.0.
    const int32_t scale = ((fx_rand_mod(4096) + 2048) * (d.half_width * 4096 / 400)) >> 12;
    if (flash_data *p = fx_add<flash_data>(fx_harlumb_flash)) {
        p->position = at;
        p->born = f;
        p->scale = scale;
    }
}

void add_burst(const main_data &d) {
    // The start index is stored before the loop below advances it. If fx_add gives null the
    // entries are still written, but no task draws them.
    if (streaks_data *g = fx_add<streaks_data>(fx_harlumb_streaks))
        g->first = int16_t(harlumb_ring_index);
    const int32_t r = d.half_width;
    // This offset is common to the whole burst, so its streaks lean toward one random side instead
    // of spreading evenly.
    const int32_t ox = skill_rand_spread(r), oy = skill_rand_spread(r), oz = skill_rand_spread(r);
    for (int32_t i = 0; i < HARLUMB_STREAKS; i++) {
        harlumb_entry &e = harlumb_ring[harlumb_ring_index];
        harlumb_ring_index = (harlumb_ring_index + 1) % HARLUMB_RING;
        psx_vector dir = {skill_rand_spread(r) + ox, 0, 0};
        dir.y = skill_rand_spread(r) + oy;
        dir.z = skill_rand_spread(r) + oz;
        psx_vector n = {};
        psx_vector_normal(&dir, &n);
        // The low bits of the unit vector serve as extra variation; masking a negative w still
        // gives 0 to 31. With a half width of 400 the line factor is 180 to 211 and the speed 105
        // to 135, plus 52 when w is negative.
        const int32_t w = n.x + n.y + n.z;
        const int32_t line = d.line_speed + (w & 31);
        int32_t speed = d.streak_speed + (w & 15) + (n.x & 15);
        if (w < 0) speed += d.streak_speed / 2;
        e.position = d.point;
        e.line = {int16_t(mul12(n.x, line)), int16_t(mul12(n.y, line)), int16_t(mul12(n.z, line)),
                  0};
        e.velocity = {int16_t(mul12(n.x, speed)), int16_t(mul12(n.y, speed)),
                      int16_t(mul12(n.z, speed)), 0};
        // The first step out mixes the vectors' axes, as the burst always has.
        e.position.x = int16_t(e.position.x + e.line.y);
        e.position.y = int16_t(e.position.y + e.velocity.z);
        e.position.z = int16_t(e.position.z + e.line.x);
    }
}

void fx_harlumb_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f >= 1 && f <= 7) add_flash(d, f);
    if (f >= 8 && f <= 10) {
        if (f == 9) screen_flash_in(1);
        if (f == 10) screen_flash_out(4);
        add_burst(d);
    }
    // The hit and the large sprite fall on the second of the three burst frames.
    if (f == HIT_FRAME) {
        if (fist_data *p = fx_add<fist_data>(fx_harlumb_fist)) {
            p->position = d.point;
            p->scale = int16_t(d.half_width * 4096 / 350);
        }
        queue_hit_event(int16_t(harlumb_target));
    }
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_harlumb_setup(int32_t) {
    fx_end(fx_running_slot());
    const psx_svector p = skill_joint(harlumb_target);
    const int16_t r = skill_radius(harlumb_target, 224, 1266);
    if (main_data *m = fx_add<main_data>(fx_harlumb_main)) {
        m->point = p;
        m->half_width = r;
        m->base = int16_t(-(p.y >> 1));
        m->range = int16_t(3 * m->base);
        m->line_speed = int16_t(r / 10 + 140);
        m->streak_speed = int16_t(r / 8 + 55);
    }
}

void begin_fx_harlumb(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    harlumb_target = fx_first_target(targets);
    fx_add_task(fx_harlumb_setup);
    harlumb_ring_index = 0;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_harlumb(void) {
    fx_load_module(&harlumb_handle, "blue/harlumb");
}

int32_t start_fx_harlumb(uint16_t targets, int32_t actor) {
    load_fx_harlumb();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_harlumb(targets, actor);
    return 0;
}
