// The creature's drop: it appears and leaves through the extra-model events; its fall and
// its fade-out are written into its actor record directly, and the module leaves them as
// they are at the end (the next summon's enter event resets the actor).
#include "effects/summon/velun2.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *velun2_set;
psx_matrix velun2_effect_matrix;

namespace {

constexpr int32_t FIRST_SOUND = 507, LAST_SOUND = 509;
constexpr int32_t ROW_RING = 0;
constexpr int32_t PUFF_FRAMES = 16;

// The timeline's frames.
constexpr int16_t SHADOW_FRAME = 1, ENTER_FRAME = 30, FALL_FRAME = 31, LAND_FRAME = 46;
constexpr int16_t FADE_FRAME = 76, LEAVE_FRAME = 90, HIT_FRAME = 91;
constexpr int16_t FADE_FRAMES = 15;
constexpr int16_t DROP_FROM = -10000, FALL_STEP = 666, FALL_FRAMES = 15;

// The stage's falling-particle animation is not drawn while the creature drops.
constexpr uint8_t STAGE_NO_RAIN = 0x08;
constexpr uint8_t OPAQUE_BLACK_TILE = 0x60;

struct puff_data {
    int16_t position[3];
    int16_t velocity[3];
    int16_t scale;
};

psx_svector effect_angles;
psx_matrix view_effect;
psx_matrix point_matrix;
psx_matrix shadow_matrix;
psx_matrix ring_matrix;
uint16_t kept_targets;

effect_model_draw shadow_record = {nullptr, 0x88, 0, 0, 0x40, 0};
effect_model_draw ring_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

camera_script_player camera = {&CAMERA_FORM_SUMMON_FIXED8, {}, {}, nullptr, 0, nullptr};

// One script under two names: either choice films the same drop.
const int16_t SCRIPT[] = {136,   0,      72, 0,     129,   0,     0,     0,   65,    -4000,  -4000,
                          -4000, 66,     30, -8000, -8000, -8000, 128,   30,  64,    30,     129,
                          0,     -10000, 0,  65,    -5000, 0,     -2500, 130, 12,    0,      -8000,
                          0,     64,     12, 129,   0,     -1000, 0,     65,  13000, -15000, -13000,
                          128,   48,     64, 48,    129,   0,     0,     0,   65,    -10000, -5000,
                          -5000, 128,    15, 64,    15,    -1};
static_assert(std::size(SCRIPT) == 61);
const int16_t *const SCRIPT_A = SCRIPT;
const int16_t *const SCRIPT_B = SCRIPT;

// Draws the model record under view x effect x its own matrix.
void draw_model(effect_model_draw &record, const psx_matrix &own) {
    psx_matrix work;
    psx_comp_matrix(&view_effect, &own, &work);
    summon_load_matrix(&work);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 0, effect_cursor_cell));
}

// The creature's shadow: grows and darkens while it falls, fades out with it.
void fx_velun2_shadow(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 90) {
        fx_end(s);
        return;
    }
    int32_t size = 0x6000, fade = 0;
    if (t < 45) {
        const int32_t u = t * 4096 / 45;
        size = 4096 + (u * 0x6000 >> 12);
        fade = 4096 - u;
    } else if (t >= 75) {
        fade = (t - 75) * 4096 / 15;
    }
    shadow_matrix.m[0][0] = shadow_matrix.m[2][2] = int16_t(size);
    shadow_record.model = fx_world.shadow_model(1);
    shadow_record.fade = int16_t(fade);
    psx_set_far_color(0, 0, 0);
    draw_model(shadow_record, shadow_matrix);
    fx_draw_advance(s, 91);
}

void fx_velun2_fall(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    fx_actors[SUMMON_CREATURE].y = int16_t(fx_actors[SUMMON_CREATURE].y + FALL_STEP);
    if (++s.word1 >= FALL_FRAMES) fx_end(s);
}

// An opaque black tile over the whole battle view.
void fx_velun2_blackout(int32_t) {
    task_slot &s = fx_running_slot();
    // Room for the recorder, which reads a tile as three points.
    uint8_t p[24] = {};
    p[3] = 3;
    p[7] = OPAQUE_BLACK_TILE;
    const int16_t place[4] = {int16_t(fx_view.x), int16_t(fx_view.y), int16_t(fx_view.width),
                              int16_t(fx_view.height)};
    for (int32_t k = 0; k < 4; k++) {
        p[8 + 2 * k] = uint8_t(place[k]);
        p[9 + 2 * k] = uint8_t(uint16_t(place[k]) >> 8);
    }
    psx_set_2d(0.974f, 1.0f);
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    fx_draw_advance(s, 12);
}

// The landing ring spreads for 15 frames and fades over the last five.
void fx_velun2_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    ring_record.fade = int16_t(t < 10 ? 0 : (t - 10) * 4096 / 5);
    const int32_t u = t * 4096 / 15;
    const int16_t size = int16_t(4096 + (u * 0x5000 >> 12));
    ring_matrix.m[0][0] = ring_matrix.m[1][1] = ring_matrix.m[2][2] = size;
    ring_record.model = render_object_get_model(ROW_RING, velun2_set);
    draw_model(ring_record, ring_matrix);
    fx_draw_advance(s, 16);
}

void fx_velun2_smoke_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    summon_point_matrix(&view_effect, d.position, d.scale, &point_matrix);
    smoke_record.frame = 0;
    // Row 0 is the ring: the puff rows follow it.
    summon_draw_sprite(&smoke_record, 1 + (s.word1 < PUFF_FRAMES ? s.word1 : PUFF_FRAMES - 1),
                       velun2_set);
    if (!fx_draw_advance(s, PUFF_FRAMES) || s.word0 == -1) return;
    for (int32_t k = 0; k < 3; k++)
        d.position[k] = int16_t(d.position[k] + d.velocity[k]);
    d.velocity[0] = int16_t(d.velocity[0] * 3840 >> 12);
    d.velocity[1] = int16_t(d.velocity[1] * 4352 >> 12);
    d.velocity[2] = int16_t(d.velocity[2] * 3840 >> 12);
}

// Fifteen puffs a frame for six frames, outward and up from a circle round the origin.
void fx_velun2_smoke_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 15; i++) {
        puff_data *p = fx_add<puff_data>(fx_velun2_smoke_puff);
        if (!p) break;
        const int32_t a = host_rand() & 0xfff;
        const int32_t speed = host_rand() % 200 + 100;
        p->position[0] = int16_t(psx_rsin(a) * 3500 >> 12);
        p->position[1] = 0;
        p->position[2] = int16_t(psx_rcos(a) * 3500 >> 12);
        p->velocity[0] = int16_t(speed * psx_rsin(a) >> 12);
        p->velocity[1] = int16_t(-(host_rand() % 100 + 50));
        p->velocity[2] = int16_t(speed * psx_rcos(a) >> 12);
        p->scale = int16_t((host_rand() & 0x3fff) + 16384);
    }
    if (++s.word1 >= 6) fx_end(s);
}

// The landing jolts the camera up on even frames, less each time; the camera player puts
// it back at its next call.
void fx_velun2_camera_shake(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t % 2 == 0) {
        const int32_t d = 500 + t * -500 / 30;
        if (camera_script_out.eye) camera_script_out.eye->y = int16_t(camera_script_out.eye->y - d);
        if (camera_script_out.focus)
            camera_script_out.focus->y = int16_t(camera_script_out.focus->y - d);
    }
    if (++s.word1 >= 30) fx_end(s);
}

void fx_velun2_main(int32_t) {
    summon_view_matrix(&velun2_effect_matrix, &view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    if (f >= HIT_FRAME) {
        summon_strike(kept_targets);
        stage_hide_flags = 0;
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    if (f >= FADE_FRAME) creature.pulse = (f - FADE_FRAME) * 4096 / FADE_FRAMES;
    switch (f) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case SHADOW_FRAME:
        fx_add_task(fx_velun2_shadow);
        play_effect_sound(0x22, 64, 507, 508, 509);
        break;
    case ENTER_FRAME:
        summon_creature_enters(0, DROP_FROM, int16_t(velun2_effect_matrix.t[2]), effect_angles.y);
        break;
    case FALL_FRAME:
        fx_add_task(fx_velun2_fall);
        fx_add_task(fx_velun2_blackout);
        break;
    case LAND_FRAME:
        fx_add_task(fx_velun2_ring);
        fx_add_task(fx_velun2_smoke_spawner);
        fx_add_task(fx_velun2_camera_shake);
        break;
    case FADE_FRAME:
        creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
        fx_world.mark_fading(SUMMON_CREATURE);
        break;
    case LEAVE_FRAME:
        summon_creature_leaves();
        break;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_velun2(uint16_t targets, int32_t actor) {
    kept_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    fx_summon_origin(&centre, actor, 0, 0, &effect_angles, &velun2_effect_matrix);
    fx_add_task(fx_velun2_main);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script, std::size(SCRIPT), &velun2_effect_matrix, int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

void load_fx_velun2(void) {
    fx_load_module(&velun2_set, "SUMMON/VELUN2");
}

int32_t start_fx_velun2(uint16_t targets, int32_t actor) {
    load_fx_velun2();
    begin_fx_velun2(targets, actor);
    return 0;
}
