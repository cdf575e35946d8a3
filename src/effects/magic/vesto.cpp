// The missiles of enemy skill 10. The launcher waits while the record it would use next
// still flies; a volley visits every target once in a fresh order.
#include "effects/magic/vesto.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"

// The spark and head rows are looked up in this object, so load_fx_vesto has to fill it before a
// missile is drawn.
render_object *vesto_handle;
vesto_target vesto_targets[VESTO_MAX_TARGETS];
int32_t vesto_target_count;
missile vesto_missiles[VESTO_MISSILES];

const missile_kind VESTO_KIND = {10, 170, 11, 603, 16,           14,           12,
                                 12, 0,   6,  8,   {12, 12, 12}, {96, 96, 96}, nullptr};

namespace {

constexpr int32_t VESTO_SOUND = 130, IMPACT_SOUND = 250;
constexpr int32_t ROW_SPARK = 0, ROW_HEAD = 1;
constexpr int32_t MISSILE_LIFE = 55;
constexpr int32_t HIT_TIMER = 15, LAUNCHER_END = 20;
constexpr int32_t PACKET_BUFFER_SIZE = 73728;

enum launcher_phase : int32_t { LAUNCHING = 0, NEW_ORDER = 1, ALL_LAUNCHED = 2 };

missile_point vesto_trails[VESTO_MISSILES][VESTO_TRAIL];
// Holds indexes into vesto_targets, not actor numbers; entries from vesto_target_count on are not
// used.
int32_t vesto_order[VESTO_MAX_TARGETS];
int32_t vesto_order_at;
int32_t vesto_phase;
int32_t vesto_hit_timer;
psx_svector vesto_launch_point; // the caster's hit joint, its size in the fourth word
int16_t vesto_launch_speed;
int16_t vesto_head_scale;
int32_t vesto_actor;
// The module's two packet buffers by frame parity; its packets are drawn at once from the
// one of the frame.
alignas(4) uint8_t vesto_buffers[2][PACKET_BUFFER_SIZE];
uint8_t *vesto_cursor;
// Index of the buffer task in effect_tasks.slot, or -1 when there is none to end.
int32_t vesto_buffer_slot = -1;

effect_model_draw head_model = {nullptr, 128, 0, 0, 0, 0};
void *vesto_draw_cursor;
tube_work vesto_tube;

struct launcher_data {
    int16_t spare[8];
    int16_t next; // word 10: the next missile record
};
struct missile_data {
    // Index into vesto_missiles. The task sets that record to MISSILE_FREE before it ends, or the
    // launcher would wait on it forever.
    int16_t record;
    int16_t sound; // its arrival plays the impact sound
};

int16_t at_most(int32_t v, int32_t cap) {
    return int16_t(v < cap ? v : cap);
}

psx_svector hit_joint(int32_t actor) {
    psx_svector p = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &p);
    return p;
}

// Picks the buffer by the low bit of the frame's index. Once the live count is down to one it ends
// its own task, which would otherwise keep the pool from emptying, and forgets the slot so that it
// is not ended twice.
void fx_vesto_buffers(int32_t) {
    vesto_cursor = vesto_buffers[fx_draw_buffer_index() & 1];
    if (effect_tasks.live <= 1 && vesto_buffer_slot >= 0) {
        fx_end(effect_tasks.slot[vesto_buffer_slot]);
        vesto_buffer_slot = -1;
    }
}

void fx_vesto_spark(int32_t) {
    missile_spark_frame(vesto_handle, ROW_SPARK, 12);
}

// The head model a quarter of the last segment ahead of the newest point.
void draw_head(tube_work &w) {
    // A copy, so the tube keeps its own section. length2 is a square: 40000 gives a length of 200
    // and a step of 50 along the direction, whose unit is 4096.
    psx_matrix m = w.section;
    const int32_t quarter = psx_sqrt(w.length2) / 4;
    m.t[0] += (quarter * w.direction.x) >> 12;
    m.t[1] += (quarter * w.direction.y) >> 12;
    m.t[2] += (quarter * w.direction.z) >> 12;
    const psx_vector k = {vesto_head_scale, vesto_head_scale, vesto_head_scale};
    // Scaled before the camera is composed in, so the head changes size but not place.
    psx_scale_matrix(&m, &k);
    psx_comp_matrix(fx_camera(), &m, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    head_model.model = render_object_get_model(ROW_HEAD, vesto_handle);
    vesto_draw_cursor = draw_effect_model(&head_model, nullptr, 12, vesto_draw_cursor);
}

void fx_vesto_missile(int32_t) {
    task_slot &s = fx_running_slot();
    missile_data &d = slot_data<missile_data>(s);
    missile &m = vesto_missiles[d.record];
    if (m.state == MISSILE_DONE) {
        m.state = MISSILE_FREE;
        fx_end(s);
        return;
    }
    const int32_t paused = fx_paused();
    if (!paused) {
        // Read before the step, which may move the state on; the spark belongs to the run that
        // begins in MISSILE_ARRIVED.
        const bool impact = m.state == MISSILE_ARRIVED;
        missile_step(&m, &VESTO_KIND, s.word1, vesto_launch_speed);
        if (impact) {
            if (missile_spark *p = fx_add<missile_spark>(fx_vesto_spark)) {
                p->position = m.target;
                // A radius of 300 gives 4096; the largest, 1266, gives 17285, which still fits 16
                // bits.
                p->scale = int16_t(m.radius * 4096 / 300);
            }
            if (d.sound) play_effect_sound(32, pan_of_point(&m.target), IMPACT_SOUND);
        }
    }
    // Each missile starts again at the same cursor and overwrites the packets of the one before.
    // This works only because they are drawn at once.
    vesto_tube.packet = vesto_cursor;
    const int32_t n = missile_draw_trail(&m, &VESTO_KIND, &vesto_tube);
    if (n > 0 && m.state < MISSILE_ARRIVED) draw_head(vesto_tube);
    // The time limit: word1 counts unpaused frames, so a record still in flight at 55 is drawn
    // once more and then freed for the launcher.
    if (s.word1 >= MISSILE_LIFE) {
        m.state = MISSILE_FREE;
        fx_end(s);
        return;
    }
    if (!paused) s.word1++;
}

void new_order(void) {
    const int32_t count = vesto_target_count;
    for (int32_t i = 0; i < count; i++)
        vesto_order[i] = i;
    if (count == 2) {
        const int32_t r = fx_rand_mod(2);
        vesto_order[0] = r;
        vesto_order[1] = 1 - r;
    } else if (count >= 3) {
        // Swaps each place with a random one from itself onward. With three targets the first draw
        // is among 3 and the second among 2; the last place is left with what remains.
        for (int32_t i = 0; count - i > 1; i++) {
            const int32_t j = i + fx_rand_mod(count - i);
            const int32_t t = vesto_order[i];
            vesto_order[i] = vesto_order[j];
            vesto_order[j] = t;
        }
    }
    vesto_order_at = 0;
    vesto_phase = LAUNCHING;
}

// Launches at most one missile a frame. Both early returns come before anything is changed, so the
// same record and target are tried again on the next frame.
void launch(launcher_data &l) {
    missile &m = vesto_missiles[l.next];
    if (m.state != MISSILE_FREE) return; // still flying: wait for it
    missile_data *d = fx_add<missile_data>(fx_vesto_missile);
    if (!d) return;
    vesto_target &t = vesto_targets[vesto_order[vesto_order_at]];
    t.launched++;
    d->record = l.next;
    d->sound = t.launched == 1 || t.launched == 4;
    missile_launch(&m, &vesto_launch_point, &t.point, t.radius);
    l.next = int16_t((l.next + 1) % VESTO_MISSILES);
    if (++vesto_order_at < vesto_target_count) return;
    vesto_phase = NEW_ORDER;
    // Looked at only when a volley is complete. One target short of its eight calls for another
    // whole volley, which keeps the counts equal.
    for (int32_t i = 0; i < vesto_target_count; i++)
        if (vesto_targets[i].launched < VESTO_PER_TARGET) return;
    vesto_phase = ALL_LAUNCHED;
}

// A new order and its first launch share a frame, and so do the last launch and the first tick of
// the hit timer. With one target and no waiting, launches fall on frames 0 to 7, the hit on 22 and
// the end on 26. A held timeline stops all of it.
void fx_vesto_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    launcher_data &l = slot_data<launcher_data>(s);
    if (vesto_phase == NEW_ORDER) new_order();
    if (vesto_phase == LAUNCHING) launch(l);
    if (vesto_phase == ALL_LAUNCHED) {
        if (vesto_hit_timer == HIT_TIMER)
            for (int32_t i = 0; i < vesto_target_count; i++)
                queue_hit_event(int16_t(vesto_targets[i].actor));
        if (++vesto_hit_timer >= LAUNCHER_END) fx_end(s);
    }
}

// Runs once, then hands over to the launcher. Positions and sizes are measured here and not again,
// so the missiles aim at where the joints were at this moment.
void fx_vesto_setup(int32_t) {
    fx_end(fx_running_slot());
    for (int32_t i = 0; i < vesto_target_count; i++) {
        vesto_target &t = vesto_targets[i];
        t.point = hit_joint(t.actor);
        // A size of 400 gives a radius of 540; from 1126 up the cap holds.
        t.radius = at_most(fx_world.actor_size(t.actor) + 140, 1266);
        t.launched = 0;
    }
    if (launcher_data *l = fx_add<launcher_data>(fx_vesto_main)) l->next = 0;
    const int32_t size = fx_world.actor_size(vesto_actor);
    vesto_launch_point = hit_joint(vesto_actor);
    vesto_launch_point.pad = int16_t(size);
    vesto_launch_speed = at_most(size + 500, 1900);
}

void begin_fx_vesto(uint16_t targets, int32_t actor) {
    task_slot *buffers = fx_add_task(fx_vesto_buffers);
    vesto_buffer_slot = buffers ? int32_t(buffers - effect_tasks.slot) : -1;
    for (int32_t i = 0; i < VESTO_MISSILES; i++)
        missile_clear(&vesto_missiles[i], vesto_trails[i], VESTO_TRAIL);
    vesto_target_count = 0;
    // Packs the set bits into a list in rising actor order: a mask of 0x18 gives actors 3 and 4.
    for (int32_t a = 0; a < VESTO_MAX_TARGETS; a++)
        if (targets & (1 << a)) vesto_targets[vesto_target_count++].actor = a;
    vesto_actor = actor;
    vesto_hit_timer = 0;
    vesto_head_scale = 1024;
    // Starting here makes the launcher fill vesto_order before its first launch reads it.
    vesto_phase = NEW_ORDER;
    fx_add_task(fx_vesto_setup);
    fx_opening_sound(targets, VESTO_SOUND);
}

} // namespace

void load_fx_vesto(void) {
    fx_load_module(&vesto_handle, "blue/vesto");
}

int32_t start_fx_vesto(uint16_t targets, int32_t actor) {
    load_fx_vesto();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_vesto(targets, actor);
    return 0;
}
