// One timeline a target. Its four beams sway in pairs about the aim from the attacker's
// joint to that target; the even beams leave a two-stage tip where they end each frame.
// The beams' brightness is one level that every beam of every shot of a start moves.
#include "effects/enemy/frog.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hado.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *frog_set;
int16_t frog_level;

namespace {

constexpr int32_t ROW_BEAM_ODD = 0, ROW_BEAM_EVEN = 1, ROW_FLASH = 2, ROW_TIP = 3, ROW_SPARKLE = 5;
constexpr int32_t SOURCE_SLOT = 9, BEAMS = 4;
constexpr int32_t OPEN_SOUND = 98, BURST_SOUND = 308;
constexpr int16_t FLASH_FRAME = 35, SPARKLE_FIRST = 45, SPARKLE_LAST = 64, HIT_FRAME = 50,
                  LAST_FRAME = 79;
constexpr int16_t BEAM_LIFE = 32, FLASH_LIFE = 15, RISE_UNTIL = 8, FALL_AFTER = 24;

void *frog_cursor;
effect_sprite_draw tip_sprite = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
effect_sprite_draw sparkle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw beam_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0, 0};

// The timeline: words 2-4 the start, 6-8 the target's hit joint, 10 the sparkles' spread,
// 14 the target.
struct frog_main_data {
    psx_svector start;
    psx_svector point;
    int16_t spread;
    int16_t pad[3];
    int16_t target;
};
// A beam: words 2-4 the start, 7 its heading, 10 its length, 12 the distance, 13 its
// number; words 6, 8 and 9 the direction to its own shot's target, so that a later shot
// does not turn it.
struct frog_beam_data {
    psx_svector start;
    int16_t aim_x, heading, aim_y, aim_z;
    int16_t length;
    int16_t pad;
    int16_t distance;
    int16_t number;
};
// Tips, the flash and sparkles: words 2-4 the position, 13 the tip's stage.
struct frog_piece_data {
    psx_svector position;
    int16_t pad[7];
    int16_t stage;
};

// Gives null when no task could be added. The callers here ignore the result, so a full pool costs
// a picture and nothing else.
frog_piece_data *add_piece(task_routine routine, const psx_svector &at) {
    frog_piece_data *p = fx_add<frog_piece_data>(routine);
    if (p) {
        *p = {};
        p->position = at;
    }
    return p;
}

// Plays one row to its end, starts again from frame 0 on the next row, then ends. The position is
// fixed when the tip is added, so the moving end of a beam leaves a trail.
void fx_frog_tip(int32_t) {
    task_slot &s = fx_running_slot();
    frog_piece_data &d = fx_own<frog_piece_data>();
    effect_matrix_at(&d.position, 9216, 0);
    const spt_record *table = limit_draw_sprite(&tip_sprite, frog_set, ROW_TIP + (d.stage ? 1 : 0),
                                                s.word1, &frog_cursor);
    if (fx_paused()) return;
    // Without its table the tip would wait for ever for a frame count.
    if (!table) return fx_end(s);
    if (++s.word1 < fx_sprite_frames(table)) return;
    if (d.stage == 0) {
        d.stage = 1;
        s.word1 = 0;
    } else {
        fx_end(s);
    }
}

void fx_frog_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const frog_piece_data &d = fx_own<frog_piece_data>();
    draw_facing_bloom(&flash_model, frog_set, ROW_FLASH, d.position, 1024, 1000, s.word1,
                      &frog_cursor);
    fx_draw_advance(s, FLASH_LIFE);
}

void fx_frog_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    const frog_piece_data &d = fx_own<frog_piece_data>();
    effect_matrix_at(&d.position, 12288, 0);
    fx_sprite_advance(
        s, limit_draw_sprite(&sparkle_sprite, frog_set, ROW_SPARKLE, s.word1, &frog_cursor));
}

// Beams 0 and 1 sway one way, 2 and 3 the other.
psx_svector beam_sway(int32_t n, int32_t number) {
    const int32_t side = number < 2 ? -1 : 1;
    return {int16_t(side * (psx_rsin(256 * n) / 40)), int16_t(side * (psx_rsin(128 * n) >> 5)), 0,
            0};
}

// A higher level gives a lower fade. At level 32 an odd beam has 4096 - 1024 = 3072 and an even
// one 4096 - 3072 = 1024. Overlapping shots can push the level further; from 43 on the even beams
// would go negative, so the result stops at 0.
int16_t beam_fade(int32_t per_level) {
    return int16_t(std::max(0, 4096 - per_level * frog_level));
}

// The aim is rebuilt from the slot each frame and the sway is turned inside it, so a beam swings
// about the line to its target and not about the world's axes.
void fx_frog_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const frog_beam_data &d = fx_own<frog_beam_data>();
    const int32_t n = s.word1;
    const bool odd = d.number & 1;
    const psx_svector dir = {d.aim_x, d.aim_y, d.aim_z, 0};
    psx_matrix aim{}, turn{}, local{};
    look_matrix(&dir, &aim);
    const psx_svector sway = beam_sway(n, d.number);
    // The model's length lies along its own y axis, the one stretched by d.length below. The extra
    // -1024, a quarter turn about x, lays that axis along the aim.
    const psx_svector tilted = {int16_t(sway.x - 1024), sway.y, 0, 0};
    psx_rot_matrix_yxz(&tilted, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    const psx_vector stretch = {12288, d.length, 12288};
    psx_scale_matrix(&local, &stretch);
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    limit_draw_model(&beam_model, frog_set, odd ? ROW_BEAM_ODD : ROW_BEAM_EVEN, local,
                     beam_fade(odd ? 32 : 96), &frog_cursor);
    // Everything below changes state, so a paused beam is still drawn but leaves no tips and does
    // not move the shared level.
    if (fx_paused()) return;
    if (!odd) {
        psx_matrix along{};
        // The same sway without the quarter turn carries a point d.distance along z to where the
        // beam points, so the tip follows the drawn beam. turn can be reused because the beam's
        // own matrix is finished.
        psx_rot_matrix_yxz(&sway, &turn);
        psx_mul_matrix0(&aim, &turn, &along);
        const psx_svector reach = {0, 0, d.distance, 0};
        psx_svector tip{};
        psx_apply_matrix_sv(&along, &reach, &tip);
        add_piece(fx_frog_tip, {int16_t(d.start.x + tip.x), int16_t(d.start.y + tip.y),
                                int16_t(d.start.z + tip.z), 0});
    }
    // Each beam does this for itself, so the four beams of one shot add 4 a frame and reach 32
    // after eight frames.
    if (n < RISE_UNTIL) frog_level++;
    if (n > FALL_AFTER) frog_level--;
    fx_draw_advance(s, BEAM_LIFE);
}

// All four beams get the same line. Only the number differs, and it decides the side of the sway,
// the model row, the fade and whether tips are left.
void launch_beams(const frog_main_data &d) {
    // shot_distance takes a shot_data, so a temporary one carries the two end points to it.
    shot_data line{};
    line.start = d.start;
    line.point = d.point;
    const int16_t distance = shot_distance(line);
    const int16_t heading = int16_t(psx_ratan2(d.point.x - d.start.x, d.point.z - d.start.z));
    for (int16_t k = 0; k < BEAMS; k++)
        if (frog_beam_data *b = fx_add<frog_beam_data>(fx_frog_beam)) {
            *b = {};
            b->start = d.start;
            b->aim_x = int16_t(d.point.x - d.start.x);
            b->aim_y = int16_t(d.point.y - d.start.y);
            b->aim_z = int16_t(d.point.z - d.start.z);
            b->heading = heading;
            // The length is a model scale of 1.92 times the distance: 2800 gives 5376. From a
            // distance of 17067 the result passes 32767 and is capped, as it would turn negative
            // in the 16-bit word.
            b->length = int16_t(std::min<int32_t>(distance * 5376 / 2800, 32767));
            b->distance = distance;
            b->number = k;
        }
}

// The timeline only starts things at fixed frames. Beams, flash and sparkles have slots and frame
// counters of their own.
void fx_frog_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const frog_main_data &d = fx_own<frog_main_data>();
    const int16_t n = s.word1;
    if (n == 0) launch_beams(d);
    if (n == FLASH_FRAME) add_piece(fx_frog_flash, d.point);
    if (n == SPARKLE_FIRST) fx_actor_sound(BURST_SOUND, d.target, 64);
    // Five a frame over frames 45 to 64 make 100 sparkles a target. Each offset begins as a
    // vertical of random length and is turned about x and z by random angles up to a full turn of
    // 4096, which spreads the sparkles to all sides of the hit joint.
    if (n >= SPARKLE_FIRST && n <= SPARKLE_LAST)
        for (int32_t i = 0; i < 5; i++) {
            const psx_svector up = {0, int16_t(fx_rand_mod(d.spread)), 0, 0};
            const int16_t ax = int16_t(host_rand() & 4095);
            const int16_t az = int16_t(host_rand() & 4095);
            const psx_svector angles = {ax, 0, az, 0};
            psx_matrix turn{};
            psx_rot_matrix_yxz(&angles, &turn);
            psx_svector off{};
            psx_apply_matrix_sv(&turn, &up, &off);
            add_piece(fx_frog_sparkle, {int16_t(d.point.x + off.x), int16_t(d.point.y + off.y),
                                        int16_t(d.point.z + off.z), 0});
        }
    if (n == HIT_FRAME) queue_hit_event(d.target);
    s.word1++;
    if (n == LAST_FRAME) {
        // Each timeline lifts the dimming as it ends, so with several targets the first one to end
        // already begins it.
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void fx_frog_launch(int16_t target, int16_t actor) {
    frog_main_data *d = fx_add<frog_main_data>(fx_frog_main);
    // The hit normally comes from frame 50 of the timeline. Without a slot for one, the target is
    // struck at once.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    *d = {};
    d->start = blast_joint_slot(actor, SOURCE_SLOT);
    limit_hit_point(target, &d->point);
    // The reach of the sparkles grows with the target's size, so a large target gets a wider
    // swarm.
    d->spread = int16_t(fx_world.actor_size(target) + 200);
    d->target = target;
    fx_actor_sound(OPEN_SOUND, actor, 64);
}

void begin_fx_frog(uint16_t mask, int32_t actor) {
    // Without a shot nothing would bring the stage back.
    if (!fx_has_targets(mask)) return;
    limit_for_each_target(mask, int16_t(actor), 4, fx_frog_launch);
    start_stage_dim(4096, 10);
    stage_colour[0] = 24, stage_colour[1] = 16, stage_colour[2] = 0;
}

} // namespace

// The point is taken into view space with the camera, whose rotation is then left out of the
// model's matrix; that keeps the bloom face-on from any angle. The matrix and the black far colour
// stay loaded on return, so a later draw must set its own. n has to stay below 128, or 256 x n no
// longer fits the 16-bit fade.
void draw_facing_bloom(effect_model_draw *record, render_object *set, int32_t row,
                       const psx_svector &at, int32_t base, int32_t growth, int32_t n,
                       void **cursor) {
    static const psx_svector FACING = {-1024, 0, 0, 0};
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_vector view{};
    int32_t flag = 0;
    psx_rot_trans(&at, &view, &flag);
    psx_matrix m{}, turn{};
    // With the flash's 1024 and 1000 this is 15024 at n = 14. The cap would first act at n = 32,
    // where 33024 would turn negative in 16 bits.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(std::min(base + growth * n, 32767));
    psx_rot_matrix_yxz(&FACING, &turn);
    psx_mul_matrix(&m, &turn);
    m.t[0] = view.x, m.t[1] = view.y, m.t[2] = view.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    record->model = static_cast<rsd_resource *>(render_object_get_model(row, set));
    record->fade = int16_t(256 * n);
    *cursor = draw_effect_model(record, nullptr, 12, *cursor);
}

void load_fx_frog(void) {
    fx_load_module(&frog_set, "SPECIAL/FROG");
}

int32_t start_fx_frog(uint16_t targets, int32_t actor) {
    load_fx_frog();
    // This must come before the launches, as the beams only add to and take from the level they
    // find.
    frog_level = 0;
    begin_fx_frog(targets, actor);
    return 0;
}
