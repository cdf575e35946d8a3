// One timeline for all targets: the charge at frame 0 (the stage black at once), the
// flash in at 13 and out at 15 as the charge bursts, the hits at 70 and the stage back
// from 79. At the burst the charge adds the ring, the core and ten beams aimed at the
// targets' centre; the core throws a spark every second frame and a rock every third.
#include "effects/enemy/kueisa.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *kueisa_handle;
int16_t kueisa_glow = 16, kueisa_core_level, kueisa_charge_frame;
// The index past the last entry goes back to 16, so an even beam plays frames 1 to 16 once and
// then repeats 13, 14, 15, 16. These const tables have external linkage only because the header
// declares them extern.
const int16_t kueisa_even_frames[20] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                        11, 12, 13, 14, 15, 16, 13, 14, 15, 16};
// An odd beam loops over entries 8 to 11, so after its first pass it keeps showing frames 5 to 8.
const int16_t kueisa_odd_frames[12] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};

namespace {

constexpr int32_t OPEN_SOUND = 305, SOURCE_JOINT = 9;
// These are frames of the main timeline and have to agree with the pieces' own lives below: the
// charge bursts at its frame 15 and the beams last 55 frames, so they run out at about frame 70,
// when the targets are struck.
constexpr int16_t FLASH_IN_FRAME = 13, FLASH_OUT_FRAME = 15, HIT_FRAME = 70, LAST_FRAME = 79;
constexpr int16_t CHARGE_FRAMES = 30, BURST = 15, RING_FRAMES = 16, BEAM_FRAMES = 55;
constexpr int16_t CORE_FRAMES = 50, SPARK_FRAMES = 15, ROCK_FRAMES = 20, IMPACT_FRAMES = 20;
constexpr int16_t BEAMS = 10, FLOOR = -99;
// All rows index one set, and two of them are bases of a range: the core's animation takes rows 1
// to 10 and the rocks rows 12 to 17, right up to the impact's row 18.
constexpr int32_t ROW_OUTER = 0, ROW_ANIMATION = 1, ROW_FLICKER = 11, ROW_ROCK = 12;
constexpr int32_t ROW_IMPACT = 18, ROW_CHARGE = 20, ROW_RING = 21, ROW_SPARK = 22;
constexpr int32_t ROW_BEAM_EVEN = 23, ROW_BEAM_ODD = 24;
constexpr int32_t BEAM_UNIT = 2000; // a beam sprite's length at scale 1

void *kueisa_cursor;
uint16_t kueisa_mask;
psx_svector kueisa_centre;
psx_matrix kueisa_aim;
int16_t kueisa_reach;
// One record serves every task of its kind, so each task must write its own grey or fade just
// before it draws; otherwise it would show the level left by the last spark, beam or rock.
effect_sprite_draw charge_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw ring_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw beam_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw core_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw rock_model = {nullptr, 0, 0, 128, 0, 0};
effect_model_draw impact_model = {nullptr, 0, 0, 128, 0, 0};

// The data structs lie over a task slot from word 2 on, while word 1 is the frame counter. The
// pads only keep the later fields at their word numbers.
struct point_data {
    psx_svector position; // words 2-5
};
struct ring_data {
    psx_svector position; // words 2-5
    int16_t pad[6];       // words 6-11
    int32_t scale;        // words 12-13: it passes 32767 after its last draw
};
struct beam_data {
    psx_svector position; // words 2-5
    psx_svector angles;   // words 6-9
    int16_t index;        // word 10
    int16_t parity;       // word 11: 0 even, 1 odd
    int16_t length;       // word 12
};
// Sparks and rocks share this layout. A spark keeps the size it was given and leaves the variant
// unset, while a rock grows and uses both.
struct flyer_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad;          // word 10
    int16_t variant;      // word 11: a rock's row
    int16_t size;         // word 12
};

// The grey of the glow: 8 a step, nothing once it is spent.
uint8_t glow_grey(void) {
    return uint8_t(8 * (kueisa_glow > 0 ? kueisa_glow : 0));
}

// The charge after its burst and the ring both call this, so while both run the glow loses two
// steps a frame. From 16 steps, a grey of 128, it is spent in about eight frames, well before
// either task ends.
void spend_glow(void) {
    if (kueisa_glow > 0) kueisa_glow--;
}

void grey(effect_sprite_draw &record, int32_t level) {
    record.r = record.g = record.b = uint8_t(level);
}

// The uniform-scaled model of the row turned by the angles at the point under the camera.
void draw_model(effect_model_draw &record, int32_t row, const psx_svector &angles, int32_t scale,
                const psx_svector &at) {
    psx_matrix turn{}, work{};
    psx_rot_matrix_yxz(&angles, &turn);
    fx_turned_current(&turn, scale, &at, &work);
    record.model = render_object_get_model(row, kueisa_handle);
    kueisa_cursor = draw_effect_model(&record, nullptr, 12, kueisa_cursor);
}

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

// Over its 20 frames the impact grows from scale 4096 to 8960 while its fade falls from 128 to 14,
// turning a sixteenth of a circle a frame.
void fx_kueisa_impact(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    impact_model.fade = int16_t(128 - 6 * c);
    draw_model(impact_model, ROW_IMPACT, {0, int16_t(256 * c), 0, 0}, 256 * c + 4096, d.position);
    fx_draw_advance(s, IMPACT_FRAMES);
}

void fx_kueisa_rock(int32_t) {
    task_slot &s = fx_running_slot();
    flyer_data &d = slot_data<flyer_data>(s);
    const int32_t c = s.word1;
    // Full strength of 8 steps through frame 12, then one step less a frame: 7 at frame 13 and 1
    // at frame 19, so the fade runs from 128 down to 16.
    const int32_t v = c < 12 ? 8 : ROCK_FRAMES - c;
    rock_model.fade = int16_t(16 * v);
    // The variant is added to the row, so a value outside 0 to 5 would pick another piece's model;
    // it falls back to the first rock.
    const int32_t variant = d.variant >= 0 && d.variant < 6 ? d.variant : 0;
    draw_model(rock_model, ROW_ROCK + variant, {0, int16_t(512 * c), int16_t(256 * c), 0}, d.size,
               d.position);
    if (fx_timeline_held()) return;
    move(d.position, d.velocity);
    d.size = int16_t(d.size + 128);
    // Y grows downward, so a rock lands once it is less than 100 above height 0. The impact is set
    // at exactly 0, whatever height the last step reached, and the rock ends even if the pool has
    // no room for the impact.
    if (d.position.y >= FLOOR) {
        if (point_data *p = fx_add<point_data>(fx_kueisa_impact))
            p->position = {d.position.x, 0, d.position.z, 0};
        fx_end(s);
        return;
    }
    fx_draw_advance(s, ROCK_FRAMES);
}

void fx_kueisa_spark(int32_t) {
    task_slot &s = fx_running_slot();
    flyer_data &d = slot_data<flyer_data>(s);
    const int32_t v = s.word1 < 7 ? 8 : SPARK_FRAMES - s.word1;
    grey(spark_sprite, 16 * v);
    skill_sprite_at(&spark_sprite, kueisa_handle, ROW_SPARK, &d.position, d.size, 0, 0,
                    &kueisa_cursor);
    if (fx_timeline_held()) return;
    move(d.position, d.velocity);
    fx_draw_advance(s, SPARK_FRAMES);
}

// A flyer's velocity: the aim turned by up to half the range about x and y, a fifteenth
// of the reach a frame.
psx_svector flyer_velocity(int32_t range, int32_t offset) {
    // A full circle is 4096, so a range of 1024 with offset 512 spreads the sparks up to an eighth
    // of a turn to each side, and 512 with 256 spreads the rocks half as far.
    const int16_t x = int16_t(host_rand() % range - offset);
    const int16_t y = int16_t(host_rand() % range - offset);
    const psx_svector angles = {x, y, 0, 0};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    psx_mul_matrix(&m, &kueisa_aim);
    // With the translation cleared, the transform below only rotates the step. It also replaces
    // the current rotation and translation, so the core calls this after its own models are drawn.
    m.t[0] = m.t[1] = m.t[2] = 0;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    const psx_svector ahead = {0, 0, int16_t(kueisa_reach / 15), 0};
    psx_svector out{};
    int32_t flag = 0;
    psx_rot_trans_sv(&ahead, &out, &flag);
    return out;
}

// The drawing comes before the held check, here and in the other pieces: a held timeline still
// shows them, but nothing moves, counts or spawns.
void fx_kueisa_core(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    const int32_t level = kueisa_core_level;
    core_model.fade = int16_t(16 * level);
    draw_model(core_model, ROW_ANIMATION + c % 10, {0, 0, 0, 0}, 4096, d.position);
    // The flicker draws a new random strength on each call, between half and nearly the full
    // level, and so uses up a random number on held frames too.
    core_model.fade = int16_t((host_rand() % 64 + 64) * level / 8);
    draw_model(core_model, ROW_FLICKER, {0, int16_t(512 * c), int16_t(256 * c), 0}, 4096,
               d.position);
    psx_set_far_color(0, 0, 0);
    // The outer shell's fade runs the other way: 4096 at level 0 and 0 at the full level of 8.
    core_model.fade = int16_t(4096 - 512 * level);
    draw_model(core_model, ROW_OUTER, {0, int16_t(64 * c), int16_t(64 * c), 0}, 4096, d.position);
    if (fx_timeline_held()) return;
    // The level climbs from 0 to 8 over frames 0 to 7, holds, and falls from frame 43, so the last
    // draw at frame 49 has level 2. load_fx_kueisa sets it back to 0 for the next start.
    if (c < 8)
        kueisa_core_level++;
    else if (c >= 43)
        kueisa_core_level--;
    if (c % 2 == 0) {
        // Size and velocity are drawn before the slot is asked for, so a full pool uses up the
        // same random numbers as a free one. The rocks below do likewise.
        const int16_t size = int16_t(host_rand() % 2048 + 2048);
        const psx_svector velocity = flyer_velocity(1024, 512);
        if (flyer_data *p = fx_add<flyer_data>(fx_kueisa_spark)) {
            p->position = d.position;
            p->velocity = velocity;
            p->size = size;
        }
    }
    if (c % 3 == 0) {
        const int16_t variant = int16_t(host_rand() % 6);
        const psx_svector velocity = flyer_velocity(512, 256);
        if (flyer_data *p = fx_add<flyer_data>(fx_kueisa_rock)) {
            p->position = d.position;
            p->velocity = velocity;
            p->variant = variant;
            p->size = 2048;
        }
    }
    fx_draw_advance(s, CORE_FRAMES);
}

void fx_kueisa_beam(int32_t) {
    task_slot &s = fx_running_slot();
    beam_data &d = slot_data<beam_data>(s);
    const int32_t v = s.word1 < 47 ? 8 : BEAM_FRAMES - s.word1;
    psx_matrix turn{}, local{}, work{};
    psx_rot_matrix(&d.angles, &turn);
    // The beam's own turn is applied first and the aim second, so the random spread is measured
    // from the line to the targets' centre.
    psx_mul_matrix0(&kueisa_aim, &turn, &local);
    // Only the y axis carries the beam's length; the other two stay at double scale whatever the
    // distance.
    const psx_vector scale = {8192, d.length, 8192};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    const int16_t *frames = d.parity ? kueisa_odd_frames : kueisa_even_frames;
    const int16_t count = d.parity ? 12 : 20;
    const int16_t index = d.index >= 0 && d.index < count ? d.index : 0;
    grey(beam_sprite, 16 * v);
    limit_draw_sprite(&beam_sprite, kueisa_handle, d.parity ? ROW_BEAM_ODD : ROW_BEAM_EVEN,
                      frames[index], &kueisa_cursor);
    if (fx_timeline_held()) return;
    d.index = int16_t(index + 1);
    // For an even beam, index 19 becomes 20 and then 16, so frame 16 is followed by frame 13.
    if (d.index >= count) d.index = int16_t(d.index - 4);
    fx_draw_advance(s, BEAM_FRAMES);
}

void fx_kueisa_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    grey(ring_sprite, glow_grey());
    skill_sprite_at(&ring_sprite, kueisa_handle, ROW_RING, &d.position, kueisa_ring_scale(d.scale),
                    0, 0, &kueisa_cursor);
    if (fx_timeline_held()) return;
    // The scale starts at 2048, so the sixteenth draw would be at 32768. The field is 32 bits wide
    // to hold that, and kueisa_ring_scale limits what is drawn.
    d.scale += 2048;
    spend_glow();
    fx_draw_advance(s, RING_FRAMES);
}

// The burst: the ring, the core, the aim at the targets' centre and the ten beams.
void burst(const psx_svector &at) {
    kueisa_charge_frame++;
    if (ring_data *p = fx_add<ring_data>(fx_kueisa_ring)) {
        p->position = at;
        p->scale = 2048;
    }
    if (point_data *p = fx_add<point_data>(fx_kueisa_core)) p->position = at;
    const psx_svector d = {int16_t(kueisa_centre.x - at.x), int16_t(kueisa_centre.y - at.y),
                           int16_t(kueisa_centre.z - at.z), 0};
    // Three squares of 16-bit differences can pass 32 bits, so they are summed in 64 and limited
    // before the root.
    const int64_t square = int64_t(d.x) * d.x + int64_t(d.y) * d.y + int64_t(d.z) * d.z;
    kueisa_reach = int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)));
    // At the centre itself there is nothing to aim along: the beams and flyers go down.
    const psx_svector down = {0, 1, 0, 0};
    look_matrix(kueisa_reach ? &d : &down, &kueisa_aim);
    // With the centre 1200 away in x and 1600 in z, the reach is 2000, the length 4096 (scale 1)
    // and a flyer's step 2000 / 15 = 133 a frame.
    const int32_t length = kueisa_reach * 4096 / BEAM_UNIT;
    for (int16_t i = 0; i < BEAMS; i++) {
        const int16_t x = int16_t(host_rand() % 1024 - 512);
        // The y angle is centred on a quarter turn, 1024, and the z angle is a fixed quarter turn.
        // Together they lay the sprite's y axis, its length, along the aim, off by up to an eighth
        // of a turn about x and y.
        const int16_t y = int16_t(host_rand() % 1024 + 512);
        const int16_t index = int16_t(host_rand() % 8);
        if (beam_data *p = fx_add<beam_data>(fx_kueisa_beam)) {
            p->position = at;
            p->angles = {x, y, 1024, 0};
            p->index = index;
            p->parity = int16_t(i % 2);
            p->length = int16_t(length < INT16_MAX ? length : INT16_MAX);
        }
    }
}

void fx_kueisa_charge(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int16_t c = s.word1;
    grey(charge_sprite, glow_grey());
    // A pulse between 10240 and 14336.
    skill_sprite_at(&charge_sprite, kueisa_handle, ROW_CHARGE, &d.position,
                    (psx_rsin(768 * c) >> 1) + 12288, 0, kueisa_charge_frame, &kueisa_cursor);
    if (fx_timeline_held()) return;
    // Fifteen steps of 100 lift the ball 1500 above the attacker's joint. It then stays there, and
    // the burst takes that final position for the ring, core and beams.
    if (c < BURST) d.position.y = int16_t(d.position.y - 100);
    if (c == BURST) burst(d.position);
    if (c > BURST) spend_glow();
    fx_draw_advance(s, CHARGE_FRAMES);
}

// The main task draws nothing, so it can return at once when held. The strike depends on its
// counter alone and comes even if the pool had no room for the pieces.
void fx_kueisa_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        if (point_data *p = fx_add<point_data>(fx_kueisa_charge)) p->position = d.position;
        stage_fade_level = 4096;
    }
    if (f == FLASH_IN_FRAME) screen_flash_in(2);
    if (f == FLASH_OUT_FRAME) screen_flash_out(15);
    if (f == HIT_FRAME) limit_strike_all(kueisa_mask);
    if (f == LAST_FRAME) {
        start_stage_dim(0, 20);
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

int32_t kueisa_ring_scale(int32_t scale) {
    return scale < INT16_MAX ? scale : INT16_MAX;
}

void load_fx_kueisa(void) {
    kueisa_core_level = 0;
    kueisa_glow = 16;
    fx_load_module(&kueisa_handle, "SPECIAL/KUEISA");
}

// The mask, centre, aim and levels exist once for the module, so they serve one attack at a time.
// The centre has to be set before the charge bursts, which is when the beams are aimed.
void begin_fx_kueisa(uint16_t targets, int32_t actor) {
    load_fx_kueisa();
    kueisa_cursor = psx_get_prim_buffer();
    kueisa_charge_frame = 0;
    kueisa_mask = targets;
    if (point_data *p = fx_add<point_data>(fx_kueisa_main))
        p->position = skill_joint(actor, SOURCE_JOINT);
    else
        limit_strike_all(targets);
    targets_centre(targets, &kueisa_centre);
    fx_actor_sound(OPEN_SOUND, actor, 0);
}

int32_t start_fx_kueisa(uint16_t targets, int32_t actor) {
    begin_fx_kueisa(targets, actor);
    return 0;
}
