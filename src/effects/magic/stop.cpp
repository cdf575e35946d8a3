// The clock parts of each target keep the hit joint and facing the target had when they
// started; all of them turn away, shrink and sink back from frame 25 and end at frame 35.
#include "effects/magic/stop.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

render_object *stop_handle;
// The first row holds start angles lying one to four sweep steps behind the hand's 2048, and the
// second row holds the fade of the same image. The nearest image, at 1792, first shows at frame 16
// with angle 2048, where the hand stood a frame earlier.
const int16_t stop_trail[2][STOP_TRAIL] = {{1792, 1536, 1280, 1024}, {2048, 3072, 3328, 3584}};
// The style holds the address of stop_handle rather than its value, so the set is looked up at
// each draw and may be loaded after this constant is built.
const stop_clock_style stop_clock = {&stop_handle, {1, 2, 0, 0}, {0x80, 0x28, 0xa0, 0xa8}, 0x20};

namespace {

constexpr int32_t STOP_SOUND = 87;
enum { PART_FACE, PART_RING, PART_HAND, PART_TRAIL };
constexpr int16_t LAST_FRAME = 35, HIT_FRAME = 25, TURN_FRAME = 25;
constexpr int16_t FACE_GROWS = 4, RING_SHOWS = 3, RING_GROWS = 11, HAND_SHOWS = 15,
                  HAND_SWEEPS = 23;
// Angles count 4096 to a full turn. The ten steps of 128 on frames 25 to 34 turn a part by 1280,
// and the eight steps of 256 on frames 15 to 22 carry a hand once round.
constexpr int16_t TURN_STEP = 128, SWEEP_STEP = 256;

// Words 2-14 of every part's slot.
struct stop_part {
    psx_svector position; // the hit joint
    int16_t angle;        // about the part's own z
    int16_t facing;
    int16_t push, push_step;
    int16_t scale;
    int16_t growth; // the hand's early shrink
    int16_t cap;    // the hand's after-images' largest scale
    int16_t shrink; // the hand's late shrink
    int16_t actor;
};

// One record serves every part of every clock, so each task sets fade and texture_variant before
// it calls draw_part; a value left out would be inherited from whichever part drew last.
effect_model_draw stop_draw = {};
psx_matrix stop_work;
void *stop_cursor;

// The clock's look, kept in the slot by whoever added the part.
const stop_clock_style &style_of(const task_slot &s) {
    return *static_cast<const stop_clock_style *>(s.pointer[1]);
}

// Angle and scale are passed in instead of being read from the slot, because an after-image
// borrows its hand's position, facing and push but has its own angle and size.
void draw_part(const task_slot &s, int32_t part, int16_t angle, int32_t scale) {
    const stop_part &d = slot_data<stop_part>(const_cast<task_slot &>(s));
    const stop_clock_style &style = style_of(s);
    place_in_front(&d.position, d.facing, angle, d.push, scale, &stop_work);
    stop_draw.model = render_object_get_model(style.rows[part], *style.handle);
    stop_draw.mirror = style.mirrors[part];
    stop_cursor = draw_effect_model(&stop_draw, nullptr, 12, stop_cursor);
}

// The turn away and back into the actor after the hit.
void turn_back(stop_part &d, int16_t shrink) {
    d.angle = int16_t(d.angle + TURN_STEP);
    d.scale = int16_t(d.scale - shrink);
    d.push = int16_t(d.push - d.push_step);
}

// The face alone reports the hit, so a clock strikes its target once. It draws before testing for
// the end, so frame 35 is still shown, and while paused it keeps drawing without advancing.
void fx_stop_face(int32_t) {
    task_slot &s = fx_running_slot();
    stop_part &d = slot_data<stop_part>(s);
    stop_draw.fade = 0;
    stop_draw.texture_variant = 0;
    draw_part(s, PART_FACE, d.angle, d.scale);
    if (s.word1 >= LAST_FRAME) return fx_end(s);
    if (fx_paused()) return;
    const int16_t f = s.word1;
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (f < FACE_GROWS) d.scale = int16_t(d.scale + d.growth);
    if (f >= TURN_FRAME) {
        d.angle = int16_t(d.angle + TURN_STEP);
        d.scale = int16_t(d.scale - d.shrink);
    }
    s.word1++;
}

// The rings and hands only count until they show.
void fx_stop_ring(int32_t) {
    task_slot &s = fx_running_slot();
    stop_part &d = slot_data<stop_part>(s);
    const int16_t f = s.word1;
    if (f >= RING_SHOWS) {
        stop_draw.fade = 128;
        stop_draw.texture_variant = style_of(s).ring_variant;
        draw_part(s, PART_RING, d.angle, d.scale);
        if (f >= LAST_FRAME) return fx_end(s);
    }
    if (fx_paused()) return;
    if (f >= RING_SHOWS) {
        if (f < RING_GROWS) d.scale = int16_t(d.scale + d.growth);
        if (f >= TURN_FRAME) turn_back(d, d.shrink);
    }
    s.word1++;
}

void fx_stop_hand(int32_t) {
    task_slot &s = fx_running_slot();
    stop_part &d = slot_data<stop_part>(s);
    const int16_t f = s.word1;
    if (f >= HAND_SHOWS) {
        stop_draw.fade = 0;
        stop_draw.texture_variant = 0;
        draw_part(s, PART_HAND, d.angle, d.scale);
        // The after-images trail the sweep only over its second half-turn.
        int32_t scale = d.scale;
        // An image is skipped until its angle reaches 2048 and again once it passes 4095. The
        // images therefore go on sweeping after the hand stops at frame 23: the furthest one,
        // starting at 1024, is last drawn at frame 26 with angle 3840.
        for (int32_t i = 0; i < STOP_TRAIL; i++) {
            const int32_t angle = stop_trail[0][i] + (f - HAND_SHOWS) * SWEEP_STEP;
            if (angle < 2048 || angle > 4095) continue;
            // The hand shrinks as it sweeps, so each image further behind is drawn one growth step
            // larger, up to the size the hand started with.
            scale = scale + d.growth < d.cap ? scale + d.growth : d.cap;
            psx_set_far_color(0, 0, 0);
            stop_draw.fade = stop_trail[1][i];
            draw_part(s, PART_TRAIL, int16_t(angle), scale);
        }
        if (f >= LAST_FRAME) return fx_end(s);
    }
    if (fx_paused()) return;
    if (f >= HAND_SHOWS) {
        if (f < HAND_SWEEPS) {
            d.angle = int16_t(d.angle + SWEEP_STEP);
            d.scale = int16_t(d.scale - d.growth);
        }
        if (f >= TURN_FRAME) turn_back(d, d.shrink);
    }
    s.word1++;
}

int16_t at_most(int32_t v, int32_t cap) {
    return int16_t(v < cap ? v : cap);
}

// The part is copied into the slot, so the caller may change and reuse its own copy at once. The
// style is kept by pointer and must outlive the tasks. With no free slot the part is just left
// out.
void add_part(task_routine routine, const stop_part &part, const stop_clock_style *style) {
    task_slot *s = fx_add_task(routine);
    if (!s) return;
    slot_data<stop_part>(*s) = part;
    s->pointer[1] = const_cast<stop_clock_style *>(style);
}

void stop_target(int16_t actor, int16_t) {
    stop_start_clock(actor, &stop_clock);
}

void begin_fx_stop(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    load_fx_stop();
    for_each_target_timed(targets, int16_t(actor), 1, stop_target);
    fx_opening_sound(targets, STOP_SOUND);
}

} // namespace

void stop_start_clock(int16_t actor, const stop_clock_style *style) {
    stop_part base = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &base.position);
    psx_svector place = {}, angles = {};
    fx_world.actor_place(actor, &place, &angles);
    base.facing = angles.y;
    base.actor = actor;
    // The distance stops growing at 1900 and the scale basis at 1266. For an actor of size 744
    // both are 1000, which gives t = 4096 (full scale), m = 3657, k = 200 and j = 264.
    const int32_t size = at_most(fx_world.actor_size(actor) + 256, 1900);
    const int32_t capped = at_most(size, 1266);
    const int32_t t = capped * 4096 / 1000, m = capped * 4096 / 1120;
    const int32_t k = capped * 200 / 1000, j = capped * 264 / 1000;

    stop_part face = base;
    face.push = int16_t(size);
    // Four growth steps bring the face from zero to about t, and ten shrink steps take it back to
    // nearly nothing: with t = 4096 it gains 1024 a frame, then loses 409 a frame and ends at 6.
    face.growth = int16_t(t / 4);
    face.shrink = int16_t(t / 10);
    stop_part ring = base;
    ring.push_step = int16_t(k / 10);
    ring.growth = int16_t(m / 8);
    ring.shrink = int16_t(m / 10);
    stop_part hand = base;
    hand.angle = 2048;
    hand.push_step = int16_t(j / 10);
    // The hand starts at twice its final size and loses t / 8 on each of its eight sweep frames,
    // so it settles at about t just as the sweep ends.
    hand.scale = hand.cap = int16_t(2 * t);
    hand.growth = int16_t(t / 8);
    hand.shrink = int16_t(t / 10);

    add_part(fx_stop_face, face, style);
    // One ring stands k in front of the face and the other k behind it, with the hands placed
    // likewise at j. Only push differs within a pair, so both members draw back toward the actor
    // by the same step.
    ring.push = int16_t(size + k);
    add_part(fx_stop_ring, ring, style);
    hand.push = int16_t(size + j);
    add_part(fx_stop_hand, hand, style);
    ring.push = int16_t(size - k);
    add_part(fx_stop_ring, ring, style);
    hand.push = int16_t(size - j);
    add_part(fx_stop_hand, hand, style);
}

void place_in_front(const psx_svector *point, int16_t facing, int16_t angle_z, int32_t push,
                    int32_t scale, psx_matrix *work) {
    // The offset uses the facing alone: a point push units along negative z is turned by it and
    // added to the given point. With facing 0 and push 1000 the part stands at z - 1000. The spin
    // about z goes only into the part's own matrix.
    const psx_svector turn = {0, facing, 0, 0}, angles = {0, facing, angle_z, 0};
    psx_matrix ry = {}, local = {};
    psx_rot_matrix_yxz(&turn, &ry);
    const psx_svector ahead = {0, 0, int16_t(-push), 0};
    psx_vector offset = {};
    psx_apply_matrix(&ry, &ahead, &offset);
    const psx_svector at = {int16_t(point->x + offset.x), int16_t(point->y + offset.y),
                            int16_t(point->z + offset.z), 0};
    psx_rot_matrix(&angles, &local);
    fx_turned_current(&local, scale, &at, work);
}

void load_fx_stop(void) {
    fx_load_module(&stop_handle, "MAGIC/STOP");
}

// An empty target mask only loads the module and starts no tasks.
int32_t start_fx_stop(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) {
        load_fx_stop();
        return 0;
    }
    begin_fx_stop(targets, actor);
    return 0;
}
