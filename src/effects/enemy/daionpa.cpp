// One timeline for all targets. The notes face the camera and turn in its plane as they
// fly; the rainbow stands in camera space, not in the arena; the flashes and light
// particles burst at each target's hit joint.
#include "effects/enemy/daionpa.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/frog.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the attack from one timeline task that counts frames in word1 and adds every other piece as
// a task of its own. The start loads the module, clears the rainbow level and stores the start
// point and the targets' centre in the timeline's data; after that the frame count alone decides
// what is added, when the targets are struck and when the timeline ends. The pieces draw and age
// by themselves, taking models and sprites from daionpa_set and passing daionpa_cursor from one
// draw to the next.
render_object *daionpa_set;
int16_t daionpa_rainbow_level;

namespace {

// The seven note rows are 2 to 8 and the six particle rows 9 to 14, so a further note kind would
// run into the particles unless ROW_PARTICLE moves too.
constexpr int32_t ROW_FLASH = 0, ROW_RAINBOW = 1, ROW_NOTE = 2, ROW_PARTICLE = 9;
constexpr int32_t NOTE_KINDS = 7, PARTICLE_KINDS = 6, SOURCE_SLOT = 8;
constexpr int32_t OPEN_SOUND = 280, RAINBOW_SOUND = 246, BURST_SOUND = 393;
// Both ends of a range count: notes come in frames 0 to 19, which makes 40 of them, and particles
// in 57 to 63, which makes 14 for each target.
constexpr int16_t NOTES_LAST = 19, RAINBOW_FRAME = 30, FLASH_FRAME = 54, PARTICLES_FIRST = 57,
                  PARTICLES_LAST = 63, HIT_FRAME = 60, LAST_FRAME = 69;
constexpr int16_t NOTE_LIFE = 20, NOTE_FULL = 11, RAINBOW_LIFE = 30, RAINBOW_RISE = 8,
                  RAINBOW_FALL = 22, FLASH_LIFE = 15;

uint16_t daionpa_mask;
void *daionpa_cursor;
effect_sprite_draw note_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw particle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw rainbow_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};

// The timeline: words 2-4 the start, 6-8 the targets' centre. Notes and particles: words
// 2-4 the position, 6-8 the velocity, 10 the sprite choice.
struct daionpa_data {
    psx_svector position;
    psx_svector velocity;
    int16_t choice;
};

// When fx_add has no slot the piece is left out and null comes back; the callers here ignore it,
// so the effect just gets thinner.
daionpa_data *add_piece(task_routine routine, const psx_svector &at, const psx_svector &velocity,
                        int16_t choice) {
    daionpa_data *p = fx_add<daionpa_data>(routine);
    if (p) {
        *p = {};
        p->position = at;
        p->velocity = velocity;
        p->choice = choice;
    }
    return p;
}

void move(daionpa_data &d) {
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
}

void fx_daionpa_note(int32_t) {
    task_slot &s = fx_running_slot();
    daionpa_data &d = fx_own<daionpa_data>();
    const int32_t n = s.word1;
    blast_facing_matrix(d.position, 5120, int16_t(256 * n));
    // Full strength holds through frame 12, where 20 - n is 8 again, so there is no jump: 16 * 8 =
    // 128, then 112 at frame 13 and 16 at frame 19.
    const int32_t c = n <= NOTE_FULL ? 8 : 20 - n;
    note_sprite.r = note_sprite.g = note_sprite.b = uint8_t(std::clamp(16 * c, 0, 255));
    const int32_t row = ROW_NOTE + std::clamp<int32_t>(d.choice, 0, NOTE_KINDS - 1);
    limit_draw_sprite(&note_sprite, daionpa_set, row, 0, &daionpa_cursor);
    // The note is drawn before this test and moved after it, so a pause keeps it visible and
    // still.
    if (fx_paused()) return;
    move(d);
    fx_draw_advance(s, NOTE_LIFE);
}

// In camera space: the view is not applied, so it stands before the eye wherever the
// camera looks.
void fx_daionpa_rainbow(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    const psx_svector angles = {1056, int16_t(32 * n), 0, 0};
    // 4096 is a scale of one: width and depth stay at 1.5 while the height grows from 2 by 300 a
    // frame, reaching 16892 at n = 29.
    const psx_vector scale = {6144, 8192 + 300 * n, 6144};
    psx_matrix m{};
    psx_rot_matrix(&angles, &m);
    psx_scale_matrix(&m, &scale);
    m.t[0] = 0, m.t[1] = -400, m.t[2] = 8000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    rainbow_model.model =
        static_cast<rsd_resource *>(render_object_get_model(ROW_RAINBOW, daionpa_set));
    // The fade pulls toward the black far colour set above: level 0 gives 4096, all black, and
    // level 8 gives 2048, so the rainbow is half faded even at its brightest.
    rainbow_model.fade = int16_t(std::max(0, 4096 - 256 * daionpa_rainbow_level));
    daionpa_cursor = draw_effect_model(&rainbow_model, nullptr, 12, daionpa_cursor);
    if (fx_paused()) return;
    // With n from 0 to 29 the level gains 8 in frames 0 to 7 and loses 7 in frames 23 to 29, so it
    // ends at 1, not 0.
    if (n < RAINBOW_RISE) daionpa_rainbow_level++;
    if (n > RAINBOW_FALL) daionpa_rainbow_level--;
    fx_draw_advance(s, RAINBOW_LIFE);
}

void fx_daionpa_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const daionpa_data &d = fx_own<daionpa_data>();
    draw_facing_bloom(&flash_model, daionpa_set, ROW_FLASH, d.position, 2048, 600, s.word1,
                      &daionpa_cursor);
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_daionpa_particle(int32_t) {
    task_slot &s = fx_running_slot();
    daionpa_data &d = fx_own<daionpa_data>();
    effect_matrix_at(&d.position, 6144, 0);
    const int32_t row = ROW_PARTICLE + std::clamp<int32_t>(d.choice, 0, PARTICLE_KINDS - 1);
    // The table that the draw returns is handed to fx_sprite_advance below, so the particle's life
    // has no constant of its own here.
    const spt_record *table =
        limit_draw_sprite(&particle_sprite, daionpa_set, row, s.word1, &daionpa_cursor);
    if (fx_paused()) return;
    move(d);
    fx_sprite_advance(s, table);
}

// Turns a flat vector about the vertical axis: y passes through and x swings round to the heading,
// so the result lies in the upright plane across that heading.
psx_svector turned(int16_t heading, int32_t x, int32_t y) {
    const psx_svector angles = {0, heading, 0, 0};
    const psx_svector v = {int16_t(x), int16_t(y), 0, 0};
    psx_matrix turn{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_svector out{};
    psx_apply_matrix_sv(&turn, &v, &out);
    return out;
}

// Two notes along the line to the centre, each spread up to 100 a frame about it.
void add_notes(const psx_svector &start, const psx_svector &centre) {
    // A fifteenth of the way per frame: a target 3000 away gives 200 a frame. The note lives
    // longer than 15 frames, so it passes the centre while it is fading.
    const psx_svector v = {int16_t((centre.x - start.x) / 15), int16_t((centre.y - start.y) / 15),
                           int16_t((centre.z - start.z) / 15), 0};
    const int16_t h = int16_t(psx_ratan2(centre.x - start.x, centre.z - start.z));
    for (int32_t i = 0; i < 2; i++) {
        const int32_t t = host_rand() & 4095;
        // The product is taken before the shift, so the offset lies on a circle of radius 100; t =
        // 1024 gives x 0 and y 100.
        const psx_svector off = turned(h, 100 * psx_rcos(t) >> 12, 100 * psx_rsin(t) >> 12);
        const int16_t choice = int16_t(host_rand() % NOTE_KINDS);
        add_piece(fx_daionpa_note, start,
                  {int16_t(v.x + off.x), int16_t(v.y + off.y), int16_t(v.z + off.z), 0}, choice);
    }
}

void add_particles(const psx_svector &joint) {
    for (int32_t i = 0; i < 2; i++) {
        const psx_svector at = blast_scatter(joint, 600);
        const int16_t choice = int16_t(host_rand() % PARTICLE_KINDS);
        // Each draw has its own statement because C++ leaves the order of function arguments open,
        // and the random sequence would then depend on the compiler.
        const int32_t t = host_rand() & 4095;
        const int16_t heading = int16_t(host_rand() & 4095);
        add_piece(fx_daionpa_particle, at,
                  turned(heading, 60 * psx_rcos(t) >> 12, 60 * psx_rsin(t) >> 12), choice);
    }
}

void fx_daionpa_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const daionpa_data &d = fx_own<daionpa_data>();
    const int16_t n = s.word1;
    // In the timeline's own data the velocity field holds the targets' centre; move is not called
    // on it.
    const psx_svector &start = d.position, &centre = d.velocity;
    if (n <= NOTES_LAST) add_notes(start, centre);
    if (n == RAINBOW_FRAME) {
        fx_add_task(fx_daionpa_rainbow);
        start_stage_dim(4096, 10);
        stage_colour[0] = 0, stage_colour[1] = 0, stage_colour[2] = 32;
        fx_actor_sound(RAINBOW_SOUND, -1, 64);
    }
    for (int32_t a = 0; a < 10; a++) {
        if (!(daionpa_mask >> a & 1)) continue;
        psx_svector joint{};
        // The joint is asked for again each frame, so later particles burst where the target
        // stands by then.
        limit_hit_point(a, &joint);
        if (n == FLASH_FRAME) add_piece(fx_daionpa_flash, joint, {0, 0, 0, 0}, 0);
        if (n >= PARTICLES_FIRST && n <= PARTICLES_LAST) add_particles(joint);
    }
    if (n == FLASH_FRAME) fx_actor_sound(BURST_SOUND, -1, 64);
    if (n == HIT_FRAME) limit_strike_all(daionpa_mask);
    // The tests use the copy n, so raising the count here does not shift the check for the last
    // frame.
    s.word1++;
    if (n == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void begin_fx_daionpa(uint16_t mask, int32_t actor) {
    // The notes fly at the targets' centre: without a target there is none.
    if (!fx_has_targets(mask)) return;
    daionpa_mask = mask;
    psx_svector centre{};
    targets_centre(mask, &centre);
    if (daionpa_data *m = fx_add<daionpa_data>(fx_daionpa_main)) {
        *m = {};
        m->position = blast_joint_slot(actor, SOURCE_SLOT);
        m->velocity = centre;
    } else {
        // The timeline is what delivers the hits, so when it gets no slot the targets are struck
        // at once and the attack still counts.
        for (int32_t a = 0; a < 10; a++)
            if (mask >> a & 1) limit_strike_now(a);
    }
    fx_actor_sound(OPEN_SOUND, actor, 0);
}

} // namespace

void load_fx_daionpa(void) {
    fx_load_module(&daionpa_set, "SPECIAL/DAIONPA");
}

// The rainbow's level starts afresh: carried over, each use would start a step brighter
// until its fade went below zero.
int32_t start_fx_daionpa(uint16_t targets, int32_t actor) {
    // The set must be loaded before the timeline begins, since the pieces look up their rows in
    // it.
    load_fx_daionpa();
    daionpa_rainbow_level = 0;
    begin_fx_daionpa(targets, actor);
    return 0;
}
