/*
 * Draws a beam ahead of the attacker with motes that leap out and close in on its axis, and
 * strikes the target from a timeline. On its first frame the timeline works out the facing and
 * adds the beam, then for 23 frames it adds ribbons and balls. The ribbons draw nothing
 * themselves: they write segments into a shared pool, which the timeline draws and ages. The
 * timeline ends once that pool is empty. The start must set the packet cursor and the fade level
 * before the first task runs.
 */
#include "effects/enemy/bakyu.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *bakyu_set;
fx_line_record bakyu_lines[BAKYU_LINES];
int32_t bakyu_fade_level;

namespace {

constexpr int32_t OPENING_SOUND = 97, HIT_MARK = 49, HIT_MARK_SCALE = 16384;
constexpr int16_t HIT_FRAME = 20, HOLD_FRAME = 29, BALL_LIFE = 10, BEAM_LIFE = 36;
constexpr int32_t BEAM_ROW = 0, BALL_ROW = 1;
constexpr int32_t REACH = 2400;
constexpr int16_t TREMBLE = 32;

// The scratch packet the quads are built in, also the cursor of the module's draws.
void *bakyu_packet;
psx_matrix bakyu_beam_matrix;
psx_svector bakyu_angles;
psx_svector bakyu_reach;
effect_sprite_draw bakyu_ball = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
const psx_vector BEAM_SCALE = {28672, 28672, 28672};
effect_model_draw bakyu_beam_model = {nullptr, 0, 0, 128, 0, 0};

// Start: the attacker's joint slot 8; point: the target's hit joint.
using bakyu_main_data = blast_timeline;
// Balls and ribbons: words 2-4 the start, 6-8 the velocity in the beam's frame, 10-12 the
// beam's angles.
struct bakyu_mote_data {
    // Despite its name, velocity is the mote's present offset from the start in the beam's frame:
    // it is never summed up, only shrunk by pull_in. The angles are copied per mote, so each keeps
    // the beam it was born on.
    psx_svector start;
    psx_svector velocity;
    psx_svector angles;
};
// The beam: words 2-4 its position, 10-12 its angles.
struct bakyu_beam_data {
    psx_svector position;
    int16_t pad[4];
    psx_svector angles;
};

// Every live segment as a quad narrowing from A to B, its A-minus and B-minus edge darker;
// aged unless paused. The records live at the start.
int32_t draw_lines(void) {
    // The segment ends are stored in world space, so the camera matrix alone serves the whole pool
    // and is loaded once.
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    int32_t live = 0;
    for (fx_line_record &r : bakyu_lines) {
        if (!r.live) continue;
        // Counted before the depth test, and aged after it, so a segment out of view still holds
        // the timeline and still runs out.
        live++;
        // The half height at end A goes from 60 at age 0 to 270 at age 7, and at end B from 30 to
        // 240.
        const int16_t w0 = int16_t(30 * r.age + 60), w1 = int16_t(30 * r.age + 30);
        const psx_svector c[4] = {{r.a.x, int16_t(r.a.y - w0), r.a.z, 0},
                                  {r.a.x, int16_t(r.a.y + w0), r.a.z, 0},
                                  {r.b.x, int16_t(r.b.y - w1), r.b.z, 0},
                                  {r.b.x, int16_t(r.b.y + w1), r.b.z, 0}};
        int32_t screen = 0, flag = 0;
        if (psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag) > 0) {
            // Brightness falls from 128 at age 0 to 16 at age 7, with the dark edge 16 lower, from
            // 112 to 0. A live record at age 8 would make the subtraction wrap, so FX_LINE_LIFE
            // must not exceed 8.
            const uint32_t hi = uint32_t((8 - r.age) * 16), lo = hi - 16;
            const uint32_t dark = lo | lo << 8 | lo << 16, light = hi | hi << 8 | hi << 16;
            const uint32_t rgb[4] = {dark, light, dark, light};
            const uint32_t xy[4] = {0, 0, 0, 0};
            fx_packet *p = static_cast<fx_packet *>(bakyu_packet);
            fx_fill_gouraud_quad(p, 0x3a, rgb, xy);
            // The length byte of the packet's tag: eight words follow it, four colours and four
            // points.
            reinterpret_cast<uint8_t *>(p)[3] = 8;
            fx_draw_prim(&p->head);
        }
        if (!fx_paused()) age_line_record(r);
    }
    return live;
}

// The mote's point: the start plus its velocity turned into the beam's frame.
psx_svector mote_point(const bakyu_mote_data &d, const psx_svector &v) {
    psx_matrix turn{};
    psx_rot_matrix_yxz(&d.angles, &turn);
    psx_svector out{};
    psx_apply_matrix_sv(&turn, &v, &out);
    return {int16_t(d.start.x + out.x), int16_t(d.start.y + out.y), int16_t(d.start.z + out.z), 0};
}

// Sideways speed loses a quarter a frame, the forward reach 300.
void pull_in(psx_svector &v) {
    v.x = int16_t(v.x - v.x / 4);
    v.y = int16_t(v.y - v.y / 4);
    v.z = int16_t(v.z - 300);
}

void fx_bakyu_ball(int32_t) {
    task_slot &s = fx_running_slot();
    bakyu_mote_data &d = slot_data<bakyu_mote_data>(s);
    const psx_svector p = mote_point(d, d.velocity);
    effect_matrix_at(&p, 8192, 0);
    bakyu_ball.table = static_cast<spt_record *>(render_object_get_sprite(BALL_ROW, bakyu_set));
    bakyu_ball.page_batch = render_object_get_batch(BALL_ROW, bakyu_set);
    // Alternates between the first two frames of the sprite, so the ball pulses from one frame to
    // the next.
    bakyu_ball.frame = uint16_t(s.word1 % 2);
    bakyu_packet = draw_effect_sprite(&bakyu_ball, nullptr, 12, bakyu_packet);
    if (fx_paused()) return;
    pull_in(d.velocity);
    fx_draw_advance(s, BALL_LIFE);
}

void fx_bakyu_ribbon(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    bakyu_mote_data &d = slot_data<bakyu_mote_data>(s);
    // The segment runs from the point before the pull to the point after it, and the next frame
    // starts from that same point, so the pieces join into one streak. With no free record the
    // mote still moves on and only leaves a gap. A timeline has up to ten ribbons at work, each
    // adding a segment a frame that lasts eight, so about 80 records.
    fx_line_record *r = take_line_record(bakyu_lines, BAKYU_LINES);
    if (r) r->a = mote_point(d, d.velocity);
    pull_in(d.velocity);
    if (r) r->b = mote_point(d, d.velocity);
    if (++s.word1 >= BALL_LIFE) fx_end(s);
}

void fx_bakyu_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const bakyu_beam_data &d = slot_data<bakyu_beam_data>(s);
    const int32_t f = s.word1;
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&d.angles, &local);
    psx_scale_matrix(&local, &BEAM_SCALE);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    bakyu_beam_model.model = render_object_get_model(BEAM_ROW, bakyu_set);
    // Steps through 0, 192, 384, 576 and 768 and starts over every five frames.
    bakyu_beam_model.palette = int16_t(192 * (f % 5));
    bakyu_beam_model.fade = int16_t(bakyu_fade_level * 112 / 6);
    bakyu_packet = draw_effect_model(&bakyu_beam_model, nullptr, 12, bakyu_packet);
    if (fx_paused()) return;
    // Ages 0-5 raise the level to 6 for a single beam, which makes the fade 6 x 112 / 6 = 112;
    // ages 31-35 bring it down again.
    if (f <= 5) bakyu_fade_level++;
    if (f > 30) bakyu_fade_level--;
    // Without a focus to move there is no tremble. Even ages take 32 off and odd ages give it
    // back, so the pushes cancel in pairs; an odd BEAM_LIFE would leave the focus shifted.
    if (camera_script_out.focus)
        camera_script_out.focus->y =
            int16_t(camera_script_out.focus->y + (f % 2 == 0 ? -TREMBLE : TREMBLE));
    fx_draw_advance(s, BEAM_LIFE);
}

void add_mote(task_routine routine, const bakyu_main_data &d) {
    const int32_t r = host_rand() & 4095;
    if (bakyu_mote_data *m = fx_add<bakyu_mote_data>(routine)) {
        m->start = d.start;
        // The angle is random over the full circle, and 4096 x 375 / 512 puts the mote 3000 to the
        // side of the axis and 5000 ahead.
        m->velocity = {int16_t(psx_rcos(r) * 375 / 512), int16_t(psx_rsin(r) * 375 / 512), 5000, 0};
        m->angles = {0, d.facing, 0, 0};
    }
}

void fx_bakyu_main(int32_t) {
    task_slot &s = fx_running_slot();
    bakyu_main_data &d = slot_data<bakyu_main_data>(s);
    // Drawn before the hold test, so the segments stay visible while the timeline stands still.
    const int32_t live = draw_lines();
    if (fx_timeline_held()) return;
    const int32_t f = s.word1;
    if (f == 0) {
        const int16_t facing = fx_facing_toward(&d.start, &d.point);
        bakyu_angles = {0, facing, 0, 0};
        // Each target's motes gather on its own beam, not on the latest target's.
        d.facing = facing;
        psx_rot_matrix_yxz(&bakyu_angles, &bakyu_beam_matrix);
        const psx_svector ahead = {0, 0, REACH, 0};
        psx_apply_matrix_sv(&bakyu_beam_matrix, &ahead, &bakyu_reach);
        // The beam sits 2400 ahead of the start and is turned half round (2048), so its model
        // faces back toward the attacker.
        if (bakyu_beam_data *b = fx_add<bakyu_beam_data>(fx_bakyu_beam)) {
            b->position = {int16_t(d.start.x + bakyu_reach.x), int16_t(d.start.y + bakyu_reach.y),
                           int16_t(d.start.z + bakyu_reach.z), 0};
            b->angles = {0, int16_t(facing + 2048), 0, 0};
        }
    }
    if (f >= 1 && f <= 23) {
        add_mote(fx_bakyu_ribbon, d);
        add_mote(fx_bakyu_ball, d);
        add_mote(fx_bakyu_ball, d);
    }
    if (f == HIT_FRAME) {
        show_hit_mark_at_actor(d.target, HIT_MARK, HIT_MARK_SCALE);
        queue_hit_event(d.target);
    }
    // Held until the last segment has faded.
    if (f >= HOLD_FRAME && live == 0) {
        start_stage_dim(0, 10);
        fx_end(s);
        return;
    }
    // Stops at the top of the 16-bit range: a long wait would otherwise wrap the count and pass
    // frame 0 again, adding a second beam.
    if (s.word1 < 32767) s.word1++;
}

void fx_bakyu_launch(int16_t target, int16_t actor) {
    bakyu_main_data *d = blast_add_timeline(fx_bakyu_main, target, actor);
    if (!d) return;
    d->start = blast_joint_slot(actor, 8);
    limit_hit_point(target, &d->point);
}

void begin_fx_bakyu(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_bakyu_launch);
    // The launch only sets up timelines and writes no segments, so clearing the pool after it
    // loses nothing and drops leftovers of an earlier use.
    free_line_records(bakyu_lines, BAKYU_LINES);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3072, 8);
}

} // namespace

// Only live and age are reset. The ends keep their old values, so the taker has to write both
// before the next draw.
fx_line_record *take_line_record(fx_line_record *pool, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        if (!pool[i].live) {
            pool[i].live = 1;
            pool[i].age = 0;
            return &pool[i];
        }
    return nullptr;
}

void free_line_records(fx_line_record *pool, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        pool[i] = {};
}

void age_line_record(fx_line_record &r) {
    if (++r.age >= FX_LINE_LIFE) r.live = 0;
}

void load_fx_bakyu(void) {
    fx_load_module(&bakyu_set, "SPECIAL/BAKYU");
}

int32_t start_fx_bakyu(uint16_t targets, int32_t actor) {
    load_fx_bakyu();
    // Every draw of the module reads this cursor, so it is set before begin adds the first task.
    bakyu_packet = &fx_shared_packet;
    bakyu_fade_level = 0;
    begin_fx_bakyu(targets, actor);
    return 0;
}
