// JAMMER2's one timeline carries every hit (without it the targets are struck at once); the
// rainbow is placed in the camera's own space, so it keeps its place on the screen whatever
// the camera does, and its level starts from 0 at each begin.
#include "effects/enemy/jammer2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/kona.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Holds note, spark and flash code that works on whichever jammer_module it is given, and a
// timeline that uses it on all the targets at once. The adding functions choose positions and
// velocities and start the module's own task functions, which call back into the drawing functions
// with that module. The timeline aims the notes at the targets' common centre, then goes through
// the target mask for flashes and sparks. The mask and the rainbow's level are shared state, so
// begin sets them before it adds the timeline.
int16_t jammer2_rainbow_level;

namespace {

constexpr int16_t NOTE_FRAMES = 20, FLASH_FRAMES = 15, RAINBOW_FRAMES = 30;
constexpr int32_t NOTE_SCALE = 5120, SPARK_SCALE = 6144;

// Notes and sparks: words 2-5 position, 6-9 velocity, 10 the kind. Flash, rainbow: 2-5.
struct piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t kind;
};

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

// (len cos a, len sin a, 0) turned about the vertical by the heading.
psx_svector turned_circle(int16_t heading, int32_t length, int32_t a) {
    psx_matrix turn{};
    const psx_svector angles = {0, heading, 0, 0};
    // The circle stands upright in x and y, and turning it about y by the heading sets it square
    // to the horizontal way ahead. Length 100 with a at 1024 gives (0, 100, 0) whatever the
    // heading.
    psx_rot_matrix_yxz(&angles, &turn);
    const psx_svector v = {int16_t(length * psx_rcos(a) >> 12), int16_t(length * psx_rsin(a) >> 12),
                           0, 0};
    psx_svector out{};
    psx_apply_matrix_sv(&turn, &v, &out);
    return out;
}

} // namespace

void jammer_note_toward(jammer_module &m, const psx_svector &start, const psx_svector &aim,
                        int32_t scatter) {
    const int16_t heading = int16_t(psx_ratan2(aim.x - start.x, aim.z - start.z));
    const int32_t d = host_rand() % 4096;
    // This sideways step is part of each frame's velocity, so the notes spread in a cone: after 15
    // steps a note is off its aim by 15 times scatter, 900 for 60 and 1500 for 100.
    const psx_svector side = turned_circle(heading, scatter, d);
    const int16_t kind = int16_t(host_rand() % 7);
    if (piece_data *p = fx_add<piece_data>(m.note)) {
        p->position = start;
        // A fifteenth of the way per frame against a life of 20 frames, so a note flies about a
        // third further than its aim; an aim 1500 away in z gives 100 a frame before the scatter.
        p->velocity = {int16_t((aim.x - start.x) / 15 + side.x),
                       int16_t((aim.y - start.y) / 15 + side.y),
                       int16_t((aim.z - start.z) / 15 + side.z), 0};
        p->kind = kind;
    }
}

void jammer_sparks(jammer_module &m, const psx_svector &at) {
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector p = blast_scatter(at, 600);
        const int16_t kind = int16_t(host_rand() % m.spark_kinds);
        const int16_t heading = int16_t(host_rand() % 4096);
        // Heading and angle are both random, so the sparks fly off at 60 a frame in any direction.
        const psx_svector v = turned_circle(heading, 60, host_rand() % 4096);
        if (piece_data *d = fx_add<piece_data>(m.spark)) *d = {p, v, kind};
    }
}

void jammer_flash_at(jammer_module &m, const psx_svector &at) {
    if (piece_data *p = fx_add<piece_data>(m.flash)) p->position = at;
}

// The note spins a sixteenth of a turn a frame in the screen plane and fades out past the
// point it was sent to.
void jammer_note(jammer_module &m) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    blast_facing_matrix(d.position, NOTE_SCALE, int16_t(256 * n));
    // All of a module's notes share this one sprite record, so the colour has to be set again
    // before each draw.
    m.note_sprite.r = m.note_sprite.g = m.note_sprite.b =
        uint8_t(16 * blast_fade_out(n, NOTE_FRAMES));
    // The double remainder keeps the row within the seven note rows even for a negative kind: -1
    // becomes 6.
    limit_draw_sprite(&m.note_sprite, m.handle, m.row_notes + (d.kind % 7 + 7) % 7, 0, &m.cursor);
    // A paused note is still drawn, but it neither moves nor ages.
    if (fx_paused()) return;
    move(d.position, d.velocity);
    fx_draw_advance(s, NOTE_FRAMES);
}

void jammer_spark(jammer_module &m) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.position, SPARK_SCALE, 0);
    const int32_t kind = (d.kind % m.spark_kinds + m.spark_kinds) % m.spark_kinds;
    const spt_record *table =
        limit_draw_sprite(&m.spark_sprite, m.handle, m.row_sparks + kind, s.word1, &m.cursor);
    if (!fx_paused()) move(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

void jammer_flash(jammer_module &m) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    // Grows from half size, 2048 of 4096, to 10448 at frame 14, while turning 1/16 of a turn a
    // frame.
    facing_flash(&m.flash_model, m.handle, 0, d.position, 600 * n + 2048, int16_t(256 * n),
                 &m.cursor);
    fx_draw_advance(s, FLASH_FRAMES);
}

namespace {

constexpr int32_t LAUNCH_JOINT_SLOT = 9, OPEN_SOUND = 286, FLASH_SOUND = 393, CENTRE_PAN = 64;
constexpr int16_t MAIN_FRAMES = 70, NOTES_LAST = 19, RAINBOW_AT = 30, FLASH_AT = 54;
constexpr int16_t SPARKS_FIRST = 57, SPARKS_LAST = 63, HIT_AT = 60;
constexpr int32_t ROW_RAINBOW = 1;

uint16_t jammer2_targets;
effect_model_draw rainbow_model = {nullptr, 0, 0, 0, 0, 0};
psx_vector rainbow_scale;

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector centre; // words 6-9
};

void fx_jammer2_note(int32_t) {
    jammer_note(jammer2);
}
void fx_jammer2_spark(int32_t) {
    jammer_spark(jammer2);
}
void fx_jammer2_flash(int32_t) {
    jammer_flash(jammer2);
}

// Fixed in the camera's space, 8000 deep and 400 up, turning slowly and stretching.
void fx_jammer2_rainbow(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    psx_matrix m{};
    const psx_svector angles = {1056, int16_t(32 * n), 0, 0};
    psx_rot_matrix(&angles, &m);
    rainbow_scale = {6144, 8192 + 300 * n, 6144};
    psx_scale_matrix(&m, &rainbow_scale);
    m.t[0] = 0, m.t[1] = -400, m.t[2] = 8000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    rainbow_model.model = render_object_get_model(ROW_RAINBOW, jammer2.handle);
    // Level 0 gives fade 4096, wholly the black far colour, and level 8 gives fade 0.
    rainbow_model.fade = int16_t(4096 - 512 * jammer2_rainbow_level);
    jammer2.cursor = draw_effect_model(&rainbow_model, nullptr, 12, jammer2.cursor);
    if (fx_paused()) return;
    // The level is stepped after drawing: frames 0-7 are drawn at levels 0-7, frames 8-23 at 8,
    // and frame 29, the last, at 2. The test for above 0 keeps the fade from passing 4096.
    if (n < 8) jammer2_rainbow_level = int16_t(jammer2_rainbow_level + 1);
    if (n > 22 && jammer2_rainbow_level > 0)
        jammer2_rainbow_level = int16_t(jammer2_rainbow_level - 1);
    fx_draw_advance(s, RAINBOW_FRAMES);
}

void fx_jammer2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int32_t n = s.word1;
    if (n <= NOTES_LAST)
        for (int32_t i = 0; i < 2; i++)
            jammer_note_toward(jammer2, d.start, d.centre, 100);
    if (n == RAINBOW_AT) {
        fx_add_task(fx_jammer2_rainbow);
        start_stage_dim(4096, 10);
        stage_colour[0] = 0, stage_colour[1] = 32, stage_colour[2] = 0;
    }
    if (n == FLASH_AT) {
        // Targets are bits 0-9 of the mask; a mask of 5 puts flashes on targets 0 and 2.
        for (int32_t a = 0; a < 10; a++)
            if (jammer2_targets >> a & 1) jammer_flash_at(jammer2, skill_joint(a));
        fx_actor_sound(FLASH_SOUND, -1, CENTRE_PAN);
    }
    if (n >= SPARKS_FIRST && n <= SPARKS_LAST)
        for (int32_t a = 0; a < 10; a++)
            if (jammer2_targets >> a & 1) jammer_sparks(jammer2, skill_joint(a));
    // All the targets are struck in this one frame, midway through the sparks.
    if (n == HIT_AT) limit_strike_all(jammer2_targets);
    if (++s.word1 >= MAIN_FRAMES) {
        // Lifts the darkening begun at RAINBOW_AT; no other step here does, so the timeline has to
        // run to its end.
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void begin_fx_jammer2(uint16_t targets, int32_t actor) {
    jammer2_targets = targets;
    jammer2_rainbow_level = 0;
    load_fx_jammer2();
    fx_actor_sound(OPEN_SOUND, actor, 0);
    main_data *d = fx_add<main_data>(fx_jammer2_main);
    if (!d) {
        for (int32_t a = 0; a < 10; a++)
            if (targets >> a & 1) limit_strike_now(a);
        return;
    }
    d->start = blast_joint_slot(actor, LAUNCH_JOINT_SLOT);
    targets_centre(targets, &d->centre);
}

} // namespace

// Notes take rows 2-8 and sparks rows 9-18, ten kinds, since row 0 is the flash and row 1 the
// rainbow.
jammer_module jammer2 = {nullptr,
                         nullptr,
                         2,
                         9,
                         10,
                         fx_jammer2_note,
                         fx_jammer2_spark,
                         fx_jammer2_flash,
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, 0, 0, 0, 0, 0}};

void load_fx_jammer2(void) {
    fx_load_module(&jammer2.handle, "SPECIAL/JAMMER2");
}

int32_t start_fx_jammer2(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return 0;
    begin_fx_jammer2(targets, actor);
    return 0;
}
