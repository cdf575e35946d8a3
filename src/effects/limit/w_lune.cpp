// The timeline tints the stage, turns the moon's plane toward the eye every frame, raises
// the moon at 2 and the smoke at 58-60, and strikes every target at 65. The moon is a
// rectangle of 255 strips whose edges shift sideways on a sine while it fades in (to 12)
// and out (from 49), semi-transparent then and opaque in between.
#include "effects/limit/w_lune.h"

#include <algorithm>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/stage_tint.h"
#include "effects/limit/textured_quad.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *w_lune_handle;
psx_vector w_lune_to_eye;
psx_matrix w_lune_facing;

namespace {

constexpr int32_t ROW_OPAQUE = 0, ROW_SEMI = 1, ROW_SMOKE = 3;
constexpr int32_t STRIPS = 255;
constexpr int32_t OPEN_SOUND = 296, SECOND_SOUND = 426;
constexpr int16_t RUN_HIT = 65, RUN_END = 70, TINT_FALL = 62;

uint16_t w_lune_mask;
int32_t w_lune_actor;

struct main_data {
    psx_svector point; // 2-4 the acting actor's hit joint
    int16_t pad[5];
    int16_t push; // 10
};

struct moon_data {
    psx_svector point;
    int16_t pad[5];
    int16_t push;  // 10
    int16_t scale; // 11
};

struct smoke_data {
    psx_svector point;
    int16_t drift_x, pad7, drift_z, pad9;
    int16_t size; // 10
};

effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *w_lune_cursor;

// Starts from the facing that skill_face_camera builds, then tilts it by the angle between the
// level direction to the eye and the true one. w_lune_to_eye keeps the level direction, so pushing
// the moon along it leaves its height unchanged.
void face_eye(const psx_svector &p) {
    skill_face_camera(&p, &w_lune_facing);
    const psx_svector eye = skill_camera_eye();
    const psx_vector flat = {eye.x - p.x, 0, eye.z - p.z};
    const psx_vector full = {eye.x - p.x, eye.y - p.y, eye.z - p.z};
    psx_vector to_eye{}, up{}, axis{};
    psx_vector_normal(&flat, &to_eye);
    psx_vector_normal(&full, &up);
    w_lune_to_eye = to_eye;
    psx_matrix tilt{};
    axis_angle_matrix(vector_angle(&to_eye, &up, &axis), &tilt, &axis);
    psx_mul_matrix2(&tilt, &w_lune_facing);
}

// Draws the moon from the top down as strips 8 high and 2048 wide, one texture row each; the
// transform must be loaded already. With 255 strips the last row runs from 254 to 255, and one
// more would wrap v + 1 to 0.
void w_lune_draw_moon(const w_lune_work &w) {
    const int32_t row = w.semi ? ROW_SEMI : ROW_OPAQUE;
    psx_bind_texture(11, w.semi ? 1 : 4, render_object_get_batch(row, w_lune_handle));
    int32_t phase = w.start;
    int32_t shift = w.amplitude * psx_rsin(phase) >> 12;
    for (int32_t i = 0; i < STRIPS; i++) {
        phase += w.step;
        const int32_t next = w.amplitude * psx_rsin(phase) >> 12;
        const int16_t top = int16_t(-1024 + 8 * i), bottom = int16_t(top + 8);
        const psx_svector c[4] = {{int16_t(-1024 + shift), top, 0, 0},
                                  {int16_t(1024 + shift), top, 0, 0},
                                  {int16_t(-1024 + next), bottom, 0, 0},
                                  {int16_t(1024 + next), bottom, 0, 0}};
        uint32_t xy[4];
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4_sxy(&c[0], &c[1], &c[2], &c[3], &xy[0], &xy[1], &xy[2], &xy[3], &screen,
                                &flag);
        const uint8_t v = uint8_t(i);
        const uint8_t uv[4][2] = {{0, v}, {255, v}, {0, uint8_t(v + 1)}, {255, uint8_t(v + 1)}};
        fx_textured_quad(w.semi ? 0x2e : 0x2c, uint8_t(std::clamp(w.brightness, 0, 255)), xy, uv,
                         0x7808, 0x2c);
        // The bottom edge's shift becomes the next strip's top shift, so the strips meet without
        // gaps.
        shift = next;
    }
}

void fx_w_lune_moon(int32_t) {
    task_slot &s = fx_running_slot();
    const moon_data &d = slot_data<moon_data>(s);
    // Scaled on a copy, because the shared facing has to stay a plain rotation.
    psx_matrix m = w_lune_facing;
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &scale);
    // Moves the moon away from the eye, behind the actor: with w_lune_to_eye at (0, 0, 4096) and
    // push 1900, z becomes point.z - 1900.
    m.t[0] = d.point.x - (d.push * w_lune_to_eye.x >> 12);
    m.t[1] = d.point.y - (d.push * w_lune_to_eye.y >> 12);
    m.t[2] = d.point.z - (d.push * w_lune_to_eye.z >> 12);
    psx_matrix work;
    fx_local_current(&m, &work);
    psx_update_transform();
    w_lune_draw_moon(w_lune_work_of(s.word1));
    fx_draw_advance(s, 66);
}

void fx_w_lune_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    const int32_t f = s.word1;
    smoke_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, w_lune_handle));
    smoke_sprite.page_batch = render_object_get_batch(ROW_SMOKE, w_lune_handle);
    smoke_sprite.frame = uint16_t(f);
    // Steady at 96 through frame 8, then 240 - 16 * f: 96 at frame 9 and 0 at 15, the last of its
    // 16 frames.
    smoke_sprite.r = smoke_sprite.g = smoke_sprite.b = uint8_t(f < 9 ? 96 : 240 - 16 * f);
    effect_matrix_at(&d.point, d.size, -(d.size >> 3));
    w_lune_cursor = draw_effect_sprite(&smoke_sprite, nullptr, 12, w_lune_cursor);
    if (fx_paused()) return;
    d.point.x = int16_t(d.point.x + d.drift_x);
    d.point.z = int16_t(d.point.z + d.drift_z);
    // The drift loses an eighth a run, so the smoke slows down: 80, 70, 62.
    d.drift_x = int16_t(d.drift_x - (d.drift_x >> 3));
    d.drift_z = int16_t(d.drift_z - (d.drift_z >> 3));
    fx_draw_advance(s, 16);
}

// Places 16 puffs on a ring around the point, and the same angle sets the drift, so they roll
// outward. Sizes run from 3200 * 2560 / 4096 = 2000 up to 3199. Called on three runs, it makes up
// to 48 puffs.
void add_smoke(const psx_svector &at) {
    for (int32_t i = 0; i < 16; i++) {
        const int32_t a = host_rand() % 4096;
        const int32_t r = host_rand() % 80 + 200;
        const int32_t speed = host_rand() % 50 + 80;
        const int16_t size = int16_t(3200 * (host_rand() % 1536 + 2560) >> 12);
        if (smoke_data *d = fx_add<smoke_data>(fx_w_lune_smoke)) {
            *d = {};
            d->point = {int16_t(at.x + (r * psx_rsin(a) >> 12)), at.y,
                        int16_t(at.z + (r * psx_rcos(a) >> 12)), 0};
            d->drift_x = int16_t(speed * psx_rsin(a) >> 12);
            d->drift_z = int16_t(speed * psx_rcos(a) >> 12);
            d->size = size;
        }
    }
}

void fx_w_lune_main(int32_t) {
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    // Done before the pause test: the camera may move while paused, and the moon, which is still
    // drawn then, reads the result.
    face_eye(d.point);
    if (fx_paused()) return;
    const int32_t f = s.word1;
    psx_svector place;
    limit_actor_point(w_lune_actor, &place);
    if (f == 2)
        if (moon_data *m = fx_add<moon_data>(fx_w_lune_moon)) {
            *m = {};
            m->point = {place.x, int16_t(place.y - 2400), place.z, 0};
            m->push = d.push;
            m->scale = 3200;
        }
    if (f >= 58 && f <= 60) add_smoke(place);
    if (f == RUN_HIT) limit_strike_all(w_lune_mask);
    if (f >= RUN_END) {
        // The stage gets its colours back here, and the return below skips the tint that would
        // darken it again.
        limit_stage_untint();
        limit_sound_at(0, &d.point);
        fx_end(s);
        return;
    }
    limit_stage_tint(f, TINT_FALL, 64, 0, 0);
    s.word1++;
}

void fx_w_lune_setup(int32_t) {
    fx_end(fx_running_slot());
    psx_svector p;
    limit_hit_point(w_lune_actor, &p);
    if (main_data *d = fx_add<main_data>(fx_w_lune_main)) {
        *d = {};
        d->point = p;
        // The moon stands 384 further back than the actor's size, at most 1900: size 1000 gives
        // 1384, size 1600 gives 1900.
        d->push = int16_t(std::min(fx_world.actor_size(w_lune_actor) + 384, 1900));
    } else {
        limit_strike_all(w_lune_mask);
    }
    limit_sound_at(OPEN_SOUND, &p);
    limit_sound_at(SECOND_SOUND, &p);
}

void begin_fx_w_lune(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    w_lune_cursor = psx_get_prim_buffer();
    // The task runs later, so the mask and actor can be stored after it is added. The fallback
    // uses the parameter because w_lune_mask is not set yet.
    if (!fx_add_task(fx_w_lune_setup)) limit_strike_all(mask);
    w_lune_mask = mask;
    w_lune_actor = actor;
}

} // namespace

// The ripple is widest at both ends: the amplitude falls from 2048 at frame 0 to about 12 at frame
// 12, is 0 while the moon is opaque, and grows from 0 at 49 to 2048 at 65. start moves the wave on
// by 128 a frame, a full turn in 32 frames.
w_lune_work w_lune_work_of(int32_t f) {
    w_lune_work w{32, 128 * f, 0, 0, 0};
    if (f <= 12) {
        w.amplitude = 2048 * psx_rcos(85 * f) >> 12;
        w.semi = 1;
    } else if (f >= 49) {
        w.amplitude = 2048 * psx_rsin(64 * (f - 49)) >> 12;
        w.semi = 1;
    }
    // Rises by 12 a frame to 96 at frame 8, holds through 57, where 780 - 684 is still 96, and
    // reaches 0 at 65.
    w.brightness = f < 8 ? 12 * f : f <= 56 ? 96 : 780 - 12 * f;
    return w;
}

void load_fx_w_lune(void) {
    fx_load_module(&w_lune_handle, "limit3/w_lune");
}

int32_t start_fx_w_lune(uint16_t targets, int32_t actor) {
    load_fx_w_lune();
    // With no targets the module is still loaded but nothing starts.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_w_lune(targets, actor);
    return 0;
}
