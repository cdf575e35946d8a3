// The stone summon's timeline, its camera shake, the smoke puffs and the smoke round the
// slab's landing place.
#include "effects/summon/gorven.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Slot 0 and layer 0 are valid indices, so the zeroed state alone would claim them. The shaker and
// the layers therefore start at -1, the mark for "none held".
gorven_state gorven = [] {
    gorven_state s{};
    s.shaker = -1;
    for (int32_t &l : s.layers)
        l = -1;
    return s;
}();

namespace {

// One range covers every sound of the play: the timeline loads it at frame 0, plays it in threes
// at frames 4, 19, 134 and 164, and frees it at 204. A new cue must stay inside the range.
constexpr int32_t FIRST_SOUND = 329, LAST_SOUND = 340;
constexpr uint8_t STAGE_NO_RAIN = 0x08;
// Distance along z from the targets' centre back to the effect's origin, where the mound rises.
constexpr int32_t EFFECT_DISTANCE = 3000;

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Both start behind the caster's side looking at the origin, watch the mound from changing
// places, cut at 133 to the slab's hinge and draw away to z 20000 (198 frames).
const int16_t SCRIPT_A[] = {
    65,    0,     -1000, -10000, 129,   0,    0,     0,     64,    13,   128,   13,   67,    20,
    -2500, -200,  4000,  130,    20,    0,    -1000, 0,     64,    10,   128,   10,   65,    5000,
    -3000, 10000, 129,   0,      -1000, 0,    64,    20,    128,   20,   66,    10,   2000,  -1000,
    4000,  130,   10,    0,      0,     0,    64,    5,     128,   5,    65,    0,    -1000, -2000,
    129,   0,     -1000, 0,      64,    10,   128,   10,    65,    0,    -1000, 2000, 129,   0,
    -1000, 0,     64,    10,     128,   10,   65,    -6000, 0,     4000, 129,   0,    -1000, 0,
    64,    35,    128,   35,     65,    0,    0,     13000, 129,   0,    -1000, 5000, 64,    15,
    128,   15,    65,    -5000,  0,     4000, 129,   0,     -1000, 5000, 64,    10,   128,   10,
    65,    0,     -1000, 13000,  129,   0,    -800,  5000,  64,    5,    128,   20,   66,    15,
    0,     -4000, 20000, 128,    20,    64,   20,    -1};
// The word count goes to start_camera_script along with the script, so this pins the table's
// length: a word lost or added in an edit stops the build. The closing -1 is counted.
static_assert(std::size(SCRIPT_A) == 134);
const int16_t SCRIPT_B[] = {
    65,    0,     -1000, -10000, 129,   0,     0,    0,    64,    13,    128,   13,  65, -3000,
    -6000, 3000,  129,   0,      -500,  0,     66,   30,   -3500, -4000, 4500,  128, 30, 65,
    -4000, -3000, 10000, 129,    0,     -1000, 0,    64,   20,    128,   20,    66,  10, 2000,
    -1000, 4000,  130,   10,     0,     0,     0,    64,   5,     128,   5,     65,  0,  -1000,
    -3000, 129,   0,     -1000,  0,     66,    10,   0,    -1000, -2000, 128,   10,  65, 0,
    -1000, 2500,  129,   0,      -1000, 0,     66,   10,   0,     -1000, 2000,  128, 10, 65,
    -6000, 0,     4000,  129,    0,     -1000, 0,    64,   35,    128,   35,    65,  0,  0,
    13000, 129,   0,     -1000,  5000,  66,    15,   1000, 0,     10000, 128,   15,  65, 1000,
    0,     10000, 129,   0,      -1000, 5000,  66,   10,   2000,  -2000, 16000, 128, 10, 65,
    2000,  -2000, 16000, 129,    0,     -800,  5000, 64,   5,     128,   20,    66,  15, 3000,
    -3000, 20000, 128,   20,     64,    20,    -1};
static_assert(std::size(SCRIPT_B) == 147);

// Where the two grabs look from: x offset, viewing distance, z offset.
const int16_t POINT_A[3] = {0, 10000, 0};
const int16_t POINT_B[3] = {500, 9000, 4000};
// Filled at frame 3 from the view and used again unchanged by the grab at frame 98.
int16_t snapshot_rect[4];

// One record serves all puffs in turn: each puff task refills the table, batch and frame just
// before its own draw, so nothing may rely on what an earlier draw left here.
effect_sprite_draw puff_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The rotation stays the identity (4096 is 1.0); the burst writes just the translation.
psx_matrix puff_burst_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// With 4096 to a full turn this is a half turn about x, which reverses z. fx_gorven_smoke_burst
// allows for that reversal when it sets the directions.
const psx_svector SMOKE_BASE_ANGLES = {2048, 0, 0, 0};
// 3072 / 4096 = 0.75, so the smoke starts from an outline three quarters of the pit's size.
const psx_vector SMOKE_SCALE = {3072, 3072, 3072};
psx_svector smoke_tilt = {0, 0, 0, 0};

// Words 2-4 a point, 6-8 a direction, 10 a size, 11 a tilt.
struct point_data {
    // The point has to stay the first field: the slab task reads the same words through its own
    // slab_data, and hands the bursts a copy of them that they read back through this struct.
    int16_t point[3];
    int16_t pad;
    int16_t direction[3];
    int16_t pad2;
    // A scale in 4096ths, so 12288 draws at three times the size. It is 16 bits wide, which caps
    // it at 32767.
    int16_t size;
    int16_t tilt;
};

// Word 0 the amplitude (-1 ends the task), word 11 the decay a frame.
struct shaker_data {
    // Nine words of padding after words 0 and 1 bring the decay to word 11.
    int16_t pad[9];
    int16_t decay;
};

int16_t slot_of(const task_slot *s) {
    // The pointer difference is the index, so s must point into effect_tasks.slot.
    return int16_t(s - effect_tasks.slot);
}

// Moves the eye and the focus together by the amplitude, up on one frame and down on the next
// according to the parity of word1, so the view jolts without turning. An amplitude that has
// decayed to 0 leaves the task running idle until fx_gorven_shake_camera writes the -1.
void fx_gorven_camera_shaker(int32_t) {
    task_slot &s = fx_running_slot();
    if (s.word0 == -1) return;
    int32_t a = s.word0;
    // The shake is an offset on top of the camera the player writes, paused or not.
    if (camera_script_out.eye && camera_script_out.focus) {
        const int32_t d = s.word1 & 1 ? a : -a;
        camera_script_out.eye->y = int16_t(camera_script_out.eye->y + d);
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + d);
    }
    // A pause freezes both the decay and the parity, so the picture holds still at its present
    // offset.
    if (fx_paused()) return;
    a -= slot_data<shaker_data>(s).decay;
    // The clamp also keeps the decay from producing the end mark by accident: amplitude 4 less
    // decay 5 would be -1.
    s.word0 = int16_t(a < 0 ? 0 : a);
    s.word1++;
}

// The kept shaker slot, or null when it holds no shaker of this module any more (a play
// cut off before its end can leave the slot to another task).
task_slot *held_shaker(void) {
    const int16_t i = gorven.shaker;
    if (i < 0 || i >= EFFECT_TASK_SLOTS) return nullptr;
    // An index alone proves nothing, because slots are reused. The routine must match, and a
    // shaker already marked -1 counts as gone, so a new shake gets a fresh task instead of a dying
    // one.
    if (effect_tasks.routine[i] != fx_gorven_camera_shaker || effect_tasks.slot[i].word0 == -1)
        return nullptr;
    return &effect_tasks.slot[i];
}

// Draws one puff at its stored world point with word1 as the sprite frame, then lets
// fx_sprite_advance step the slot. Nothing else here moves or ends a puff.
void fx_gorven_puff(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    puff_record.table =
        static_cast<spt_record *>(render_object_get_sprite(GORVEN_ROW_PUFF, gorven.set));
    puff_record.page_batch = fx_world.common_texture(1);
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    effect_matrix_at(&p, d.size, -128);
    puff_record.frame = uint16_t(s.word1);
    // The draw returns the cursor that the next draw must continue from; dropping the result would
    // break the chain shared by the effect's drawers.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&puff_record, nullptr, 0, effect_cursor_cell));
    fx_sprite_advance(s, puff_record.table);
}

// Builds a matrix that looks along the stored direction, leans it by the tilt, places it at the
// point and brings it into the camera's view before drawing the sprite frame in word1.
void fx_gorven_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    smoke_record.table =
        static_cast<spt_record *>(render_object_get_sprite(GORVEN_ROW_SMOKE, gorven.set));
    smoke_record.page_batch = render_object_get_batch(GORVEN_ROW_SMOKE, gorven.set);
    psx_matrix m{}, tilt;
    const psx_svector direction = {d.direction[0], d.direction[1], d.direction[2], 0};
    look_matrix(&direction, &m);
    smoke_tilt.x = d.tilt;
    psx_rot_matrix_yxz(&smoke_tilt, &tilt);
    psx_mul_matrix(&m, &tilt);
    // The translation is filled in after the product, which concerns the rotation part.
    m.t[0] = d.point[0], m.t[1] = d.point[1], m.t[2] = d.point[2];
    psx_matrix viewed;
    psx_comp_matrix(fx_camera(), &m, &viewed);
    // This must come before the scaling below: orthonormalizing brings the axes back to unit
    // length and would wipe out the size.
    orthonormalize(&viewed);
    const psx_vector scale = {d.size, d.size, d.size};
    psx_scale_matrix(&viewed, &scale);
    summon_load_matrix(&viewed);
    smoke_record.frame = uint16_t(s.word1);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&smoke_record, nullptr, 0, effect_cursor_cell));
    fx_sprite_advance(s, smoke_record.table);
}

void grab(const int16_t *point) {
    fx_gorven_ground_layers(point, snapshot_rect);
}

// Each entry goes back to -1 once freed, so a second call frees nothing twice and a later grab can
// claim the layer again.
void free_layers(void) {
    for (int32_t &layer : gorven.layers) {
        if (layer < 0) continue;
        fx_world.free_layer(layer);
        layer = -1;
    }
}

// Undoes fx_gorven_carry_targets: every actor in the lifted mask returns to its saved place and
// home x and stands upright again. Actors that cannot be found are passed over.
void set_back_lifted(void) {
    for (int32_t i = 0; i < 10; i++) {
        if (!(gorven.lifted >> i & 1)) continue;
        fx_actor *a = fx_actor_of(i);
        if (!a) continue;
        a->x = gorven.saved[i][0], a->y = gorven.saved[i][1], a->z = gorven.saved[i][2];
        a->home_x = gorven.saved[i][3];
        a->rot_x = 0;
    }
}

// Runs the play by frame count in word1, one case a frame; frames without a case just count. The
// mound, the slab and their offspring are separate tasks with counters of their own, so moving a
// case here means checking it against their lengths.
void fx_gorven_main(int32_t) {
    // Returning before the count means a held timeline resumes on the same frame, with no case
    // skipped or run twice.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 3: {
        // The rectangle shrinks with the picture: 192 by 256 at scale 2, otherwise 96 by 128.
        // draw_piece halves its texture coordinates by the same test, and the two must agree.
        const bool wide = fx_view.scale == 2;
        snapshot_rect[0] = int16_t(fx_view.x), snapshot_rect[1] = int16_t(fx_view.y);
        snapshot_rect[2] = wide ? 192 : 96, snapshot_rect[3] = wide ? 256 : 128;
        // The grab comes a frame before the mound is added, since the mound is textured with these
        // layers.
        grab(POINT_A);
        break;
    }
    case 4:
        fx_add_task(fx_gorven_mound);
        // Decay 0 keeps the shake at a steady 10 until a call with amplitude 0 stops it, here at
        // frame 14.
        fx_gorven_shake_camera(10, 0);
        play_effect_sound(0x22, 64, 329, 330, 331);
        break;
    // Frame 14 ends the shake begun at 4, and frame 109 the one begun at 74.
    case 14:
    case 109:
        fx_gorven_shake_camera(0, 0);
        break;
    case 19:
        // The exclusive-or turns the creature half round from the effect: 0 becomes 2048 and 2048
        // becomes 0. Frame 19 is 15 after the mound is added, the count at which the mound breaks
        // into pieces.
        summon_creature_enters(int16_t(gorven.effect.t[0]), 0, int16_t(gorven.effect.t[2]),
                               int16_t(gorven.angles.y ^ 0x800));
        play_effect_sound(0x22, 64, 332, 333, 334);
        break;
    case 74:
        fx_gorven_shake_camera(10, 0);
        break;
    case 98:
        // Layers still held from frame 3 are skipped, so this fills just those whose first capture
        // failed.
        grab(POINT_B);
        break;
    case 99:
        // The slab's hinge lies 5000 along the effect's z, the same 5000 that
        // fx_gorven_carry_targets uses. With no free task slot there is no slab and the play goes
        // on.
        if (point_data *d = fx_add<point_data>(fx_gorven_slab)) d->point[2] = 5000;
        break;
    case 134:
        summon_creature_leaves();
        play_effect_sound(0x22, 64, 335, 336, 337);
        break;
    case 164:
        // 164 is 65 frames after the slab is added, and the slab carries the enemies on its counts
        // 0 to 64. Setting them back earlier would be overwritten by its next carry.
        set_back_lifted();
        // Losing 6 a frame, 100 falls to 4 after 16 frames and to 0 on the 17th, well before the
        // stop at 204.
        fx_gorven_shake_camera(100, 6);
        play_effect_sound(0x22, 64, 338, 339, 340);
        break;
    case 184:
        summon_strike(gorven.targets);
        break;
    case 204:
        fx_gorven_shake_camera(0, 0);
        stage_hide_flags = 0;
        fx_end(s);
        // By now the users of the layers have finished: the mound lasts 75 frames from 4, the slab
        // 80 from 99, and the last debris is gone about frame 177.
        free_layers();
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    default:
        break;
    }
    s.word1++;
}

// Sets the effect's frame first, because the fragments, the lift, the tasks and the camera script
// all come after it. The meshes must already be open, which start_fx_gorven sees to.
void begin_fx_gorven(uint16_t targets, int32_t actor) {
    gorven.effect.t[0] = gorven.effect.t[1] = 0;
    gorven.targets = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    // The effect's far side is always the targets': the mound rises short of them.
    gorven.angles.y = fx_facing_y(&centre, actor);
    // For a centre at z 1000 and angle 0 the origin is at -2000 and the hinge, 5000 further, at
    // 3000. Turned by 2048 they are at 4000 and -1000. Either way the hinge lies 2000 beyond the
    // targets.
    gorven.effect.t[2] = gorven.angles.y ? centre.z + EFFECT_DISTANCE : centre.z - EFFECT_DISTANCE;
    // Fills the rotation part; the translation set above stands.
    psx_rot_matrix_yxz(&gorven.angles, &gorven.effect);
    fx_gorven_init_mound_fragments();
    fx_gorven_init_slab_fragments();
    fx_add_task(fx_gorven_main);
    fx_gorven_lift_targets();
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    // The pick returns a bare pointer, so the length is recovered by seeing which table it is.
    const size_t words = script == SCRIPT_A ? std::size(SCRIPT_A) : std::size(SCRIPT_B);
    start_camera_script(&camera, script, words, &gorven.effect, int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

// Keeps at most one shaker for the module: amplitude 0 stops it, any other value retunes the
// running one or starts one. Two at once would add their offsets together.
void fx_gorven_shake_camera(int16_t amplitude, int16_t decay) {
    task_slot *s = held_shaker();
    if (amplitude == 0) {
        // The task is marked rather than ended from outside, and it sees the mark when it next
        // runs. The reference is dropped at once.
        if (s) s->word0 = -1;
        gorven.shaker = -1;
        return;
    }
    if (!s) {
        s = fx_add_task(fx_gorven_camera_shaker);
        gorven.shaker = s ? slot_of(s) : int16_t(-1);
        // With no free slot the shake is simply left out.
        if (!s) return;
    }
    s->word0 = amplitude;
    slot_data<shaker_data>(*s).decay = decay;
}

// Scatters five puffs on the ground in a ring round the effect's origin. It loads its own matrix
// for summon_transform, so a caller must reload its matrix before drawing again.
void fx_gorven_puff_spawner(void) {
    summon_load_matrix(&gorven.effect);
    for (int32_t i = 0; i < 5; i++) {
        point_data *d = fx_add<point_data>(fx_gorven_puff);
        const int32_t r = host_rand() % 1500 + 500;
        const int32_t a = host_rand() & 0xfff;
        // Radius 500 to 1999 at a random angle, with sine and cosine in 4096ths: radius 1000 at
        // angle 1024 gives x 1000, z 0.
        const psx_svector ring = {int16_t(r * psx_rsin(a) >> 12), 0, int16_t(r * psx_rcos(a) >> 12),
                                  0};
        const psx_svector p = summon_transform(ring);
        // Ranges from 12288 to 20479 + 12288 = 32767, exactly the largest 16-bit value, so neither
        // number can grow.
        const int16_t size = int16_t(host_rand() % 20480 + 12288);
        // The test comes after the random draws, so a full task table does not change how many
        // numbers are taken from host_rand.
        if (!d) continue;
        d->point[0] = p.x, d->point[1] = p.y, d->point[2] = p.z;
        d->size = size;
    }
}

// Throws up 30 puffs from random vertices of the pit's outline in a single frame, then ends. Its
// point is relative to the effect and comes from the slab task.
void fx_gorven_puff_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &own = slot_data<point_data>(s);
    puff_burst_matrix.t[0] = own.point[0], puff_burst_matrix.t[1] = own.point[1];
    puff_burst_matrix.t[2] = own.point[2];
    psx_matrix m;
    psx_comp_matrix(&gorven.effect, &puff_burst_matrix, &m);
    summon_load_matrix(&m);
    for (int32_t i = 0; i < 30; i++) {
        point_data *d = fx_add<point_data>(fx_gorven_puff);
        const psx_svector p =
            summon_transform(fx_gorven_pit_vertex(host_rand() % GORVEN_PIT_VERTICES));
        const int16_t size = int16_t((host_rand() & 0xfff) + 8192);
        if (!d) continue;
        d->point[0] = p.x, d->point[1] = p.y, d->point[2] = p.z;
        d->size = size;
    }
    fx_end(s);
}

// Adds ten smokes on each of six unpaused frames, 60 in all, round the pit's outline turned over
// and shrunk about the landing point.
void fx_gorven_smoke_burst(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const point_data &own = slot_data<point_data>(s);
    psx_matrix turned, m;
    psx_rot_matrix_yxz(&SMOKE_BASE_ANGLES, &turned);
    turned.t[0] = own.point[0], turned.t[1] = own.point[1], turned.t[2] = own.point[2];
    psx_comp_matrix(&gorven.effect, &turned, &m);
    // Scaling after the composition shrinks the spread of the vertices but leaves the landing
    // point where it is.
    psx_scale_matrix(&m, &SMOKE_SCALE);
    summon_load_matrix(&m);
    for (int32_t i = 0; i < 10; i++) {
        point_data *d = fx_add<point_data>(fx_gorven_smoke);
        const psx_svector v = fx_gorven_pit_vertex(host_rand() % GORVEN_PIT_VERTICES);
        const int32_t qx = v.x + host_rand() % 600 - 300;
        const int32_t qz = v.z + host_rand() % 600 - 300;
        const psx_svector q = {int16_t(qx), 0, int16_t(qz), 0};
        const psx_svector p = summon_transform(q);
        const int16_t size = int16_t(host_rand() % 10240 + 10240);
        // From -512 to -1023, an eighth to just under a quarter of a turn.
        const int16_t tilt = int16_t(-((host_rand() & 0x1ff) + 512));
        if (!d) continue;
        // Away from the landing place in the battle's frame, whichever way the effect faces.
        const int32_t sign = gorven.angles.y == 0 ? 1 : -1;
        // z takes the opposite sign because of the half turn about x. At angle 0, q (200, -400)
        // lands at (150, 300) from the centre and the direction is (200, 400), the same heading;
        // at 2048 both are negated.
        d->direction[0] = int16_t(sign * qx), d->direction[2] = int16_t(-sign * qz);
        d->point[0] = p.x, d->point[1] = p.y, d->point[2] = p.z;
        d->size = size, d->tilt = tilt;
    }
    // Counted before the test, so the sixth pass is the last.
    if (++s.word1 >= 6) fx_end(s);
}

void load_fx_gorven(void) {
    // -1 at load: a play cut short before its end gave the floor grabs back claims nothing
    // now, and the snapshot claims its layers afresh.
    for (int32_t &layer : gorven.layers)
        layer = -1;
    fx_load_module(&gorven.set, "SUMMON/GORVEN");
}

int32_t start_fx_gorven(uint16_t targets, int32_t actor) {
    // The ground is reopened first because begin_fx_gorven reads the mound's and slab's faces to
    // set their fragments' speeds.
    fx_gorven_reset_ground();
    gorven.slab_angles = {};
    gorven.angles = {};
    // A reference left by a play cut off before its end names no shaker of this play.
    gorven.shaker = -1;
    load_fx_gorven();
    begin_fx_gorven(targets, actor);
    return 0;
}
