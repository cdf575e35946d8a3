// The timeline adds the four segments at frame 0, aimed at the targets' average hit
// joint, strikes the battle's target mask at 32 and ends at 39. Segments 0 and 1 swing to
// one side, 2 and 3 to the other; the even ones throw a tip a frame where their swing
// reaches. Aiming: an empty mask aims at the battle's targets instead, and with neither
// (or a target at the joint itself) there is no line to swing along, so no tail is drawn
// and the timeline only dims, strikes and ends.
#include "effects/enemy/scorp.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *scorp_handle;
int16_t scorp_tail_level;

namespace {

constexpr int32_t OPEN_SOUND = 98, CENTRE_PAN = 64, SOURCE_JOINT = 9;
constexpr int16_t HIT_FRAME = 32, LAST_FRAME = 39, SEGMENT_FRAMES = 32;
constexpr int32_t ROW_ODD = 0, ROW_EVEN = 1, ROW_FLASH = 2, ROW_BLAST = 3;
constexpr int32_t TAIL_UNIT = 2800; // a segment model's length at scale 1

void *scorp_cursor;
psx_matrix scorp_aim;
psx_svector scorp_aim_vector;
effect_model_draw segment_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw tip_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    psx_svector source; // words 2-5
    psx_svector aim;    // words 6-9: the aim point
    int16_t aimed;      // word 10: 0 when there is no line to swing along
};
struct segment_data {
    psx_svector source; // words 2-5
    int16_t pad[4];     // words 6-9
    int16_t length;     // word 10
    int16_t index;      // word 11
    int16_t reach;      // word 12
};
struct tip_data {
    psx_svector position; // words 2-5
    int16_t pad[7];       // words 6-12
    int16_t variant;      // word 13
};

void fx_scorp_tip(int32_t) {
    task_slot &s = fx_running_slot();
    tip_data &d = slot_data<tip_data>(s);
    skill_sprite_at(&tip_sprite, scorp_handle, d.variant ? ROW_BLAST : ROW_FLASH, &d.position, 9216,
                    0, s.word1, &scorp_cursor);
    if (fx_timeline_held()) return;
    // The hit flash, then the explosion; a table that is missing plays as one of no frames.
    if (++s.word1 < fx_sprite_frames(tip_sprite.table)) return;
    if (d.variant == 0) {
        d.variant = 1;
        s.word1 = 0;
    } else {
        fx_end(s);
    }
}

void fx_scorp_segment(int32_t) {
    task_slot &s = fx_running_slot();
    const segment_data &d = slot_data<segment_data>(s);
    const int32_t c = s.word1;
    const bool even = d.index % 2 == 0;
    const int32_t side = d.index < 2 ? -1 : 1;
    const int16_t swing_x = int16_t(side * (psx_rsin(256 * c) / 40));
    const int16_t swing_y = int16_t(side * (psx_rsin(128 * c) >> 4));
    const psx_svector tilted = {int16_t(swing_x - 1024), swing_y, 0, 0};
    psx_matrix turn{}, local{}, work{};
    psx_rot_matrix_yxz(&tilted, &turn);
    psx_mul_matrix0(&scorp_aim, &turn, &local);
    const int32_t w = even ? 12288 : 16384;
    const psx_vector scale = {w, d.length, w};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.source.x;
    local.t[1] = d.source.y;
    local.t[2] = d.source.z;
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    segment_model.model = render_object_get_model(even ? ROW_EVEN : ROW_ODD, scorp_handle);
    segment_model.fade = int16_t(4096 - (even ? 32 : 24) * scorp_tail_level);
    scorp_cursor = draw_effect_model(&segment_model, nullptr, 12, scorp_cursor);
    if (fx_timeline_held()) return;
    if (even) {
        // Where the swing reaches, without the segment's quarter-turn tilt.
        const psx_svector swing = {swing_x, swing_y, 0, 0};
        psx_matrix reach{};
        psx_rot_matrix_yxz(&swing, &turn);
        psx_mul_matrix0(&scorp_aim, &turn, &reach);
        reach.t[0] = d.source.x;
        reach.t[1] = d.source.y;
        reach.t[2] = d.source.z;
        psx_set_rot_matrix(&reach);
        psx_set_trans_matrix(&reach);
        const psx_svector tip = {0, 0, d.reach, 0};
        psx_svector at{};
        int32_t flag = 0;
        psx_rot_trans_sv(&tip, &at, &flag);
        if (tip_data *p = fx_add<tip_data>(fx_scorp_tip)) p->position = at;
    }
    if (c < 8)
        scorp_tail_level++;
    else if (c >= 25)
        scorp_tail_level--;
    fx_draw_advance(s, SEGMENT_FRAMES);
}

void fx_scorp_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0 && d.aimed) {
        scorp_aim_vector = {int16_t(d.aim.x - d.source.x), int16_t(d.aim.y - d.source.y),
                            int16_t(d.aim.z - d.source.z), 0};
        const psx_svector &v = scorp_aim_vector;
        const int64_t square = int64_t(v.x) * v.x + int64_t(v.y) * v.y + int64_t(v.z) * v.z;
        const int32_t reach = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
        for (int16_t i = 0; i < 4; i++)
            if (segment_data *p = fx_add<segment_data>(fx_scorp_segment)) {
                p->source = d.source;
                p->length = int16_t(reach * 5376 / TAIL_UNIT);
                p->index = i;
                p->reach = int16_t(reach);
            }
    }
    if (f == HIT_FRAME) limit_strike_all(played_target_mask());
    if (f == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_scorp(void) {
    fx_load_module(&scorp_handle, "SPECIAL/SCORP");
}

int32_t start_fx_scorp(uint16_t targets, int32_t actor) {
    load_fx_scorp();
    scorp_cursor = psx_get_prim_buffer();
    scorp_tail_level = 0;
    const uint16_t aimed_at = (targets & 0x3ff) ? targets : played_target_mask();
    main_data *d = fx_add<main_data>(fx_scorp_main);
    if (!d) {
        limit_strike_all(played_target_mask());
    } else {
        d->source = skill_joint(actor, SOURCE_JOINT);
        targets_joint_average(aimed_at, &d->aim);
        d->aimed = (aimed_at & 0x3ff) &&
                   (d->aim.x != d->source.x || d->aim.y != d->source.y || d->aim.z != d->source.z);
        if (d->aimed) {
            const psx_svector v = {int16_t(d->aim.x - d->source.x), int16_t(d->aim.y - d->source.y),
                                   int16_t(d->aim.z - d->source.z), 0};
            look_matrix(&v, &scorp_aim);
        }
    }
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(1024, 10);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    return 0;
}
