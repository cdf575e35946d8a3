// Enemy skill 0. Only the first target of the mask is used. The notes' plane follows the
// camera every frame, paused or not.
#include "effects/magic/kaeru.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

// Shows frogs popping up around one target and notes circling out from it. The cast adds a setup
// task, which measures the target's joint and radius and starts two emitters, one for frogs and
// one for notes. The frog emitter writes positions and scales into kaeru_ring and adds group tasks
// that hold only an index into it. The note emitter keeps kaeru_face_matrix turned to the camera
// for the note tasks to share. The hit comes from the frog emitter on frame 30.
render_object *kaeru_handle;
kaeru_entry kaeru_ring[KAERU_RING];
int32_t kaeru_ring_index;
psx_matrix kaeru_face_matrix;

namespace {

constexpr int32_t OPENING_SOUND = 155, CROAK_SOUND = 308;
constexpr int32_t ROW_FROG = 0, ROW_NOTE = 1;
constexpr int32_t GROUP = 4, GROUP_LIFE = 12, NOTE_LIFE = 13;
constexpr int32_t HIT_FRAME = 30, LAST_FRAME = 60;

struct frogs_data {
    psx_svector point;
    int16_t half_width, height, factor;
};
struct notes_data {
    psx_svector point;
    int16_t scale, step;
};
struct note_data {
    psx_svector point;
    int16_t angle, angle_step, radius, radius_step, scale;
};
struct group_data {
    int16_t first;
};

int32_t kaeru_target;
effect_sprite_draw kaeru_frog_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw kaeru_note_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *kaeru_cursor;

// Draws the four ring entries from first on, wrapping one by one because 222 is not a multiple of
// 4. The entries must stay unchanged while the group lives: at four a frame the ring takes over 55
// frames to come round, well beyond a group's 12.
void fx_kaeru_frog_group(int32_t) {
    task_slot &s = fx_running_slot();
    const group_data &d = slot_data<group_data>(s);
    for (int32_t i = 0; i < GROUP; i++) {
        const kaeru_entry &e = kaeru_ring[(d.first + i) % KAERU_RING];
        const int16_t scale = e.position.pad;
        skill_sprite_at(&kaeru_frog_sprite, kaeru_handle, ROW_FROG, &e.position, scale,
                        -(scale >> 2), s.word1, &kaeru_cursor);
    }
    fx_draw_advance(s, GROUP_LIFE);
}

void fx_kaeru_frogs(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const frogs_data &d = slot_data<frogs_data>(s);
    const int16_t f = s.word1;
    if (f == 17) play_effect_sound(32, pan_of_point(&d.point), CROAK_SOUND);
    if (f >= 18 && f <= 53) {
        // The group takes the index before the loop below moves it on, so it points at the four
        // entries about to be written. If no task can be added, the entries are still filled and
        // the index still advances.
        if (group_data *g = fx_add<group_data>(fx_kaeru_frog_group))
            g->first = int16_t(kaeru_ring_index);
        for (int32_t i = 0; i < GROUP; i++) {
            kaeru_entry &e = kaeru_ring[kaeru_ring_index];
            kaeru_ring_index = (kaeru_ring_index + 1) % KAERU_RING;
            // 2048 to 6143, or half to about one and a half times the size given by factor.
            const int32_t size = fx_rand_mod(4096) + 2048;
            // A joint at or under the floor leaves no height to spread over: the floor.
            e.position = skill_box_point(&d.point, d.half_width, d.height);
            // The scale shares the position's fourth word, so it has to be stored after the whole
            // position is assigned.
            e.position.pad = int16_t(size * d.factor >> 12);
        }
    }
    if (f == HIT_FRAME) queue_hit_event(int16_t(kaeru_target));
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Places the note by turning an upward arm of length radius about z, then carrying it into the
// camera-facing plane. The order matters: the angle is meant within that plane, so the face matrix
// comes second.
void fx_kaeru_note(int32_t) {
    task_slot &s = fx_running_slot();
    note_data &d = slot_data<note_data>(s);
    const int16_t f = s.word1;
    psx_matrix z = {};
    const psx_svector angles = {0, 0, d.angle, 0};
    psx_rot_matrix(&angles, &z);
    const psx_svector up = {0, int16_t(-d.radius), 0, 0};
    psx_svector turned = {}, offset = {};
    psx_apply_matrix_sv(&z, &up, &turned);
    psx_apply_matrix_sv(&kaeru_face_matrix, &turned, &offset);
    const psx_svector at = {int16_t(d.point.x + offset.x), int16_t(d.point.y + offset.y),
                            int16_t(d.point.z + offset.z), 0};
    // Full brightness up to frame 8, then 96, 64, 32 and 0 on frames 9 to 12. The clamp keeps a
    // lower value from wrapping in the unsigned byte.
    const int32_t c = f <= 7 ? 128 : 128 - 32 * (f - 8);
    kaeru_note_sprite.r = kaeru_note_sprite.g = kaeru_note_sprite.b = uint8_t(c > 0 ? c : 0);
    skill_sprite_at(&kaeru_note_sprite, kaeru_handle, ROW_NOTE, &at, d.scale, -(d.scale >> 2), 0,
                    &kaeru_cursor);
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.angle_step);
    d.radius = int16_t(d.radius + d.radius_step);
    fx_draw_advance(s, NOTE_LIFE);
}

void fx_kaeru_notes(int32_t) {
    task_slot &s = fx_running_slot();
    const notes_data &d = slot_data<notes_data>(s);
    // Refreshed ahead of the pause test, so notes stay turned to a camera that moves during a
    // pause. Notes that outlive this task go on using the last matrix it wrote.
    skill_face_camera(&d.point, &kaeru_face_matrix);
    if (fx_paused()) return;
    const int16_t f = s.word1;
    if (f >= 1 && f <= 20)
        if (note_data *n = fx_add<note_data>(fx_kaeru_note)) {
            n->point = d.point;
            // Successive notes start 45 degrees apart, stepping backwards through eight
            // directions: frame 1 gives 3072, frame 7 gives 0 and frame 8 gives 3584.
            n->angle = int16_t((7 - f % 8) * 512);
            n->angle_step = 96;
            // The start radius equals the step, so a note moves out evenly: with step 400 it is
            // drawn at 100 first and at 1300 on its thirteenth frame.
            n->radius = int16_t(d.step / 4);
            n->radius_step = int16_t(d.step / 4);
            n->scale = d.scale;
        }
    if (f >= 20) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Runs once and ends its own slot before adding the two emitters. Everything is sized from the
// radius r: 450 gives the frogs a factor of 4096, which is full size, and the notes a scale of
// 1228.
void fx_kaeru_setup(int32_t) {
    fx_end(fx_running_slot());
    const psx_svector p = skill_joint(kaeru_target);
    const int16_t r = skill_radius(kaeru_target, 224, 1266);
    if (frogs_data *f = fx_add<frogs_data>(fx_kaeru_frogs)) {
        f->point = p;
        f->half_width = r;
        // Twice the joint's height above the floor, as up is negative: y = -600 gives 1200.
        f->height = int16_t(-2 * p.y);
        f->factor = int16_t(r * 4096 / 450);
    }
    if (notes_data *n = fx_add<notes_data>(fx_kaeru_notes)) {
        n->point = p;
        n->scale = int16_t(r * 4096 / 1500);
        n->step = r;
    }
}

void begin_fx_kaeru(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    kaeru_target = fx_first_target(targets);
    fx_add_task(fx_kaeru_setup);
    // Restarting at 0 leaves room for the whole cast: 36 spawning frames of four frogs use 144 of
    // the 222 entries.
    kaeru_ring_index = 0;
    fx_opening_sound(targets, OPENING_SOUND);
}

} // namespace

void load_fx_kaeru(void) {
    fx_load_module(&kaeru_handle, "blue/kaeru");
}

int32_t start_fx_kaeru(uint16_t targets, int32_t actor) {
    load_fx_kaeru();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_kaeru(targets, actor);
    return 0;
}
