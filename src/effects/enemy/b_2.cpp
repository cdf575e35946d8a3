// Each target keeps its own aim (its z axis from the start to its hit joint): the beam
// tasks find it by the target they carry. The fades the shared levels give are held
// between full and none, so that several targets' beams stepping one level never wrap.
#include "effects/enemy/b_2.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs an 80-frame timeline for a target that spawns short tasks for the charge, the beam, the
// explosion, the debris and the flash, each drawing itself and ending on its own. The launch fixes
// the target's aim matrix, which the beam tasks look up by the target number they carry. Three
// levels, set at the start, are shared by the pieces of all targets, which turn them into a fade
// and step them as they age. The draws pass one module cursor along, each call taking it and
// storing the next.
render_object *b_2_handle;
int16_t b_2_charge_level, b_2_shell_level, b_2_core_level;

namespace {

constexpr int32_t OPENING_SOUND = 120, HIT_SOUND = 250, START_JOINT = 9;
// EXPLOSION_FRAME is BEAM_FRAME plus BEAM_STEPS (30 + 6), so the blast begins as the beam arrives:
// move them together. HIT_FRAME and UNDIM_FRAME must stay below MAIN_LIFE, or the timeline ends
// before it strikes or before it lifts the stage colour.
constexpr int16_t MAIN_LIFE = 80, BEAM_FRAME = 30, EXPLOSION_FRAME = 36, DEBRIS_FIRST = 51,
                  DEBRIS_LAST = 65, FLASH_FRAME = 67, HIT_FRAME = 72, UNDIM_FRAME = 79;
constexpr int16_t RING_LIFE = 20, CHARGE_LIFE = 30, BEAM_LIFE = 10, TRAIL_LIFE = 10,
                  MUZZLE_LIFE = 20, EXPLOSION_LIFE = 40, BEAM_STEPS = 6;
enum : int32_t {
    ROW_RING = 0,
    ROW_MUZZLE = 1,
    ROW_BALL = 2,
    ROW_BALL_SHELL = 3,
    ROW_CORE = 4, // 4-6
    ROW_TRAIL = 7,
    ROW_EXPLOSION = 8,
    ROW_SHELL = 9,
    ROW_BLAST = 10,  // 10-17
    ROW_FLASH = 18,  // 18-19
    ROW_DEBRIS = 21, // 21-22
};
constexpr int32_t CORE_SCALE = 12288;

void *b_2_cursor;
effect_model_draw model_record[ROW_FLASH + 2];
effect_sprite_draw debris_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
const psx_svector BEAM_TURN = {-1024, 0, 0, 0};
psx_matrix aim[10]; // per target: z toward its hit joint, translation the start

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t pad[4];     // words 10-13
    int16_t actor;      // word 14: the target
};
// Every other task: a position; a size, length or distance; the target whose aim it takes.
struct piece_data {
    psx_svector position; // words 2-5
    int16_t step_x;       // word 6 (debris)
    int16_t pad7;
    int16_t step_z; // word 8 (debris)
    int16_t pad9, pad10;
    // 0 drifts and rises by the steps, 1 stays where it was put; it also picks sprite row 21 or
    // 22.
    int16_t kind;  // word 11 (debris)
    int16_t value; // word 12: the charge's size, the shell's length, the core's distance
    int16_t pad13;
    int16_t target; // word 14
};

// A charge level of 9 gives 4096 - 512 x 9 = -512, which is held at 0.
int16_t held_fade(int32_t fade) {
    return int16_t(fade < 0 ? 0 : fade > 4096 ? 4096 : fade);
}

// Keeps the index inside the ten aims: a number outside 0-9 falls back to aim 0.
int32_t valid_target(int32_t t) {
    return t >= 0 && t < 10 ? t : 0;
}

// Sets only the model and the fade and draws with the matrix in force, so a place_ call has to
// come first.
void draw_row(int32_t row, int32_t fade) {
    effect_model_draw &r = model_record[row < ROW_FLASH + 2 ? row : 0];
    r.model = static_cast<rsd_resource *>(render_object_get_model(row, b_2_handle));
    r.fade = held_fade(fade);
    b_2_cursor = draw_effect_model(&r, nullptr, 12, b_2_cursor);
}

// Unrotated, uniformly scaled at the point, under the camera.
void place_plain(const psx_svector &at, int32_t scale) {
    psx_matrix one{}, work{};
    psx_identity_matrix(&one);
    fx_turned_current(&one, scale, &at, &work);
}

// The target's aim turned to lay the beam models along it, scaled, at the point.
void place_aimed(int32_t target, const psx_vector &scale, const psx_svector &at) {
    psx_matrix turn{}, local{}, work{};
    psx_rot_matrix_yxz(&BEAM_TURN, &turn);
    // The quarter turn acts first, in the model's own space, and lays its y axis on the line of
    // the aim. The y of the scale is therefore the length along the beam, x and z its thickness.
    // Scale and position go into the local copy, so the stored aim stays a pure rotation for
    // b_2_tip.
    psx_mul_matrix0(&aim[valid_target(target)], &turn, &local);
    psx_scale_matrix(&local, &scale);
    local.t[0] = at.x;
    local.t[1] = at.y;
    local.t[2] = at.z;
    fx_local_current(&local, &work);
}

// Null when no task could be added. Only the position and the target are filled in here; value,
// kind and steps are left to the caller.
piece_data *add_piece(task_routine routine, const psx_svector &at, int16_t target) {
    piece_data *p = fx_add<piece_data>(routine);
    if (p) {
        p->position = at;
        p->target = target;
    }
    return p;
}

void fx_b_2_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // The scale falls from 16384 at age 0 to 16384 - 800 x 19 = 1184 at age 19. A life above 21
    // would take it below zero.
    place_plain(d.position, 16384 - 800 * s.word1);
    draw_row(ROW_RING, 6 * s.word1);
    fx_draw_advance(s, RING_LIFE);
}

void fx_b_2_charge(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // One charge raises the level at ages 0-8, so the fade runs from 4096 down to 0 at age 8, and
    // the ninth step leaves a margin of one before the level falls again.
    const int32_t fade = 4096 - 512 * b_2_charge_level;
    place_plain(d.position, d.value);
    psx_set_far_color(0, 0, 0);
    draw_row(ROW_BALL, fade);
    psx_matrix turn{}, work{};
    const psx_svector spin = {int16_t(256 * s.word1), int16_t(512 * s.word1), 0, 0};
    psx_rot_matrix_yxz(&spin, &turn);
    fx_turned_current(&turn, d.value, &d.position, &work);
    draw_row(ROW_BALL_SHELL, fade);
    if (fx_timeline_held()) return;
    if (s.word1 <= 8) b_2_charge_level++;
    // The size grows by 500 at ages 0-22 to 23 x 500 = 11500, then loses 1300 at each of the ages
    // 23-29 and stands at 2400 when the charge ends.
    if (s.word1 <= 22) {
        d.value = int16_t(d.value + 500);
    } else {
        d.value = int16_t(d.value - 1300);
        b_2_charge_level--;
    }
    fx_draw_advance(s, CHARGE_LIFE);
}

int32_t beam_step(const task_slot &s) {
    return s.word1 < BEAM_STEPS ? s.word1 : BEAM_STEPS;
}

void fx_b_2_shell(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // The length grows by sixths to its full value at age 6 while the beam thins, the outer shell
    // from 16384 to 10240 and the inner one from 8192 to 5120. Multiplying before dividing keeps
    // the last step exact.
    const int32_t k = beam_step(s), length = d.value * k / BEAM_STEPS;
    const int32_t fade = 4096 - 128 * b_2_shell_level;
    place_aimed(d.target, {16384 - 1024 * k, length, 16384 - 1024 * k}, d.position);
    draw_row(ROW_SHELL, fade);
    place_aimed(d.target, {8192 - 512 * k, length, 8192 - 512 * k}, d.position);
    draw_row(ROW_SHELL, fade);
    if (fx_timeline_held()) return;
    // Starting from level 8, a single beam shows fade 3072 through age 7, then 3328 and 3584 at
    // ages 8 and 9.
    if (s.word1 > BEAM_STEPS) b_2_shell_level = int16_t(b_2_shell_level - 2);
    fx_draw_advance(s, BEAM_LIFE);
}

void fx_b_2_trail(int32_t);

void fx_b_2_core(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // The tip comes first because b_2_tip loads its own rotation and translation; place_aimed then
    // sets the matrix the three core models are drawn with.
    const psx_svector tip = b_2_tip(d.target, d.position, d.value, beam_step(s));
    place_aimed(d.target, {CORE_SCALE, CORE_SCALE, CORE_SCALE}, tip);
    psx_set_far_color(0, 0, 0);
    const int32_t fade = 4096 - 512 * b_2_core_level;
    for (int32_t row = ROW_CORE; row < ROW_CORE + 3; row++)
        draw_row(row, fade);
    if (fx_timeline_held()) return;
    // Ages 0-4 each drop a trail piece where the tip is now, at 0 to 4 sixths of the way. The test
    // sits below the hold, so a held frame does not add the same piece again.
    if (s.word1 <= 4) add_piece(fx_b_2_trail, tip, d.target);
    if (s.word1 > BEAM_STEPS) b_2_core_level = int16_t(b_2_core_level - 2);
    fx_draw_advance(s, BEAM_LIFE);
}

void fx_b_2_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // The first two ages stay undrawn, which lets the tip move on before the piece shows behind
    // it. It then shrinks from 6592 at age 2 to 992 at age 9.
    if (s.word1 >= 2) {
        const int32_t size = 8192 - 800 * s.word1;
        place_aimed(d.target, {size, size, size}, d.position);
        psx_set_far_color(0, 0, 0);
        draw_row(ROW_TRAIL, 400 * s.word1);
    }
    fx_draw_advance(s, TRAIL_LIFE);
}

void fx_b_2_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t size = 1500 * s.word1;
    place_aimed(d.target, {size, size, size}, d.position);
    psx_set_far_color(0, 0, 0);
    // The fade reaches 4096 at age 16, so the last ages, 17-19, rely on the hold in draw_row to
    // stay there.
    draw_row(ROW_MUZZLE, 256 * s.word1);
    fx_draw_advance(s, MUZZLE_LIFE);
}

void fx_b_2_explosion(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    // 51 units an age is about half a turn (2048) over the 40 frames, so the size swells from 0 to
    // nearly 12288 at age 20 and sinks back. The blast models repeat every eight ages.
    place_plain(d.position, psx_rsin(51 * s.word1) * 12288 >> 12);
    psx_set_far_color(0, 0, 0);
    draw_row(ROW_EXPLOSION, 0);
    draw_row(ROW_BLAST + (s.word1 & 7), 0);
    fx_draw_advance(s, EXPLOSION_LIFE);
}

void fx_b_2_debris(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t kind = d.kind ? 1 : 0;
    effect_matrix_at(&d.position, kind ? 20480 : 16384, 0);
    const spt_record *table =
        limit_draw_sprite(&debris_sprite, b_2_handle, ROW_DEBRIS + kind, s.word1, &b_2_cursor);
    if (fx_timeline_held()) return;
    if (!kind) {
        d.position.x = int16_t(d.position.x + d.step_x);
        d.position.y = int16_t(d.position.y - 100);
        d.position.z = int16_t(d.position.z + d.step_z);
    }
    fx_sprite_advance(s, table);
}

// Tests for the hold before anything else: its drawing and its screen fill each belong to one age,
// and a held frame must not repeat them.
void fx_b_2_flash(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    if (s.word1 == 2) {
        effect_matrix_at(&d.position, 8192, 0);
        psx_set_far_color(0, 0, 0);
        draw_row(ROW_FLASH, 0);
        draw_row(ROW_FLASH + 1, 0);
    }
    if (s.word1 == 3) {
        fill_screen_colour(128, 128, 128);
        fx_end(s);
    }
    s.word1++;
}

void add_debris(const psx_svector &at, int16_t kind, int16_t step_x, int16_t step_z) {
    if (piece_data *p = add_piece(fx_b_2_debris, at, 0)) {
        p->kind = kind;
        p->step_x = step_x;
        p->step_z = step_z;
    }
}

// The squares are summed in 64 bits, since a single difference of 65535 already overflows 32, and
// the sum is capped so that the cast for the root cannot turn negative.
int16_t distance(const psx_svector &a, const psx_svector &b) {
    const int64_t x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    const int64_t square = x * x + y * y + z * z;
    return int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)));
}

void fx_b_2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1, target = d.actor;
    if (f == 0 || f == 4 || f == 8) add_piece(fx_b_2_ring, d.start, target);
    if (f == 0)
        if (piece_data *p = add_piece(fx_b_2_charge, d.start, target)) p->value = 0;
    if (f == BEAM_FRAME) {
        // The shell takes the distance times 4608 / 3000 as its length scale, so 3000 gives 4608.
        // The core keeps the plain distance, because b_2_tip measures along the aim in world
        // units.
        const int16_t d_length = distance(d.start, d.target);
        if (piece_data *p = add_piece(fx_b_2_shell, d.start, target))
            p->value = int16_t(int32_t(d_length) * 4608 / 3000);
        if (piece_data *p = add_piece(fx_b_2_core, d.start, target)) p->value = d_length;
        add_piece(fx_b_2_muzzle, d.start, target);
        fill_screen_colour(128, 128, 128);
    }
    if (f == EXPLOSION_FRAME) {
        add_piece(fx_b_2_explosion, d.target, target);
        // The colour is set before the dim is started, and frame 79 takes the dim back to 0.
        stage_colour[0] = 32;
        stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 10);
    }
    if (f >= DEBRIS_FIRST && f <= DEBRIS_LAST) {
        // Each frame turns by 512, an eighth of a circle, so the 15 frames go nearly twice round
        // the target at radius 800. A quarter of that offset becomes the step, so the pieces fly
        // straight outward, up to 200 a frame.
        const int32_t a = 512 * f;
        const int16_t dx = int16_t(psx_rsin(a) * 800 >> 12), dz = int16_t(psx_rcos(a) * 800 >> 12);
        for (int32_t i = 0; i < 2; i++) {
            const psx_svector at = {int16_t(d.target.x + dx),
                                    int16_t(d.target.y + host_rand() % 800),
                                    int16_t(d.target.z + dz), 0};
            add_debris(at, 0, int16_t(dx >> 2), int16_t(dz >> 2));
        }
    }
    if (f == FLASH_FRAME) add_piece(fx_b_2_flash, d.target, target);
    if (f == HIT_FRAME) {
        queue_hit_event(target);
        for (int32_t i = 0; i < 4; i++) {
            const int16_t x = int16_t(d.target.x + host_rand() % 1200 - 600);
            const int16_t y = int16_t(d.target.y + host_rand() % 1200 - 600);
            const int16_t z = int16_t(d.target.z + host_rand() % 1200 - 600);
            add_debris({x, y, z, 0}, 1, 0, 0);
        }
        fx_actor_sound(HIT_SOUND, target, 64);
    }
    if (f == UNDIM_FRAME) start_stage_dim(0, 10);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

// The aim is fixed here from the joints as they stand and is not turned again, so a target that
// moves afterwards does not bend its beam. It has to be in place before frame 30, when the beam
// tasks first read it.
void fx_b_2_launch(int16_t target, int16_t actor) {
    hari_launch(fx_b_2_main, target, actor, START_JOINT);
    const psx_svector start = skill_joint(actor, START_JOINT), hit = skill_joint(target);
    const psx_svector span = {int16_t(hit.x - start.x), int16_t(hit.y - start.y),
                              int16_t(hit.z - start.z), 0};
    psx_matrix &m = aim[valid_target(target)];
    m = {};
    look_matrix(&span, &m);
    m.t[0] = start.x;
    m.t[1] = start.y;
    m.t[2] = start.z;
}

void begin_fx_b_2(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_b_2_launch);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

} // namespace

// Takes the rotation of the aim but the caller's start, and carries a point on the z axis through
// it: distance 3000 at k = 4 lies 2000 along the beam, and k = 6 gives the whole distance. It
// replaces the loaded rotation and translation, so call it before placing a model.
psx_svector b_2_tip(int32_t target, const psx_svector &start, int16_t d, int32_t k) {
    psx_matrix m = aim[valid_target(target)];
    m.t[0] = start.x;
    m.t[1] = start.y;
    m.t[2] = start.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    const psx_svector along = {0, 0, int16_t(int32_t(d) * k / BEAM_STEPS), 0};
    psx_svector out{};
    int32_t flag = 0;
    psx_rot_trans_sv(&along, &out, &flag);
    return out;
}

void load_fx_b_2(void) {
    fx_load_module(&b_2_handle, "SPECIAL/B_2");
}

int32_t start_fx_b_2(uint16_t targets, int32_t actor) {
    load_fx_b_2();
    // The levels are set before any task exists. A core level of 8 means fade 4096 - 512 x 8 = 0,
    // full strength from the beam's first frame.
    b_2_charge_level = 0;
    b_2_shell_level = b_2_core_level = 8;
    begin_fx_b_2(targets, actor);
    return 0;
}
