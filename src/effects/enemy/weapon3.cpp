// A 131-frame timeline writes the stage level and the view shake itself every frame; the
// bubbles, balls, rays, flash and shots are tasks of their own, and each shot starts its
// trail (and, every other shot, a ring) and its blasts.
#include "effects/enemy/weapon3.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/beam1.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *weapon3_handle;
weapon3_trail weapon3_trails[WEAPON3_TRAILS];

namespace {

constexpr int32_t ROW_BUBBLE = 0, ROW_BLAST = 1, ROW_RAY = 2, ROW_TRAIL = 3, ROW_FLASH = 4,
                  ROW_RING = 5, ROW_BALL = 6;
constexpr int32_t SOURCE_JOINT = 9;
constexpr int32_t HIT_FRAME = 120, LAST_FRAME = 130, TRAIL_LENGTH = 6;
constexpr int32_t WIDEST = 28672;

uint16_t weapon3_mask;
int32_t weapon3_actor;
psx_svector weapon3_centre;
psx_svector weapon3_source;
psx_vector weapon3_direction;
psx_svector weapon3_launch;

effect_model_draw model_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw sprite_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

void draw_model(int32_t row, uint32_t flags, int32_t fade) {
    model_draw.model = render_object_get_model(row, weapon3_handle);
    model_draw.mirror = flags;
    model_draw.fade = int16_t(fade);
    cursor(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

void draw_sprite(int32_t row, int32_t frame, uint8_t grey) {
    sprite_draw.table = static_cast<spt_record *>(render_object_get_sprite(row, weapon3_handle));
    sprite_draw.page_batch = render_object_get_batch(row, weapon3_handle);
    sprite_draw.frame = uint16_t(frame);
    sprite_draw.r = sprite_draw.g = sprite_draw.b = grey;
    cursor(draw_effect_sprite(&sprite_draw, nullptr, 12, effect_cursor_cell));
}

void refresh_source(void) {
    weapon3_source = skill_joint(weapon3_actor, SOURCE_JOINT);
    weapon3_source.pad = int16_t(fx_world.actor_size(weapon3_actor) + 256);
    const psx_vector d = {weapon3_centre.x - weapon3_source.x, weapon3_centre.y - weapon3_source.y,
                          weapon3_centre.z - weapon3_source.z};
    psx_vector_normal(&d, &weapon3_direction);
}

// The rotation that turns the model axis onto the unit direction.
void turn_onto(const psx_vector &axis, const psx_vector &to, psx_matrix *out) {
    psx_vector about{};
    *out = {};
    axis_angle_matrix(vector_angle(&axis, &to, &about), out, &about);
}

struct piece {
    psx_svector position; // 2-4
    int16_t v[3];         // 6-8
    int16_t pad;
    int16_t scale; // 10
    int16_t pad2[3];
    int16_t tag; // 14: a blast's delay, a trail's ring
};

// ---- the bubbles and blasts

effect_sprite_draw bubble_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void fx_weapon3_bubble(int32_t) {
    fx_bubble_frame(fx_running_slot(), weapon3_handle, ROW_BUBBLE, &bubble_draw);
}

void add_bubble(void) {
    const psx_svector &src = weapon3_source;
    const int32_t a = host_rand() % 4096;
    const int32_t h = host_rand();
    const int32_t r = h % 100 + src.pad / 3 * 2;
    fx_bubble b{};
    b.position.x = int16_t(src.x + (r * psx_rcos(a) >> 12));
    b.position.y = int16_t(src.y - host_rand() % 400 + 200);
    b.position.z = int16_t(src.z + (r * psx_rsin(a) >> 12));
    const int32_t f = host_rand() % 90 + 90;
    b.v[0] = int16_t(f * psx_rcos(a) >> 12);
    b.v[1] = int16_t(-26 - host_rand() % 20);
    b.v[2] = int16_t(f * psx_rsin(a) >> 12);
    b.scale = int16_t(1228 * (host_rand() % 1536 + 3328) >> 12);
    if (fx_bubble *p = fx_add<fx_bubble>(fx_weapon3_bubble)) *p = b;
}

void fx_weapon3_blast(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    if (d.tag > 0) {
        if (!fx_paused()) d.tag--;
        return;
    }
    const int32_t c = s.word1;
    effect_matrix_at(&d.position, d.scale, -d.scale / 8);
    draw_sprite(ROW_BLAST, c, 128);
    fx_draw_advance(s, 16);
}

// ---- the balls

struct ball {
    psx_svector position; // 2-4
    int16_t angle_x;      // 6
    int16_t spin_x;       // 7
    int16_t angle_z;      // 8
    int16_t spin_z;       // 9
    int16_t scale;        // 10
    int16_t growth;       // 11
    int16_t pad[2];
    int16_t delay;    // 14
    int16_t grow_for; // 15
};

void fx_weapon3_ball(int32_t) {
    task_slot &s = fx_running_slot();
    ball &d = slot_data<ball>(s);
    if (d.delay > 0) {
        if (!fx_paused()) d.delay--;
        return;
    }
    const int32_t c = s.word1;
    const psx_svector angles = {d.angle_x, 0, d.angle_z, 0};
    psx_matrix m{}, work{};
    psx_rot_matrix(&angles, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    draw_model(ROW_BALL, 8, c < 36 ? 128 : 704 - 16 * c);
    if (fx_paused()) return;
    d.angle_x = int16_t(d.angle_x + d.spin_x);
    d.angle_z = int16_t(d.angle_z + d.spin_z);
    d.spin_x = int16_t(std::max(d.spin_x - 1, 1));
    d.spin_z = int16_t(std::max(d.spin_z - 1, 1));
    if (c < d.grow_for) d.scale = int16_t(d.scale + d.growth);
    fx_draw_advance(s, 45);
}

void add_ball(int32_t i) {
    const psx_svector &l = weapon3_launch;
    const int32_t a = i * (host_rand() % 1024 + 512);
    const int32_t g = host_rand();
    const int32_t u = i * 70 - g % 560 + 280;
    ball b{};
    b.position.x = int16_t(l.x + (u * psx_rcos(a) >> 12));
    b.position.y = int16_t(l.y - host_rand() % 160 - 80);
    b.position.z = int16_t(l.z + (u * psx_rsin(a) >> 12));
    const int32_t k = host_rand();
    b.angle_x = int16_t(host_rand() % 4096);
    b.spin_x = int16_t(host_rand() % 128 + 64);
    b.angle_z = int16_t(b.angle_x / 2);
    b.spin_z = int16_t(host_rand() % 96 + 32);
    b.delay = int16_t(host_rand() % 6);
    b.grow_for = int16_t(host_rand() % 14 + 28);
    b.growth = int16_t(((k % 2304 + 2816) * 5324 >> 12) / b.grow_for);
    if (ball *p = fx_add<ball>(fx_weapon3_ball)) *p = b;
}

// ---- the rays

struct ray {
    int16_t direction[3]; // 2-4, a unit vector
    int16_t length, length_step, width, width_step;
};

void fx_weapon3_ray(int32_t) {
    task_slot &s = fx_running_slot();
    ray &d = slot_data<ray>(s);
    const int32_t c = s.word1;
    const psx_vector up = {0, 4096, 0};
    const psx_vector to = {d.direction[0], d.direction[1], d.direction[2]};
    psx_matrix m{}, work{};
    turn_onto(up, to, &m);
    const psx_vector scale = {d.length, d.width, d.length};
    psx_scale_matrix(&m, &scale);
    m.t[0] = weapon3_source.x, m.t[1] = weapon3_source.y, m.t[2] = weapon3_source.z;
    fx_local_current(&m, &work);
    draw_sprite(ROW_RAY, 0, 128);
    if (fx_paused()) return;
    if (c < 5) {
        d.length = int16_t(d.length + d.length_step);
    } else {
        d.length = int16_t(std::max(d.length - d.length_step, 0));
        d.length_step = int16_t(d.length_step + d.length_step / 32);
    }
    d.width = int16_t(std::min(d.width + d.width_step, WIDEST));
    d.width_step = int16_t(d.width_step + d.width_step / 32);
    fx_draw_advance(s, 11);
}

void add_ray(void) {
    psx_vector d{};
    d.x = host_rand() % 4096 - 2048;
    d.y = host_rand() % 4096 - 2048;
    d.z = host_rand() % 2048;
    psx_vector unit{};
    psx_vector_normal(&d, &unit);
    const int16_t f = int16_t(((host_rand() % 2560 * 6080 + 15564800) >> 12) / 5);
    if (ray *p = fx_add<ray>(fx_weapon3_ray))
        *p = {{int16_t(unit.x), int16_t(unit.y), int16_t(unit.z)}, 0, f, 0, f};
}

void fx_weapon3_rays(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    const int32_t n = (c > 12 ? (26 - c) / 4 : c / 4) + 1;
    for (int32_t i = 0; i < n; i++)
        add_ray();
    if (c >= 26) return fx_end(s);
    s.word1++;
}

// ---- the flash, the shots, their trails and rings

struct glow {
    psx_svector position; // 2-4
    int16_t pad[4];
    int16_t scale;  // 10
    int16_t growth; // 11
    int16_t pad2[2];
    int16_t trail; // 14
};

void fx_weapon3_flash(int32_t) {
    task_slot &s = fx_running_slot();
    glow &d = slot_data<glow>(s);
    const int32_t c = s.word1;
    effect_matrix_at(&d.position, d.scale, -d.scale / 16);
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_FLASH, 136, c == 0 ? 0 : 819 * c - 819);
    if (fx_paused()) return;
    d.scale = int16_t(std::min(d.scale + d.growth, WIDEST));
    d.growth = int16_t(d.growth + d.growth / 8);
    fx_draw_advance(s, 7);
}

void fx_weapon3_ring(int32_t) {
    task_slot &s = fx_running_slot();
    glow &d = slot_data<glow>(s);
    const int32_t c = s.word1;
    const psx_vector ahead = {0, 0, -4096};
    psx_matrix m{}, work{};
    turn_onto(ahead, weapon3_direction, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    psx_set_far_color(0, 0, 0);
    draw_model(ROW_RING, 168, c < 4 ? 0 : 682 * c - 2728);
    if (fx_paused()) return;
    d.scale = int16_t(d.scale + d.growth);
    d.growth = int16_t(d.growth + d.growth / 16);
    fx_draw_advance(s, 11);
}

void fx_weapon3_trail(int32_t) {
    task_slot &s = fx_running_slot();
    piece &d = slot_data<piece>(s);
    const int32_t c = s.word1;
    weapon3_trail &t = weapon3_trails[d.tag & (WEAPON3_TRAILS - 1)];
    int32_t scale = d.scale;
    for (int32_t i = 0; i < t.count; i++) {
        const psx_svector &p = t.positions[(t.oldest + i) % TRAIL_LENGTH];
        effect_matrix_at(&p, scale, -scale / 16);
        draw_sprite(ROW_TRAIL, 0, 128);
        scale += scale / 3;
    }
    if (fx_paused()) return;
    weapon3_trail_push(&t, &d.position);
    if (c < 8) {
        d.position.x = int16_t(d.position.x + d.v[0]);
        d.position.y = int16_t(d.position.y + d.v[1]);
        d.position.z = int16_t(d.position.z + d.v[2]);
    }
    fx_draw_advance(s, 12);
}

void shot_start(const glow &shot) {
    const psx_svector &src = weapon3_source;
    if (shot.trail % 2 == 0)
        if (glow *r = fx_add<glow>(fx_weapon3_ring)) {
            *r = {};
            r->position = src;
            r->scale = r->growth = 1565;
        }
    if (piece *t = fx_add<piece>(fx_weapon3_trail)) {
        *t = {};
        t->position = src;
        t->v[0] = int16_t((shot.position.x - src.x) / 8);
        t->v[1] = int16_t((shot.position.y - src.y) / 8);
        t->v[2] = int16_t((shot.position.z - src.z) / 8);
        t->scale = 3200;
        t->tag = shot.trail;
    }
    weapon3_trail &t = weapon3_trails[shot.trail & (WEAPON3_TRAILS - 1)];
    weapon3_trail_clear(&t);
    weapon3_trail_push(&t, &src);
}

void fx_weapon3_shot(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const glow &d = slot_data<glow>(s);
    const int32_t c = s.word1;
    if (c == 0) shot_start(d);
    if (c == 11) {
        for (int32_t i = 0; i < 3; i++) {
            piece b{};
            b.position.x = int16_t(d.position.x + 600 - host_rand() % 1200);
            b.position.y = int16_t(d.position.y + 600 - host_rand() % 1200);
            b.position.z = int16_t(d.position.z + 600 - host_rand() % 1200);
            b.scale = int16_t((host_rand() % 2560 * 12480 + 38338560) >> 12);
            b.tag = int16_t(host_rand() % 6);
            if (piece *p = fx_add<piece>(fx_weapon3_blast)) *p = b;
        }
        return fx_end(s);
    }
    s.word1++;
}

// ---- the timeline

struct main_data {
    int16_t pad[12];
    int16_t trail; // 14: the next shot's trail
};

void hit_all(uint16_t mask) {
    for (int16_t a = 0; a < 10; a++)
        if (mask >> a & 1) queue_hit_event(a);
}

void fx_weapon3_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &m = slot_data<main_data>(s);
    const int32_t c = s.word1;
    if (c < 64) refresh_source();
    if (c < 20) stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    stage_fade_level = weapon3_stage_level(c);
    const int32_t pan = pan_of_point(&weapon3_source);
    if (c == 6) play_effect_sound(' ', pan, 463);
    if (c >= 6 && c <= 40)
        for (int32_t i = 0, n = c < 20 ? 3 : c < 30 ? 2 : 1; i < n; i++)
            add_bubble();
    if (c == 14) {
        const psx_vector &d = weapon3_direction;
        weapon3_launch = {int16_t(weapon3_source.x + (d.x * 240 >> 12)),
                          int16_t(weapon3_source.y + (d.y * 240 >> 12)),
                          int16_t(weapon3_source.z + (d.z * 240 >> 12)), 0};
        for (int32_t i = 0; i < 3; i++)
            add_ball(i);
    }
    if (c == 20) {
        play_effect_sound(' ', pan, 535);
        fx_add_task(fx_weapon3_rays);
    }
    if (c == 44) play_effect_sound(' ', pan, 120);
    if (c == 60)
        if (glow *f = fx_add<glow>(fx_weapon3_flash)) {
            *f = {};
            f->position = weapon3_source;
            f->scale = f->growth = 2730;
        }
    if (c >= 64 && c <= 94 && c % 2 == 0) {
        glow shot{};
        shot.position.x = int16_t(weapon3_centre.x + 2200 - host_rand() % 4400);
        shot.position.z = int16_t(weapon3_centre.z + 1100 - host_rand() % 2200);
        shot.position.y = int16_t(-150 - host_rand() % 700);
        shot.trail = m.trail;
        m.trail = int16_t((m.trail + 1) % WEAPON3_TRAILS);
        if (glow *p = fx_add<glow>(fx_weapon3_shot)) *p = shot;
    }
    if (c >= 66 && c <= 110) camera_shake = int16_t(c % 2 ? 80 : 0);
    if (c == HIT_FRAME) hit_all(weapon3_mask);
    if (c >= LAST_FRAME) {
        camera_shake = 0;
        stage_fade_level = 0;
        return fx_end(s);
    }
    s.word1++;
}

void fx_weapon3_start(int32_t) {
    fx_end(fx_running_slot());
    targets_centre(weapon3_mask, &weapon3_centre);
    if (main_data *m = fx_add<main_data>(fx_weapon3_main)) {
        *m = {};
        return;
    }
    // The hits ride on the timeline: without it the targets are hit at once.
    hit_all(weapon3_mask);
}

void begin_fx_weapon3(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    weapon3_mask = mask;
    weapon3_actor = actor;
    if (!fx_add_task(fx_weapon3_start)) hit_all(mask);
}

} // namespace

void weapon3_trail_clear(weapon3_trail *t) {
    *t = {};
    t->capacity = TRAIL_LENGTH;
    t->last = t->before = -1;
}

void weapon3_trail_push(weapon3_trail *t, const psx_svector *p) {
    if (t->capacity != TRAIL_LENGTH) weapon3_trail_clear(t);
    t->positions[t->write] = *p;
    t->before = t->last;
    t->last = t->write;
    t->write = int16_t((t->write + 1) % TRAIL_LENGTH);
    if (t->count < TRAIL_LENGTH)
        t->count++;
    else
        t->oldest = int16_t((t->oldest + 1) % TRAIL_LENGTH);
}

int16_t weapon3_stage_level(int32_t c) {
    if (c < 20) return 0;
    if (c < 60) return int16_t((c - 20) * 51);
    if (c < 122) return 2048;
    return int16_t(std::max(2048 - (c - 122) * 256, 0));
}

void load_fx_weapon3(void) {
    fx_load_module(&weapon3_handle, "weapon/weapon3");
}

int32_t start_fx_weapon3(uint16_t targets, int32_t actor) {
    load_fx_weapon3();
    begin_fx_weapon3(targets, actor);
    return 0;
}
