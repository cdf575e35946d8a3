// The missile creeps at an eighth of its speed for 20 frames, sinking less each frame,
// then flies at full speed climbing 10 a frame: after its 33 frames (15.5 times its
// per-frame velocity) it is near the target, just before the burst at frame 35. Its
// shape runs through the ten models as it ignites. The sparks are one-pixel dots in the
// console layer's packet buffer.
#include "effects/enemy/yami.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/fx_target.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/missile_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// A timeline task per target adds a missile on its first frame, three hit sprites shortly before
// impact, then a ring of sixteen burst pieces together with the strike. The timeline and the
// missile are not linked: they agree only because both count frames from nearly the same moment,
// so a change to the flight's length or speed must be matched in the timeline's frames. Start and
// target points are taken at launch and never refreshed. The pieces share the draw records, which
// begin_fx_yami sets up before launching, and one draw cursor.
render_object *yami_set;

namespace {

constexpr int32_t OPENING_SOUND = 130, BURST_SOUND = 250, PAN = 64;
// The missile's 33 frames are the 20 of CREEP and 13 at full speed. The hit and burst frames must
// stay below MAIN_LIFE, or the timeline ends before it reaches them and the target is not struck.
constexpr int16_t MAIN_LIFE = 45, HITS_FRAME = 33, BURST_FRAME = 35, MISSILE_LIFE = 33;
constexpr int16_t CREEP = 20, START_SINK = 20;
constexpr int32_t START_JOINT = 9;
constexpr int32_t FLAME_ROW = 10, SMOKE_ROW = 11, BURST_ROW = 12, HIT_ROW = 13;
constexpr int32_t BURSTS = 16;
const psx_vector MISSILE_SCALE = {3072, 3072, 3072};

void *yami_cursor;
effect_model_draw missile_model;
effect_sprite_draw flame_sprite, smoke_sprite, hit_sprite, burst_sprite;

// Words 2-4 position, 6-8 velocity, 10 heading, 13 the sink.
struct missile_data {
    psx_svector position;
    psx_svector velocity;
    int16_t heading;
    int16_t pad[2]; // words 11-12
    int16_t sink;
};
struct piece_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
};

// Row 0 until it ignites at 10, rows 0-8 over frames 10-18, row 9 from 19.
int32_t missile_row(int32_t n) {
    if (n <= 9) return 0;
    return n <= 18 ? n - 10 : 9;
}

void fx_yami_missile(int32_t) {
    task_slot &s = fx_running_slot();
    missile_data &d = slot_data<missile_data>(s);
    const int32_t n = s.word1;
    // The missile is drawn before it is moved, and the exhaust point below uses the same position,
    // so flame and smoke fit the body on screen.
    psx_matrix local = missile_body(d.heading, MISSILE_SCALE, d.position), work{};
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    missile_model.model =
        static_cast<rsd_resource *>(render_object_get_model(missile_row(n), yami_set));
    missile_model.fade = 128;
    yami_cursor = draw_effect_model(&missile_model, nullptr, 12, yami_cursor);
    // The exhaust, 100 behind the missile along its heading.
    const psx_svector e = missile_flame_point(d.position, d.heading);
    effect_matrix_at(&e, 8192, 0);
    const spt_record *flames =
        static_cast<spt_record *>(render_object_get_sprite(FLAME_ROW, yami_set));
    limit_draw_sprite(&flame_sprite, yami_set, FLAME_ROW, fx_safe_mod(n, fx_sprite_frames(flames)),
                      &yami_cursor);
    if (n > CREEP - 1)
        missile_smoke_line(&smoke_sprite, yami_set, SMOKE_ROW, &yami_cursor, e, d.heading,
                           n % 2 == 0 ? 100 : 200);
    // During a pause the missile, flame and smoke are still redrawn in place, while the dots, the
    // movement and the frame count are left out.
    if (fx_paused()) return;
    missile_spark_dots(psx_get_prim_buffer(), e, true);
    if (n < CREEP) {
        // The sink runs from 20 down to 1 here and adds 210 to y in all. For a target 1500 away
        // along x the velocity is 100, and 100 >> 3 is 12, so creeping covers 240; the 13 fast
        // frames add 1300, which makes 1540.
        d.position = {int16_t(d.position.x + (d.velocity.x >> 3)),
                      int16_t(d.position.y + d.sink + (d.velocity.y >> 3)),
                      int16_t(d.position.z + (d.velocity.z >> 3)), 0};
        d.sink = int16_t(d.sink - 1);
    } else {
        d.position = {int16_t(d.position.x + d.velocity.x),
                      int16_t(d.position.y + d.velocity.y - 10),
                      int16_t(d.position.z + d.velocity.z), 0};
    }
    fx_draw_advance(s, MISSILE_LIFE);
}

void fx_yami_hit(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    fx_sprite_advance(s, limit_draw_sprite(&hit_sprite, yami_set, HIT_ROW, s.word1, &yami_cursor));
}

// Drawn only in front of the camera.
void fx_yami_burst(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const psx_matrix *m = effect_matrix_at(&d.position, 16384, 0);
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(BURST_ROW, yami_set));
    // t[2] is the depth from the camera. A piece at or behind it is not drawn but still moves and
    // ages, which is why the table is fetched separately from the draw.
    if (m->t[2] > 0) limit_draw_sprite(&burst_sprite, yami_set, BURST_ROW, s.word1, &yami_cursor);
    if (!fx_paused())
        d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                      int16_t(d.position.z + d.velocity.z), 0};
    fx_sprite_advance(s, table);
}

void fx_yami_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int16_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0)
        if (missile_data *m = fx_add<missile_data>(fx_yami_missile)) {
            *m = {};
            m->position = d.start;
            // The step is a fifteenth of the way, cut toward zero. Velocity and heading are both
            // fixed here, so the missile flies on the same course even if the target moves.
            m->velocity = {int16_t((t.x - d.start.x) / 15), int16_t((t.y - d.start.y) / 15),
                           int16_t((t.z - d.start.z) / 15), 0};
            m->heading = fx_facing_toward(&d.start, &t);
            m->sink = START_SINK;
        }
    if (f == HITS_FRAME)
        for (int32_t i = 0; i < 3; i++)
            if (piece_data *p = fx_add<piece_data>(fx_yami_hit))
                *p = {blast_scatter(t, 500), {0, 0, 0, 0}};
    if (f == BURST_FRAME) {
        for (int32_t i = 0; i < BURSTS; i++) {
            const int32_t r = host_rand() % 4096;
            psx_matrix turn{};
            const psx_svector heading = {0, int16_t(256 * i), 0, 0};
            psx_rot_matrix_yxz(&heading, &turn);
            // Each piece starts as a vector about 60 long at a random angle in the x-y plane,
            // which is then turned about y by 256 * i. As 4096 is a full turn, neighbours are 22.5
            // degrees apart, and the sixteen headings go once round while the random angle varies
            // the climb.
            const psx_svector flat = {int16_t(60 * psx_rcos(r) >> 12),
                                      int16_t(60 * psx_rsin(r) >> 12), 0, 0};
            psx_svector v{};
            psx_apply_matrix_sv(&turn, &flat, &v);
            if (piece_data *p = fx_add<piece_data>(fx_yami_burst)) *p = {t, v};
        }
        queue_hit_event(d.target);
        fx_actor_sound(BURST_SOUND, d.target, PAN);
    }
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_yami_launch(int16_t target, int16_t actor) {
    blast_timeline *d = blast_add_timeline(fx_yami_main, target, actor);
    if (!d) return;
    // Both points must be in place before the timeline's frame 0, where the missile's position,
    // velocity and heading are worked out from them.
    d->start = skill_joint(actor, START_JOINT);
    d->point = skill_joint(target);
}

void begin_fx_yami(uint16_t targets, int32_t actor) {
    // The records are shared and keep what the last draw put in them, so each start sets them
    // afresh.
    missile_model = {nullptr, 0, 0, 128, 0, 0};
    flame_sprite = smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    hit_sprite = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
    burst_sprite = {nullptr, nullptr, 16, 16, 16, 0, 0, nullptr};
    limit_for_each_target(targets, int16_t(actor), 4, fx_yami_launch);
    fx_actor_sound(OPENING_SOUND, actor, PAN);
}

} // namespace

void load_fx_yami(void) {
    fx_load_module(&yami_set, "special/yami");
}

int32_t start_fx_yami(uint16_t targets, int32_t actor) {
    load_fx_yami();
    begin_fx_yami(targets, actor);
    return 0;
}
