// The lance of limit id 11. The lock-on half draws in screen space: each piece projects
// its world point and is drawn at the projected place at a fixed size, in the view's own
// frame. The strike half runs one impact per enemy slot, each with a falling beam, a
// blast, rising rings, rocks and a heat glow, while thin shafts rain round the targets.
#include "effects/limit/t_lance.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Filled by load_fx_t_lance and read at each draw to look up a row, so loading has to come before
// the first task runs.
render_object *t_lance_handle;

namespace {

// Row numbers into the module behind t_lance_handle. ROW_LOCK and ROW_ROCKS are fetched as sprites
// with a batch; the other rows are fetched as models through draw_model.
constexpr int32_t ROW_SIGHT = 0, ROW_BEAM = 1, ROW_SHELL = 2, ROW_RINGS = 3, ROW_LOCK = 4,
                  ROW_ROCKS = 5, ROW_BLAST = 6, ROW_BOMBER = 7, ROW_HEAT = 8;
constexpr int32_t LOCK_SOUND = 582;
// Bits 4 to 9, one for each of the six slots that t_lance_strike is called for.
constexpr uint16_t ENEMY_SLOTS = 0x3f0;
// Counted on the lock-on's clock (start frame plus age), not on a piece's own age.
constexpr int32_t LAST_LOCK_FRAME = 64;

// Bit n stands for actor n. This and the two values below are set once in begin_fx_t_lance and
// shared by the whole effect, so a second start would replace them under the tasks still running.
uint32_t t_lance_targets;
psx_svector t_lance_centre;
// Rotation about x for the beams, 256 or -256 where 4096 is a full turn, so 22.5 degrees either
// way.
int32_t t_lance_tilt;
psx_matrix t_lance_heat_matrix;
psx_matrix t_lance_ring_matrix;

const psx_svector t_lance_aim = {0, 0, 5000, 0};
// 4096 stands for 1, so the sight is drawn at an eighth of its model size. place_piece rewrites
// only the translation and leaves this scale alone.
psx_matrix t_lance_sight_matrix = {{{512, 0, 0}, {0, 512, 0}, {0, 0, 512}}, {0, 0, 0}};
psx_matrix t_lance_lock_matrix = {{{2048, 0, 0}, {0, 2048, 0}, {0, 0, 2048}}, {0, 0, 0}};
effect_model_draw t_lance_sight_draw = {nullptr, 0xa0, 0, 0, 0, 0};
effect_model_draw t_lance_model_draw = {};
effect_model_draw t_lance_heat_draw = {nullptr, 0, 0, 128, 0, 0};
effect_sprite_draw t_lance_lock_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw t_lance_rock_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Words of the slots: word n is the i16 at byte 2n (word 0 is the slot's own first word,
// which the screen pieces use for their start frame).
struct point_data {
    psx_svector point; // words 2-4
};
struct cross_data {
    psx_svector point, end; // words 2-4, 6-8
};
struct lock_data {
    psx_svector point;
    int16_t offset_x, offset_y; // words 6, 7
};
struct impact_data {
    psx_svector point;
    int16_t spare[4];
    int16_t actor; // word 10
    int16_t spare2;
    int16_t size; // word 12
};
// A negative push moves the beam away from the camera along the line of sight, a positive one
// towards it.
struct beam_data {
    psx_svector point;
    psx_svector angles; // words 6-8
    int16_t spare[2];
    int16_t push; // word 12
};
struct sized_data {
    psx_svector point;
    int16_t spare[5];
    int16_t size; // word 11
};
// The velocity is added to the point once per run; the spin is an angle step that is multiplied by
// the run count.
struct rock_data {
    psx_svector point;
    int16_t velocity[3]; // words 6-8
    int16_t spare[2];
    int16_t spin[2]; // words 11, 12
};

psx_svector hit_joint(int32_t actor) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

// Looks the model up on each call, so one record can serve several rows. The returned cursor must
// be stored back, since the next draw goes on from there.
void draw_model(int32_t row, effect_model_draw *record) {
    record->model = render_object_get_model(row, t_lance_handle);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(record, nullptr, 12, effect_cursor_cell));
}

psx_svector random_floor_point(void) {
    // A draw of 0 gives -3000 and 5999 gives +2999 from the centre, with the height fixed at 0.
    // The separate statements keep the order of the two draws fixed, x before z.
    const int16_t x = int16_t(t_lance_centre.x + host_rand() % 6000 - 3000);
    const int16_t z = int16_t(t_lance_centre.z + host_rand() % 6000 - 3000);
    return {x, 0, z, 0};
}

// ---- the screen pieces

// The world point projected through the view; 0 when the projection failed.
int32_t project(const psx_svector &point, int16_t *screen) {
    // This leaves the camera's matrices loaded. place_piece loads its own afterwards, so a piece
    // must be projected first and placed second.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    int32_t p = 0, flag = 0;
    screen[0] = screen[1] = 0;
    psx_rot_trans_pers_float(&point, screen, &p, &flag);
    // Bits 17 and 18 count as failure, in the GTE's flag layout the divide overflow and the
    // saturated depth. Callers then draw nothing for that frame but still age.
    return !(flag & 0x60000);
}

// The matrix of a piece at screen offset (dx, dy) from the projected point, in the view's
// frame at the projection distance.
void place_piece(psx_matrix *m, const int16_t *screen, int32_t dx, int32_t dy) {
    // Brings the pixel position back to offsets from the centre of a 320 by 240 picture. At scale
    // 2, x 480 gives (480 - 320) / 2 = 80.
    const int32_t cx = fx_view.scale == 1 ? 160 : 320, cy = fx_view.scale == 1 ? 120 : 240;
    const int32_t scale = fx_view.scale > 0 ? fx_view.scale : 1;
    const int32_t sx = (screen[0] - cx) / scale, sy = (screen[1] - cy) / scale;
    m->t[0] = (sx + dx) * 8;
    m->t[1] = (sy + dy) * 8;
    // The depth is eight times the projection distance and the offsets are times eight too, so the
    // perspective divide cancels out: an offset of 80 becomes 640 here and lands 80 units from the
    // centre.
    m->t[2] = psx_get_geom_screen() * 8;
    psx_set_rot_matrix(m);
    psx_set_trans_matrix(m);
}

// A screen piece ends with the lock-on's frame 65: 1 when it has.
int32_t piece_over(task_slot &s) {
    // word0 is the lock-on frame the piece began on and word1 its age. A piece begun on frame 15
    // ends at age 50, one begun on 30 at age 35, so all go out together. After a 1 the caller must
    // return, because its slot has been ended.
    if (s.word0 + s.word1 <= LAST_LOCK_FRAME) return 0;
    fx_end(s);
    return 1;
}

// One white flat line: the tag counts the three words after it, which are colour with code, first
// end and second end.
void draw_line_2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint8_t *p = psx_get_prim_buffer();
    psx_prim_packet *head = reinterpret_cast<psx_prim_packet *>(p);
    head->tag = 3u << 24;
    head->r = head->g = head->b = 255;
    head->code = 0x40;
    int16_t *xy = reinterpret_cast<int16_t *>(p + 8);
    xy[0] = int16_t(x0), xy[1] = int16_t(y0), xy[2] = int16_t(x1), xy[3] = int16_t(y1);
    psx_set_2d(0.0f, 1.0f);
    fx_draw_prim(head);
}

void fx_t_lance_cross(int32_t) {
    task_slot &s = fx_running_slot();
    if (piece_over(s)) return;
    cross_data &d = slot_data<cross_data>(s);
    const int32_t c = s.word1;
    if (c < 5) {
        // The point is overwritten, so k applies to the distance still left, not to the whole
        // path. With each c run once, 0 keeps it in place, 1 closes a fifth, 2 two fifths of the
        // rest, and after 4 about 4 percent remains, which the jump to the end at 5 removes.
        const int32_t k = c * 4096 / 5;
        d.point.x = int16_t(d.point.x + (d.end.x - d.point.x) * k / 4096);
        d.point.y = int16_t(d.point.y + (d.end.y - d.point.y) * k / 4096);
        d.point.z = int16_t(d.point.z + (d.end.z - d.point.z) * k / 4096);
    } else {
        d.point = d.end;
    }
    const int32_t width = fx_view.width;
    // Half the length of each arm. In a view 320 wide it is 320 up to c 5, then 260 at 6 and 77 at
    // 9, and 16 from 10 on. The ends are clamped to the view, so the long arms stop at its edges.
    const int32_t w = c < 5 ? width : c < 10 ? width + (16 - width) * (c - 5) / 5 : 16;
    int16_t screen[2];
    if (project(d.point, screen)) {
        const int32_t x = screen[0], y = screen[1];
        draw_line_2d(x, y - w > fx_view.y ? y - w : fx_view.y, x,
                     y + w < fx_view.bottom ? y + w : fx_view.bottom);
        draw_line_2d(x - w > fx_view.x ? x - w : fx_view.x, y,
                     x + w < fx_view.right ? x + w : fx_view.right, y);
    }
    if (fx_paused()) return;
    s.word1++;
}

void fx_t_lance_sight(int32_t) {
    task_slot &s = fx_running_slot();
    if (piece_over(s)) return;
    point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    // The corners close in over five frames: (80, 60), (64, 48) and so on to (16, 12), then all
    // four meet on the point.
    const int32_t dx = c < 5 ? 80 - c * 80 / 5 : 0, dy = c < 5 ? 60 - c * 60 / 5 : 0;
    // Hides the sight at c 8, 10 and 12, which makes three blinks just after the corners have met.
    const int32_t blink = c >= 7 && c <= 12 && ((c - 7) & 1);
    int16_t screen[2];
    if (!blink && project(d.point, screen)) {
        // Four corners: (+dx, -dy) as it is, then mirrored in x, in x and y, in y.
        const int32_t corners[4][3] = {{dx, -dy, 0}, {-dx, -dy, 1}, {-dx, dy, 3}, {dx, dy, 2}};
        for (const auto &k : corners) {
            // The four corners share one matrix and one record, so each is placed and drawn before
            // the next changes them.
            place_piece(&t_lance_sight_matrix, screen, k[0], k[1]);
            t_lance_sight_draw.mirror = 0xa0u | uint32_t(k[2]);
            draw_model(ROW_SIGHT, &t_lance_sight_draw);
        }
    }
    if (fx_paused()) return;
    s.word1++;
}

void fx_t_lance_lock(int32_t) {
    task_slot &s = fx_running_slot();
    if (piece_over(s)) return;
    lock_data &d = slot_data<lock_data>(s);
    const int32_t c = s.word1;
    int32_t dx = 0, dy = 0, scale = 2048;
    // Two sprite halves fly in from opposite sides while shrinking from full size to half. The
    // sine runs through half a turn and so bends the path without moving its start: with offset_x
    // 100, dx is 100 at c 0, 13 at c 2 and -9 at c 4.
    if (c < 5) {
        const int32_t a = d.offset_x, b = d.offset_y;
        dx = a - a * c / 5 - 50 * psx_rsin(c * 2048 / 5) / 4096;
        dy = b - b * c / 5;
        scale = 4096 - c * 2048 / 5;
    }
    t_lance_lock_matrix.m[0][0] = t_lance_lock_matrix.m[1][1] = t_lance_lock_matrix.m[2][2] =
        int16_t(scale);
    int16_t screen[2];
    if (project(d.point, screen)) {
        t_lance_lock_draw.table =
            static_cast<spt_record *>(render_object_get_sprite(ROW_LOCK, t_lance_handle));
        t_lance_lock_draw.page_batch = render_object_get_batch(ROW_LOCK, t_lance_handle);
        // Frame 1 takes the negated offset of frame 0, so the two halves stay point-symmetric and
        // meet on the target at c 5.
        for (int32_t frame = 0; frame < 2; frame++) {
            const int32_t k = frame ? -1 : 1;
            place_piece(&t_lance_lock_matrix, screen, k * dx, k * dy);
            t_lance_lock_draw.frame = uint16_t(frame);
            effect_cursor_cell = static_cast<uint8_t *>(
                draw_effect_sprite(&t_lance_lock_draw, nullptr, 12, effect_cursor_cell));
        }
    }
    if (fx_paused()) return;
    s.word1++;
}

// One target's sequence: the cross is sent out at once, and five runs later, as it reaches the
// target, the sight and the lock follow and this task ends. word0 holds the lock-on frame it was
// made on and is handed down for piece_over.
void fx_t_lance_mark(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    if (s.word1 == 0) {
        if (task_slot *c = fx_add_task(fx_t_lance_cross)) {
            // The point on the camera's axis, 5000 ahead: the middle of the picture.
            const psx_matrix *view = fx_camera();
            psx_matrix back;
            psx_transpose_matrix(view, &back);
            // Undoes the view: the translation is subtracted first and the transposed rotation
            // applied after. The transpose serves as the inverse because a pure rotation is
            // orthonormal.
            const psx_svector rel = {int16_t(t_lance_aim.x - view->t[0]),
                                     int16_t(t_lance_aim.y - view->t[1]),
                                     int16_t(t_lance_aim.z - view->t[2]), 0};
            psx_vector start = {};
            psx_apply_matrix(&back, &rel, &start);
            c->word0 = s.word0;
            cross_data &x = slot_data<cross_data>(*c);
            x.point = {int16_t(start.x), int16_t(start.y), int16_t(start.z), 0};
            x.end = d.point;
        }
    }
    if (s.word1 == 5) {
        if (task_slot *t = fx_add_task(fx_t_lance_sight)) {
            t->word0 = int16_t(s.word0 + 5);
            slot_data<point_data>(*t).point = d.point;
        }
        if (task_slot *t = fx_add_task(fx_t_lance_lock)) {
            t->word0 = int16_t(s.word0 + 5);
            lock_data &l = slot_data<lock_data>(*t);
            l.point = d.point;
            // The offsets fall in 80 to 119 and 60 to 89, so each target's lock comes in from a
            // slightly different place.
            l.offset_x = int16_t(host_rand() % 40 + 80);
            l.offset_y = int16_t(host_rand() % 30 + 60);
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_t_lance_lockon(int32_t) {
    task_slot &s = fx_running_slot();
    const int16_t l = s.word1;
    // The red veil over the battle's view, paused or not.
    uint8_t *p = psx_get_prim_buffer();
    psx_prim_packet *head = reinterpret_cast<psx_prim_packet *>(p);
    head->tag = 3u << 24;
    head->r = 192, head->g = 0, head->b = 0;
    // A flat, semi-transparent rectangle of free size; its three words are colour with code,
    // corner and size.
    head->code = 0x62;
    int16_t *xywh = reinterpret_cast<int16_t *>(p + 8);
    xywh[0] = int16_t(fx_view.x), xywh[1] = int16_t(fx_view.y);
    xywh[2] = int16_t(fx_view.width), xywh[3] = int16_t(fx_view.height);
    psx_set_2d(0.0f, 1.0f);
    fx_draw_prim(head);
    // Tested after the veil is drawn, so frame 65 still shows it once, while the pieces stop with
    // frame 64.
    if (l >= 65) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // Marks one target every five frames, with word0 as the next slot to look at. For slots 4 and
    // 6, frame 0 marks 4 and stores 5, frame 5 marks 6 and stores 7, and later scans run to 10 and
    // add nothing. A target is passed over if no task could be added for it.
    if (l % 5 == 0) {
        int32_t next = s.word0;
        while (next < 10 && !(t_lance_targets & (1u << next)))
            next++;
        if (next < 10) {
            if (task_slot *m = fx_add_task(fx_t_lance_mark)) {
                m->word0 = l;
                slot_data<point_data>(*m).point = hit_joint(next);
            }
            s.word0 = int16_t(next + 1);
        }
    }
    s.word1++;
}

// ---- the strikes

// A falling beam: drawn in the view's frame, scaled, and moved along the line of sight.
void draw_beam(const beam_data &d, int32_t sx, int32_t sy, int32_t sz) {
    psx_matrix m = {}, v;
    psx_rot_matrix_yxz(&d.angles, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    psx_comp_matrix(fx_camera(), &m, &v);
    // The scale must come after this step, which would otherwise take it out again.
    orthonormalize(&v);
    const psx_vector k = {sx, sy, sz};
    psx_scale_matrix(&v, &k);
    // In the view's frame the camera is the origin, so the translation is itself the line of
    // sight. The unit vector has length 4096, hence the division: a push of -1000 puts the beam
    // 1000 units farther off.
    const psx_vector t = {v.t[0], v.t[1], v.t[2]};
    psx_vector unit = {};
    psx_vector_normal(&t, &unit);
    v.t[0] -= unit.x * d.push / 4096;
    v.t[1] -= unit.y * d.push / 4096;
    v.t[2] -= unit.z * d.push / 4096;
    psx_set_rot_matrix(&v);
    psx_set_trans_matrix(&v);
    t_lance_model_draw.fade = 0;
    draw_model(ROW_BEAM, &t_lance_model_draw);
}

// Full size for `full` runs, then thinner over five, gone after `full` + 5.
void run_beam(int32_t full, int32_t width, int32_t height) {
    // Only the width shrinks; the height stays. With full 10 and width 2048, run 10 still draws
    // 2048, run 11 draws 1639, run 14 draws 410, and run 15 ends the task without drawing.
    task_slot &s = fx_running_slot();
    const int32_t run = s.word1;
    if (run >= full + 5) {
        fx_end(s);
        return;
    }
    const int32_t w = run < full ? width : width - (run - full) * width / 5;
    draw_beam(slot_data<beam_data>(s), w, height, w);
    if (fx_paused()) return;
    s.word1++;
}

void fx_t_lance_shaft(int32_t) {
    // A quarter of the column's width at the same height, and over after ten runs where the column
    // takes fifteen.
    run_beam(5, 512, 2048);
}
void fx_t_lance_column(int32_t) {
    run_beam(10, 2048, 2048);
}

// A glow that spreads on the floor while its fade value falls, over ten runs. For size 8192 the
// scale goes from 1024 at run 0 to 7474 at run 9, and the fade from 128 to 13. The height is
// forced to 0 whatever the point holds.
void fx_t_lance_heat(int32_t) {
    task_slot &s = fx_running_slot();
    sized_data &d = slot_data<sized_data>(s);
    const int32_t run = s.word1;
    if (run >= 10) {
        fx_end(s);
        return;
    }
    const int32_t c = run * 4096 / 10;
    t_lance_heat_draw.fade = int16_t(128 - c * 128 / 4096);
    const int32_t k = d.size * (512 + c * 3584 / 4096) / 4096;
    psx_matrix &m = t_lance_heat_matrix, work;
    m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(k);
    m.t[0] = d.point.x, m.t[1] = 0, m.t[2] = d.point.z;
    fx_local_current(&m, &work);
    draw_model(ROW_HEAT, &t_lance_heat_draw);
    if (fx_paused()) return;
    s.word1++;
}

// Three models grow together from nothing over twenty runs. The fade stays 0 through run 5 and
// reaches 3822 at run 19; with a black far colour, a higher fade means darker.
void fx_t_lance_blast(int32_t) {
    task_slot &s = fx_running_slot();
    beam_data &d = slot_data<beam_data>(s);
    const int32_t run = s.word1;
    if (run >= 20) {
        fx_end(s);
        return;
    }
    const int16_t fade = int16_t(run < 5 ? 0 : (run - 5) * 4096 / 15);
    const int32_t k = run * 4096 / 20;
    psx_matrix m = {}, work;
    psx_rot_matrix_yxz(&d.angles, &m);
    fx_turned_current(&m, k, &d.point, &work);
    psx_set_far_color(0, 0, 0);
    effect_model_draw record = {nullptr, 0, 0, fade, 0, 0};
    draw_model(ROW_BOMBER, &record);
    draw_model(ROW_BLAST, &record);
    // The shell at twice the size about the same point.
    psx_matrix shell = {};
    psx_rot_matrix_yxz(&d.angles, &shell);
    fx_turned_current(&shell, 2 * k, &d.point, &work);
    draw_model(ROW_SHELL, &record);
    if (fx_paused()) return;
    s.word1++;
}

// Lives for three runs at a fixed size, with fades 0, 1365 and 2730. A preset word1 makes it start
// already aged.
void fx_t_lance_ring(int32_t) {
    task_slot &s = fx_running_slot();
    sized_data &d = slot_data<sized_data>(s);
    const int32_t run = s.word1;
    if (run >= 3) {
        fx_end(s);
        return;
    }
    psx_matrix &m = t_lance_ring_matrix, work;
    m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = d.size;
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    fx_local_current(&m, &work);
    psx_set_far_color(0, 0, 0);
    effect_model_draw record = {nullptr, 0, 0, int16_t(run * 4096 / 3), 0, 0};
    draw_model(ROW_RINGS, &record);
    if (fx_paused()) return;
    s.word1++;
}

// Stacks thirteen rings, one per run, each 100 higher than the last (y counts downward) and wider,
// from 1024 up to 3859.
void fx_t_lance_rings(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    const int32_t run = s.word1;
    if (task_slot *r = fx_add_task(fx_t_lance_ring)) {
        sized_data &ring = slot_data<sized_data>(*r);
        ring.point = d.point;
        ring.size = int16_t(run * 3072 / 13 + 1024);
        // The last two rings start at age 1 and 2, so they show for two runs and one run.
        if (run > 10) r->word1 = int16_t(run - 10);
    }
    d.point.y = int16_t(d.point.y - 100);
    if (run >= 12) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_t_lance_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock_data &d = slot_data<rock_data>(s);
    const int32_t run = s.word1;
    if (run >= 15) {
        fx_end(s);
        return;
    }
    // The rock darkens over its last runs, down to 26 at run 14; 128 leaves the sprite's own
    // colour unchanged.
    const uint8_t grey = uint8_t(run < 10 ? 128 : 128 - (run - 10) * 128 / 5);
    t_lance_rock_draw.r = t_lance_rock_draw.g = t_lance_rock_draw.b = grey;
    t_lance_rock_draw.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_ROCKS, t_lance_handle));
    t_lance_rock_draw.page_batch = render_object_get_batch(ROW_ROCKS, t_lance_handle);
    t_lance_rock_draw.frame = 0;
    psx_matrix m = {}, work;
    const psx_svector angles = {int16_t(run * d.spin[0]), int16_t(run * d.spin[1]), 0, 0};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    fx_local_current(&m, &work);
    effect_cursor_cell = static_cast<uint8_t *>(
        draw_effect_sprite(&t_lance_rock_draw, nullptr, 12, effect_cursor_cell));
    if (fx_paused()) return;
    // Steps through x, y and z as neighbouring words of the point. The move comes after the draw,
    // so the first frame shows the rock exactly at the impact.
    for (int32_t i = 0; i < 3; i++)
        (&d.point.x)[i] = int16_t((&d.point.x)[i] + d.velocity[i]);
    // Each run keeps 15/16 of the speed, and 60 is added downward as gravity: a y velocity of -400
    // becomes -375 + 60 = -315.
    d.velocity[0] = int16_t(d.velocity[0] * 3840 / 4096);
    d.velocity[1] = int16_t(d.velocity[1] * 3840 / 4096 + 60);
    d.velocity[2] = int16_t(d.velocity[2] * 3840 / 4096);
    s.word1++;
}

// Takes two runs: the first only drops the column, the second sets off everything else, reports
// the hit and ends. The beam is therefore seen one step before the blast.
void fx_t_lance_impact(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    impact_data &d = slot_data<impact_data>(s);
    if (s.word1 == 0) {
        if (beam_data *b = fx_add<beam_data>(fx_t_lance_column)) {
            b->point = d.point;
            b->angles = {int16_t(t_lance_tilt), 0, 0, 0};
            b->push = -1000;
        }
        s.word1++;
        return;
    }
    if (beam_data *b = fx_add<beam_data>(fx_t_lance_blast)) {
        b->point = d.point;
        b->angles = {};
    }
    if (point_data *r = fx_add<point_data>(fx_t_lance_rings)) r->point = d.point;
    for (int32_t i = 0; i < 15; i++) {
        psx_matrix turn = {};
        // y is a free heading round the full turn, and z between -512 and -1023 raises the throw
        // by 45 to just under 90 degrees. The speed is 500 to 799.
        const int16_t y = int16_t(host_rand() & 0xfff);
        const int16_t z = int16_t(-((host_rand() & 0x1ff) + 512));
        const psx_svector angles = {0, y, z, 0};
        psx_rot_matrix_yxz(&angles, &turn);
        const psx_svector out = {int16_t(host_rand() % 300 + 500), 0, 0, 0};
        psx_vector v = {};
        psx_apply_matrix(&turn, &out, &v);
        // Drawn before the task is asked for, so the number of random draws stays the same whether
        // or not a rock can be added.
        const int16_t spin0 = int16_t(host_rand() & 0x3f);
        const int16_t spin1 = int16_t(host_rand() & 0x3f);
        if (rock_data *r = fx_add<rock_data>(fx_t_lance_rock)) {
            r->point = d.point;
            r->velocity[0] = int16_t(v.x), r->velocity[1] = int16_t(v.y);
            r->velocity[2] = int16_t(v.z);
            r->spin[0] = spin0, r->spin[1] = spin1;
        }
    }
    if (sized_data *h = fx_add<sized_data>(fx_t_lance_heat)) {
        h->point = d.point;
        h->size = 8192;
    }
    // A strike on bare floor carries -1 and reports no hit.
    if (d.actor != -1) queue_hit_event(d.actor);
    fx_end(s);
}

// Called once per enemy slot. A target is struck below its joint, at floor height; a slot that is
// not a target sends its strike to a random floor point near the centre, so six beams fall however
// few targets there are.
void t_lance_strike(int16_t actor, int16_t) {
    impact_data *d = fx_add<impact_data>(fx_t_lance_impact);
    if (!d) return;
    if (t_lance_targets & (1u << actor)) {
        d->point = hit_joint(actor);
        d->point.y = 0;
        d->point.pad = 0;
        d->size = int16_t(fx_world.actor_size(actor));
        d->actor = actor;
    } else {
        d->point = random_floor_point();
        d->size = 1000;
        d->actor = -1;
    }
}

void fx_t_lance_shafts(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 % 3 == 0) {
        // The shaft and its glow share this one point, so it is drawn once, ahead of both. Runs 0,
        // 3 and so on to 30 give eleven shafts.
        const psx_svector at = random_floor_point();
        if (beam_data *b = fx_add<beam_data>(fx_t_lance_shaft)) {
            b->point = at;
            b->angles = {int16_t(t_lance_tilt), 0, 0, 0};
            b->push = -300;
        }
        if (sized_data *h = fx_add<sized_data>(fx_t_lance_heat)) {
            h->point = at;
            h->size = 2048;
        }
    }
    if (s.word1 >= 32) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// The timetable: the lock-on starts at count 18 and the strikes at 90. The lock-on ends on its own
// frame 65, which without pauses is count 83, so the screen is clear before the first beam.
void fx_t_lance_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 18) {
        if (task_slot *l = fx_add_task(fx_t_lance_lockon)) l->word0 = 0;
        play_effect_sound(32, 64, LOCK_SOUND);
    }
    if (s.word1 == 90) {
        // The six enemy slots, targets or not, one every 5 frames.
        for_each_target_timed(ENEMY_SLOTS, 0, 5, t_lance_strike);
        fx_add_task(fx_t_lance_shafts);
        fx_end(s);
        return;
    }
    s.word1++;
}

// Sets the shared values that the later tasks read. A facing of 1024 or more tilts the beams by
// 256, a smaller one by -256; an actor that is not found counts as facing 0 and gets -256.
void begin_fx_t_lance(uint16_t targets, int32_t actor) {
    t_lance_targets = targets;
    targets_centre(targets, &t_lance_centre);
    fx_add_task(fx_t_lance_main);
    const fx_actor *a = fx_actor_of(actor);
    const int32_t facing = a ? a->facing : 0;
    t_lance_tilt = facing + 1024 > 2047 ? 256 : -256;
}

} // namespace

void load_fx_t_lance(void) {
    fx_load_module(&t_lance_handle, "LIMIT/T_LANCE");
}

// The module is loaded first because the tasks look up their rows through its handle. The result
// is 0 in every case.
int32_t start_fx_t_lance(uint16_t targets, int32_t actor) {
    load_fx_t_lance();
    begin_fx_t_lance(targets, actor);
    return 0;
}
