// One target at a time: its callback clears both streak tables and its timeline keeps the
// two runners that draw them, ending them when the light has faded. The streaks spiral in
// three steps a frame, each leaving a point in its ring; a cell trail draws its older
// points as glowing cells, a ribbon joins them with gouraud quads brightening toward its
// head and black at its very end.
#include "effects/magic/tornado.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Animates a whirl of light at one target after another. start_fx_tornado schedules
// fx_tornado_on_target, which resets the shared state and adds fx_tornado_main; from frame 4 that
// timeline runs the funnel and the two table runners, feeds in new streaks and queues the hit. The
// tables, centre and fade are single globals, so two targets' timelines must not overlap. While
// fx_paused holds, the streaks and funnel are still drawn but neither move nor age.
render_object *tornado_set;
tornado_particle tornado_wisps[TORNADO_PARTICLES];
tornado_particle tornado_ribbons[TORNADO_PARTICLES];
psx_svector tornado_centre;
int32_t tornado_fade;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t TORNADO_SOUND = 78;
constexpr int32_t ROW_FUNNEL_A = 0, ROW_FUNNEL_B = 1, ROW_CELL = 2;
constexpr int32_t STRIKE = 34;
constexpr int32_t LIFE = 50;

struct tornado_main {
    int16_t target; // 2
};
// The funnel carries its own copy of the centre, whereas the streaks read tornado_centre at each
// step.
struct tornado_funnel {
    int16_t pad[2];     // 2-3
    psx_svector centre; // 4-7
};

// Advanced by the funnel and not reset between targets, so a new funnel starts at the angle the
// last one left.
psx_svector tornado_spin;
task_slot *wisp_runner;
task_slot *ribbon_runner;
effect_cell_draw trail_cell = {-24, -24, 0, 0, 47, 47, 128, 128, 128, 44, 30728, nullptr};
effect_model_draw funnel_model = {nullptr, 0, 0, 0, 0, 0};
void *tornado_cursor;

// Takes the first free entry, or returns null when the table is full. The ring keeps its old
// points; the draw routines limit themselves by age so that those are not shown.
tornado_particle *alloc(tornado_particle *table) {
    for (int32_t i = 0; i < TORNADO_PARTICLES; i++)
        if (table[i].state == -1) {
            table[i].state = 0;
            table[i].age = 0;
            table[i].ring_index = 0;
            return &table[i];
        }
    return nullptr;
}

void start_particle(tornado_particle *table) {
    // Both random numbers are drawn before a slot is sought, so a full table uses up as many of
    // them as a free one.
    const int16_t radius = int16_t(host_rand() % 1000 + 5000);
    const int16_t angle = int16_t(host_rand() & 4095);
    if (tornado_particle *p = alloc(table)) {
        p->radius = radius;
        p->height = 0;
        p->angle = angle;
    }
}

// The ring entry n points before the newest one's successor.
int32_t ring_from(const tornado_particle &p, int32_t n) {
    // The second + 8 is needed because % keeps the sign: with ring_index 2 and n 5, -3 % 8 is -3,
    // which becomes entry 5.
    return ((p.ring_index - n) % 8 + 8) % 8;
}

void fx_tornado_wisp(tornado_particle &p) {
    if (!fx_paused()) tornado_move(&p);
    // Three points are written a frame, so a streak of age n already has at least n fresh ones.
    // Nothing shows until age 2, since the loop below draws n - 1 cells.
    const int32_t n = std::min<int32_t>(p.age, 5);
    trail_cell.batch = render_object_get_batch(ROW_CELL, tornado_set);
    int32_t at = ring_from(p, n);
    for (int32_t i = 1; i < n; i++, at = (at + 1) % 8) {
        const psx_matrix *m = effect_matrix_at(&p.ring[at], 4096, 0);
        // Points behind the camera or far beyond the stage draw nothing.
        if (m->t[2] <= 0 || m->t[2] >= 30000) continue;
        // Brightness climbs toward the newer points: at full fade i = 1 gives 25 and i = 4 gives
        // 102; with tornado_fade at 2048 the latter drops to 51.
        trail_cell.r = trail_cell.g = trail_cell.b = uint8_t((128 * i / 5) * tornado_fade >> 12);
        tornado_cursor = draw_common_sprite(&trail_cell, nullptr, 12, tornado_cursor);
    }
    if (fx_paused()) return;
    if (++p.age > LIFE) p.state = -1;
}

void fx_tornado_ribbon(tornado_particle &p) {
    if (!fx_paused()) tornado_move(&p);
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    // With n = 8, ring_from returns ring_index itself, the oldest entry, and the loop joins the
    // eight points with seven quads.
    const int32_t n = std::min<int32_t>(p.age, 8);
    int32_t at = ring_from(p, n);
    int32_t g = 0;
    for (int32_t i = 1; i < n; i++, at = (at + 1) % 8) {
        const psx_svector &a = p.ring[at], &b = p.ring[(at + 1) % 8];
        // Each ring point becomes a vertical edge 50 units tall, so a quad spans from the edge at
        // a to the edge at b.
        const psx_svector c[4] = {{a.x, int16_t(a.y - 25), a.z, 0},
                                  {a.x, int16_t(a.y + 25), a.z, 0},
                                  {b.x, int16_t(b.y - 25), b.z, 0},
                                  {b.x, int16_t(b.y + 25), b.z, 0}};
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers4(&c[0], &c[1], &c[2], &c[3], &screen, &flag);
        // At full fade the edges of a full ribbon run 0, 16, 32 and so on to 96, and the last quad
        // falls from 96 to 0. Carrying h over into g makes neighbouring quads meet in the same
        // grey.
        const int32_t h = i == n - 1 ? 0 : g + (tornado_fade * 16 >> 12);
        uint8_t *q = static_cast<uint8_t *>(tornado_cursor);
        for (int32_t k = 0; k < 36; k++)
            q[k] = 0;
        // The top byte of the tag is the packet length in words: 8 words after the 4-byte tag make
        // the 36 bytes cleared above.
        put_le32(q, 0x08000000);
        for (int32_t v = 0; v < 4; v++) {
            const uint8_t grey = uint8_t(v < 2 ? g : h);
            q[4 + 8 * v] = q[5 + 8 * v] = q[6 + 8 * v] = grey;
        }
        // 0x3a is the PSX code for a semi-transparent gouraud quad. It shares a word with the
        // first corner's colour, which fills only bytes 4 to 6.
        q[7] = 0x3a;
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(q));
        g = h;
    }
    if (fx_paused()) return;
    if (++p.age > LIFE) p.state = -1;
}

void run_table(tornado_particle *table, void (*step)(tornado_particle &)) {
    for (int32_t i = 0; i < TORNADO_PARTICLES; i++)
        if (table[i].state != -1) step(table[i]);
}

void fx_tornado_wisps(int32_t) {
    run_table(tornado_wisps, fx_tornado_wisp);
}

void fx_tornado_ribbons(int32_t) {
    run_table(tornado_ribbons, fx_tornado_ribbon);
}

// For 15 frames the funnel widens from nothing at full height while brightening to 128; for the
// next 30 it swells evenly from 5376 toward 9472 (4096 is unit scale) while fading out. At t = 44,
// the last drawn frame, fade is 5 and the scale 9335.
void fx_tornado_funnel(int32_t) {
    task_slot &s = fx_running_slot();
    const tornado_funnel &d = slot_data<tornado_funnel>(s);
    const int32_t t = s.word1;
    if (t >= 45) {
        fx_end(s);
        return;
    }
    psx_vector scale{};
    if (t < 15) {
        funnel_model.fade = int16_t(128 * t / 15);
        scale = {5376 * t / 15, 5376, 5376 * t / 15};
    } else {
        funnel_model.fade = int16_t(128 - 128 * (t - 15) / 30);
        const int32_t k = 5376 + 4096 * (t - 15) / 30;
        scale = {k, k, k};
    }
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&tornado_spin, &m);
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.centre.x;
    m.t[1] = 0;
    m.t[2] = d.centre.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    for (int32_t row : {ROW_FUNNEL_A, ROW_FUNNEL_B}) {
        psx_set_rot_matrix(&out);
        psx_set_trans_matrix(&out);
        funnel_model.model = render_object_get_model(row, tornado_set);
        tornado_cursor = draw_effect_model(&funnel_model, nullptr, 12, tornado_cursor);
    }
    if (fx_paused()) return;
    // 128 is a thirty-second of a turn. Wrapping in 16 bits does no harm, as 65536 is sixteen
    // whole turns of 4096.
    tornado_spin.y = int16_t(tornado_spin.y + 128);
    s.word1++;
}

task_slot *add_runner(task_routine routine) {
    task_slot *s = fx_add_task(routine);
    if (s) s->word0 = 0;
    return s;
}

// The clock advances only on frames that are not held, so each equality test on t fires once.
// Frame 4 starts the runners before the first streaks are added.
void fx_tornado_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const tornado_main &d = slot_data<tornado_main>(s);
    const int32_t t = s.word1;
    if (t == 0) {
        start_stage_dim(1024, 4);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    }
    if (t == 4) {
        wisp_runner = add_runner(fx_tornado_wisps);
        ribbon_runner = add_runner(fx_tornado_ribbons);
        if (tornado_funnel *f = fx_add<tornado_funnel>(fx_tornado_funnel))
            *f = {{0, 0}, tornado_centre};
    }
    // Frames 4, 9, 14, 19, 24 and 29 give six ribbons, and the next line gives thirty wisps, one a
    // frame; both fit easily in the 100 entries.
    if (t >= 4 && t <= 29 && (t - 4) % 5 == 0) start_particle(tornado_ribbons);
    if (t >= 4 && t <= 33) start_particle(tornado_wisps);
    if (t == STRIKE) queue_hit_event(d.target);
    // Falls from 4096 at frame 34 to 274 at frame 48. It does not reach zero; the runners are
    // ended on the next frame instead.
    if (t >= STRIKE && t <= 48) tornado_fade = 4096 - 4096 * (t - STRIKE) / 15;
    if (t == 49) {
        // Streaks still in use stay marked in the tables after this; the next target's callback
        // frees them. A runner is null here if no task could be added for it.
        for (task_slot *runner : {wisp_runner, ribbon_runner})
            if (runner) fx_end(*runner);
        wisp_runner = ribbon_runner = nullptr;
        fx_end(s);
        return;
    }
    s.word1++;
}

// All shared state is set before the timeline is added. The fade must go back to 4096 because the
// previous target left it nearly dark.
void fx_tornado_on_target(int16_t target, int16_t) {
    for (int32_t i = 0; i < TORNADO_PARTICLES; i++)
        tornado_wisps[i].state = tornado_ribbons[i].state = -1;
    actor_joint_position(target, fx_world.actor_joint(target, 0), &tornado_centre);
    tornado_centre.y = 0;
    tornado_fade = 4096;
    if (tornado_main *m = fx_add<tornado_main>(fx_tornado_main)) m->target = target;
    play_effect_sound(ONE_SOUND, pan_of_point(&tornado_centre), TORNADO_SOUND);
}

} // namespace

// The turn rate grows as the radius shrinks: 151552 / 5000 is 30 a step, 151552 / 400 is 378. The
// climb grows likewise, from 3 to 150 a step.
void tornado_move(tornado_particle *p) {
    for (int32_t step = 0; step < 3; step++) {
        p->angle = int16_t(p->angle + 151552 / p->radius);
        p->height = int16_t(p->height - 15000 / (p->radius - 300));
        // Low down the streak closes in; high up it opens out again by 10 a step.
        const int32_t k = (p->height >> 3) > -110 ? p->height >> 4 : -110;
        // At height 0 the radius loses 100 a step; at -872 k is -55 and it loses 45; from -880
        // upward k is -110 and it gains 10. The floor of 400 also keeps the divisor radius - 300
        // at 100 or more on the next step.
        p->radius = int16_t(std::max(p->radius - (k + 100), 400));
        const psx_svector angles = {0, p->angle, 0, 0};
        psx_matrix turn{};
        psx_rot_matrix_yxz(&angles, &turn);
        const psx_svector out = {p->radius, p->height, 0, 0};
        psx_svector at{};
        psx_apply_matrix_sv(&turn, &out, &at);
        p->ring[p->ring_index] = {int16_t(at.x + tornado_centre.x), p->height,
                                  int16_t(at.z + tornado_centre.z), 0};
        p->ring_index = int16_t((p->ring_index + 1) % 8);
    }
}

void load_fx_tornado(void) {
    fx_load_module(&tornado_set, "MAGIC/TORNADO");
}

int32_t start_fx_tornado(uint16_t targets, int32_t actor) {
    load_fx_tornado();
    tornado_cursor = psx_get_prim_buffer();
    if (!fx_has_targets(targets)) return 0;
    // The spacing of 90 frames leaves room for the 50-frame timeline, so one target's streaks are
    // finished before the next callback clears the tables.
    for_each_target_timed(targets, int16_t(actor), 90, fx_tornado_on_target);
    return 0;
}
