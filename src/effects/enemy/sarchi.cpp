// Each beam keeps the line to its own target in its words, which stand for that target's
// aim, so a later target does not turn it. The beams' fades are held within 0-4096, as
// many targets' beams raise the one level past what a fade takes. A timeline ends by
// bringing the stage back, so with several targets the first undim runs while the
// others still sweep.
#include "effects/enemy/sarchi.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

render_object *sarchi_handle;
int16_t sarchi_beam_level;

namespace {

constexpr int32_t SWEEP_SOUND = 98, CENTRE_PAN = 64, LAUNCH_JOINT = 9;
constexpr int16_t MAIN_FRAMES = 40, HIT_AT = 16, BEAMS = 4, BEAM_FRAMES = 32;
constexpr int16_t RISE_UNTIL = 8, FALL_FROM = 25;
constexpr int32_t ROW_ODD = 0, ROW_EVEN = 1, ROW_SPARK = 2, BEAM_UNIT = 2800;

void *sarchi_cursor;
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw beam_model = {nullptr, 0, 0, 0, 0, 0};

// A beam: words 2-5 the start, 6-9 the line to its target, 10 its number, 11 its length,
// 12 the target's distance.
struct beam_data {
    psx_svector start;
    psx_svector line;
    int16_t number;
    int16_t length;
    int16_t reach;
};
struct spark_data {
    psx_svector position; // words 2-5
};

int16_t beam_fade(int32_t per_level) {
    const int32_t f = 4096 - per_level * sarchi_beam_level;
    return int16_t(f < 0 ? 0 : f > 4096 ? 4096 : f);
}

void fx_sarchi_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const spark_data &d = slot_data<spark_data>(s);
    skill_sprite_at(&spark_sprite, sarchi_handle, ROW_SPARK, &d.position, 6144, 0, s.word1,
                    &sarchi_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

// Beams 0 and 1 sweep in mirror image of beams 2 and 3.
void fx_sarchi_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &d = slot_data<beam_data>(s);
    const int32_t f = s.word1;
    const int32_t side = d.number < 2 ? -1 : 1;
    const bool odd = d.number & 1;
    const int16_t ax = int16_t(psx_rsin(256 * f) / 40 * side);
    const int16_t ay = int16_t((psx_rsin(128 * f) >> 5) * side);
    psx_matrix aim{}, turn{}, local{};
    look_matrix(&d.line, &aim);
    const psx_svector tilted = {int16_t(ax - 1024), ay, 0, 0};
    psx_rot_matrix_yxz(&tilted, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    const int32_t w = odd ? 7680 : 5120;
    const psx_vector stretch = {w, d.length, w};
    psx_scale_matrix(&local, &stretch);
    local.t[0] = d.start.x, local.t[1] = d.start.y, local.t[2] = d.start.z;
    limit_draw_model(&beam_model, sarchi_handle, odd ? ROW_ODD : ROW_EVEN, local,
                     beam_fade(odd ? 24 : 32), &sarchi_cursor);
    if (fx_paused()) return;
    if (!odd) {
        const psx_svector sway = {ax, ay, 0, 0};
        psx_matrix along{};
        psx_rot_matrix_yxz(&sway, &turn);
        psx_mul_matrix0(&aim, &turn, &along);
        const psx_svector reach = {0, 0, d.reach, 0};
        psx_svector tip{};
        psx_apply_matrix_sv(&along, &reach, &tip);
        if (spark_data *p = fx_add<spark_data>(fx_sarchi_spark))
            p->position = {int16_t(d.start.x + tip.x), int16_t(d.start.y + tip.y),
                           int16_t(d.start.z + tip.z), 0};
    }
    if (f < RISE_UNTIL) sarchi_beam_level++;
    if (f >= FALL_FROM) sarchi_beam_level--;
    fx_draw_advance(s, BEAM_FRAMES);
}

void launch_beams(const hari_main_data &d) {
    const psx_svector line = {int16_t(d.target.x - d.start.x), int16_t(d.target.y - d.start.y),
                              int16_t(d.target.z - d.start.z), 0};
    const int64_t square =
        int64_t(line.x) * line.x + int64_t(line.y) * line.y + int64_t(line.z) * line.z;
    const int16_t reach = int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)));
    const int32_t length = reach * 5376 / BEAM_UNIT;
    for (int16_t i = 0; i < BEAMS; i++)
        if (beam_data *b = fx_add<beam_data>(fx_sarchi_beam)) {
            b->start = d.start;
            b->line = line;
            b->number = i;
            b->length = int16_t(length < INT16_MAX ? length : INT16_MAX);
            b->reach = reach;
        }
}

void fx_sarchi_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) launch_beams(d);
    if (f == HIT_AT) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

// A timeline that cannot be added strikes its target at once and brings the stage back,
// as it would have at its end.
void fx_sarchi_launch(int16_t target, int16_t actor) {
    hari_main_data *d = fx_add<hari_main_data>(fx_sarchi_main);
    if (!d) {
        limit_strike_now(target);
        start_stage_dim(0, 10);
        return;
    }
    d->start = skill_joint(actor, LAUNCH_JOINT);
    d->target = skill_joint(target);
    d->actor = target;
}

} // namespace

void load_fx_sarchi(void) {
    fx_load_module(&sarchi_handle, "SPECIAL/SARCHI");
}

int32_t start_fx_sarchi(uint16_t targets, int32_t actor) {
    load_fx_sarchi();
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(1024, 10);
    sarchi_beam_level = 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_sarchi_launch);
    fx_actor_sound(SWEEP_SOUND, actor, CENTRE_PAN);
    return 0;
}
