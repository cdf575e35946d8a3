// The timeline, the creature's phases and the night: three drifting copies of the sky, the
// moon, the rock and a scrolling fog band, and the stage's grey flashes after the swings.
#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/morv2.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// Runs a summon whose length grows with the number of targets. start_fx_morv2 resets what the last
// run left, then begin_fx_morv2 places the effect before the targets, adds the timeline and the
// creature as two tasks and starts the camera script. The timeline rebuilds morv2_view_effect,
// which the drawing tasks read, and adds sky, moon, rock, fog, flashes and target views at fixed
// frames. The creature task keeps its own frame count beside it, so a frame number changed in one
// usually has to be matched in the other.
render_object *morv2_set;
psx_matrix morv2_effect_matrix;
psx_matrix morv2_view_effect;
uint16_t morv2_targets;
// Despite the name this is the whole stay at the targets, 15 frames times their number. The
// timeline, the creature and the camera script all stretch by it.
int16_t morv2_per_target;
// The glow is drawn while morv2_glow is nonzero. The counter advances only in frames where the
// creature moves or poses, not while it stands after a swing.
int32_t morv2_glow, morv2_glow_counter;

namespace {

constexpr int32_t ROW_ROCK = 0, ROW_SKY = 1, ROW_MOON = 2, ROW_FOG = 3;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr uint32_t HOLD_ANIMATION = 0x0002;
constexpr uint8_t STAGE_HIDDEN = 0x0f;
// The timeline loads and frees from this one list, so an id added here is covered at both ends.
const int32_t SOUNDS[] = {419, 569, 570, 571, 572, 573, 574, 583, 584, 585, 586, 587, 588};

psx_svector effect_angles;
psx_matrix point_matrix;
psx_matrix fog_matrix;
psx_matrix rock_matrix = {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, -2000}};
psx_matrix shadow_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 8192}}, {0, 0, 0}};
// Runs from -3072 up to just below -1024, then drops back by 2048, the distance between two copies
// of the fog.
int32_t fog_scroll;
int32_t sky_shift;
// The creature's place in the effect's space, with y negative upwards. place_creature turns it
// into the actor's position, and the shadow is placed from it too.
psx_svector creature_offset;

effect_sprite_draw sky_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw moon_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw fog_record = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
effect_model_draw rock_record = {nullptr, 0x80, 0, 0, 0x20, 0};
effect_model_draw shadow_record = {nullptr, 0x88, 0, 0, 0x20, 0};

int16_t camera_variables[1];
camera_script_player camera = {&CAMERA_FORM_SUMMON_PASSES8, {}, {}, camera_variables, 1, nullptr};

// One script under two names; the target views hold the camera for variable 1's frames.
const int16_t SCRIPT[] = {
    136,   9,     72,    9,     129,   2400,  -1752, -5000,  65,    2400, -1752, -904,  130,   75,
    0,     -1752, -5000, 66,    75,    0,     -1752, -904,   130,   40,   0,     -1500, -5000, 66,
    40,    0,     600,   3192,  128,   20,    64,    20,     134,   3,    -1,    70,    3,     -1,
    129,   0,     -1000, 0,     65,    0,     0,     5000,   128,   25,   64,    25,    128,   35,
    67,    17,    -7000, 3000,  3000,  67,    18,    -10000, -3000, 0,    135,   71,    129,   0,
    -2000, 2000,  65,    3000,  -3500, -1500, 128,   25,     64,    25,   129,   0,     -2000, 3000,
    65,    1000,  -7000, -4000, 128,   15,    64,    15,     129,   0,    -2000, 3000,  65,    0,
    0,     9000,  128,   15,    64,    15,    136,   -1,     72,    -1,   134,   3,     -1,    129,
    0,     -1000, 0,     65,    -500,  -2000, -5000, 128,    15,    64,   15,    -1};
static_assert(std::size(SCRIPT) == 124);
const int16_t *const SCRIPT_A = SCRIPT;
const int16_t *const SCRIPT_B = SCRIPT;

struct point_data {
    psx_svector point;
};
// Lives in the task slot, so the speed lasts between frames. It is the change of y per frame and
// is set anew at the start of each of the two leaps, to -150 and to -500.
struct creature_data {
    int16_t pad[3];
    int16_t speed; // the slot's eighth word
};

// The sprite matrix at the point (no push), scale 2.
void sprite_at(const psx_svector &point) {
    const int16_t at[3] = {point.x, point.y, point.z};
    summon_point_matrix(&morv2_view_effect, at, 8192, &point_matrix);
}

void draw_sprite(effect_sprite_draw &record, int32_t row) {
    summon_draw_sprite(&record, row, morv2_set);
}

// ---- the night

void fx_morv2_sky(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t t = s.word1;
    if (t >= 160) {
        fx_end(s);
        return;
    }
    if (t == 0) sky_shift = 1024;
    // Sky and moon jump to the same new point at the same count of their own frames, so they stay
    // together; a change here belongs in fx_morv2_moon too.
    if (t == 135) d.point = {0, -4900, -7692, 0};
    // Ten frames of fade-in: frame 5 gives 2048 >> 5 = 64, frame 9 gives 115, and from frame 10 it
    // is 128.
    const uint8_t c = uint8_t(t <= 9 ? (t * 4096 / 10) >> 5 : 128);
    if (t <= 134) sky_record.r = sky_record.g = sky_record.b = c;
    sprite_at(d.point);
    // The loop overwrites the translation, so the projected x is kept first. Copies 4096 apart
    // cover the view while the shift runs from 1024 down to about -1536.
    const int32_t x = point_matrix.t[0];
    for (int32_t k = 0; k < 3; k++) {
        point_matrix.t[0] = x + sky_shift + (k == 0 ? 0 : k == 1 ? -4096 : 4096);
        psx_set_trans_matrix(&point_matrix);
        draw_sprite(sky_record, ROW_SKY);
    }
    if (fx_paused()) return;
    s.word1++;
    sky_shift -= 16;
}

void fx_morv2_moon(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t t = s.word1;
    if (t >= 160) {
        fx_end(s);
        return;
    }
    if (t == 135) d.point = {0, -4900, -7692, 0};
    sprite_at(d.point);
    draw_sprite(moon_record, ROW_MOON);
    if (!fx_paused()) s.word1++;
}

void fx_morv2_rock(int32_t) {
    task_slot &s = fx_running_slot();
    psx_matrix work;
    psx_comp_matrix(&morv2_view_effect, &rock_matrix, &work);
    summon_load_matrix(&work);
    rock_record.model = render_object_get_model(ROW_ROCK, morv2_set);
    // The draw returns the advanced cursor. It has to be stored, or the next model would be
    // written from the old position.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&rock_record, nullptr, 12, effect_cursor_cell));
    fx_draw_advance(s, 60);
}

// Three copies of the fog at half height, 2048 apart, scrolling right without a seam.
void fx_morv2_fog(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t t = s.word1;
    if (t >= 60) {
        fx_end(s);
        return;
    }
    // The fog is drawn at colour 0 for 35 frames, then rises over ten: frame 40 gives 2048 >> 6 =
    // 32, and from frame 45 it is 64.
    const uint8_t c = uint8_t(t <= 34 ? 0 : t <= 44 ? ((t - 35) * 4096 / 10) >> 6 : 64);
    fog_record.r = fog_record.g = fog_record.b = c;
    summon_load_matrix(&morv2_view_effect);
    psx_vector at;
    int32_t flag = 0;
    psx_rot_trans(&d.point, &at, &flag);
    // The first copy is placed afresh from the projected point each frame, so the additions in the
    // loop below do not pile up.
    fog_matrix.t[0] = at.x + fog_scroll;
    fog_matrix.t[1] = at.y;
    fog_matrix.t[2] = at.z;
    psx_set_rot_matrix(&fog_matrix);
    for (int32_t k = 0; k < 3; k++) {
        psx_set_trans_matrix(&fog_matrix);
        draw_sprite(fog_record, ROW_FOG);
        fog_matrix.t[0] += 2048;
    }
    if (fx_paused()) return;
    s.word1++;
    fog_scroll += 8;
    // Stepping back by exactly one spacing puts each copy where its neighbour was, so no jump
    // shows. One run of 60 frames moves only 480, from -3072 to -2592.
    if (fog_scroll >= -1024) fog_scroll -= 2048;
}

// The stage turns grey for six frames, then black at half light.
void fx_morv2_stage_flash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 128;
        stage_fade_level = 4096;
    } else if (s.word1 == 6) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = 2048;
        fx_end(s);
        return;
    }
    s.word1++;
}

// The targets' animation stops or runs again.
void toggle_freeze(void) {
    // The flag is flipped, not set, so the calls must come in pairs. The timeline makes six: on at
    // 223, 238 and 253, off at 229, 244 and 259.
    for (int32_t i = 0; i < FX_ACTORS; i++)
        if (morv2_targets >> i & 1) fx_actors[i].draw_flags ^= HOLD_ANIMATION;
}

// ---- the creature

void place_creature(void) {
    summon_load_matrix(&morv2_effect_matrix);
    const psx_svector at = summon_transform(creature_offset);
    fx_actor &c = fx_actors[SUMMON_CREATURE];
    c.x = at.x;
    c.y = at.y;
    c.z = at.z;
}

// A swing: the creature steps in from (0, y, z) for `steps` frames.
void swing(int32_t tp, int16_t y, int16_t z, int32_t steps) {
    if (tp == 0) {
        creature_offset.y = y;
        creature_offset.z = z;
    }
    // After its steps the creature stands still until the next swing. The first swing moves for 19
    // of 25 frames and the others for 9 of 15, which leaves six frames, as long as the flash and
    // the targets' freeze.
    if (tp >= steps) return;
    // Both kinds of swing end at the same place: -300 + 19 * 15 and -150 + 9 * 15 are both -15,
    // and z comes to 2700.
    if (creature_offset.y < 0) {
        creature_offset.y = int16_t(creature_offset.y + 15);
        creature_offset.z = int16_t(creature_offset.z + 300);
    }
    morv2_glow_counter++;
}

void add_swing(void) {
    fx_add_task(fx_morv2_afterimage_spawner);
    fx_add_task(fx_morv2_trail);
}

void fx_morv2_creature(int32_t) {
    task_slot &s = fx_running_slot();
    creature_data &d = slot_data<creature_data>(s);
    shadow_record.model = fx_world.shadow_model(1);
    // Drawn before the hold check, so the glow stays on screen while the timeline is held.
    if (morv2_glow) morv2_draw_glow();
    if (fx_timeline_held()) return;
    const int32_t t = s.word1, n = morv2_per_target;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    if (t >= 274 + n) {
        fx_end(s);
        return;
    }
    if (t == 84) {
        // place_creature at the end of this same frame sets the position from creature_offset,
        // still the one from start_fx_morv2. The angle is half a turn from the effect's own.
        summon_creature_enters(0, -30000, 0, int16_t(effect_angles.y + 2048));
        creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
        creature.pulse = 4096;
        creature.scale = 512;
        morv2_glow = 1;
    } else if (t >= 144 && t < 169) {
        // For the 60 frames since 84 the creature kept scale 512; here it becomes eight times as
        // large and moves up and back.
        if (t == 144) {
            creature.pulse = 0;
            creature.scale = 4096;
            creature_offset.y = -5000;
            creature_offset.z = -4500;
        }
        morv2_glow_counter++;
    } else if (t >= 169 && t < 204) {
        const int32_t tp = t - 169;
        // The speed grows by 5 a frame from -150, so y climbs from -5000 to -7325 by frame 30 and
        // has sunk to -7275 when the first swing resets it.
        if (tp == 0) d.speed = -150;
        if (tp < 15) morv2_add_sparkles(3);
        creature_offset.y = int16_t(creature_offset.y + d.speed);
        creature_offset.z = int16_t(creature_offset.z + 100);
        d.speed = int16_t(d.speed + 5);
        morv2_glow_counter++;
    } else if (t >= 204 && t < 229) {
        swing(t - 204, -300, -3000, 19);
        // Starting at step 10 leaves nine moving frames, the same as in the two later swings,
        // where the afterimages and the trail start at step 0.
        if (t - 204 == 10) add_swing();
    } else if (t >= 229 && t < 259) {
        const int32_t tp = (t - 229) % 15;
        swing(tp, -150, 0, 9);
        if (tp == 0) add_swing();
    } else if (t >= 259 && t < 259 + n) {
        // The creature waits with its script stopped while the camera visits the targets.
        if (t == 259) {
            creature.state_flags |= ACTOR_OFF_STAGE;
            morv2_glow = 0;
        }
        // The early return skips place_creature, so the count must be advanced here or the
        // creature would never leave this phase.
        s.word1++;
        return;
    } else if (t >= 259 + n) {
        const int32_t tp = t - 259 - n;
        if (tp == 0) {
            // With no targets n is 0, the waiting phase is passed over and this step comes at
            // frame 259.
            creature.state_flags &= ~0x03u;
            morv2_glow = 1;
            creature_offset.y = -1600;
            creature_offset.z = 0;
        }
        // Eight steps of 200 bring y from -1600 to 0, the ground, where the leap away starts.
        if (tp < 8) creature_offset.y = int16_t(creature_offset.y + 200);
        if (tp == 8) {
            d.speed = -500;
            creature.colour[0] = creature.colour[1] = creature.colour[2] = 0;
            creature.pulse = 0;
            fx_world.mark_fading(SUMMON_CREATURE);
        }
        if (tp > 8) {
            // The fade is cut short: the last frame, tp = 14, gives 6 * 4096 / 7 = 3510, and the
            // creature leaves in that frame.
            creature.pulse = (tp - 8) * 4096 / 7;
            creature_offset.y = int16_t(creature_offset.y + d.speed);
            d.speed = int16_t(d.speed + 50);
        }
        creature_offset.z = int16_t(creature_offset.z + 500);
        if (tp != 0) {
            shadow_matrix.t[0] = creature_offset.x;
            // The shadow keeps to the ground at y 0 whatever the creature's height, 1000 behind it
            // in z.
            shadow_matrix.t[1] = 0;
            shadow_matrix.t[2] = creature_offset.z - 1000;
            psx_matrix work;
            psx_comp_matrix(&morv2_view_effect, &shadow_matrix, &work);
            summon_load_matrix(&work);
            effect_cursor_cell = static_cast<uint8_t *>(
                draw_effect_model(&shadow_record, nullptr, 12, effect_cursor_cell));
        }
        if (tp == 14) summon_creature_leaves();
        morv2_glow_counter++;
    }
    place_creature();
    s.word1++;
}

// ---- the timeline

void add_at(task_routine routine, psx_svector point) {
    // When no task slot is to be had, fx_add gives null and that part of the picture is left out.
    if (point_data *d = fx_add<point_data>(routine)) d->point = point;
}

void fx_morv2_main(int32_t) {
    // Done before the hold check, because the sky, the moon and the fog go on drawing with this
    // matrix while paused.
    psx_comp_matrix(fx_camera(), &morv2_effect_matrix, &morv2_view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1, n = morv2_per_target;
    // With three targets n is 45 and the timeline ends at frame 320.
    if (f >= 275 + n) {
        fx_end(s);
        for (int32_t id : SOUNDS)
            summon_free_sounds(id, id);
        return;
    }
    switch (f) {
    case 0:
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 10);
        for (int32_t id : SOUNDS)
            summon_load_sounds(id, id);
        break;
    case 9:
        // The stage is hidden one frame before the sky and moon are added in its place; frame 170,
        // 160 frames after their start, clears the same bits.
        stage_hide_flags |= STAGE_HIDDEN;
        break;
    case 10:
        add_at(fx_morv2_sky, {0, 0, -5000, 0});
        add_at(fx_morv2_moon, {0, 0, -5000, 0});
        play_effect_sound(0x22, 64, 569, 570, 571);
        break;
    case 85:
        fx_add_task(fx_morv2_rock);
        add_at(fx_morv2_fog, {0, -70, -904, 0});
        break;
    case 145:
        play_effect_sound(0x22, 64, 572, 573, 574);
        break;
    case 170:
        stage_hide_flags &= 0xf0;
        start_stage_dim(0, 35);
        break;
    case 215:
    case 230:
    case 245:
        // The creature's matching steps are at its frames 214, 229 and 244, one lower than here.
        play_effect_sound(0x22, 64, 583, 584, 585);
        break;
    case 223:
    case 238:
    case 253:
        fx_add_task(fx_morv2_stage_flash);
        // The flash and the freeze start together, and the toggles at 229, 244 and 259 come six
        // frames later, as the flash ends.
        toggle_freeze();
        break;
    case 229:
    case 244:
        toggle_freeze();
        break;
    case 259:
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        // The stage stays black at this half level during the target views, until frame 259 + n
        // sets the level to 0.
        stage_fade_level = 2048;
        fx_add_task(fx_morv2_target_view);
        toggle_freeze();
        break;
    default:
        break;
    }
    // Kept outside the switch because these frames depend on n, and case labels must be constants.
    if (f == 259 + n) stage_fade_level = 0;
    if (f == 260 + n) play_effect_sound(0x22, 64, 586, 587, 588);
    s.word1++;
}

void begin_fx_morv2(uint16_t targets, int32_t actor) {
    effect_cursor_cell = psx_get_prim_buffer();
    load_fx_morv2();
    morv2_per_target = int16_t(count_targets(targets) * 15);
    // The script must hold the camera for as long as the timeline and the creature wait, so it
    // gets the same number.
    camera_variables[0] = morv2_per_target;
    morv2_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    psx_svector caster{}, caster_angles{};
    fx_world.actor_place(actor, &caster, &caster_angles);
    // The effect's origin lies 5000 from the targets' centre on the caster's side, with its z axis
    // towards them. A centre at 2000 and a caster at -2000 give -3000 and no turn; with the two
    // swapped it is 3000 and half a turn.
    if (centre.z > caster.z) {
        morv2_effect_matrix.t[2] = centre.z - EFFECT_DISTANCE;
        effect_angles.y = 0;
    } else {
        effect_angles.y = 2048;
        morv2_effect_matrix.t[2] = centre.z + EFFECT_DISTANCE;
    }
    psx_rot_matrix_yxz(&effect_angles, &morv2_effect_matrix);
    fx_add_task(fx_morv2_main);
    fx_add_task(fx_morv2_creature);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    // The script gets a pointer to the effect matrix, which is why the matrix is built first.
    start_camera_script(&camera, script, std::size(SCRIPT), &morv2_effect_matrix, int16_t(actor));
}

} // namespace

void load_fx_morv2(void) {
    fx_load_module(&morv2_set, "SUMMON/morv2");
}

int32_t start_fx_morv2(uint16_t targets, int32_t actor) {
    // These variables outlive a run, so they are reset before begin_fx_morv2 adds the tasks that
    // use them. sky_shift is not among them, as the sky task sets it on its own first frame.
    point_matrix = {};
    fog_matrix = {};
    // Only these two entries are filled: 4096 keeps the fog's full width and 2048 halves its
    // height.
    fog_matrix.m[0][0] = 4096;
    fog_matrix.m[1][1] = 2048;
    fog_scroll = -3072;
    morv2_glow = 0;
    morv2_glow_counter = 0;
    creature_offset = {0, -900, -2000, 0};
    begin_fx_morv2(targets, actor);
    return 0;
}
