// The wardens' summon frame: its models, the begin with the partner enemies, the timeline
// of 1130 frames, the delayed sounds and the camera script with its attach points.
#include "effects/summon/wardens.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// A layer number of 0 counts as a real one, since finish() frees any floor_layer that is not
// negative. The "none" value therefore has to be set to -1 by hand, which plain
// zero-initialisation would not give.
wardens_state wardens = [] {
    wardens_state s{};
    s.floor_layer = -1;
    for (int16_t &l : s.lift)
        l = -1;
    return s;
}();

namespace {

// The low three bits go on at frame 84 and off at 1040, while the 0x08 bit is set by the begin and
// stays until finish() zeroes the whole byte.
constexpr uint8_t STAGE_NO_RAIN = 0x08, STAGE_HIDDEN = 0x07;
constexpr int32_t END_FRAME = 1130;
// The camera player runs last in the frame, after the wardens it follows.
constexpr int32_t CAMERA_SLOT = EFFECT_TASK_SLOTS - 1;

// Joint -1 asks for the place of a warden record, and a record other than 0 or 1 gives the zero
// point. With a real joint the record number is ignored and the point comes from the summon
// creature's bones.
void attach_point(int16_t record, int16_t joint, const psx_matrix *, psx_svector *out) {
    if (joint == -1) {
        *out = record == 0 || record == 1 ? wardens.records[record].placed : psx_svector{};
        out->pad = 0;
        return;
    }
    *out = fx_wardens_bone_point(joint);
}

const camera_script_form FORM = {.ops = CAMERA_OPS_WARDENS,
                                 .op_count = 12,
                                 .attach = CAMERA_ATTACH_JOINT_RELATIVE,
                                 .zero_is_default = 0,
                                 .attach_point = attach_point};
camera_script_player camera = {&FORM, {}, {}, nullptr, 0, nullptr};

// Focus words carry bit 0x80 as stored, eye words 0x40.
enum : int16_t {
    // Each script word is one of these two bits joined with an operation, so F | LINE is 0x82 and
    // E | SWING is 0x43. Operations must stay below 0x40 or they would run into the bits.
    F = 0x80,
    E = 0x40,
    WAIT = 0,
    SET = 1,
    LINE = 2,
    SWING = 3,
    EASE = 5,
    BEND = 6,
    ATTACH = 8,
    DETACH = 9,
    PROJ = 10,
    RELEASE = 11,
};

// Left alone for four frames, over the field, down into the pit, then on each warden in
// turn (following two of them by their bones and the last by its place), back out for the
// shatter.
const int16_t SCRIPT[] = {
    F | RELEASE, 4, E | RELEASE, 4,
    // 4
    F | SET, 0, 0, 0, F | WAIT, 50, E | SET, -10000, -5000, -5000, E | WAIT, 50,
    // 54
    F | PROJ, 256, F | SET, 0, 0, 0, F | EASE, 30, -511, 0, 5000, 0, E | SET, 0, -20000, -1000,
    E | EASE, 30, -511, 0, 0, -250,
    // 84
    F | PROJ, 512, F | SET, 0, 5000, 0, F | LINE, 25, 0, 0, 0, E | SET, 0, 5000, 10000, E | SWING,
    25, -11000, -3000, -2000,
    // 109, 114, 119
    F | WAIT, 5, E | WAIT, 5, F | WAIT, 5, E | WAIT, 5, F | WAIT, 49, E | WAIT, 49,
    // 168
    F | LINE, 32, 0, 1000, 0, E | SWING, 32, 6000, 8000, -6000,
    // 200
    F | WAIT, 32, E | WAIT, 32,
    // 232
    F | LINE, 8, 1000, 0, 500, E | SWING, 8, 12000, -15000, -3000,
    // 240
    F | WAIT, 41, E | WAIT, 41,
    // 281
    F | LINE, 14, 0, 1000, 1000, E | SWING, 14, 12000, -5500, -1900,
    // 295
    F | WAIT, 10, E | WAIT, 10,
    // 305
    F | SET, 0, 0, 0, F | WAIT, 40, E | SET, -10000, 4500, -2000, E | WAIT, 40,
    // 345
    F | LINE, 20, 0, 0, 0, E | SWING, 20, -2000, 0, -10000,
    // 365
    F | WAIT, 6, E | BEND, 6, 0, 1024, -4000, 0, 12000,
    // 371
    F | WAIT, 15, E | WAIT, 15,
    // 386
    F | LINE, 5, 0, 0, 0, E | SWING, 5, -5000, 5000, 10000,
    // 391
    F | WAIT, 27, E | WAIT, 27,
    // 418
    F | LINE, 16, 0, 0, 1000, E | SWING, 16, -4000, -15000, 10000,
    // 434, 492, 499
    F | WAIT, 58, E | WAIT, 58, F | WAIT, 7, E | WAIT, 7, F | WAIT, 36, E | WAIT, 36,
    // 535
    F | LINE, 8, 0, 0, 1000, E | SWING, 8, 3000, -20000, 5000,
    // 543
    F | WAIT, 38, E | WAIT, 38,
    // 581
    F | ATTACH, 0, 3, F | SET, 0, 700, 0, F | WAIT, 30, E | ATTACH, 0, 3, E | SET, -5000, 700, 0,
    E | WAIT, 30,
    // 611
    F | DETACH, F | SET, 0, 0, 1000, F | WAIT, 40, E | DETACH, E | SET, 3000, -20000, 5000,
    E | WAIT, 40,
    // 651
    F | LINE, 29, 0, -1000, 1000, E | SWING, 29, -7000, -10000, 12000,
    // 680
    F | ATTACH, 1, 3, F | SET, 0, 0, 0, F | WAIT, 10, E | ATTACH, 1, 3, E | SET, 5000, 0, 0,
    E | WAIT, 10,
    // 690
    F | DETACH, F | EASE, 37, 767, 0, 0, 1000, E | DETACH, E | EASE, 37, 767, 0, -15000, 3000,
    // 727
    F | LINE, 10, 0, -1000, 0, E | SWING, 10, 0, -1000, 5000,
    // 737
    F | WAIT, 10, E | WAIT, 10,
    // 747
    F | LINE, 41, 0, 0, 0, E | LINE, 41, 0, 2000, 10000,
    // 788
    F | LINE, 11, -500, -2000, 2000, E | SWING, 11, 0, -10000, 12000,
    // 799
    F | WAIT, 15, E | WAIT, 15,
    // 814
    F | ATTACH, 1, 3, F | SET, 0, 0, 0, F | WAIT, 10, E | ATTACH, 1, 3, E | SET, 5000, 0, 0,
    E | WAIT, 10,
    // 824
    F | DETACH, F | SET, 0, 1000, 0, F | WAIT, 25, E | DETACH, E | SET, 8000, 8000, -7000, E | WAIT,
    25,
    // 849
    F | LINE, 45, 0, 0, 0, E | LINE, 45, 0, -20000, 5000,
    // 894
    F | WAIT, 50, E | WAIT, 50,
    // 944
    F | ATTACH, 0, -1, F | SET, 0, -2200, 0, F | WAIT, 16, E | ATTACH, 0, -1, E | SET, 0, -2200,
    1000, E | LINE, 16, 0, -2200, 5000,
    // 960
    F | DETACH, F | EASE, 54, 767, 0, -2500, -5000, E | DETACH, E | EASE, 54, 767, 0, 4000, 15000,
    // 1014
    F | WAIT, 10, E | WAIT, 10,
    // 1024
    F | LINE, 10, 0, 0, 0, E | LINE, 10, 0, -500, 8000,
    // 1034
    F | WAIT, 5, E | WAIT, 5,
    // 1039
    F | EASE, 30, 736, 0, -2500, 0, E | WAIT, 30,
    // 1069
    F | WAIT, 45, E | WAIT, 45,
    // 1114
    -1};
// Operations take different numbers of operands, so one word lost or added in the table would make
// everything after it be read out of step. The count catches that at build time.
static_assert(std::size(SCRIPT) == 421);

// Lives in the task slot's own data, with the running count kept apart in the slot's word1. An id
// of 0 means no sound in that place.
struct sounds_data {
    int16_t delay;
    int16_t ids[3];
};

void play_one(int32_t word, int32_t id) {
    if (id) play_effect_sound(word, 64, id);
}

// Each sound gets its own first argument, 40 to 42, by its position in the list, also when an
// earlier id is 0 and skipped.
void play_three(int32_t a, int32_t b, int32_t c) {
    play_one(40, a);
    play_one(41, b);
    play_one(42, c);
}

// The count is tested before it is raised, so a delay of 0 plays on the task's first run and a
// delay of 20 lets twenty runs pass first. A held timeline stops the count, which keeps the sounds
// in step with the main task.
void fx_wardens_sounds(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const sounds_data &d = slot_data<sounds_data>(s);
    if (s.word1 >= d.delay) {
        play_three(d.ids[0], d.ids[1], d.ids[2]);
        fx_end(s);
        return;
    }
    s.word1++;
}

void queue_sounds(int16_t delay, int16_t a, int16_t b, int16_t c) {
    // When no task can be added the sounds are dropped and the timeline goes on without them.
    if (sounds_data *d = fx_add<sounds_data>(fx_wardens_sounds)) *d = {delay, {a, b, c}};
}

// Wardens are numbered from 1 and take the two records in turn, so the last one stays in place
// while the next arrives. After a reset odd numbers land in record 0 and even ones in record 1.
// The camera script relies on this: it attaches to record 1 at 680 for warden 10 and to record 0
// at 944 for warden 13. Starting one more or one fewer would swap the records under it.
void start_warden(int32_t k) {
    fx_wardens_start_warden(&wardens.records[wardens.toggle], WARDENS_KNIGHTS[k - 1], k);
    wardens.toggle ^= 1;
}

// Actors 4-9 outside the group hidden, or given back their own hidden bit.
void hide_others(int32_t hide) {
    for (int32_t i = 4; i < 10; i++) {
        if (wardens.group_mask >> i & 1) continue;
        uint32_t &f = fx_actors[i].state_flags;
        // Giving back clears the bit and then adds the saved one, so an actor already hidden
        // before the summon stays hidden. The saved copy is only the low byte of the flags, so
        // ACTOR_HIDDEN has to lie within it.
        f = hide ? f | ACTOR_HIDDEN : (f & ~ACTOR_HIDDEN) | (wardens.saved_draw[i] & ACTOR_HIDDEN);
    }
}

void load_models(void) {
    // Each model on its own: one that failed does not make the others load again over
    // themselves.
    const char *folder = fx_world.fx_path("SUMMON/WARDENS");
    // File numbers start at 1 and array places at 0, so WARDEN01.DAT goes to models[0]. A failed
    // load leaves null, which the next call tries again.
    for (int32_t n = 1; n <= WARDENS_MODELS; n++) {
        battle_model *&m = wardens.models[n - 1];
        if (m) continue;
        char path[256];
        std::snprintf(path, sizeof path, "%s/WARDEN%02d.DAT", folder ? folder : "SUMMON/WARDENS",
                      int(n));
        // Straight through the battle's loader: the toolkit's one-model keeper would free
        // each warden when the next one loads.
        m = effect_model_loader.load ? effect_model_loader.load(0, 6, path, nullptr) : nullptr;
        if (!m) debug_printf("ERROR: WARDEN MODEL %s NOT LOADED \n", path);
    }
}

void free_models(void) {
    for (battle_model *&m : wardens.models) {
        if (m && extra_hooks.free_model) extra_hooks.free_model(m);
        // The null is what lets load_models() load this warden again for the next summon, as it
        // skips every pointer that is set.
        m = nullptr;
    }
}

// Runs once, from the main task at the end frame. The slot is ended here, so the caller must
// return at once and not count on. Setting floor_layer back to -1 keeps a later finish from
// freeing the same layer twice.
void finish(task_slot &s) {
    add_sequence_task(end_extra_model_task);
    stage_hide_flags = 0;
    fx_end(s);
    free_models();
    if (wardens.floor_layer >= 0) {
        fx_world.free_layer(wardens.floor_layer);
        wardens.floor_layer = -1;
    }
}

void add_tasks(std::initializer_list<task_routine> routines) {
    for (task_routine r : routines)
        fx_add_task(r);
}

void fx_wardens_main(int32_t) {
    // Done before the hold test, so the view matrix still follows the camera while the timeline
    // stands still.
    summon_view_matrix(&wardens.place, &wardens.view_place);
    // Keeps the set in use through frames in which nothing of it is drawn.
    render_object_get_model(WARDENS_ROW_TUBE, wardens.set);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    // Tested ahead of the switch, so the last frame that can start anything is 1129.
    if (f >= END_FRAME) {
        finish(s);
        return;
    }
    // Each case is met once, because word1 goes up by one per frame that is not held and a held
    // frame returns before reaching here.
    switch (f) {
    case 15:
        add_tasks({fx_wardens_floor, fx_wardens_debris_spawner});
        // Only the ten low bits name actors here. Partners are not in the target mask and so need
        // the second pass below to be lifted as well.
        if (wardens.mask & 0x3FF) for_each_target_timed(wardens.mask, 0, 0, fx_wardens_start_lift);
        if (wardens.partner_mask)
            for_each_target_timed(wardens.partner_mask, 0, 0, fx_wardens_start_lift);
        summon_start_shake(&camera_shake, 50, 0, 10, 30);
        play_three(689, 690, 691);
        break;
    case 25:
        fx_add_task(fx_wardens_pillar);
        break;
    case 55:
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 30);
        break;
    case 84:
        stage_hide_flags |= STAGE_HIDDEN;
        hide_others(1);
        break;
    case 85:
        fx_add_task(fx_wardens_tunnels_a);
        queue_sounds(20, 692, 693, 722);
        break;
    case 115:
        start_warden(1);
        break;
    case 169:
        start_warden(2);
        queue_sounds(20, 694, 695, 0);
        break;
    case 201:
        fx_add_task(fx_wardens_tunnels_b);
        break;
    case 228:
        start_warden(3);
        queue_sounds(5, 696, 697, 723);
        break;
    case 272:
        start_warden(4);
        queue_sounds(35, 698, 699, 0);
        break;
    case 306:
        fx_add_task(fx_wardens_tunnel_c);
        break;
    case 336:
        start_warden(5);
        queue_sounds(0, 700, 701, 0);
        break;
    case 387:
        start_warden(6);
        queue_sounds(0, 702, 703, 0);
        break;
    case 392:
        fx_add_task(fx_wardens_backdrop);
        break;
    case 429:
        start_warden(7);
        queue_sounds(0, 704, 705, 724);
        break;
    case 493:
        start_warden(8);
        queue_sounds(10, 706, 707, 0);
        break;
    case 500:
        fx_add_task(fx_wardens_spheres_a);
        break;
    case 536:
        start_warden(9);
        queue_sounds(0, 708, 709, 0);
        break;
    case 544:
        fx_add_task(fx_wardens_spheres_b);
        break;
    case 652:
        start_warden(10);
        queue_sounds(15, 710, 711, 0);
        break;
    case 661:
        fx_add_task(fx_wardens_streaks_out_start);
        break;
    case 718:
        start_warden(11);
        queue_sounds(20, 712, 713, 0);
        break;
    case 779:
        start_warden(12);
        queue_sounds(30, 714, 715, 0);
        break;
    case 850:
        play_three(716, 717, 718);
        break;
    case 895:
        start_warden(13);
        queue_sounds(5, 719, 720, 721);
        break;
    case 1040:
        stage_fade_level = 0;
        // Takes off only the low three bits: 0x0F becomes 0x08, so the bit set by the begin lasts
        // until the end. The cast is needed because ~ widens the value to int.
        stage_hide_flags &= uint8_t(~STAGE_HIDDEN);
        hide_others(0);
        fx_add_task(fx_wardens_shatter);
        break;
    case 1080:
        play_one(40, 728);
        break;
    default:
        break;
    }
    s.word1++;
}

// The player goes into the pool's last slot so that it runs after the wardens it follows;
// a task already there keeps its slot and the player takes the next free one instead.
void start_camera(int16_t actor) {
    // The running index is borrowed to steer where the pool places the new task, and must be put
    // back straight after the start, or the pool would go on from the wrong slot.
    const int16_t running = effect_tasks.running;
    const bool last_free = effect_tasks.routine[CAMERA_SLOT] == nullptr;
    if (last_free) effect_tasks.running = CAMERA_SLOT;
    const int16_t slot =
        start_camera_script(&camera, SCRIPT, std::size(SCRIPT), &wardens.place, actor);
    effect_tasks.running = running;
    // A negative slot means the player did not start and must not be used as an index.
    if (slot >= 0) effect_tasks.slot[slot].word0 = last_free ? 0 : running;
}

// Leaves the set, the models and floor_layer alone: they are owned across summons or freed by
// finish(), and clearing them here would lose the only handle to them.
void reset(void) {
    std::memset(wardens.records, 0, sizeof wardens.records);
    wardens.yaw = {};
    wardens.place = {};
    wardens.view_place = {};
    wardens.mask = wardens.group_mask = wardens.partner_mask = 0;
    wardens.hit_cursor = 0;
    wardens.toggle = 0;
    std::memset(wardens.partner, 0, sizeof wardens.partner);
    for (int16_t &l : wardens.lift)
        l = -1;
    fx_wardens_reset_pit();
    fx_wardens_reset_backdrop();
}

// The order matters: reset() first, as it clears the masks and the place filled in below, then the
// place before the camera, which is handed a pointer to it. load_fx_wardens() already loads the
// models, so the second load_models() only retries those that failed.
void begin_fx_wardens(uint16_t mask, int32_t actor) {
    reset();
    load_fx_wardens();
    load_models();
    wardens.mask = mask;
    psx_svector centre;
    targets_centre(mask, &centre);
    wardens.yaw.y = fx_facing_y(&centre, actor);
    psx_rot_matrix_yxz(&wardens.yaw, &wardens.place);
    // Only the depth of the targets' centre is kept; sideways and in height the frame stays at the
    // origin.
    wardens.place.t[0] = wardens.place.t[1] = 0;
    wardens.place.t[2] = centre.z;
    wardens.group_mask = mask;
    wardens.partner_mask = 0;
    for (int32_t i = 4; i < 10; i++) {
        // Must be saved before frame 84 hides anyone, as hide_others(0) restores from this copy.
        wardens.saved_draw[i] = uint8_t(fx_actors[i].state_flags);
        // A target already taken as a partner is passed over, so two targets on one spot do not
        // become partners of each other. With actors 4 and 5 both targeted there, 5 becomes the
        // partner of 4 and the pass for 5 is skipped.
        if (!(mask >> i & 1) || (wardens.partner_mask >> i & 1)) continue;
        for (int32_t j = 4; j < 10; j++) {
            // Partners are actors with exactly the same x and z; height is not compared. If only
            // actor 4 is targeted (mask 0x10) and actor 6 shares its spot, partner[6] is 4,
            // partner_mask 0x40 and group_mask 0x50.
            if (j == i || fx_actors[j].x != fx_actors[i].x || fx_actors[j].z != fx_actors[i].z)
                continue;
            wardens.partner[j] = uint8_t(i);
            wardens.group_mask |= uint16_t(1u << j);
            wardens.partner_mask |= uint16_t(1u << j);
        }
    }
    fx_add_task(fx_wardens_main);
    start_camera(int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

int32_t fx_wardens_ease(int32_t t, int32_t k) {
    return ease_curve(t, k, CAMERA_EASE_BLEND);
}

psx_svector fx_wardens_bone_point(int32_t bone) {
    return fx_wardens_joint_point(SUMMON_CREATURE, bone);
}

void fx_wardens_draw(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    // A negative row keeps the model the caller has already put in the record, as for one that
    // does not come from the set.
    if (row >= 0) record.model = render_object_get_model(row, wardens.set);
    summon_load_matrix(&m);
    // The draw returns where its output ended, and storing that back keeps the next draw from
    // writing over this one.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 0, effect_cursor_cell));
}

// Moves by the old velocity first and then damps it by keep / 2^shift. With keep 15 and shift 4,
// 100 becomes 93 but -100 becomes -94, since the shift rounds down. A velocity of 1 therefore dies
// to 0 while -1 stays at -1.
void fx_wardens_drift(psx_svector &point, int16_t *velocity, int32_t keep, int32_t shift) {
    point.x = int16_t(point.x + velocity[0]);
    point.y = int16_t(point.y + velocity[1]);
    point.z = int16_t(point.z + velocity[2]);
    for (int32_t k = 0; k < 3; k++)
        velocity[k] = int16_t(velocity[k] * keep >> shift);
}

uint32_t fx_wardens_bits(float f) {
    uint32_t u;
    // Copies the bytes rather than casting the pointer, which the aliasing rules forbid. 1.0f
    // gives 0x3F800000.
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void load_fx_wardens(void) {
    fx_load_module(&wardens.set, "SUMMON/WARDENS");
    load_models();
}

int32_t start_fx_wardens(uint16_t targets, int32_t actor) {
    begin_fx_wardens(targets, actor);
    return 0;
}
