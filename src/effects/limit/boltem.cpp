// Each target's task runs the whole strike: three slashes on the floor below its hit joint
// two frames apart from frame 55, each with a white flash; 15 sparks rising over frames
// 65-69; from frame 75 a column of 30 pieces built two a frame, widest at mid height,
// and a blast swelling at its feet; the hit at frame 85. One task plays the two sounds.
#include "effects/limit/boltem.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// The loaded module in which draw_sprite and draw_model look up their rows; load_fx_boltem must
// fill it before a task here draws.
render_object *boltem_set;

namespace {

constexpr int32_t STRIKE_SOUND = 314, COLUMN_SOUND = 372;
constexpr int32_t ROW_BLAST = 0, ROW_PILLAR = 1, ROW_SLASH = 2, ROW_SPARK = 3;
constexpr int32_t SLASH_RUNS = 10, PILLARS_RUNS = 15, PILLAR_RUNS = 8, BLAST_RUNS = 15;
constexpr int16_t TARGET_HIT = 85;

struct target_data {
    int16_t target;
    psx_svector point;
    int16_t push;
};

struct slash_data {
    int16_t frame;
    psx_svector point;
    psx_svector angles;
    int16_t push;
};

struct spark_data {
    int16_t row;
    int16_t rise;
    psx_svector point;
};

// Slot of four tasks: the pillar uses both fields, while the column builder, the blast and the
// sound task read only the point.
struct piece_data {
    psx_svector point;
    int16_t size;
};

const psx_vector boltem_slash_scale = {12288, 12288, 12288};
// One record serves every slash, and spark_sprite every spark; draw_sprite refills the table,
// batch, frame and grey before each draw, so no task may count on values left from its last run.
effect_sprite_draw slash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw pillar_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw blast_model = {nullptr, 0, 0, 0, 0, 0};
// Kept between runs: the blast writes only the diagonal, x and z, so the other cells and the
// height stay at their initial 0.
psx_matrix boltem_blast_matrix;
psx_matrix boltem_work;
void *boltem_cursor;

// Draws under whatever matrix is current, so the caller sets that first. The table is returned
// because the spark needs it to advance its frame.
spt_record *draw_sprite(effect_sprite_draw &sprite, int32_t row, int32_t frame, int32_t grey) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, boltem_set));
    sprite.table = table;
    sprite.page_batch = render_object_get_batch(row, boltem_set);
    sprite.frame = uint16_t(frame);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    boltem_cursor = draw_effect_sprite(&sprite, nullptr, 12, boltem_cursor);
    return table;
}

void draw_model(effect_model_draw &model, int32_t row, const psx_matrix &local, int32_t fade) {
    fx_local_current(&local, &boltem_work);
    psx_set_far_color(0, 0, 0);
    model.model = render_object_get_model(row, boltem_set);
    model.fade = int16_t(fade);
    boltem_cursor = draw_effect_model(&model, nullptr, 12, boltem_cursor);
}

void fx_boltem_slash(int32_t) {
    task_slot &s = fx_running_slot();
    const slash_data &d = slot_data<slash_data>(s);
    const int32_t run = s.word1;
    if (run >= SLASH_RUNS) {
        fx_end(s);
        return;
    }
    // The turn comes first, then the scale (12288 is three times, 4096 being 1), then the
    // placement; the result must be loaded before draw_sprite.
    psx_matrix m{};
    psx_rot_matrix_yxz(&d.angles, &m);
    psx_scale_matrix(&m, &boltem_slash_scale);
    effect_matrix_into(&d.point, d.push, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // Full grey for runs 0-4, then an even fall: run 7 gives 128 - 2 * 128 / 5 = 77 and the last,
    // run 9, gives 26.
    draw_sprite(slash_sprite, ROW_SLASH, d.frame, run < 5 ? 128 : 128 - (run - 5) * 128 / 5);
    if (!fx_paused()) s.word1++;
}

void fx_boltem_spark(int32_t) {
    task_slot &s = fx_running_slot();
    spark_data &d = slot_data<spark_data>(s);
    effect_matrix_at(&d.point, 6144, 0);
    spt_record *table = draw_sprite(spark_sprite, d.row, s.word1, 128);
    // The rise is negative and up is negative y, so the spark climbs; while paused it is still
    // drawn but stays put.
    if (!fx_paused()) d.point.y = int16_t(d.point.y + d.rise);
    fx_sprite_advance(s, table);
}

void fx_boltem_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    psx_matrix local{};
    local.m[0][0] = local.m[1][1] = local.m[2][2] = d.size;
    local.t[0] = d.point.x;
    local.t[1] = d.point.y;
    local.t[2] = d.point.z;
    // The fade climbs by 512 a run, from 0 at run 0 to 3584 at run 7.
    draw_model(pillar_model, ROW_PILLAR, local, s.word1 * 4096 / PILLAR_RUNS);
    fx_draw_advance(s, PILLAR_RUNS);
}

// The column's pieces, two a run: piece k of 30 at k / 30 of a half turn up a curve to
// 997 above the floor, its size the sine of that angle.
void fx_boltem_pillars(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    for (int32_t j = 0; j < 2; j++) {
        // For k = 15 the angle is 1024, a quarter turn: the piece stands 500 above the floor at
        // the full size of 768. For k = 0 both height and size are 0.
        const int32_t k = j + 2 * s.word1, a = k * 2048 / 30;
        if (piece_data *p = fx_add<piece_data>(fx_boltem_pillar)) {
            p->point = {d.point.x, int16_t(-((4096 - psx_rcos(a)) * 500 >> 12)), d.point.z, 0};
            p->size = int16_t(psx_rsin(a) * 768 >> 12);
        }
    }
    if (++s.word1 >= PILLARS_RUNS) fx_end(s);
}

void fx_boltem_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t run = s.word1;
    // Checked before drawing, so run 14 is the last one seen, at size 14 * 4096 / 15 = 3822 and
    // fade 9 * 4096 / 10 = 3686.
    if (run >= BLAST_RUNS) {
        fx_end(s);
        return;
    }
    const int16_t grown = int16_t(run * 4096 / BLAST_RUNS);
    boltem_blast_matrix.m[0][0] = boltem_blast_matrix.m[1][1] = boltem_blast_matrix.m[2][2] = grown;
    boltem_blast_matrix.t[0] = d.point.x;
    boltem_blast_matrix.t[2] = d.point.z;
    draw_model(blast_model, ROW_BLAST, boltem_blast_matrix, run < 5 ? 0 : (run - 5) * 4096 / 10);
    if (!fx_paused()) s.word1++;
}

// Lays a slash at floor height under the target's point. Turns are in 4096ths of a circle, so the
// -256 and 256 of the first two tilt them 22.5 degrees either way. With no free task the slash is
// left out.
void add_slash(const target_data &t, int16_t frame, int16_t turn) {
    if (slash_data *d = fx_add<slash_data>(fx_boltem_slash))
        *d = {frame, {t.point.x, 0, t.point.z, 0}, {0, 0, turn, 0}, t.push};
}

// Puts a spark on a circle of radius 400 around the target's point, 0 to 999 above the floor,
// climbing 50 to 99 a run. The random numbers are drawn before the task is added, so they are used
// up even when there is no room for it.
void add_spark(const target_data &t) {
    const int16_t row = int16_t(ROW_SPARK + (host_rand() & 1));
    const int32_t a = host_rand() & 0xfff;
    const int16_t y = int16_t(-(host_rand() % 1000));
    const int16_t rise = int16_t(-(host_rand() % 50 + 50));
    if (spark_data *d = fx_add<spark_data>(fx_boltem_spark))
        *d = {row,
              rise,
              {int16_t(t.point.x + (psx_rsin(a) * 400 >> 12)), y,
               int16_t(t.point.z + (psx_rcos(a) * 400 >> 12)), 0}};
}

// The frame steps once a run and not while the timeline is held, so each case fires once. Every
// flash in has its flash out on the next frame; moving one means moving both. Frame 85 returns at
// once, leaving the ended slot alone.
void fx_boltem_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    const int16_t f = s.word1;
    switch (f) {
    case 55:
        add_slash(d, 0, -256);
        screen_flash_in(1);
        break;
    case 57:
        add_slash(d, 0, 256);
        screen_flash_in(1);
        break;
    case 59:
        add_slash(d, 1, 0);
        screen_flash_in(1);
        break;
    case 56:
    case 58:
    case 60:
        screen_flash_out(1);
        break;
    case 75:
        if (piece_data *p = fx_add<piece_data>(fx_boltem_pillars)) *p = {d.point, 0};
        if (piece_data *p = fx_add<piece_data>(fx_boltem_blast)) *p = {d.point, 0};
        break;
    case TARGET_HIT:
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    if (f >= 65 && f < 70)
        for (int32_t i = 0; i < 3; i++)
            add_spark(d);
    s.word1++;
}

// A single task, so several targets do not repeat the sounds, which are panned by the targets'
// common centre. Frames 55 and 75 must stay in step with the first slash and the column in
// fx_boltem_target.
void fx_boltem_sound(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<piece_data>(s).point;
    if (s.word1 == 55) play_effect_sound(32, pan_of_point(&centre), STRIKE_SOUND);
    if (s.word1 == 75) {
        play_effect_sound(32, pan_of_point(&centre), COLUMN_SOUND);
        fx_end(s);
        return;
    }
    s.word1++;
}

void boltem_per_target(int16_t target, int16_t) {
    if (target_data *d = fx_add<target_data>(fx_boltem_target)) {
        d->target = target;
        // The joint's position is taken once, here, so the slashes, sparks and column do not
        // follow a target that moves later.
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
        d->push = int16_t(-fx_world.actor_size(target));
    }
}

} // namespace

void load_fx_boltem(void) {
    fx_load_module(&boltem_set, "LIMIT/BOLTEM");
}

void begin_fx_boltem(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), 0, boltem_per_target);
    if (piece_data *d = fx_add<piece_data>(fx_boltem_sound)) targets_centre(targets, &d->point);
}

// The module is loaded even when there are no targets, and the result is 0 either way, so it does
// not tell the caller whether a strike began.
int32_t start_fx_boltem(uint16_t targets, int32_t actor) {
    load_fx_boltem();
    if (fx_has_targets(targets)) begin_fx_boltem(targets, actor);
    return 0;
}
