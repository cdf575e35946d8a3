// A per-target timeline builds the ground, smoke, atom, sparks, domes, beam, orbit lights
// and hit sparks, dims and brightens the stage and carries the hit (a timeline that cannot
// be added strikes its target at once). Each target's atom leaves its place in the
// module's table, so the beam starts at that target's atom, or where it would be had it
// not been started.
#include "effects/enemy/atmic.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/enemy/placed_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *atmic_handle;
int16_t atmic_fade, atmic_shell, atmic_ground;
psx_svector atmic_atom_at[10];
psx_matrix atmic_look[10];

namespace {

constexpr int32_t OPEN_SOUND = 207, HIT_SOUND = 250;
constexpr int16_t MAIN_FRAMES = 100, ATOM_FRAME = 20, SPARKS_FIRST = 30, SPARKS_LAST = 37,
                  BEAM_FRAME = 30, ORBIT_FRAME = 50, HITS_FIRST = 51, HITS_LAST = 79,
                  BLASTS_FIRST = 87, BLASTS_LAST = 93, HIT_FRAME = 90;
constexpr int16_t GROUND_FRAMES = 100, SMOKE_FRAMES = 20, ATOM_FRAMES = 80, SPARK_FRAMES = 28,
                  DOME_FRAMES = 28, FLARE_FRAMES = 48, BEAM_FRAMES = 48, ORBIT_FRAMES = 30;
constexpr int16_t ORBITS = 6, SHELL_STEPS = 32, ATOM_FADE_AFTER = 72, GROUND_FADE_AFTER = 92;
// The levels past which a shared fade shows no more (several targets step them faster).
constexpr int16_t FADE_FULL = 8;
constexpr int32_t ROW_GROUND = 0, ROW_CORE = 1, ROW_SHELL = 2, ROW_DOME = 7, ROW_DOME_OUTER = 8,
                  ROW_DOME_BASE = 9, ROW_INNER_A = 10, ROW_INNER_B = 11, ROW_SMOKE = 12,
                  ROW_SPARK = 14, ROW_FLARE = 17, ROW_BEAM = 19, ROW_ORBIT = 20, ROW_HIT = 21;
const psx_svector ATOM_START = {0, -400, 0, 0};
const psx_svector STAGE_CENTRE = {0, 0, 0, 0};

// Six images, two frames each for two rounds, then one frame each for four: 24 + 24 = 48 entries,
// one for each frame the beam lives.
const uint8_t BEAM_FRAMES_TABLE[BEAM_FRAMES] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1, 1,
                                                2, 2, 3, 3, 4, 4, 5, 5, 0, 1, 2, 3, 4, 5, 0, 1,
                                                2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
// Images 0-13, then back to 2 and on to 15, which fills the 28 frames of a spark.
const uint8_t SPARK_FRAMES_TABLE[SPARK_FRAMES] = {0, 1, 2, 3, 4, 5, 6, 7, 8,  9,  10, 11, 12, 13,
                                                  2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Entry 0 shows until an atom stops rising; steps 1-32 then loop. Models 1-4 are held for three
// frames, then two, two and one, so the pulse quickens before each repeat.
const uint8_t SHELL_MODELS[SHELL_STEPS + 1] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 1, 1, 2, 2,
                                               3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4, 1, 2, 3, 4};

void *atmic_cursor;
effect_sprite_draw hit_sprite = FULL_SPRITE;
effect_sprite_draw beam_sprite = FULL_SPRITE;
effect_sprite_draw orbit_sprite = FULL_SPRITE;
effect_sprite_draw flare_sprite = FULL_SPRITE;
effect_sprite_draw dome_sprite = FULL_SPRITE;
effect_sprite_draw spark_sprite = FULL_SPRITE;
effect_model_draw shell_model{};
effect_model_draw inner_model{};
effect_model_draw dome_model{};
effect_model_draw smoke_model{};
effect_model_draw ground_model{};

using main_data = hari_main_data;
struct atom_data {
    psx_svector position; // words 2-5
    int16_t pad;          // word 6
    int16_t speed;        // word 7
    int16_t pad2[6];      // words 8-13
    int16_t target;       // word 14: whose atom it is
};
struct beam_data {
    psx_svector start;  // words 2-5
    psx_svector angles; // words 6-9
    int16_t pad[2];     // words 10-11
    int16_t length;     // word 12
    int16_t pad2;       // word 13
    int16_t target;     // word 14: whose look it draws along
};
// Shared by the ground, smoke, spark, dome, flare and hit tasks; kind picks a sprite row or size,
// and tasks that do not read it get 0.
struct piece_data {
    psx_svector position; // words 2-5
    int16_t pad[5];       // words 6-10
    int16_t kind;         // word 11
};
struct orbit_data {
    psx_svector centre; // words 2-5
    psx_svector angles; // words 6-9
    int16_t phase;      // word 10
    int16_t pad;        // word 11
    int16_t scale;      // word 12
};

// Keeps a shared level within 0-8. Without it the extra steps from a second target would drive the
// shell's fade, 16 * (8 - level), below zero.
int16_t clamped_level(int16_t level) {
    return level < 0 ? 0 : level > FADE_FULL ? FADE_FULL : level;
}

psx_matrix turned_at(const psx_svector &angles, const psx_vector &scale, const psx_svector &at) {
    psx_matrix r{};
    psx_rot_matrix_yxz(&angles, &r);
    return placed_matrix(r, scale, at);
}

psx_matrix uniform_at(const psx_svector &angles, int32_t scale, const psx_svector &at) {
    return turned_at(angles, {scale, scale, scale}, at);
}

void draw_sprite(effect_sprite_draw &record, int32_t row, int32_t frame) {
    limit_draw_sprite(&record, atmic_handle, row, frame, &atmic_cursor);
}

void fx_atmic_ground(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    // Grows for eight frames and meets the held size without a jump: 1536 * 8 = 12288, three times
    // the model's size where 4096 is one.
    const int32_t scale = s.word1 < 8 ? 1536 * s.word1 : 12288;
    limit_draw_model(&ground_model, atmic_handle, ROW_GROUND, uniform_at({}, scale, d.position),
                     int16_t(512 * clamped_level(atmic_ground)), &atmic_cursor);
    // The shared level below is stepped here and not by fx_draw_advance, so it needs its own pause
    // test; the disc is still drawn while paused.
    if (fx_paused()) return;
    if (s.word1 > GROUND_FADE_AFTER) atmic_ground++;
    fx_draw_advance(s, GROUND_FRAMES);
}

// A column that turns, widens and sinks as it ages. Over frames 0-19 the height scale falls from
// 16384 to 1184 while the width grows from 2048 to 6798; past frame 20 the height would turn
// negative, so SMOKE_FRAMES cannot grow without changing the slope.
void fx_atmic_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int32_t f = s.word1;
    limit_draw_model(&smoke_model, atmic_handle, ROW_SMOKE,
                     turned_at({0, int16_t(64 * f), 0, 0},
                               {2048 + 250 * f, 16384 - 800 * f, 2048 + 250 * f}, d.position),
                     int16_t(128 - 4 * f), &atmic_cursor);
    fx_draw_advance(s, SMOKE_FRAMES);
}

// Draws a pulsing shell with three inner models, then moves the atom. The speed starts at -140 and
// gains 10 a frame, so the atom rises for 14 frames and 1050 units, from y -400 to -1450; after
// that the same branch steps the shell instead.
void fx_atmic_atom(int32_t) {
    task_slot &s = fx_running_slot();
    atom_data &d = fx_own<atom_data>();
    const int32_t f = s.word1;
    const psx_matrix still = uniform_at({}, 11264, d.position);
    // The two fades run opposite ways as the level goes from 0 to 8: the inner models' from 0 to
    // 4096, the shell's from 128 to 0.
    const int16_t inner_fade = int16_t(512 * clamped_level(atmic_fade));
    limit_draw_model(&shell_model, atmic_handle, ROW_SHELL + SHELL_MODELS[atmic_shell % 33], still,
                     int16_t(16 * (FADE_FULL - clamped_level(atmic_fade))), &atmic_cursor);
    limit_draw_model(&inner_model, atmic_handle, ROW_INNER_A, still, inner_fade, &atmic_cursor);
    limit_draw_model(&inner_model, atmic_handle, ROW_INNER_B, still, inner_fade, &atmic_cursor);
    limit_draw_model(&inner_model, atmic_handle, ROW_CORE,
                     uniform_at({0, int16_t(64 * f), int16_t(64 * f), 0}, 4608, d.position),
                     inner_fade, &atmic_cursor);
    if (fx_paused()) return;
    if (d.speed < 0) {
        d.position.y = int16_t(d.position.y + d.speed);
        d.speed = int16_t(d.speed + 10);
    } else {
        // Wraps to 1, not 0, to leave out the model of the rise. The step is shared, so each atom
        // at rest advances it once a frame.
        atmic_shell = int16_t(atmic_shell >= SHELL_STEPS ? 1 : atmic_shell + 1);
    }
    if (f > ATOM_FADE_AFTER) atmic_fade++;
    if (d.target >= 0 && d.target < 10) atmic_atom_at[d.target] = d.position;
    fx_draw_advance(s, ATOM_FRAMES);
}

void fx_atmic_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    // Sets the matrix the sprite is drawn in, so it must come before draw_sprite, which is given
    // no position.
    effect_matrix_at(&d.position, 6144, 0);
    draw_sprite(spark_sprite, ROW_SPARK + (d.kind ? 1 : 0),
                SPARK_FRAMES_TABLE[s.word1 % SPARK_FRAMES]);
    fx_draw_advance(s, SPARK_FRAMES);
}

void fx_atmic_dome(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int32_t f = s.word1;
    // Stays at 8 through frame 20, then falls to 1 at frame 27, the last. The base model's fade
    // goes the other way, from 0 to 3584.
    const int32_t level = f < 20 ? 8 : 28 - f;
    const psx_matrix local = uniform_at({0, int16_t(64 * f), 0, 0}, 400 * f, d.position);
    limit_draw_model(&dome_model, atmic_handle, ROW_DOME, local, int16_t(16 * level),
                     &atmic_cursor);
    limit_draw_model(&dome_model, atmic_handle, ROW_DOME_OUTER, local, int16_t(16 * level),
                     &atmic_cursor);
    limit_draw_model(&dome_model, atmic_handle, ROW_DOME_BASE, local, int16_t(4096 - 512 * level),
                     &atmic_cursor);
    effect_matrix_at(&d.position, 4096 + 1024 * (f & 1), 0);
    draw_sprite(dome_sprite, ROW_FLARE + 1, 0);
    fx_draw_advance(s, DOME_FRAMES);
}

void fx_atmic_flare(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    // The size alternates from frame to frame for a flicker: 4096 and 5120 for kind 0, 8192 and
    // 9216 for kind 1.
    effect_matrix_at(&d.position, 8192 + 1024 * (s.word1 & 1) - (d.kind ? 0 : 4096), -800);
    draw_sprite(flare_sprite, ROW_FLARE + (d.kind ? 1 : 0), 0);
    fx_draw_advance(s, FLARE_FRAMES);
}

// Builds its own matrix instead of using effect_matrix_at, since the beam must lie along its look.
// The quarter turns set by start_beam lay the sprite's y axis on the line of the look's z axis,
// and y alone takes the length; the camera is composed last.
void fx_atmic_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &d = fx_own<beam_data>();
    psx_matrix turn{}, local{}, m{};
    psx_rot_matrix(&d.angles, &turn);
    psx_mul_matrix0(&atmic_look[d.target % 10], &turn, &local);
    const psx_vector stretch = {8192, d.length, 8192};
    psx_scale_matrix(&local, &stretch);
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_sprite(beam_sprite, ROW_BEAM, BEAM_FRAMES_TABLE[s.word1 % BEAM_FRAMES]);
    fx_draw_advance(s, BEAM_FRAMES);
}

void fx_atmic_orbit(int32_t) {
    task_slot &s = fx_running_slot();
    orbit_data &d = fx_own<orbit_data>();
    psx_matrix tilt{};
    psx_rot_matrix_yxz(&d.angles, &tilt);
    // A circle of radius 800 (4096 * 25 >> 7) in the level plane, tilted next. The phase gains 256
    // a frame, so a light goes round in 16 frames.
    const psx_svector ring = {int16_t(psx_rcos(d.phase) * 25 >> 7), 0,
                              int16_t(psx_rsin(d.phase) * 25 >> 7), 0};
    psx_svector off{};
    psx_apply_matrix_sv(&tilt, &ring, &off);
    const psx_svector point = {int16_t(d.centre.x + off.x), int16_t(d.centre.y + off.y),
                               int16_t(d.centre.z + off.z), 0};
    effect_matrix_at(&point, d.scale, 0);
    // Holds 128 through frame 22, then drops by 16 a frame to 16 at frame 29. The lights share one
    // sprite record, so each sets its colour just before drawing.
    const uint8_t grey = uint8_t(16 * (s.word1 < 22 ? 8 : 30 - s.word1));
    orbit_sprite.r = orbit_sprite.g = orbit_sprite.b = grey;
    draw_sprite(orbit_sprite, ROW_ORBIT, 0);
    if (fx_paused()) return;
    d.phase = int16_t(d.phase + 256);
    fx_draw_advance(s, ORBIT_FRAMES);
}

void fx_atmic_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    effect_matrix_at(&d.position, d.kind == 4 ? 16384 : 8192, 0);
    const spt_record *table =
        limit_draw_sprite(&hit_sprite, atmic_handle, ROW_HIT + d.kind % 5, s.word1, &atmic_cursor);
    fx_sprite_advance(s, table);
}

piece_data *add_piece(task_routine routine, const psx_svector &at, int16_t kind = 0) {
    return add_placed_piece<piece_data>(routine, at, kind);
}

void add_hit(const psx_svector &target, int16_t kind) {
    add_piece(fx_atmic_hit, blast_scatter(target, 500), kind);
}

// Builds one target's look from its atom, adds the beam, and puts a small flare at its start and a
// large one on the target. d.actor picks the table entry, with the same index fx_atmic_main used
// when it added the atom.
void start_beam(const main_data &d) {
    const int32_t t = d.actor % 10;
    const psx_svector atom = atmic_atom_at[t];
    const psx_svector to_target = {int16_t(d.target.x - atom.x), int16_t(d.target.y - atom.y),
                                   int16_t(d.target.z - atom.z), 0};
    psx_matrix &look = atmic_look[t];
    look_matrix(&to_target, &look);
    look.t[0] = atom.x, look.t[1] = atom.y, look.t[2] = atom.z;
    // Starts the beam 600 units from the atom's centre, toward the target. The matrix call only
    // rotates, so the atom's position is added by hand.
    const psx_svector reach = {0, 0, 600, 0};
    psx_svector along{};
    psx_apply_matrix_sv(&look, &reach, &along);
    const psx_svector start = {int16_t(atom.x + along.x), int16_t(atom.y + along.y),
                               int16_t(atom.z + along.z), 0};
    const int64_t x = d.target.x - start.x, y = d.target.y - start.y, z = d.target.z - start.z;
    const int64_t square = x * x + y * y + z * z;
    const int16_t distance = int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)));
    // The stretch is a 16-bit word: a target past 7,199 units gets the longest beam it holds.
    const int32_t length = int32_t(distance) * 4096 / 900;
    add_piece(fx_atmic_flare, start, 0);
    if (beam_data *p = fx_add<beam_data>(fx_atmic_beam)) {
        p->start = start;
        p->angles = {0, -1024, 1024, 0};
        // The length takes the sprite as 900 units long at scale 4096, so a reach of 1800 gives
        // 8192.
        p->length = int16_t(length > INT16_MAX ? INT16_MAX : length);
        p->target = int16_t(t);
    }
    add_piece(fx_atmic_flare, d.target, 1);
}

// Counts one target's frames and adds each piece when the count meets its constant. Returning
// early while held leaves the count alone, so no event is missed or fired twice.
void fx_atmic_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = fx_own<main_data>();
    const int16_t f = s.word1;
    if (f == 0) {
        add_piece(fx_atmic_ground, STAGE_CENTRE);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 20);
    }
    if (f >= 10 && f <= 25 && f % 5 == 0) add_piece(fx_atmic_smoke, STAGE_CENTRE);
    if (f == ATOM_FRAME) {
        // Overwrites the place an earlier run left; start_beam reads this entry ten frames later
        // whether or not the add below succeeds.
        atmic_atom_at[d.actor % 10] = ATOM_START;
        if (atom_data *p = fx_add<atom_data>(fx_atmic_atom)) {
            p->position = ATOM_START;
            p->speed = -140;
            p->target = d.actor;
        }
    }
    if (f >= SPARKS_FIRST && f <= SPARKS_LAST) {
        const int16_t kind = int16_t(host_rand() % 2);
        const int16_t x = int16_t(host_rand() % 4000 - 2000);
        const int16_t z = int16_t(host_rand() % 4000 - 2000);
        add_piece(fx_atmic_spark, {x, 0, z, 0}, kind);
        add_piece(fx_atmic_dome, {x, 0, z, 0});
    }
    if (f == BEAM_FRAME) start_beam(d);
    if (f == ORBIT_FRAME)
        for (int16_t i = 0; i < ORBITS; i++) {
            // Both random draws come before the add, so a failed add does not shift the random
            // sequence. The scale is 6144, 6656, 7168 or 7680.
            const int16_t phase = int16_t(host_rand() & 4095);
            const int16_t scale = int16_t(512 * (host_rand() & 3) + 6144);
            if (orbit_data *p = fx_add<orbit_data>(fx_atmic_orbit)) {
                p->centre = d.target;
                // Tilts the six rings from -512 to 338, about -45 to 30 degrees, 170 apart.
                p->angles = {0, 0, int16_t(i * 170 - 512), 0};
                p->phase = phase;
                p->scale = scale;
            }
        }
    if (f >= HITS_FIRST && f <= HITS_LAST) {
        const int16_t kind = int16_t(host_rand() & 3);
        add_hit(d.target, kind);
    }
    if (f >= BLASTS_FIRST && f <= BLASTS_LAST) add_hit(d.target, 4);
    if (f == HIT_FRAME) {
        queue_hit_event(d.actor);
        fx_actor_sound(HIT_SOUND, d.actor, 0);
        start_stage_dim(0, 20);
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_atmic_launch(int16_t target, int16_t actor) {
    hari_launch(fx_atmic_main, target, actor, 0);
}

} // namespace

void load_fx_atmic(void) {
    fx_load_module(&atmic_handle, "SPECIAL/ATMIC");
}

int32_t start_fx_atmic(uint16_t targets, int32_t actor) {
    load_fx_atmic();
    // Cleared before the timelines are launched, since levels left by an earlier run would carry
    // into the new atom and ground.
    atmic_fade = atmic_shell = atmic_ground = 0;
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_atmic_launch);
    fx_actor_sound(OPEN_SOUND, actor, 0);
    return 0;
}
