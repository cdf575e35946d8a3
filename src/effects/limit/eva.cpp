// The blessing of limit id 20. The main task rebuilds the frame the effect draws in every
// frame and starts each part on its frame: the rain (particles that fall as grey lines
// and turn into ripples on the floor), the puddle, the sky, the posed figures, the two
// waves of rays, the sunshine in front of the camera, and at frame 135 a glitter at
// every target that strikes it fourteen frames later. A watch task holds the battle's
// busy flag until the pool holds no more than it and the particle runner.
#include "effects/limit/eva.h"

#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_particles.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_device.h"
#include "host/host_rand.h"
#include "polygon/rsd.h"

render_object *eva_handle;
psx_matrix eva_matrix;
// The sky's turn is added into this matrix itself, so it builds up from frame to frame and a later
// play goes on from the angle reached.
psx_matrix eva_sky_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -10000, 0}};

// Focus words carry 0x80, eye words 0x40; the eight-opcode numbering releases with 8.
const int16_t EVA_SCRIPT[EVA_SCRIPT_WORDS] = {
    0x81, 0,  -650,  250,  0x41,  400,   -800,  600,                // set both
    0x80, 13, 0x40,  13,                                            // hold
    0x80, 8,  0x43,  8,    1000,  -1000, -1000,                     // sweep
    0x80, 8,  0x43,  8,    -1000, -2000, -1000,                     // sweep
    0x82, 10, 0,     -400, 300,   0x43,  10,    -1000, -600,  6000, // sweep out
    0x80, 25, 0x40,  25,                                            // hold
    0x81, 0,  -700,  300,  0x41,  0,     -1200, 1300,               // cut
    0x80, 10, 0x40,  10,                                            // hold
    0x82, 30, 0,     0,    1000,  0x42,  30,    0,     -7500, 7000, // rise
    0x81, 0,  -8000, 0,    0x41,  0,     -5000, -1000,              // look up
    0x80, 30, 0x40,  30,                                            // hold
    0x81, 0,  0,     0,    0x41,  -2000, -5000, 10000,              // the targets
    0x80, 30, 0x40,  30,                                            // hold
    -1,
};

namespace {

constexpr int32_t ROW_MORPH = 0, ROW_RAY = 1, ROW_PUDDLE = 2, ROW_SKY = 3, ROW_SUNSHINE = 4,
                  ROW_SPARKLE = 5, ROW_RIPPLE = 6;
constexpr int32_t SOUND_RAIN = 578;
constexpr uint8_t RAIN_FLAG = 8; // the stage's ambient animation stops while set

void *eva_cursor;
// Kept from the start of the effect because the targets are first needed at frame 135.
uint16_t eva_targets;
psx_svector eva_angles;
// Camera and effect frame combined. The main task renews it and the drawing tasks read it, so
// after the main task has ended they use its last value.
psx_matrix eva_draw_matrix;
// Tells the vertex routine which pose to read, since its parameters have no room for one.
int32_t eva_vertex_set;
// Running angle of the second wave, carried from ray to ray.
int32_t eva_ray_angle;
psx_matrix eva_sunshine_matrix;

// Swaps y and z, which lays the upright ripple sprite flat on the floor.
const psx_matrix eva_ripple_matrix = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}, {0, 0, 0}};
const psx_matrix eva_puddle_matrix = {{{1280, 0, 0}, {0, 1280, 0}, {0, 0, 1280}}, {0, 0, 1300}};
const uint8_t eva_sparkle_colours[3][3] = {{128, 64, 64}, {64, 128, 64}, {64, 64, 128}};
const uint8_t eva_sparkle_base[3] = {128, 128, 128};

effect_model_draw eva_morph_draw = {};
effect_model_draw eva_puddle_draw = {};
effect_model_draw eva_sky_draw = {};
effect_model_draw eva_ray_draw = {};
effect_model_draw eva_sunshine_draw = {};
effect_sprite_draw eva_ripple_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw eva_sparkle_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

fx_particle_fn eva_particle_fn[EVA_PARTICLES];
fx_particle eva_particles[EVA_PARTICLES];
fx_particle_pool eva_pool = {eva_particle_fn, eva_particles, EVA_PARTICLES};

camera_script_player eva_camera = {&CAMERA_FORM_LIMIT_EVA, {}, {}, nullptr, 0, nullptr};

// The figure's poses: a column of rings of sixteen points that swells and turns a little
// further with each pose. The first points of pose 0 are fixed by the model.
psx_svector eva_vertex_sets[EVA_POSES][EVA_POSE_VERTICES];
int32_t eva_poses_built;

// Sixteen points 256 apart make a full ring, and rings lie 99 apart. In pose 0, point 20 is ring
// 1, segment 4: the radius is 600 + 57 = 657 and the angle 1024, giving (657, -2432, 0).
void build_poses(void) {
    for (int32_t p = 0; p < EVA_POSES; p++)
        for (int32_t j = 0; j < EVA_POSE_VERTICES; j++) {
            const int32_t ring = j / 16, seg = j % 16;
            // The radius swings between 450 and 750. Each pose shifts the wave by 410, so ten
            // poses come to about one full wave of 4096.
            const int32_t radius = 600 + (150 * psx_rsin(ring * 256 + p * 410) >> 12);
            const int32_t angle = seg * 256 + p * 40;
            eva_vertex_sets[p][j] = {int16_t(psx_rsin(angle) * radius >> 12),
                                     int16_t(-2531 + ring * 99),
                                     int16_t(psx_rcos(angle) * radius >> 12), 0};
        }
    // Has to follow the loop, which would otherwise write its computed points over these three.
    eva_vertex_sets[0][0] = {-657, -2531, -358, 0};
    eva_vertex_sets[0][1] = {-656, -2531, 566, 0};
    eva_vertex_sets[0][2] = {-751, -949, -746, 0};
    eva_poses_built = 1;
}

struct morph_data {
    int16_t set;
    int16_t radius;
    int16_t height;
    int16_t height_step;
    psx_svector angles; // y is also the orbit angle
    int16_t angle_step;
};
struct ray_data {
    psx_svector position;
    psx_svector angles;
};
struct sunshine_data {
    psx_svector start;
    psx_svector offset;
    int16_t scale;
};
struct glitter_data {
    int16_t actor;
    psx_svector point;
};
struct sparkle_data {
    int16_t colour;
    psx_svector position;
    int16_t scale;
};

// Called for each vertex with its source index; it replaces the position only and leaves the
// normal as it was.
void eva_vertex_source(int32_t source, polygon_vector *, host_d3d_lvertex *vertex) {
    const psx_svector &v = eva_pose(eva_vertex_set)[source];
    vertex->x = float(v.x);
    vertex->y = float(v.y);
    vertex->z = float(v.z);
}

// The pose into the loaded figure; vertices outside the pose's table keep their place.
void load_pose(int32_t set) {
    rsd_resource *model = render_object_get_model(ROW_MORPH, eva_handle);
    if (!model || !model->group) return;
    // Set before the walk below, because the vertex routine reads it on each call.
    eva_vertex_set = set;
    render_group_for_each_vertex_src_within(eva_vertex_source, EVA_POSE_VERTICES, model->group);
}

// The matrix under the effect frame (with the camera in it), made current.
void load_in_frame(const psx_matrix &own) {
    psx_matrix m;
    // The effect frame goes first, so the caller's matrix is taken as a place within the effect
    // and the camera is applied to the result.
    psx_comp_matrix(&eva_draw_matrix, &own, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
}

// Advances the shared primitive cursor; it draws with whatever transform is current, so that must
// be set first.
void draw_model(int32_t row, effect_model_draw *record) {
    record->model = render_object_get_model(row, eva_handle);
    eva_cursor = draw_effect_model(record, nullptr, 12, eva_cursor);
}

// A sprite row's table into the record; null when the row has none.
spt_record *sprite_of(int32_t row, effect_sprite_draw *record) {
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, eva_handle));
    record->page_batch = render_object_get_batch(row, eva_handle);
    return record->table;
}

// ---- the rain

void eva_ripple(fx_particle *p) {
    spt_record *table = sprite_of(ROW_RIPPLE, &eva_ripple_draw);
    // Without a table there is nothing to count its frames by.
    if (!table) {
        // An end of -1 marks the particle as finished.
        p->end = -1;
        return;
    }
    psx_matrix m = eva_ripple_matrix;
    // Only x and z come from the particle; the height stays 0, on the floor.
    m.t[0] = p->position.x, m.t[2] = p->position.z;
    load_in_frame(m);
    eva_ripple_draw.frame = uint16_t(p->frame);
    eva_cursor = draw_effect_sprite(&eva_ripple_draw, nullptr, 12, eva_cursor);
    if (fx_paused()) return;
    // One sprite frame is shown per unpaused frame, and the ripple goes after the table's last
    // one.
    if (++p->frame >= fx_sprite_frames(table)) p->end = -1;
}

void eva_drop(fx_particle *p) {
    // The next position is worked out first because it serves three ends: the floor test, the
    // lower end of the line and the move.
    const psx_svector next = {int16_t(p->position.x + p->speed.x),
                              int16_t(p->position.y + p->speed.y),
                              int16_t(p->position.z + p->speed.z), 0};
    // Drops start 4501 to 5000 up and fall 500 a frame, so this is reached on the tenth or
    // eleventh step. The ripple takes the x and z of that step, and a full pool merely leaves it
    // out.
    if (next.y > 0) {
        if (fx_particle *r = add_particle(eva_ripple, &eva_pool))
            r->position = {next.x, 0, next.z, 0};
        p->end = -1;
        return;
    }
    // Particle positions are already in the effect's frame, so the combined matrix is loaded
    // without one of its own.
    psx_set_rot_matrix(&eva_draw_matrix);
    psx_set_trans_matrix(&eva_draw_matrix);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_average3(&p->position, &next, &next, &screen, &flag);
    // A line whose projection sets either of these flag bits is not drawn, though the drop goes on
    // falling.
    if (!(flag & 0x60000)) {
        uint8_t *b = psx_get_prim_buffer();
        put_le32(b, 0x04000000);
        put_le32(b + 4, 0x52202020); // a semi-transparent gouraud line, dark at its top
        put_le32(b + 8, 0);
        put_le32(b + 12, 0x00606060);
        put_le32(b + 16, 0);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
        eva_cursor = b;
    }
    if (fx_paused()) return;
    // Comes after the drawing, so the line spans the old and the new position.
    p->position = next;
}

void fx_eva_rain(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t k = s.word1;
    // n is the frame's amount of rain, one drop for each 256. It climbs for 22 frames to 4096, or
    // 16 drops, holds until 40 and then runs down over 20 frames.
    int32_t n = 4096, shift = 0;
    if (k < 22) {
        n = k * 4096 / 22;
    } else if (k >= 40) {
        n = 4096 - (k - 40) * 4096 / 20;
        // While the rain dies down the drops gather in the middle, within 1000 units instead of
        // 2000.
        shift = 1;
    }
    // Varies the part lost below 256, so the count does not climb in even steps. At k = 9, n is
    // 1675, which is 6 drops; the added 227 makes 1902 and so 7.
    n += (n * k) & 0xff;
    for (; n >= 256; n -= 256) {
        fx_particle *p = add_particle(eva_drop, &eva_pool);
        // continue still takes 256 off n, so the loop ends even when the pool stays full.
        if (!p) continue;
        const int32_t x = (host_rand() % 4000 - 2000) >> shift;
        const int32_t y = host_rand() % 500 - 5000;
        const int32_t z = (host_rand() % 4000 - 2000) >> shift;
        p->position = {int16_t(x), int16_t(y), int16_t(z), 0};
        p->speed = {0, 500, -50, 0};
    }
    if (++s.word1 >= 60) fx_end(s);
}

// ---- the floor, the sky and the figures

void fx_eva_idle(int32_t) {
    // Draws nothing; for 65 frames the task only takes up a place in the pool, which counts in the
    // total the watch task reads.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (++s.word1 >= 65) fx_end(s);
}

void fx_eva_puddle(int32_t) {
    task_slot &s = fx_running_slot();
    // Scrolls in whole steps from 0 to 15 over the 40 frames: frame 20 gives 2048 >> 8 = 8.
    eva_puddle_draw.uv_scroll = uint16_t((s.word1 * 4096 / 40) >> 8);
    load_in_frame(eva_puddle_matrix);
    draw_model(ROW_PUDDLE, &eva_puddle_draw);
    fx_draw_advance(s, 40);
}

void fx_eva_sky(int32_t) {
    task_slot &s = fx_running_slot();
    load_in_frame(eva_sky_matrix);
    draw_model(ROW_SKY, &eva_sky_draw);
    // Turns only on a frame that has advanced, so the sky stands still during a pause.
    if (fx_draw_advance(s, 30) && s.word0 != -1) psx_rot_matrix_y(-4, &eva_sky_matrix);
}

void fx_eva_morph(int32_t) {
    task_slot &s = fx_running_slot();
    morph_data &d = slot_data<morph_data>(s);
    // The figures share one loaded model, so each puts its own pose into it directly before
    // drawing.
    load_pose(d.set);
    psx_matrix m = {};
    psx_rot_matrix_yxz(&d.angles, &m);
    // The angle that turns the figure also places it on its circle, so it keeps the same side to
    // the middle as it goes round.
    m.t[0] = d.radius * psx_rsin(d.angles.y) / 4096;
    m.t[1] = d.height;
    m.t[2] = d.radius * psx_rcos(d.angles.y) / 4096;
    // 256 of 4096 is a sixteenth: a pose radius of 600 is drawn about 37 wide, while the orbit
    // radius keeps its full size.
    const psx_vector sixteenth = {256, 256, 256};
    psx_scale_matrix(&m, &sixteenth);
    load_in_frame(m);
    draw_model(ROW_MORPH, &eva_morph_draw);
    if (!fx_draw_advance(s, 30) || s.word0 == -1) return;
    // Wraps to pose 0 after the last, so the swelling goes round for as long as the figure lives.
    d.set = int16_t((d.set + 1) % EVA_POSES);
    d.height = int16_t(d.height + d.height_step);
    d.angles.y = int16_t(d.angles.y + d.angle_step);
}

// ---- rays and sunshine

void draw_ray(int32_t wave) {
    task_slot &s = fx_running_slot();
    const ray_data &d = slot_data<ray_data>(s);
    const int32_t c = s.word1;
    // A ray opens from zero width over five frames. At c = 3 the first wave stands at 2457 and the
    // second, three times as wide, at 7371.
    const int32_t grow = wave ? 3 * (c * 4096 / 5) : c * 4096 / 5;
    const int32_t full = wave ? 12288 : 4096;
    const int32_t xs = c < 5 ? grow : full;
    // Fading starts once the ray is fully open and moves towards the black far colour: the first
    // wave gets to 3276 at c = 9, the second to 3686 at c = 14.
    const int32_t fade = c < 5 ? 0 : (c - 5) * 4096 / (wave ? 10 : 5);
    const int32_t k = wave ? 8192 : 4096;
    psx_matrix m = {};
    psx_rot_matrix_yxz(&d.angles, &m);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    const psx_vector scale = {xs, k, k};
    psx_scale_matrix(&m, &scale);
    load_in_frame(m);
    psx_set_far_color(0, 0, 0);
    eva_ray_draw.fade = int16_t(fade);
    draw_model(ROW_RAY, &eva_ray_draw);
    fx_draw_advance(s, wave ? 15 : 10);
}

void fx_eva_ray(int32_t) {
    draw_ray(0);
}
void fx_eva_ray_2(int32_t) {
    draw_ray(1);
}

// Puts a ray on a circle of radius 500 and turns it by the same angle, so place and heading agree.
// A ray that cannot be added is left out.
void add_ray(task_routine routine, int32_t angle, int16_t y, int16_t tilt) {
    if (ray_data *r = fx_add<ray_data>(routine))
        *r = {{int16_t(500 * psx_rsin(angle) / 4096), y, int16_t(500 * psx_rcos(angle) / 4096), 0},
              {tilt, int16_t(angle), 0, 0}};
}

void fx_eva_rays(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    add_ray(fx_eva_ray, host_rand() & 0xfff, -10000, 512);
    if (++s.word1 >= 20) fx_end(s);
}

void fx_eva_rays_2(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    // Adds 1024 to 3071, so neighbouring rays are at least a quarter turn apart whichever way it
    // is measured. The sum may pass a full turn: narrowing it to 16 bits drops whole turns only.
    eva_ray_angle += (host_rand() & 0x7ff) + 1024;
    add_ray(fx_eva_ray_2, eva_ray_angle, -7500, 192);
    if (++s.word1 >= 15) fx_end(s);
}

void fx_eva_sunshine(int32_t) {
    task_slot &s = fx_running_slot();
    const sunshine_data &d = slot_data<sunshine_data>(s);
    const int32_t c = s.word1;
    // The share of the offset covered: it grows over ten frames and then stays at 4096 while the
    // fade runs.
    const int32_t part = c < 10 ? c * 4096 / 10 : 4096;
    eva_sunshine_matrix = {};
    eva_sunshine_matrix.m[0][0] = eva_sunshine_matrix.m[1][1] = eva_sunshine_matrix.m[2][2] =
        d.scale;
    eva_sunshine_matrix.t[0] = d.start.x + d.offset.x * part / 4096;
    eva_sunshine_matrix.t[1] = d.start.y + d.offset.y * part / 4096;
    eva_sunshine_matrix.t[2] = d.start.z + d.offset.z * part / 4096;
    // Loaded without the effect frame, so the sunshine is placed relative to the view and stays in
    // front of the camera however that moves.
    psx_set_rot_matrix(&eva_sunshine_matrix);
    psx_set_trans_matrix(&eva_sunshine_matrix);
    psx_update_transform();
    psx_set_far_color(0, 0, 0);
    eva_sunshine_draw.fade = int16_t(c < 10 ? 0 : (c - 10) * 4096 / 5);
    draw_model(ROW_SUNSHINE, &eva_sunshine_draw);
    fx_draw_advance(s, 15);
}

// ---- the blessing of the targets

void fx_eva_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    sparkle_data &d = slot_data<sparkle_data>(s);
    spt_record *table = sprite_of(ROW_SPARKLE, &eva_sparkle_draw);
    // The colour's shift is counted in the table's frames: without one, nothing to draw.
    if (!table) {
        fx_end(s);
        return;
    }
    const uint8_t *far = eva_sparkle_colours[d.colour];
    psx_set_far_color(far[0], far[1], far[2]);
    uint8_t rgb[4] = {0, 0, 0, 0x2e};
    // Shifts the grey towards the chosen tint by the share of the sprite already played. Halfway
    // through, tint 0 gives about (128, 96, 96).
    psx_depth_cue(eva_sparkle_base, s.word1 * 4096 / fx_sprite_frames(table), rgb);
    eva_sparkle_draw.r = rgb[0], eva_sparkle_draw.g = rgb[1], eva_sparkle_draw.b = rgb[2];
    effect_matrix_at(&d.position, d.scale, -500);
    eva_sparkle_draw.frame = uint16_t(s.word1);
    eva_cursor = draw_effect_sprite(&eva_sparkle_draw, nullptr, 12, eva_cursor);
    // The sparkle climbs 20 units for each frame it advances, negative y being up.
    if (fx_sprite_advance(s, table) && s.word0 != -1) d.position.y = int16_t(d.position.y - 20);
}

void fx_eva_glitter(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const glitter_data &d = slot_data<glitter_data>(s);
    // A sparkle that cannot be added is skipped, but the count below goes on, so the hit does not
    // depend on room for the sparkles.
    if (sparkle_data *k = fx_add<sparkle_data>(fx_eva_sparkle)) {
        k->colour = int16_t(host_rand() % 3);
        const int32_t dx = host_rand() % 1600 - 800;
        const int32_t dy = host_rand() % 1600 - 800;
        const int32_t dz = host_rand() % 1600 - 800;
        k->position = {int16_t(d.point.x + dx), int16_t(d.point.y + dy), int16_t(d.point.z + dz),
                       0};
        k->scale = int16_t(host_rand() % 2048 + 6144);
    }
    if (++s.word1 >= 15) {
        // Reached on the fifteenth unpaused call, after the last sparkle has been asked for.
        queue_hit_event(d.actor);
        fx_end(s);
    }
}

// The glitter carries the target's hit: a target whose glitter cannot start is struck now.
void eva_bless_target(int16_t actor, int16_t) {
    glitter_data *g = fx_add<glitter_data>(fx_eva_glitter);
    if (!g) {
        limit_strike_now(actor);
        return;
    }
    g->actor = actor;
    // The point is read once, so the glitter stays there even if the target moves.
    limit_hit_point(actor, &g->point);
}

// ---- the timeline

void fx_eva_watch(int32_t) {
    // The start adds this task together with the others, so the total is already above two while
    // the main task runs.
    if (effect_tasks.live > 2) return;
    effect_busy = 0;
    fx_end(fx_running_slot());
}

void add_figures(void) {
    for (int32_t i = 0; i < 3; i++) {
        morph_data *d = fx_add<morph_data>(fx_eva_morph);
        if (!d) continue;
        d->set = int16_t(host_rand() % 10);
        d->radius = int16_t(host_rand() % 100 + 400);
        d->height = int16_t(host_rand() % 1500 - 10000);
        // Heights run from -10000 to -8501, and the step lets a figure drift up or down by at most
        // 20 a frame.
        d->height_step = int16_t(host_rand() % 40 - 20);
        d->angles = {512, 0, 0, 0};
        // Thirds of a turn plus up to 340: the figures start at least 1025 apart and cannot
        // overlap on the circle at first.
        d->angles.y = int16_t(i * 4096 / 3 + host_rand() % 341);
        d->angle_step = int16_t(host_rand() % 64 - 32);
    }
}

void add_sunshine(void) {
    for (int16_t i = 0; i < 5; i++)
        if (sunshine_data *d = fx_add<sunshine_data>(fx_eva_sunshine)) {
            d->start = {0, -600, 4096, 0};
            // All five start at one point and spread along a slanted line: i = 0 stays put, while
            // i = 3 ends 600 across and 720 down.
            d->offset = {int16_t(i * 1000 / 5), int16_t(i * 1200 / 5), 0, 0};
            d->scale = int16_t(host_rand() % 768 + 256);
        }
}

void fx_eva_main(int32_t) {
    // Done before the hold test, because other tasks still draw while the timeline is held and
    // need the current camera.
    psx_comp_matrix(fx_camera(), &eva_matrix, &eva_draw_matrix);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        // The stage's dimming starts from zero, so the colour has to be cleared before it is
        // started.
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 10);
        fx_add_task(fx_eva_rain);
        play_effect_sound(32, 64, SOUND_RAIN);
        break;
    case 40:
        fx_add_task(fx_eva_idle);
        start_stage_dim(0, 25);
        break;
    case 65:
        fx_add_task(fx_eva_puddle);
        break;
    case 105:
        fx_add_task(fx_eva_sky);
        add_figures();
        fx_add_task(fx_eva_rays);
        add_sunshine();
        break;
    case 135:
        fx_add_task(fx_eva_rays_2);
        // Each glitter strikes by frame 149, well before the timeline ends at 165.
        limit_for_each_target(eva_targets, 0, 0, eva_bless_target);
        break;
    case 165:
        // Clears the whole word, not just the rain flag, so a flag set by something else goes with
        // it.
        stage_hide_flags = 0;
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

} // namespace

const psx_svector *eva_pose(int32_t set) {
    // The poses are computed on first use and kept, so callers need no set-up call; numbers
    // outside the table are wrapped into it.
    if (!eva_poses_built) build_poses();
    return eva_vertex_sets[fx_safe_mod(set, EVA_POSES)];
}

void load_fx_eva(void) {
    fx_load_module(&eva_handle, "LIMIT/EVA");
}

void begin_fx_eva(uint16_t targets, int32_t actor) {
    fx_add_task(fx_eva_watch);
    eva_targets = targets;
    psx_svector position = {}, angles = {};
    fx_world.actor_place(actor, &position, &angles);
    // Half a turn is added to the actor's own angle, so the effect's z axis points the opposite
    // way.
    eva_angles = {0, int16_t(angles.y + 2048), 0, 0};
    psx_rot_matrix_yxz(&eva_angles, &eva_matrix);
    // The frame stands on the floor under the actor, whatever height the actor has.
    eva_matrix.t[0] = position.x, eva_matrix.t[1] = 0, eva_matrix.t[2] = position.z;
    // Emptied before the runner starts, so drops and ripples left by an earlier play do not come
    // back.
    clear_particle_pool(&eva_pool);
    start_particle_runner(&eva_pool);
    // Both choices are the same script, so the camera path does not vary.
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(EVA_SCRIPT, EVA_SCRIPT));
    start_camera_script(&eva_camera, script, std::size(EVA_SCRIPT), &eva_matrix, int16_t(actor));
    // Only a timeline that runs can clear the busy word again.
    if (!fx_add_task(fx_eva_main)) {
        // Without the timeline no glitter would ever deliver the hits, so the targets are struck
        // here and the busy word is not set.
        fx_strike_mask_now(targets);
        return;
    }
    effect_busy = 1;
    stage_hide_flags |= RAIN_FLAG;
}

int32_t start_fx_eva(uint16_t targets, int32_t actor) {
    load_fx_eva();
    eva_matrix.t[0] = eva_matrix.t[1] = eva_matrix.t[2] = 0;
    eva_angles = {0, 0, 0, 0};
    // The second wave adds to this angle, so it is put back to zero for each play.
    eva_ray_angle = 0;
    eva_cursor = psx_get_prim_buffer();
    // Needs the module loaded, since it looks the model up through the handle; it also builds the
    // pose table on the first play, before any frame is drawn.
    load_pose(0);
    begin_fx_eva(targets, actor);
    return 0;
}
