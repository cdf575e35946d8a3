// Every smoke, plasma and spark plays its sprite table once; a table that did not load
// ends its task at once, so that the effect pool still empties. The beam and its segments
// lie along z whatever the targets: the quarter turn about x and half turn about y lay
// the models down.
#include "effects/enemy/lasboss1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

render_object *lasboss1_set;
int32_t lasboss1_beam_width = 0x3000;

const int16_t LASBOSS1_CAMERA_SCRIPT[] = {
    0x0081, 0,      -1000,  -1000,  0x0041, 0,      -2000,  6000,   0x0080, 40,     0x0040,
    40,     0x0041, 4000,   -2000,  12000,  0x0080, 30,     0x0040, 30,     0x0080, 15,
    0x0040, 15,     0x0082, 10,     0,      -1000,  2000,   0x0043, 10,     8000,   -1000,
    6000,   0x0080, 15,     0x0040, 15,     0x0080, 19,     0x0040, 19,     0x0081, 0,
    -500,   1000,   0x0041, 8000,   -1000,  1000,   0x0080, 80,     0x0040, 80,     -1};
const int32_t LASBOSS1_CAMERA_WORDS = int32_t(sizeof LASBOSS1_CAMERA_SCRIPT / sizeof(int16_t));

namespace {

constexpr int32_t HIT_FRAME = 180, LAST_FRAME = 199;
const psx_svector INFLOW = {0, 0, -300, 0};
const psx_svector LAID_DOWN = {1024, 2048, 0, 0};
const psx_vector GLARE_SCALE = {24576, 24576, 24576};

uint16_t lasboss1_mask;
int16_t shake_amplitude;
camera_script_player lasboss1_camera = {&CAMERA_FORM_ENEMY_OFFSET, {}, {}, nullptr, 0, nullptr};
psx_matrix effect_matrix;
effect_model_draw glow_record{}, glare_record{}, beam_record{}, segment_record{};
// One record per sprite row, found by row - INFLOW_ROW: row 4 uses entry 0, row 8 entry 4. The
// sprite rows must therefore stay consecutive, and a further row needs a further entry.
effect_sprite_draw sprites[5] = {{nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                                 {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                                 {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                                 {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                                 {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr}};
// Each draw is given the cursor the draw before it returned, so the result has to be stored after
// each draw. start_fx_lasboss1 sets both afresh.
void *model_cursor, *sprite_cursor;

enum : int32_t { GLOW_ROW = 2, GLARE_ROW = 3, BEAM_ROW = 0, SEGMENT_ROW = 1 };
enum : int32_t { INFLOW_ROW = 4, PLASMA_ROW = 5, SPARK_ROW = 6, SWIRL_ROW = 7, PUFF_ROW = 8 };

struct point_task {
    psx_svector position; // 2-5
    psx_svector velocity; // 6-9 (plasma: angles)
};
struct charge_task {
    psx_svector position; // 2-5
    int16_t pad[6];       // 6-11
    int16_t scale;        // 12
};
struct swirl_task {
    psx_svector position; // 2-5
    int16_t pad;          // 6
    int16_t y_speed;      // 7
    int16_t pad2[2];      // 8-9
    int16_t angle;        // 10
    int16_t pad3;         // 11
    int16_t radius;       // 12
    int16_t scale;        // 13
};

psx_svector plus(const psx_svector &a, const psx_svector &b) {
    return {int16_t(a.x + b.x), int16_t(a.y + b.y), int16_t(a.z + b.z), 0};
}

void channel_sound(int32_t channel, int32_t id) {
    SoundAccessSection(sound_channel_code(SOUND_PLAY_CH, channel), 64, id, 0, 0, 0);
}

// Frame `frame` of a sprite row's table under the current matrix; the table, or null.
spt_record *draw_row_sprite(int32_t row, int32_t frame) {
    effect_sprite_draw &d = sprites[row - INFLOW_ROW];
    d.table = static_cast<spt_record *>(render_object_get_sprite(row, lasboss1_set));
    d.page_batch = render_object_get_batch(row, lasboss1_set);
    d.frame = uint16_t(frame);
    sprite_cursor = draw_effect_sprite(&d, nullptr, 12, sprite_cursor);
    return d.table;
}

void draw_row_model(effect_model_draw &record, int32_t row) {
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, lasboss1_set);
    model_cursor = draw_effect_model(&record, nullptr, 12, model_cursor);
}

// The rotation of the angles scaled, moved to the point, under the camera; made current.
void place(const psx_svector &angles, const psx_vector &scale, const psx_svector &at) {
    // The order counts: the translation is filled in after the scaling, which leaves it untouched,
    // and the camera is applied last. A scale of 4096 is 1.0, so GLARE_SCALE enlarges six times.
    psx_matrix local{}, m{};
    psx_rot_matrix_yxz(&angles, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = at.x;
    local.t[1] = at.y;
    local.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
}

// Draws first and moves afterwards, so the puff is seen once at the place it was added. The climb
// quickens by 50 a frame: a puff added with -200 moves by -200, -250, -300 and so on, negative y
// being up.
void fx_lasboss1_puff(int32_t) {
    task_slot &s = fx_running_slot();
    point_task &p = fx_own<point_task>();
    effect_matrix_at(&p.position, 8192, 0);
    const spt_record *table = draw_row_sprite(PUFF_ROW, s.word1);
    if (!fx_paused()) {
        p.position = plus(p.position, p.velocity);
        p.velocity.y = int16_t(p.velocity.y - 50);
    }
    fx_sprite_advance(s, table);
}

void add_point(task_routine routine, const psx_svector &at, const psx_svector &second) {
    if (point_task *p = fx_add<point_task>(routine)) *p = {at, second};
}

// Gives the sprite a rotation of its own and takes just its position through the camera, so it
// faces the screen whatever the camera angle, turned by its stored angles and enlarged three times
// (0x3000 / 4096).
void fx_lasboss1_plasma(int32_t) {
    task_slot &s = fx_running_slot();
    const point_task &p = fx_own<point_task>();
    psx_matrix m{}, turn{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 0x3000;
    psx_rot_matrix_yxz(&p.velocity, &turn);
    psx_mul_matrix(&m, &turn);
    // psx_rot_trans works with the current matrices, so the camera has to be set before the point
    // is transformed, and the sprite's own matrix after it.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_vector t{};
    int32_t flag = 0;
    psx_rot_trans(&p.position, &t, &flag);
    m.t[0] = t.x;
    m.t[1] = t.y;
    m.t[2] = t.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    fx_sprite_advance(s, draw_row_sprite(PLASMA_ROW, s.word1));
}

void fx_lasboss1_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const point_task &p = fx_own<point_task>();
    effect_matrix_at(&p.position, 8192, 0);
    fx_sprite_advance(s, draw_row_sprite(SPARK_ROW, s.word1));
}

void fx_lasboss1_inflow(int32_t) {
    task_slot &s = fx_running_slot();
    point_task &p = fx_own<point_task>();
    effect_matrix_at(&p.position, 4096, 0);
    draw_row_sprite(INFLOW_ROW, 0);
    if (!fx_paused()) p.position = plus(p.position, p.velocity);
    fx_draw_advance(s, 10);
}

// The sprite has to reach the point at the end of its ten moves, so it starts ten velocities back.
// With both angles 0 the velocity is (0, 0, -300) and the start lies at at.z + 3000. The random
// angles run from -800 to 799, about 70 degrees to either side. The 10 here and the life in
// fx_lasboss1_inflow must change together.
void add_inflow(const psx_svector &at) {
    const psx_svector angles = {int16_t(host_rand() % 1600 - 800),
                                int16_t(host_rand() % 1600 - 800), 0, 0};
    psx_matrix r{};
    psx_rot_matrix_zyx(&angles, &r);
    psx_svector v{};
    psx_apply_matrix_sv(&r, &INFLOW, &v);
    const psx_svector from = {int16_t(at.x - 10 * v.x), int16_t(at.y - 10 * v.y),
                              int16_t(at.z - 10 * v.z), 0};
    add_point(fx_lasboss1_inflow, from, v);
}

// The glow starts at scale 0 and gains 80 in each of its first 70 frames, up to 5600, then loses
// 40 a frame and ends at 4000. Sprites stop being added at frame 60, so the last have arrived when
// it begins to shrink.
void fx_lasboss1_charge(int32_t) {
    task_slot &s = fx_running_slot();
    charge_task &c = fx_own<charge_task>();
    effect_matrix_at(&c.position, c.scale, -400);
    draw_row_model(glow_record, GLOW_ROW);
    if (fx_paused()) return;
    if (s.word1 < 60) {
        add_inflow(c.position);
        add_inflow(c.position);
        if ((host_rand() & 3) == 0) {
            const int32_t a = host_rand() & 0xFFF;
            const int32_t r = c.scale / 5 + 200;
            const psx_svector at = {int16_t(c.position.x + (psx_rcos(a) * r >> 12)),
                                    int16_t(c.position.y + (psx_rsin(a) * r >> 12)), c.position.z,
                                    0};
            add_point(fx_lasboss1_plasma, at, {0, 0, int16_t(host_rand() % 800 + 1648), 0});
            add_point(fx_lasboss1_spark, at, {0, 0, 0, 0});
        }
    }
    c.scale = int16_t(c.scale + (s.word1 < 70 ? 80 : -40));
    if (++s.word1 >= 110) fx_end(s);
}

// The smoke circles its centre by 64 of 4096 a frame, a full round in 64 frames, while the radius
// and the climb both grow by 40. Only the centre's y changes; x and z are worked out afresh from
// angle and radius.
void fx_lasboss1_swirl(int32_t) {
    task_slot &s = fx_running_slot();
    swirl_task &w = fx_own<swirl_task>();
    const psx_svector at = {int16_t(w.position.x + (psx_rsin(w.angle) * w.radius >> 12)),
                            w.position.y,
                            int16_t(w.position.z + (psx_rcos(w.angle) * w.radius >> 12)), 0};
    effect_matrix_at(&at, w.scale, 0);
    const spt_record *table = draw_row_sprite(SWIRL_ROW, s.word1);
    if (!fx_paused()) {
        w.position.y = int16_t(w.position.y + w.y_speed);
        w.angle = int16_t(w.angle - 64);
        w.radius = int16_t(w.radius + 40);
        w.y_speed = int16_t(w.y_speed - 40);
    }
    fx_sprite_advance(s, table);
}

// Random values are drawn before the task is asked for, so the random sequence does not depend on
// a free slot. The angle, -1024 to 1023, puts the start on the +z half of the circle.
void add_swirl(const psx_svector &p, int32_t spread, int32_t least, int32_t scale) {
    const int16_t angle = int16_t((host_rand() & 0x7FF) - 1024);
    const int16_t radius = int16_t(host_rand() % spread + least);
    if (swirl_task *w = fx_add<swirl_task>(fx_lasboss1_swirl)) {
        *w = {};
        w->position = {p.x, -400, p.z, 0};
        w->y_speed = -50;
        w->angle = angle;
        w->radius = radius;
        w->scale = int16_t(scale);
    }
}

void fx_lasboss1_red(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t red = 0, grey = 0;
    lasboss1_red(s.word1, &red, &grey);
    fill_screen_colour(uint8_t(red), uint8_t(grey), uint8_t(grey));
    fx_draw_advance(s, 60);
}

void fx_lasboss1_glare(int32_t) {
    task_slot &s = fx_running_slot();
    const point_task &p = fx_own<point_task>();
    const psx_svector turn = {int16_t(s.word1 * 256), int16_t(s.word1 * 256), 0, 0};
    place(turn, GLARE_SCALE, p.position);
    draw_row_model(glare_record, GLARE_ROW);
    fx_draw_advance(s, 60);
}

void fx_lasboss1_trail(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_task &p = fx_own<point_task>();
    if (s.word1 % 2 == 0) {
        const int16_t z = int16_t(p.position.z + host_rand() % 800 - 400);
        const int16_t y = int16_t(-(host_rand() % 400));
        const int16_t dz = int16_t(-(host_rand() % 200) - 400);
        add_point(fx_lasboss1_puff, {p.position.x, y, z, 0}, {100, -400, dz, 0});
    }
    if (++s.word1 >= 10) fx_end(s);
}

// The model's y is its length once laid down, so the growing y scale shoots the beam out: 0 in
// frame 0, 1600 in frame 1, 30400 in frame 19. During the first 15 frames a trail is added 800
// further along z each time, giving smoke that follows the front.
void fx_lasboss1_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const point_task &p = fx_own<point_task>();
    place(LAID_DOWN, {6144, s.word1 * 1600, 6144}, p.position);
    draw_row_model(beam_record, BEAM_ROW);
    if (fx_paused()) return;
    if (s.word1 < 15)
        add_point(fx_lasboss1_trail, {2000, 0, int16_t(p.position.z + s.word1 * 800), 0},
                  {0, 0, 0, 0});
    if (++s.word1 >= 20) fx_end(s);
}

// The width is read from the shared variable at each draw, so segments already under way thin
// together with new ones. Ten moves of 698 carry a segment 6980 units, nearly the 6995 that main
// sets between the two it adds, so the rear one ends about where the front one began.
void fx_lasboss1_segment(int32_t) {
    task_slot &s = fx_running_slot();
    point_task &p = fx_own<point_task>();
    place(LAID_DOWN, {lasboss1_beam_width, 20480, lasboss1_beam_width}, p.position);
    draw_row_model(segment_record, SEGMENT_ROW);
    if (fx_paused()) return;
    p.position.z = int16_t(p.position.z + 698);
    if (++s.word1 >= 10) fx_end(s);
}

// The step grows with the frame and changes sign: 0, 1, -1, 2, -2, 3, -3. Each even frame takes
// back the odd one before it, so the view trembles about its place. Eye and focus get the same
// step, which keeps the viewing direction; either pointer may be null and is then left out.
void fx_lasboss1_quake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shake_amplitude = int16_t(shake_amplitude + 1);
    const int32_t b = shake_amplitude;
    const int16_t d = int16_t(s.word1 % 2 == 0 ? -(b / 2) : b - b / 2);
    if (camera_script_out.eye) camera_script_out.eye->y = int16_t(camera_script_out.eye->y + d);
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + d);
    if (++s.word1 >= 70) fx_end(s);
}

// Adds the other pieces by frame number. The charge lasts 110 frames and the beam 20, so each runs
// out about when its successor is due at 110 and 130; moving one of those frames means adjusting
// the lifetimes too.
void fx_lasboss1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector p = fx_own<point_task>().position;
    const int32_t f = s.word1;
    if (f == 0) {
        if (charge_task *c = fx_add<charge_task>(fx_lasboss1_charge)) {
            *c = {};
            c->position = p;
        }
        channel_sound(1, 317);
    }
    if (f < 40) add_swirl(p, 1000, 500, 0x3000);
    if (f >= 40 && f < 70) {
        add_swirl(p, 3000, 1000, 0x4000);
        add_swirl(p, 3000, 1000, 0x4000);
    }
    if (f == 70) {
        fx_add_task(fx_lasboss1_red);
        add_point(fx_lasboss1_glare, p, {0, 0, 0, 0});
        channel_sound(1, 386);
        channel_sound(2, 577);
    }
    if (f == 110) add_point(fx_lasboss1_beam, p, {0, 0, 0, 0});
    if (f == 130) channel_sound(3, 318);
    if (f >= 130 && f < 190) {
        if (f % 10 == 0) {
            add_point(fx_lasboss1_segment, p, {0, 0, 0, 0});
            add_point(fx_lasboss1_segment, {p.x, p.y, int16_t(p.z - 6995), 0}, {0, 0, 0, 0});
        }
        if (host_rand() % 2 == 0) {
            const int16_t y = int16_t(p.y + host_rand() % 1000 - 500);
            const int16_t z = int16_t(host_rand() % 4000 - 2000);
            const int16_t turn = int16_t((host_rand() & 0x3FF) - 1536);
            add_point(fx_lasboss1_plasma, {1000, y, z, 0}, {0, 0, turn, 0});
        }
        for (int32_t i = 0; i < 3; i++) {
            const int16_t x = int16_t(host_rand() % 600 + 1600);
            const int16_t z = int16_t(host_rand() % 4000 - 1000);
            const int16_t y = int16_t(-(host_rand() % 400));
            const int16_t dz = int16_t(host_rand() % 100 + 400);
            add_point(fx_lasboss1_puff, {x, y, z, 0}, {0, -200, dz, 0});
        }
        // Twenty frames, 170 to 189, take 12000 off 12288 and leave 288, so the width stays above
        // zero. A longer thinning or a larger step would carry it below.
        if (f >= 170) lasboss1_beam_width -= 600;
    }
    if (f == HIT_FRAME)
        for (int16_t a = 0; a < 10; a++)
            if (lasboss1_mask >> a & 1) queue_hit_event(a);
    if (f == LAST_FRAME) {
        channel_sound(1, 0);
        // begin_fx_lasboss1 hid the cursor, so a further way of ending this task would have to
        // show it again as well.
        cursor_hidden = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

// The muzzle is read once, from joint 15, and handed on as a fixed point: the effect does not
// follow the attacker if it moves later.
void begin_fx_lasboss1(uint16_t mask, int32_t actor) {
    lasboss1_mask = mask;
    psx_svector muzzle{};
    actor_joint_position(actor, fx_world.actor_joint(actor, 15), &muzzle);
    add_point(fx_lasboss1_main, muzzle, {0, 0, 0, 0});
    const psx_svector none = {0, 0, 0, 0};
    psx_rot_matrix_yxz(&none, &effect_matrix);
    effect_matrix.t[0] = effect_matrix.t[1] = effect_matrix.t[2] = 0;
    start_camera_script(&lasboss1_camera, LASBOSS1_CAMERA_SCRIPT, size_t(LASBOSS1_CAMERA_WORDS),
                        &effect_matrix, int16_t(actor));
    fx_add_task(fx_lasboss1_quake);
    cursor_hidden = 1;
}

} // namespace

// The flash starts white and turns red: frame 0 gives 240 for both, frame 20 gives 160 and 0,
// frame 59 gives 4 and 0. Red is not clamped and would go negative past n = 60.
void lasboss1_red(int32_t n, int32_t *red, int32_t *grey) {
    *red = (60 - n) * 4;
    const int32_t g = 240 - 12 * n;
    *grey = g > 0 ? g : 0;
}

void load_fx_lasboss1(void) {
    fx_load_module(&lasboss1_set, "SPECIAL/LASBOSS1");
}

int32_t start_fx_lasboss1(uint16_t targets, int32_t actor) {
    model_cursor = sprite_cursor = psx_get_prim_buffer();
    // A full play leaves the width at 288 and the shake at 70, so both are reset before a task can
    // read them.
    lasboss1_beam_width = 0x3000;
    shake_amplitude = 0;
    load_fx_lasboss1();
    begin_fx_lasboss1(targets, actor);
    return 0;
}
