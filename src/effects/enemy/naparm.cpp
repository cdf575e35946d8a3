// The twins share everything but the projectile: a per-target timeline (which carries the
// hit, so a timeline that cannot be added strikes its target at once), puffs, plumes, the
// ring, the dome with its morph and dust, and the fragments of the blast kit. The dome
// level and the morph step are the twin's, shared by all its domes: each dome writes the
// step of its own frame before its pass, and the level stops at 0 however many domes
// lower it.
#include "effects/enemy/naparm.h"

#include <initializer_list>
#include <utility>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/kona.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/dx_rend.h"
#include "graphics/render.h"
#include "graphics/vertex_op.h"
#include "host/host_rand.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"

namespace {

// CENTRE_PAN goes with both the launch and the impact sounds, so neither is placed to one side.
constexpr int32_t LAUNCH_JOINT_SLOT = 9, CENTRE_PAN = 64;
constexpr int32_t IMPACT_SOUND = 374;
// Level 8 gives the dome's shell and inner rows a fade of 16 * 8 = 128 and the light row 4096 -
// 512 * 8 = 0. MORPH_STEPS equals DOME_FRAMES so that the morph reaches its end on the dome's last
// frame.
constexpr int16_t LEVEL_START = 8, MORPH_STEPS = 30;
constexpr int16_t PUFF_FRAMES = 10, PLUME_FRAMES = 10, RING_FRAMES = 15, DOME_FRAMES = 30;
constexpr int16_t DUST_FRAMES = 22, FRAGMENTS = 20, FRAGMENT_FRAMES = 7;
constexpr int32_t ROW_INNER = 3, ROW_LIGHT = 4;
constexpr int32_t FLAME_SCALE = 8192, DUST_SCALE = 6144, FRAGMENT_SCALE = 8192;
constexpr int16_t FRAGMENT_LIFE = 30;

// Words 2-5 position, 6-9 velocity, 13 the puff's kind.
struct piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t pad[3];
    int16_t kind;
};

void move(psx_svector &p, const psx_svector &v) {
    p.x = int16_t(p.x + v.x);
    p.y = int16_t(p.y + v.y);
    p.z = int16_t(p.z + v.z);
}

// The draws here test the row first: before the set is loaded, or with a row outside it, a piece
// draws nothing but its task still runs its time.
bool has_row(const naparm_module &m, int32_t row) {
    return m.handle && row >= 0 && row < m.handle->row_count;
}

spt_record *sprite(naparm_module &m, effect_sprite_draw &record, int32_t row, int32_t frame,
                   void **cursor) {
    if (!has_row(m, row)) return nullptr;
    return limit_draw_sprite(&record, m.handle, row, frame, cursor);
}

render_group *group_of(const naparm_module &m, int32_t row) {
    if (!has_row(m, row)) return nullptr;
    rsd_resource *model = render_object_get_model(row, m.handle);
    return model ? model->group : nullptr;
}

// The vertex callback has no parameter for the blend, so naparm_morph leaves it here just before
// each pass.
float morph_t;

// Returns null when no task could be added. Callers that ignore this lose one piece and nothing
// else.
piece_data *add_piece(task_routine routine, const psx_svector &at, const psx_svector &velocity,
                      fx_pool pool = FX_EFFECT_POOL) {
    piece_data *p = fx_add<piece_data>(routine, pool);
    if (p) {
        p->position = at;
        p->velocity = velocity;
    }
    return p;
}

} // namespace

void fx_naparm_morph_vertex(int32_t j, host_d3d_lvertex *target, polygon_vector *sources,
                            host_d3d_lvertex *dome) {
    if (!sources) return; // no rest shape to blend from
    const polygon_vector &s = sources[j];
    // The blend starts from the rest position, not from the dome's current vertex, so passes do
    // not accumulate and a factor of 0 restores the shape exactly. With a rest x of 100, a target
    // x of 160 and step 15, the factor is 0.5 and x becomes 130.
    dome[j].x = s.x + (target->x - s.x) * morph_t;
    dome[j].y = s.y + (target->y - s.y) * morph_t;
    dome[j].z = s.z + (target->z - s.z) * morph_t;
}

void naparm_morph(naparm_module &m) {
    render_group *target = group_of(m, NAPARM_ROW_TARGET);
    render_group *dome = group_of(m, NAPARM_ROW_DOME);
    if (!target || !dome) return;
    morph_t = float(m.step) / float(MORPH_STEPS);
    render_group_for_each_vertex_pair(fx_naparm_morph_vertex, target, dome);
}

// `m` is the module being filled in and `self` the lasting one. The kit stores addresses, so they
// must be taken from `self`: `m` may be a local of an initialiser that is gone by the time a
// fragment is drawn.
void naparm_records(naparm_module &m, naparm_module &self, int16_t fragment_row) {
    m.puff = m.flame = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    m.dust = m.smoke = m.puff;
    m.missile = m.ring = m.dome = {nullptr, 0, 0, 0, 0, 0};
    blast_kit &k = m.fragments;
    k.set = &self.handle;
    k.cursor = &self.cursor;
    // The kit's other pieces get row -1, because only its debris is used here.
    k.common_row = k.smoke_row = k.shard_row = k.ring_row = -1;
    k.debris_row = fragment_row;
    k.debris_small = k.debris_large = FRAGMENT_SCALE;
    k.debris_life = FRAGMENT_LIFE;
    k.spark_pool = k.debris_pool = FX_EFFECT_POOL;
}

void naparm_start(naparm_module &m) {
    m.level = LEVEL_START;
    m.step = 0;
    // Step 0 gives the dome its own shape back after a previous use.
    naparm_morph(m);
    blast_kit_reset(&m.fragments);
}

void naparm_add_puff(naparm_module &m, const psx_svector &at, const psx_svector &velocity,
                     int16_t kind) {
    if (piece_data *p = add_piece(m.tasks->puff, at, velocity)) p->kind = kind;
}

void naparm_puff(naparm_module &m) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // A kind outside the tables falls back to 0 for the row and scale. The movement test below
    // reads the same checked value, so such a puff also drifts like kind 0.
    const int32_t kind = d.kind >= 0 && d.kind < m.puff_kinds ? d.kind : 0;
    effect_matrix_at(&d.position, m.puff_scales[kind], 0);
    const spt_record *table = sprite(m, m.puff, m.puff_rows[kind], s.word1, &m.cursor);
    if (!fx_paused() && kind == 0) move(d.position, d.velocity);
    fx_sprite_advance(s, table);
}

// Draws nothing: a puff of kind 1 a frame where it has risen to.
void naparm_plume(naparm_module &m) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    // Up is negative y. A plume starting at -60 with a fall of 10 moves -60, -50 and so on to +30
    // over its ten frames, ending 150 above its start after passing its peak.
    move(d.position, d.velocity);
    d.velocity.y = int16_t(d.velocity.y + m.plume_fall);
    naparm_add_puff(m, d.position, {0, 0, 0, 0}, 1);
    if (++s.word1 >= PLUME_FRAMES) fx_end(s);
}

void naparm_ring(naparm_module &m) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    psx_matrix local{};
    const psx_svector none = {0, 0, 0, 0};
    psx_rot_matrix(&none, &local);
    // The ring starts at scale 0 and grows by 1500 a frame, where 4096 is full size: frame 14
    // draws it at 21000, about five times the model, with a fade of 3584.
    const psx_vector scale = {1500 * n, 1500 * n, 1500 * n};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    if (has_row(m, m.row_ring))
        limit_draw_model(&m.ring, m.handle, m.row_ring, local, int16_t(256 * n), &m.cursor);
    fx_draw_advance(s, RING_FRAMES);
}

void naparm_dust(naparm_module &m) {
    // naparm_dome adds dust to the sequence pool, so the slot must be fetched from that same pool,
    // and the sprite is drawn through effect_cursor_cell instead of the module's cursor.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    effect_matrix_at(&d.position, DUST_SCALE, 0);
    const int32_t grey = 64 - 4 * n;
    // The grey reaches 0 at frame 16. Without the clamp, frame 17 would give -4, which wraps to
    // 252 as a byte and turns the fading dust bright.
    m.dust.r = m.dust.g = m.dust.b = uint8_t(grey > 0 ? grey : 0);
    void *cursor = effect_cursor_cell;
    const spt_record *table = sprite(m, m.dust, m.row_dust, n, &cursor);
    effect_cursor_cell = static_cast<uint8_t *>(cursor);
    fx_sprite_advance(s, table);
}

void naparm_dome(naparm_module &m) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t n = s.word1;
    psx_matrix local{};
    const psx_svector turn = {0, int16_t(32 * n), 0, 0};
    psx_rot_matrix(&turn, &local);
    // Growth starts at full size, 4096, and reaches 15696 on frame 29, a little under four times
    // the model.
    const psx_vector scale = {400 * n + 4096, 400 * n + 4096, 400 * n + 4096};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    // The level is read before this frame lowers it. One dome alone lowers it on frames 23 to 29,
    // so it draws level 8 on frame 23 and 2 on frame 29. As it falls, the light row's fade climbs
    // while the other two rows' falls.
    const int16_t level = m.level;
    for (const auto &[row, fade] : {std::pair<int32_t, int32_t>{NAPARM_ROW_DOME, 16 * level},
                                    {ROW_INNER, 16 * level},
                                    {ROW_LIGHT, 4096 - 512 * level}})
        if (has_row(m, row))
            limit_draw_model(&m.dome, m.handle, row, local, int16_t(fade), &m.cursor);
    if (fx_paused()) return;
    // This frame is already drawn, so the pass prepares the step after it: frame 0 sets step 1 and
    // frame 29 sets step 30, the full second shape.
    m.step = n + 1;
    naparm_morph(m);
    if (n < DUST_FRAMES)
        for (int32_t i = 0; i < 4; i++) {
            // A random angle out of 4096 to the turn places the dust on a circle of radius 80 * n,
            // 800 at frame 10. The sine and cosine carry 12 fraction bits, which the shift
            // removes.
            const int32_t r = host_rand() % 4096;
            const psx_svector at = {int16_t(d.position.x + (psx_rcos(r) * 80 * n >> 12)), -150,
                                    int16_t(d.position.z + (psx_rsin(r) * 80 * n >> 12)), 0};
            add_piece(m.tasks->dust, at, {0, 0, 0, 0}, FX_SEQUENCE_POOL);
        }
    // The view trembles without drifting: 30 frames, up and down in turn.
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + (n % 2 == 0 ? -8 : 8));
    if (n > DUST_FRAMES && m.level > 0) m.level = int16_t(m.level - 1);
    fx_draw_advance(s, DOME_FRAMES);
}

void naparm_launch(naparm_module &m, int16_t target, int16_t actor) {
    stream_timeline(m.tasks->main, target, actor, LAUNCH_JOINT_SLOT);
    if (m.launch_sound) fx_actor_sound(m.launch_sound, actor, CENTRE_PAN);
}

// Word1 rises once per run that is not held, so each equality test below fires once. It takes the
// values 0 to life - 1, so missile_at, impact_at and hit_at must all stay below life, or that
// event never happens.
void naparm_main(naparm_module &m) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t n = s.word1;
    const int32_t dx = d.point.x - d.start.x, dz = d.point.z - d.start.z;
    // Four puffs a frame for ten frames burst from the launch point in random directions at a
    // horizontal speed of 80, rising by up to 79.
    if (n < PUFF_FRAMES)
        for (int32_t i = 0; i < 4; i++) {
            const int32_t r = host_rand() % 4096;
            const int16_t vy = int16_t(-(host_rand() % 80));
            naparm_add_puff(
                m, d.start,
                {int16_t(psx_rcos(r) * 80 >> 12), vy, int16_t(psx_rsin(r) * 80 >> 12), 0}, 0);
        }
    // The angle is taken from dx over dz, so 0 faces +z. Whatever uses the heading must pair sine
    // with x and cosine with z, as the plumes and the streak do.
    const int16_t h = int16_t(psx_ratan2(dx, dz));
    if (n == 5)
        for (const int32_t g : {h - 300, h + 300}) {
            const int16_t vy = int16_t(-(host_rand() % m.plume_spread) - m.plume_rise);
            add_piece(m.tasks->plume, d.start,
                      {int16_t(psx_rsin(g) * 150 >> 12), vy, int16_t(psx_rcos(g) * 150 >> 12), 0});
        }
    if (n == m.missile_at) {
        if (naparm_shot *p = fx_add<naparm_shot>(m.tasks->missile)) {
            p->position = d.start;
            // The divisor is the flight time in frames. Division drops the remainder: a dx of 1005
            // gives 100 a frame and ends 5 short. The rocket takes no account of the height
            // difference and starts upward at 300.
            if (!m.rocket)
                p->velocity = {int16_t(dx / 10), int16_t((d.point.y - d.start.y) / 10),
                               int16_t(dz / 10), 0};
            else
                p->velocity = {int16_t(dx / 20), -300, int16_t(dz / 20), 0};
            p->heading = h;
        }
    }
    if (n == m.impact_at) {
        // The dome and the fragments start at ground height whatever the height of the target
        // point.
        const psx_svector ground = {d.point.x, 0, d.point.z, 0};
        add_piece(m.tasks->dome, ground, {0, 0, 0, 0});
        add_piece(m.tasks->ring, {d.point.x, -300, d.point.z, 0}, {0, 0, 0, 0});
        for (int32_t i = 0; i < FRAGMENTS; i++) {
            psx_svector v{};
            random_point_near(-250, 100, &v);
            blast_debris(&m.fragments, ground, v, int16_t(host_rand() % FRAGMENT_FRAMES));
        }
        if (m.rocket) {
            // The dim begun here is released when this timeline ends, so the two calls must stay
            // under the same condition.
            start_stage_dim(4096, 10);
            stage_colour[0] = 32, stage_colour[1] = 0, stage_colour[2] = 0;
        }
        fx_actor_sound(IMPACT_SOUND, d.target, CENTRE_PAN);
    }
    if (n == m.hit_at) queue_hit_event(d.target);
    if (++s.word1 >= m.life) {
        if (m.rocket) start_stage_dim(0, 10);
        fx_end(s);
    }
}

// ---- NAPARM's own: the straight missile with its streak

namespace {

// A task routine receives only an integer, so these wrappers bind the shared pieces to this twin's
// module.
void fx_naparm_main(int32_t) {
    naparm_main(naparm);
}
void fx_naparm_puff(int32_t) {
    naparm_puff(naparm);
}
void fx_naparm_plume(int32_t) {
    naparm_plume(naparm);
}
void fx_naparm_ring(int32_t) {
    naparm_ring(naparm);
}
void fx_naparm_dome(int32_t) {
    naparm_dome(naparm);
}
void fx_naparm_dust(int32_t) {
    naparm_dust(naparm);
}

constexpr int16_t MISSILE_FRAMES = 10, STREAK_PUFFS = 12;

void fx_naparm_missile(int32_t) {
    naparm_module &m = naparm;
    task_slot &s = fx_running_slot();
    naparm_shot &d = slot_data<naparm_shot>(s);
    const int32_t n = s.word1;
    psx_matrix local{};
    // The model is first turned by a quarter on two axes, then by the heading. The heading must
    // come second to act on the already turned body.
    const psx_svector body = {-1024, -1024, 0, 0};
    psx_rot_matrix(&body, &local);
    psx_rot_matrix_y(d.heading, &local);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    if (has_row(m, m.row_missile))
        limit_draw_model(&m.missile, m.handle, m.row_missile, local, 0, &m.cursor);
    effect_matrix_at(&d.position, FLAME_SCALE, 0);
    sprite(m, m.flame, m.row_flame, n % 3, &m.cursor);
    // The streak reaches back along the flight, flickering in length.
    psx_svector p = d.position;
    // Twelve puffs, each animation frame used twice through `i >> 1`, are spaced 80 or 160 apart,
    // so the last lies 880 or 1760 behind the missile.
    const int32_t length = n % 2 == 0 ? 80 : 160;
    for (int32_t i = 0; i < STREAK_PUFFS; i++) {
        effect_matrix_at(&p, FLAME_SCALE, 0);
        sprite(m, m.smoke, m.row_streak, i >> 1, &m.cursor);
        p.x = int16_t(p.x + (-psx_rsin(d.heading) * length >> 12));
        p.z = int16_t(p.z + (-psx_rcos(d.heading) * length >> 12));
    }
    if (fx_paused()) return;
    move(d.position, d.velocity);
    fx_draw_advance(s, MISSILE_FRAMES);
}

// The initialiser is positional and must keep the field order of naparm_tasks.
const naparm_tasks NAPARM_TASKS = {fx_naparm_main,    fx_naparm_puff, fx_naparm_plume,
                                   fx_naparm_missile, fx_naparm_ring, fx_naparm_dome,
                                   fx_naparm_dust};
const int16_t PUFF_ROWS[2] = {8, 9};
const int32_t PUFF_SCALES[2] = {6144, 8192};

void fx_naparm_launch(int16_t target, int16_t actor) {
    naparm_launch(naparm, target, actor);
}

void begin_fx_naparm(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_naparm_launch);
}

} // namespace

// The frames depend on each other: the missile leaves at 10 and flies MISSILE_FRAMES, so it
// arrives at impact_at, 20. Only the address of `naparm` is used inside the lambda, as the object
// is not yet initialised.
naparm_module naparm = [] {
    naparm_module m{};
    m.tasks = &NAPARM_TASKS;
    m.row_missile = 0, m.row_ring = 6, m.row_flame = 7, m.row_dust = 10, m.row_streak = 11;
    m.puff_rows = PUFF_ROWS, m.puff_scales = PUFF_SCALES, m.puff_kinds = 2;
    m.life = 55, m.missile_at = 10, m.impact_at = 20, m.hit_at = 40;
    m.plume_rise = 50, m.plume_spread = 50, m.plume_fall = 10;
    m.launch_sound = 130;
    naparm_records(m, naparm, 12);
    return m;
}();

void load_fx_naparm(void) {
    fx_load_module(&naparm.handle, "SPECIAL/NAPARM");
}

// Loading comes before the reset because the reset's morph needs the models to restore the dome.
// With no targets the shared state is still reset and no timeline is added.
int32_t start_fx_naparm(uint16_t targets, int32_t actor) {
    load_fx_naparm();
    naparm_start(naparm);
    if (!fx_has_targets(targets)) return 0;
    begin_fx_naparm(targets, actor);
    return 0;
}
