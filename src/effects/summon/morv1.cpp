// The timeline, the creature and its weapon, the sky domes and streaks, the flashes and
// the impact. The weapon moves with the creature's bone 8, is thrown up, flies off into
// the sky and falls onto the first target; its two ends leave a gouraud trail.
#include <cstring>
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "edge/polygon_model.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/morv1.h"
#include "effects/summon/summon_kit.h"
#include "graphics/dx_rend.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_rand.h"
#include "polygon/rsd.h"

// Runs a summon from one timeline task that starts the others at fixed frames. start_fx_morv1
// clears the placement, begin_fx_morv1 sets the effect 3400 units from the first target and starts
// the timeline and the camera, and fx_morv1_main then rebuilds the view matrix that the models,
// streaks and trail are drawn through. The tasks keep their age in word 1 of their slot. The dome
// morph, the flash level and the weapon's trail are module state shared between calls, so they are
// reset at set points of the timeline.
render_object *morv1_set;
psx_matrix morv1_effect_matrix;
// Camera times effect. fx_morv1_main rebuilds it before it tests for a hold, so drawing keeps
// following the camera while the timeline stands still.
psx_matrix morv1_view_effect;
// An actor index, or -1 when the target mask was empty; impact tests it before queuing the hit.
int32_t morv1_first_target = -1;

namespace {

// Loaded at frame 0 and freed at the last frame, so a sound number played by the timeline must lie
// in this range.
constexpr int32_t FIRST_SOUND = 595, LAST_SOUND = 608;
constexpr int32_t ROW_DOME_A = 0, ROW_DOME_B = 1, ROW_WIND = 2, ROW_FLASH = 3, ROW_RING = 4;
constexpr int32_t ROW_IMPACT_SMOKE = 7, ROW_MODEL_01 = 8, ROW_WEAPON_A = 9, ROW_WEAPON_B = 11;
constexpr int32_t WEAPON_BONE = 8;
constexpr int16_t HIT_FRAME = 365, LAST_FRAME = 395;
// In the effect's frame the target therefore stands at z = 3400, which is why the ring, the impact
// puffs, the ground streaks and the falling weapon all use that depth.
constexpr int32_t EFFECT_DISTANCE = 3400;
constexpr uint8_t STAGE_NO_RAIN = 0x08;

// ---- the sky domes' shapes: 12 rings of 18 points, the first point (1000, 1, 1732) on
// the rim; each dome morphs from its tall shape back to its base.
constexpr int32_t DOME_POINTS = 216, DOME_RING = 18;

constexpr double dome_sin(double a) {
    double term = a, sum = a;
    for (int32_t k = 1; k < 12; k++) {
        term *= -a * a / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}
struct dome_shape {
    psx_svector p[DOME_POINTS];
};
// The radius shrinks from 2000 at ring 0 to 167 at ring 11 while y climbs by ring_height a ring,
// negative being up. With 60 the top ring is at 1 - 660 = -659. Shapes of different heights share
// x and z, so a morph between them is purely vertical.
constexpr dome_shape make_dome(int32_t ring_height) {
    dome_shape d{};
    const double pi = 3.14159265358979323846;
    for (int32_t i = 0; i < DOME_POINTS; i++) {
        const int32_t ring = i / DOME_RING, seg = i % DOME_RING;
        const double a = (60.0 + 20.0 * seg) * pi / 180.0;
        const double r = 2000.0 * (12 - ring) / 12.0;
        const double s = dome_sin(a), c = dome_sin(pi / 2 - a);
        // The cast drops the fraction, so half a unit is added away from zero first; that rounds
        // negative coordinates the same way as positive ones.
        d.p[i] = {int16_t(r * c + (r * c < 0 ? -0.5 : 0.5)), int16_t(1 - ring * ring_height),
                  int16_t(r * s + (r * s < 0 ? -0.5 : 0.5)), 0};
    }
    return d;
}
constexpr dome_shape DOME_A_BASE = make_dome(60), DOME_A_TARGET = make_dome(160);
constexpr dome_shape DOME_B_BASE = make_dome(50), DOME_B_TARGET = make_dome(130);
static_assert(DOME_A_BASE.p[0].x == 1000 && DOME_A_BASE.p[0].y == 1 && DOME_A_BASE.p[0].z == 1732);

psx_svector dome_delta[2][DOME_POINTS];
// Zero gives the tall shape and 4096 the base, the reverse of what the deltas, target minus base,
// might suggest.
int32_t morph_amount;
int32_t streak_roll;

// ---- module state

psx_svector effect_angles;
// The weapon's own matrix in the effect's frame once it has left the bone. It persists between
// frames, so a held frame redraws the weapon where it was.
psx_matrix flip_matrix;
psx_matrix model01_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -2000, -3000}};
// The second dome begins 100 units to the side; fx_morv1_skies slides it by 5 a frame for 20
// frames, to x = 0.
psx_matrix dome_matrix[2] = {{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -20000, 0}},
                             {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {-100, -19850, 0}}};
psx_matrix ring_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 3400}};
psx_matrix weapon_offset = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix point_matrix;
const psx_svector WEAPON_ENDS[2] = {{0, -2515, 0, 0}, {0, 2681, 0, 0}};
psx_svector creature_offset;
int32_t streak_angle;
int32_t flash_level;
// Indexed by pair, then by weapon end. The two pairs take turns as this frame's points and the
// last frame's.
psx_svector weapon_trail[2][2];
int32_t trail_pair;
int32_t trail_valid;
psx_svector weapon_start, weapon_direction;
int32_t weapon_progress;

const psx_svector WIND_POINTS[4] = {
    {-200, 0, 3200, 0}, {200, -200, 3400, 0}, {-250, -400, 3500, 0}, {50, -600, 3600, 0}};
const int16_t WIND_SCALES[4] = {768, 1024, 1280, 1024};
// Counted in the flash task's own frames, not the timeline's. The -1 closes the list.
const int16_t FLASH_TIMES[] = {20, 43, 80, 83, 105, 150, 196, -1};

effect_model_draw model01_record = {nullptr, 0xa8, 0, 0, 0x40, 0};
effect_model_draw dome_record[2] = {{nullptr, 0xa0, 0, 0, 0x20, 0}, {nullptr, 0xa8, 0, 0, 0x20, 0}};
effect_model_draw wind_record = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw ring_record = {nullptr, 0x88, 0, 0, 0x20, 0};
effect_model_draw flash_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw weapon_record[2] = {{nullptr, 0x80, 0, 0, 0x20, 0},
                                      {nullptr, 0x88, 0, 0, 0x20, 0}};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The two screen tiles: the sky behind the domes, the white flashes over everything.
struct screen_tile {
    uint8_t r, g, b, code;
    int32_t placed;
    int16_t place[4];
};
screen_tile sky_tile = {64, 192, 255, 0x60, 0, {}};
screen_tile flash_tile = {0, 0, 0, 0x62, 0, {}};

camera_script_player camera = {&CAMERA_FORM_SUMMON_MORV1, {}, {}, nullptr, 0, nullptr};

// One script under two names.
const int16_t SCRIPT[] = {
    129,    0,     -1000, 0,     65,     -3000,  -1000, 8000,   128,   69,     64,    69,     129,
    0,      0,     1000,  65,    -10000, -5000,  12000, 130,    30,    0,      -1500, -500,   66,
    30,     -5000, -5000, 3000,  128,    30,     64,    30,     129,   0,      -1000, 0,      65,
    0,      -500,  5000,  128,   60,     66,     60,    10000,  -1000, 8000,   129,   0,      -2300,
    -400,   65,    -400,  -2300, 100,    128,    15,    64,     15,    130,    45,    0,      -1800,
    -500,   67,    45,    -5000, -500,   5000,   129,   0,      -2500, -1000,  65,    -2000,  -800,
    -1000,  128,   12,    66,    12,     -4000,  -500,  -2500,  129,   0,      0,     0,      65,
    -500,   -5000, 500,   128,   18,     69,     18,    928,    0,     -25000, 1500,  129,    0,
    -20000, 0,     65,    0,     -18000, -4000,  128,   35,     66,    35,     0,     -18500, -3000,
    129,    0,     0,     3000,  65,     0,      -5000, -10000, 128,   25,     64,    25,     129,
    0,      0,     3400,  65,    0,      -30000, 6400,  128,    15,    69,     15,    -640,   0,
    -10000, 4400,  129,   0,     -8000,  3000,   65,    0,      -2000, 12000,  64,    10,     130,
    10,     0,     -1000, 5000,  128,    30,     64,    30,     -1};
static_assert(std::size(SCRIPT) == 165);
const int16_t *const SCRIPT_A = SCRIPT;
const int16_t *const SCRIPT_B = SCRIPT;

// ---- helpers

int32_t morv1_ease(int32_t v, int32_t k) {
    return ease_curve(v, k, CAMERA_EASE_BLEND_AS_STORED);
}

// The matrix given must be in the effect's frame; the product is both returned and made current.
void load_work(const psx_matrix &own, psx_matrix *work) {
    psx_comp_matrix(&morv1_view_effect, &own, work);
    summon_load_matrix(work);
}

void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, morv1_set);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

// Writes only the diagonal, so it suits matrices without rotation; 4096 is a scale of one.
void set_diagonal(psx_matrix &m, int32_t v) {
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(v);
}

// A screen tile over the battle view, its place taken from the view at its first use.
void draw_tile(screen_tile &tile, float z) {
    if (!tile.placed) {
        tile.place[0] = int16_t(fx_view.x);
        tile.place[1] = int16_t(fx_view.y);
        tile.place[2] = int16_t(fx_view.width);
        tile.place[3] = int16_t(fx_view.height);
        tile.placed = 1;
    }
    // Room for the recorder, which reads a tile as three points.
    uint8_t p[24] = {};
    // Three words follow the tag: colour and code, then x and y, then width and height. The last
    // eight bytes stay zero.
    p[3] = 3;
    p[4] = tile.r;
    p[5] = tile.g;
    p[6] = tile.b;
    p[7] = tile.code;
    for (int32_t k = 0; k < 4; k++)
        put_le16(p + 8 + 2 * k, uint16_t(tile.place[k]));
    psx_set_2d(z, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

// Copies one level into three bytes, 0x80 to 0x808080. The level must stay within 0 to 255 or it
// carries into its neighbour.
uint32_t grey(int32_t c) {
    return uint32_t(c) * 0x010101;
}

// The sprite matrix at a point of the effect's frame, pulled toward the eye by push.
void morv1_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    const int16_t at[3] = {point.x, point.y, point.z};
    summon_point_matrix(&morv1_view_effect, at, int16_t(scale), &point_matrix);
    // The unit vector from the eye to the point is 4096 long, so a negative push brings the sprite
    // nearer: -512 moves it 512 units toward the eye. The translation has changed by then, so the
    // matrix must be loaded again.
    if (push) {
        psx_vector t = {point_matrix.t[0], point_matrix.t[1], point_matrix.t[2]}, unit;
        psx_vector_normal(&t, &unit);
        for (int32_t k = 0; k < 3; k++)
            point_matrix.t[k] += push * (&unit.x)[k] >> 12;
        summon_load_matrix(&point_matrix);
    }
}

// ---- the sky domes' morph

void morph_dome(int32_t i, polygon_vector *out, const dome_shape &base, int32_t dome) {
    const psx_svector &b = base.p[i], &d = dome_delta[dome][i];
    out->x = float(b.x + (d.x * (4096 - morph_amount) >> 12));
    out->y = float(b.y + (d.y * (4096 - morph_amount) >> 12));
    out->z = float(b.z + (d.z * (4096 - morph_amount) >> 12));
}
// Ignores the model's own position and writes the one from the shape table, so each call starts
// from the base and rounding does not pile up.
void morph_cb_a(int32_t i, polygon_vector *, host_d3d_lvertex *v) {
    polygon_vector p;
    morph_dome(i, &p, DOME_A_BASE, 0);
    v->x = p.x, v->y = p.y, v->z = p.z;
}
void morph_cb_b(int32_t i, polygon_vector *, host_d3d_lvertex *v) {
    polygon_vector p;
    morph_dome(i, &p, DOME_B_BASE, 1);
    v->x = p.x, v->y = p.y, v->z = p.z;
}

// Only the vertices the shape tables cover are moved: the models are outside data.
void morph_domes(void) {
    if (rsd_resource *a = render_object_get_model(ROW_DOME_A, morv1_set))
        render_group_for_each_vertex_src_within(morph_cb_a, DOME_POINTS, a->group);
    if (rsd_resource *b = render_object_get_model(ROW_DOME_B, morv1_set))
        render_group_for_each_vertex_src_within(morph_cb_b, DOME_POINTS, b->group);
}

void morph_deltas(const dome_shape &target, const dome_shape &base, psx_svector *out) {
    for (int32_t i = 0; i < DOME_POINTS; i++)
        out[i] = {int16_t(target.p[i].x - base.p[i].x), int16_t(target.p[i].y - base.p[i].y),
                  int16_t(target.p[i].z - base.p[i].z), 0};
}

// ---- task data

struct point_data {
    psx_svector point;
};
struct wind_data {
    psx_svector point;
    psx_svector angles;
    int16_t scale;
};
struct streak_data {
    // Birth order within the group; streak_end uses it to finish the late ones early.
    int16_t index;
    psx_svector point;
    psx_svector angles;
    int16_t scale, width;
};
struct smoke_data {
    psx_svector point;
    psx_svector velocity;
    int16_t scale;
};
struct ramp_data {
    int16_t start, end, frames;
};
struct flashes_data {
    int16_t next;
};

// ---- the first pictures

void fx_morv1_model_01(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 185) {
        fx_end(s);
        return;
    }
    // Grows to 0xc00, three quarters size, over 15 frames, holds, and shrinks away from frame 125
    // to 185. At frame 5 the size is 1365 * 3072 >> 12 = 1023, at frame 155 it is 1536.
    int32_t size = 0xc00;
    if (t < 15)
        size = (t * 4096 / 15) * 0xc00 >> 12;
    else if (t >= 125)
        size = (4096 - (t - 125) * 4096 / 60) * 0xc00 >> 12;
    set_diagonal(model01_matrix, size);
    psx_matrix work;
    load_work(model01_matrix, &work);
    psx_set_far_color(0, 0, 0);
    draw_model(model01_record, ROW_MODEL_01);
    if (!fx_paused()) s.word1++;
}

// Seven white flashes of two frames each over the whole view.
void fx_morv1_flashes(int32_t) {
    task_slot &s = fx_running_slot();
    flashes_data &d = slot_data<flashes_data>(s);
    const int16_t when = FLASH_TIMES[d.next];
    // Waits for the level to reach zero as well, so the last flash still gets its second, dimmer
    // frame.
    if (when == -1 && flash_level == 0) {
        fx_end(s);
        return;
    }
    if (when != -1 && s.word1 == when) {
        flash_level = 0xffff;
        // Moving on at once keeps a paused frame, whose count does not change, from setting the
        // same flash off again.
        d.next++;
    }
    if (flash_level) {
        flash_tile.r = flash_tile.g = flash_tile.b = uint8_t(flash_level >> 8);
        draw_tile(flash_tile, 0.2f);
        // 0xffff is drawn as 255, then 0x7fff as 127, and then the level is zero.
        flash_level = flash_level > 0x8000 ? flash_level - 0x8000 : 0;
    }
    if (!fx_paused()) s.word1++;
}

// ---- the creature

void fx_morv1_creature(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    // The camera is left out here because the points transformed below become the actor's
    // position.
    summon_load_matrix(&morv1_effect_matrix);
    if (t == 0) {
        creature_offset = {0, -1000, -3000, 0};
        const psx_svector at = summon_transform(creature_offset);
        summon_creature_enters(at.x, at.y, at.z, int16_t(effect_angles.y + 2048));
        creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
    }
    if (t < 30) {
        // Falls from 3960 at frame 0 to zero at frame 29. Over the same 30 frames the offset moves
        // by 990 in y and 3000 in z, from (-1000, -3000) to (-10, 0).
        creature.pulse = 4096 + (((t + 1) * 4096 / 30) * -4096 >> 12);
        creature_offset.y = int16_t(creature_offset.y + 33);
        creature_offset.z = int16_t(creature_offset.z + 100);
    }
    // Off the stage for 35 frames, close to the span in which the domes are drawn and the weapon
    // crosses the sky.
    if (t == 180) creature.state_flags |= ACTOR_OFF_STAGE;
    if (t == 215) creature.state_flags &= ~ACTOR_OFF_STAGE;
    if (t == 239) {
        summon_creature_leaves();
        fx_end(s);
    }
    const psx_svector at = summon_transform(creature_offset);
    creature.x = at.x;
    creature.y = at.y;
    creature.z = at.z;
    s.word1++;
}

// ---- the weapon

void weapon_trail_step(const psx_matrix &draw) {
    psx_matrix m;
    relative_matrix(&morv1_view_effect, &draw, &m);
    summon_load_matrix(&m);
    for (int32_t k = 0; k < 2; k++)
        weapon_trail[trail_pair][k] = summon_transform(WEAPON_ENDS[k]);
    const int32_t was = trail_pair;
    // After the switch trail_pair names the older points: they are drawn as the black edge here,
    // and the next call overwrites them.
    trail_pair ^= 1;
    // The first call after a reset only records, since there is no earlier pair to join to.
    if (trail_valid) {
        summon_load_matrix(&morv1_view_effect);
        psx_update_transform();
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&weapon_trail[trail_pair][0], &weapon_trail[trail_pair][1],
                            &weapon_trail[was][0], &weapon_trail[was][1], &screen, &flag);
        if (!(flag & 0x60000)) {
            const uint32_t colours[4] = {0, 0, 0x400080, 0x400080};
            summon_draw_gouraud(0x3a, colours, 4);
        }
    }
    trail_valid = 1;
}

// Five phases by age: on the bone until 162, thrown up until 180, crossing the sky until 215,
// hidden until 260, then dropping for five frames and standing until 295.
void fx_morv1_weapon(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    const bool held = fx_paused();
    effect_cursor_cell = psx_get_prim_buffer();
    if (t >= 295) {
        fx_end(s);
        return;
    }
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, WEAPON_BONE);
    psx_matrix draw{};
    bool shown = true;
    if (t == 0) trail_valid = 0;
    if (t < 162) {
        // Without a bone matrix the weapon is skipped for this frame, and so is its trail step.
        if (bone)
            draw = *bone;
        else
            shown = false;
    } else if (t < 180) {
        if (t == 162) {
            // Brings the bone from view space into the effect's frame. The start point is read
            // from it before the rotation is replaced by the fixed throwing angle.
            if (bone) relative_matrix(&morv1_view_effect, bone, &flip_matrix);
            weapon_start = {int16_t(flip_matrix.t[0]), int16_t(flip_matrix.t[1]),
                            int16_t(flip_matrix.t[2]), 0};
            const psx_svector turn = {1995, 0, 0, 0};
            psx_rot_matrix_yxz(&turn, &flip_matrix);
            // This is the weapon's own y axis after the turn, made 30000 long, so it flies along
            // its length. The cosine is negative here, which sends it up.
            weapon_direction = {0, int16_t(psx_rcos(1995) * 30000 >> 12),
                                int16_t(psx_rsin(1995) * 30000 >> 12), 0};
        }
        if (!held) {
            weapon_progress = (t - 162) * 4096 / 18;
            const int32_t e = morv1_ease(weapon_progress, -896);
            flip_matrix.t[0] = weapon_start.x + (e * weapon_direction.x >> 12);
            flip_matrix.t[1] = weapon_start.y + (e * weapon_direction.y >> 12);
            flip_matrix.t[2] = weapon_start.z + (e * weapon_direction.z >> 12);
        }
        psx_comp_matrix(&morv1_view_effect, &flip_matrix, &draw);
        // The size starts from the eased value of the progress; an eased value of 4096 would give
        // 12288, three times full size.
        const int32_t size = 2 * morv1_ease(weapon_progress, -640) + 4096;
        const psx_vector scale = {size, size, size};
        psx_scale_matrix(&draw, &scale);
        // Cleared on each frame of the throw, so weapon_trail_step records the points but draws no
        // strip.
        trail_valid = 0;
    } else if (t < 215) {
        if (t == 180) {
            const psx_svector turn = {1344, 0, 0, 0};
            psx_rot_matrix_yxz(&turn, &flip_matrix);
            // The path starts 7000 units before the point (0, -20000, 0) and is 7000 * 35 / 20 =
            // 12250 long, so the weapon passes through that point, where the first dome is
            // centred, when the eased progress is 20/35.
            const int32_t dy = psx_rcos(1344) * 7000 >> 12, dz = psx_rsin(1344) * 7000 >> 12;
            weapon_start = {0, int16_t(-20000 - dy), int16_t(-dz), 0};
            weapon_direction = {0, int16_t(dy * 35 / 20), int16_t(dz * 35 / 20), 0};
            trail_valid = 0;
        }
        if (!held) {
            weapon_progress = (t - 180) * 4096 / 35;
            const int32_t e = morv1_ease(weapon_progress, 511);
            flip_matrix.t[0] = weapon_start.x + (e * weapon_direction.x >> 12);
            flip_matrix.t[1] = weapon_start.y + (e * weapon_direction.y >> 12);
            flip_matrix.t[2] = weapon_start.z + (e * weapon_direction.z >> 12);
        }
        psx_comp_matrix(&morv1_view_effect, &flip_matrix, &draw);
        // An eased value of 0 gives 0xf000, fifteen times full size, and 4096 gives 0x200, one
        // eighth.
        const int32_t size = (morv1_ease(weapon_progress, 1279) * -0xee00 >> 12) + 0xf000;
        const psx_vector scale = {size, size, size};
        psx_scale_matrix(&draw, &scale);
        // Shifts the model along its long axis according to its size: nothing at 4096, 2681 - 335
        // = 2346 at 512. Being the right-hand factor below, the shift is made in the weapon's own
        // turned and scaled axes.
        weapon_offset.t[1] = 2681 - (size * 2681 >> 12);
        psx_comp_matrix(&draw, &weapon_offset, &draw);
    } else if (t < 260) {
        shown = false;
    } else {
        if (t == 260) {
            flip_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, -17700, 3400}};
            trail_valid = 0;
        }
        // Five steps of 3000 take y from -17700 to -2700, which leaves the lower end, 2681 further
        // down, at -19, just above the effect's zero level. The drop ends about when the timeline
        // reaches HIT_FRAME.
        if (t < 265 && !held) flip_matrix.t[1] += 3000;
        psx_comp_matrix(&morv1_view_effect, &flip_matrix, &draw);
    }
    if (shown) {
        summon_load_matrix(&draw);
        draw_model(weapon_record[0], ROW_WEAPON_A);
        summon_load_matrix(&draw);
        draw_model(weapon_record[1], ROW_WEAPON_B);
        weapon_trail_step(draw);
    }
    if (!held) s.word1++;
}

// ---- the sky

void fx_morv1_skies(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    const bool held = fx_paused();
    if (t >= 35) {
        fx_end(s);
        return;
    }
    // The dome matrices outlive a play, so the slide has to be put back to its start.
    if (t == 0 && !held) dome_matrix[1].t[0] = -100;
    int32_t fade = 0xc00;
    if (t < 20) {
        dome_matrix[1].t[0] += 5;
    } else {
        // Falls from 0xc00 to zero over five frames; at frame 22 it is 3072 - 1229 = 1843.
        fade = t < 25 ? ((t - 20) * 4096 / 5 * -0xc00 >> 12) + 0xc00 : 0;
        if (!held) {
            // The domes turn against each other by 8 of 4096 units a frame. This starts at about
            // timeline frame 300, when fx_morv1_main begins to raise morph_amount, so the shapes
            // need no update earlier.
            psx_rot_matrix_y(8, &dome_matrix[0]);
            psx_rot_matrix_y(-8, &dome_matrix[1]);
            morph_domes();
        }
    }
    psx_set_far_color(0, 0, 0);
    for (int32_t k = 0; k < 2; k++) {
        dome_record[k].fade = int16_t(fade);
        psx_matrix work;
        load_work(dome_matrix[k], &work);
        draw_model(dome_record[k], k ? ROW_DOME_B : ROW_DOME_A);
    }
    // Depth 0.9999 puts the tile at the far end, behind the domes, though it is drawn after them.
    draw_tile(sky_tile, 0.9999f);
    if (!held) s.word1++;
}

// The streaks' brightness rises over five frames and falls over five; the matrix of the
// slot's angles, point and scale through view x effect is made current.
int32_t streak_start(task_slot &s, streak_data &d) {
    const int32_t t = s.word1;
    // Frame 3 gives 152, frame 5 the full 255, frame 7 gives 153 and frame 9 gives 51. A streak
    // ends by its tenth frame, so the level stays in the range grey needs.
    const int32_t b = t < 5 ? (t * 4096 / 5) * 255 >> 12 : ((t - 5) * 4096 / 5 * -255 >> 12) + 255;
    psx_matrix local{};
    psx_rot_matrix_yxz(&d.angles, &local);
    local.t[0] = d.point.x;
    local.t[1] = d.point.y;
    local.t[2] = d.point.z;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&local, &scale);
    psx_matrix work;
    load_work(local, &work);
    psx_update_transform();
    return b;
}

void streak_end(task_slot &s, const streak_data &d, int32_t last) {
    if (fx_paused()) return;
    s.word1++;
    // Late streaks are cut short so the group finishes together. With last = 14, streak 0 lives
    // its full 10 frames, streak 12 only 3 and streak 14 a single one.
    if (s.word1 >= 10 || s.word1 + d.index > last) fx_end(s);
}

void fx_morv1_sky_streak(int32_t) {
    task_slot &s = fx_running_slot();
    streak_data &d = slot_data<streak_data>(s);
    // Taken anew each frame from the shared roll, so all sky streaks tilt together as the domes
    // sink.
    d.angles.z = int16_t(streak_roll);
    const int32_t b = streak_start(s, d);
    // The strip starts 2000 units out from the axis and widens from 200 to 600 at 4000; its inner
    // edge is black and its outer edge carries the brightness.
    static const psx_svector QUAD[4] = {
        {2000, 0, -100, 0}, {2000, 0, 100, 0}, {4000, 0, -300, 0}, {4000, 0, 300, 0}};
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers4(&QUAD[0], &QUAD[1], &QUAD[2], &QUAD[3], &screen, &flag);
    if (!(flag & 0x60000)) {
        const uint32_t colours[4] = {0, 0, grey(b), grey(b)};
        summon_draw_gouraud(0x3a, colours, 4);
    }
    streak_end(s, d, 14);
}

void fx_morv1_ground_streak(int32_t) {
    task_slot &s = fx_running_slot();
    streak_data &d = slot_data<streak_data>(s);
    const int32_t b = streak_start(s, d);
    // The bright tip sits at the streak's point and the far edge, 3000 units out before scaling,
    // is black.
    const psx_svector tip = {0, 0, 0, 0}, left = {3000, 0, int16_t(-d.width), 0},
                      right = {3000, 0, d.width, 0};
    int32_t screen = 0, flag = 0;
    psx_rot_average3(&tip, &left, &right, &screen, &flag);
    if (!(flag & 0x60000)) {
        const uint32_t colours[3] = {grey(b), 0, 0};
        summon_draw_gouraud(0x32, colours, 3);
    }
    streak_end(s, d, 24);
}

// The stage flares white, then darkens back to its dim yellow.
void fx_morv1_stage_flash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    int32_t c;
    if (t < 15)
        c = (t * 4096 / 15 * -8176 >> 12) + 4080;
    else if (t < 25)
        c = -4096;
    else if (t < 65)
        c = (t - 25) * 4096 / 40 - 4096;
    else {
        stage_fade_level = 0;
        fx_end(s);
        return;
    }
    const uint8_t level = c > 0 ? 16 : 255;
    stage_colour[0] = stage_colour[1] = level;
    stage_colour[2] = c > 0 ? 0 : 255;
    stage_fade_level = int16_t(c > 0 ? c : -c);
    s.word1++;
}

// ---- the impact

void fx_morv1_wind(int32_t) {
    task_slot &s = fx_running_slot();
    wind_data &d = slot_data<wind_data>(s);
    const int32_t t = s.word1;
    if (t >= 10) {
        fx_end(s);
        return;
    }
    // Starts at 4096, drops to 820 by frame 4, is zero at frame 5 and climbs back to 3276 at frame
    // 9. Meanwhile the size grows, from one times the slot's scale to about 1.45.
    wind_record.fade = int16_t(t < 5 ? 4096 + t * -4096 / 5 : (t - 5) * 4096 / 5);
    const int32_t size = ((t * 2048 / 10) + 4096) * d.scale >> 12;
    psx_matrix local{};
    psx_rot_matrix(&d.angles, &local);
    local.t[0] = d.point.x;
    local.t[1] = d.point.y;
    local.t[2] = d.point.z;
    const psx_vector scale = {size, size, size};
    psx_scale_matrix(&local, &scale);
    psx_matrix work;
    load_work(local, &work);
    psx_set_far_color(0, 0, 0);
    draw_model(wind_record, ROW_WIND);
    if (fx_paused()) return;
    s.word1++;
    d.angles.y = int16_t(d.angles.y + 128);
    d.point.y = int16_t(d.point.y - 50);
}

void fx_morv1_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    ring_record.fade = int16_t(t < 5 ? 0 : (t - 5) * 4096 / 10);
    // The 15 frames cover a quarter turn, 1024 units, so the ring opens quickly and slows as it
    // nears three times full size.
    set_diagonal(ring_matrix, 3 * psx_rsin(t * 4096 / 60));
    psx_matrix work;
    load_work(ring_matrix, &work);
    draw_model(ring_record, ROW_RING);
    if (!fx_paused()) s.word1++;
}

void fx_morv1_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t t = s.word1;
    if (t >= 10) {
        fx_end(s);
        return;
    }
    flash_record.fade = int16_t(t < 5 ? 0 : (t - 5) * 4096 / 5);
    // Grows to 0x4000, four times full size, over five frames, then keeps that size while it
    // fades; frame 2 gives 6553.
    effect_matrix_at(&d.point, t < 5 ? (t << 14) / 5 : 0x4000, 0);
    draw_model(flash_record, ROW_FLASH);
    if (!fx_paused()) s.word1++;
}

// A puff of the impact: its table plays once; a missing table ends it at once.
void fx_morv1_impact_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    // With the scale of 0x4000 that impact sets, the push is -512, toward the eye.
    morv1_point_matrix(d.point, d.scale, d.scale * -16 >> 9);
    smoke_record.frame = uint16_t(s.word1);
    summon_draw_sprite(&smoke_record, ROW_IMPACT_SMOKE, morv1_set);
    if (!fx_sprite_advance(s, smoke_record.table) || s.word0 == -1) return;
    d.point.x = int16_t(d.point.x + d.velocity.x);
    d.point.y = int16_t(d.point.y + d.velocity.y);
    d.point.z = int16_t(d.point.z + d.velocity.z);
    // Each frame keeps seven eighths of the sideways speed, 300 becoming 262, while the upward
    // speed grows by 15, so a puff spreads first and then climbs.
    d.velocity.x = int16_t(d.velocity.x * 3584 >> 12);
    d.velocity.z = int16_t(d.velocity.z * 3584 >> 12);
    d.velocity.y = int16_t(d.velocity.y - 15);
}

void fx_morv1_projection(int32_t) {
    task_slot &s = fx_running_slot();
    const ramp_data &d = slot_data<ramp_data>(s);
    // The ramp counts from 0 to frames - 1, so a changing value stops one step short of its end.
    // The division needs a frame count above zero.
    battle_projection_distance =
        int16_t(d.start + ((s.word1 * 4096 / d.frames) * (d.end - d.start) >> 12));
    if (fx_paused()) return;
    if (++s.word1 >= d.frames) fx_end(s);
}

// The timeline gives equal start and end values, which makes the ramp a hold: the distance is
// written again on each of its frames. When no slot is free, nothing is started.
void start_projection(int16_t start, int16_t end, int16_t frames) {
    if (ramp_data *d = fx_add<ramp_data>(fx_morv1_projection)) *d = {start, end, frames};
}

// ---- the timeline

void add_streak(task_routine routine, int16_t index, psx_svector point, int16_t tilt,
                int16_t scale) {
    // Each streak turns 1024 to 3071 units on from the one before, a quarter to three quarters of
    // a circle, so two in a row do not lie close together.
    streak_angle += (host_rand() & 0x7ff) + 1024;
    const int16_t a = int16_t(streak_angle);
    // Ground streaks replace the tilt passed in with a random one of 640 to 767.
    if (routine == fx_morv1_ground_streak) tilt = int16_t((host_rand() & 0x7f) + 640);
    const int16_t width = int16_t(host_rand() % 200 + 100);
    if (streak_data *d = fx_add<streak_data>(routine))
        *d = {index, point, {0, a, tilt, 0}, scale, width};
}

void impact(task_slot &timeline) {
    fx_add_task(fx_morv1_ring);
    // The joint's position was stored in the timeline's own slot when the effect began; the flash
    // takes a copy of it from there.
    if (point_data *p = fx_add<point_data>(fx_morv1_flash))
        p->point = slot_data<point_data>(timeline).point;
    for (int32_t i = 0; i < 20; i++) {
        // One puff to each twentieth of the circle: the base angles are about 204.8 apart and the
        // random part is at most 203, so none strays into the next one's sector.
        const int32_t a = i * 4096 / 20 + host_rand() % 204;
        const int32_t speed = host_rand() % 200 + 200;
        if (smoke_data *d = fx_add<smoke_data>(fx_morv1_impact_smoke))
            *d = {{0, 0, 3400, 0},
                  {int16_t(psx_rsin(a) * speed >> 12), 0, int16_t(psx_rcos(a) * speed >> 12), 0},
                  0x4000};
    }
    // The impact shakes the view along its depth.
    summon_start_shake(&camera_shake_z, 200, 0, 0, 10);
    // An empty mask has no first target: nobody is struck.
    if (morv1_first_target >= 0) queue_hit_event(int16_t(morv1_first_target));
    play_effect_sound(0x22, 64, 606, 607, 608);
}

void fx_morv1_main(int32_t) {
    psx_comp_matrix(fx_camera(), &morv1_effect_matrix, &morv1_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= LAST_FRAME) {
        // Undoes the flag that begin_fx_morv1 set, by clearing the whole word.
        stage_hide_flags = 0;
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    switch (f) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        fx_add_task(fx_morv1_model_01);
        fx_add_task(fx_morv1_rain);
        fx_add_task(fx_morv1_flashes);
        play_effect_sound(0x22, 64, 595, 596, 597);
        break;
    case 20:
        fx_add_task(fx_morv1_smoke_streams);
        start_stage_dim(4080, 110);
        stage_colour[0] = stage_colour[1] = 16;
        stage_colour[2] = 0;
        break;
    case 99:
        fx_add_task(fx_morv1_creature);
        break;
    case 100:
        fx_add_task(fx_morv1_weapon);
        fx_add_task(fx_morv1_bone_smoke);
        break;
    case 130:
        fx_add_task(fx_morv1_smoke_burst);
        play_effect_sound(0x21, 64, 598, 599);
        break;
    case 190:
        play_effect_sound(0x22, 64, 600, 601, 602);
        break;
    case 261:
        // Holds 128 for 18 frames, up to frame 279, where the distance goes back to 512. The hold
        // of 256 begun at frame 339 for 15 frames meets frame 354 in the same way.
        start_projection(128, 128, 18);
        break;
    case 279:
    case 354:
        battle_projection_distance = 512;
        break;
    case 280:
        fx_add_task(fx_morv1_skies);
        // Puts the domes at their tall shape for the sky scene; the value rises from frame 300.
        morph_amount = 0;
        break;
    case 315:
        fx_add_task(fx_morv1_stage_flash);
        break;
    case 355:
        for (int32_t i = 0; i < 4; i++) {
            const int16_t turn = int16_t(host_rand() & 0xfff);
            if (wind_data *d = fx_add<wind_data>(fx_morv1_wind))
                *d = {WIND_POINTS[i], {0, turn, 0, 0}, WIND_SCALES[i]};
        }
        break;
    case HIT_FRAME:
        impact(s);
        break;
    default:
        break;
    }
    if (f >= 300 && f < 315) {
        const int32_t k = f - 300;
        int32_t v = k * 4096 / 15;
        // Each pass maps 0 to 4096 through a quarter sine, and four of them make the start very
        // steep: step 1, linearly 273, comes out at about 1567, and the later steps barely move.
        for (int32_t n = 0; n < 4; n++)
            v = psx_rsin(v / 4);
        morph_amount = v;
        // Rolls from 1024 toward 768 as the domes sink; at 1567 it is 926.
        streak_roll = 1024 + (morph_amount * -256 >> 12);
        add_streak(fx_morv1_sky_streak, int16_t(k), {0, -21992, 0, 0}, 896, 4096);
        if (k == 0) play_effect_sound(0x22, 64, 603, 604, 605);
    }
    if (f >= 315 && f < 340) {
        const int32_t k = f - 315;
        add_streak(fx_morv1_ground_streak, int16_t(k), {0, -9000, 3400, 0}, 0, 0x4000);
        if (k == 24) start_projection(256, 256, 15);
    }
    s.word1++;
}

void begin_fx_morv1(uint16_t targets, int32_t actor) {
    effect_cursor_cell = psx_get_prim_buffer();
    load_fx_morv1();
    psx_svector joint = {0, 0, 0, 0};
    if (fx_has_targets(targets)) {
        morv1_first_target = fx_first_target(targets);
        actor_joint_position(morv1_first_target, fx_world.actor_joint(morv1_first_target, 0),
                             &joint);
    } else {
        morv1_first_target = -1;
    }
    psx_svector caster{}, caster_angles{};
    fx_world.actor_place(actor, &caster, &caster_angles);
    // Either way the target ends up at z = 3400 in the effect's frame. With the caster at z =
    // -2000 and the joint at 2000 the origin is -1400, unturned; with the places swapped it is
    // 1400 and the half turn makes the effect face the other way.
    if (joint.z > caster.z) {
        morv1_effect_matrix.t[2] = joint.z - EFFECT_DISTANCE;
    } else {
        effect_angles.y = 2048;
        morv1_effect_matrix.t[2] = joint.z + EFFECT_DISTANCE;
    }
    morv1_effect_matrix.t[0] = joint.x;
    psx_rot_matrix_yxz(&effect_angles, &morv1_effect_matrix);
    morph_deltas(DOME_A_TARGET, DOME_A_BASE, dome_delta[0]);
    morph_deltas(DOME_B_TARGET, DOME_B_BASE, dome_delta[1]);
    // The models must be put into their tall shape here, because fx_morv1_skies draws them for 20
    // frames before it first morphs them.
    morph_amount = 0;
    morph_domes();
    if (point_data *p = fx_add<point_data>(fx_morv1_main)) p->point = joint;
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script, std::size(SCRIPT), &morv1_effect_matrix, int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_morv1(void) {
    fx_load_module(&morv1_set, "SUMMON/morv1");
}

// The angles have to be cleared for each play: begin_fx_morv1 writes the half turn in one case
// only, and an old one would otherwise carry over.
int32_t start_fx_morv1(uint16_t targets, int32_t actor) {
    effect_angles = {0, 0, 0, 0};
    morv1_effect_matrix = {};
    morv1_view_effect = {};
    // A half turn about x at the origin. It is what the throw starts from if the creature's bone
    // has no matrix at that frame.
    flip_matrix = {{{4096, 0, 0}, {0, -4096, 0}, {0, 0, -4096}}, {0, 0, 0}};
    begin_fx_morv1(targets, actor);
    return 0;
}
