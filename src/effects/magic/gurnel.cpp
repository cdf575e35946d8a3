// Each target gets its own timeline, struck as it starts: the ground model and the spark
// at once, three smoke puffs a frame for eight frames. The model flips its texture's half
// and its second texture on alternate frames as it spins.
#include "effects/magic/gurnel.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays one short ground effect per target through task slots. start_fx_gurnel loads the module
// and hands the mask to for_each_target_timed, whose callback finds the hit joint, starts a
// timeline task, queues the hit and plays the sound. The timeline spawns the model, the spark and
// the smoke as separate tasks, which draw themselves and count their own frames in word1. These
// tasks share the static draw records and the packet cursor, so they refill the changing fields
// before drawing and store the cursor that the draw returns.
render_object *gurnel_set;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t GURNEL_SOUND = 66;
constexpr int32_t ROW_MODEL = 0, ROW_SPARK = 1, ROW_SMOKE = 2;
// Up to three targets start together; more are taken one every 8 frames.
constexpr int32_t TOGETHER = 3;
constexpr int32_t STAGGER = 8;

struct gurnel_main {
    int16_t target;    // 2
    int16_t pad;       // 3
    psx_svector joint; // 4-7
};
// One layout serves model, spark and smoke, so add_point can fill them alike. The smoke reads
// velocity as a speed, the spark reads velocity[0] as an offset, and the model does not read it.
struct gurnel_point {
    int16_t pad[2];       // 2-3
    psx_svector position; // 4-7
    int16_t velocity[3];  // 8-10 (smoke); word 8 is the spark's push
};

effect_model_draw ground_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
psx_svector gurnel_spin;
void *gurnel_cursor;

void draw_sprite(effect_sprite_draw &sprite, int32_t row, int32_t frame, int32_t grey) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, gurnel_set));
    sprite.page_batch = render_object_get_batch(row, gurnel_set);
    sprite.r = sprite.g = sprite.b = uint8_t(grey);
    sprite.frame = uint16_t(frame);
    gurnel_cursor = draw_effect_sprite(&sprite, nullptr, 12, gurnel_cursor);
}

void fx_gurnel_model(int32_t) {
    task_slot &s = fx_running_slot();
    const gurnel_point &d = slot_data<gurnel_point>(s);
    const int32_t t = s.word1;
    // The two low bits of t give a four-frame cycle: scroll 0, 128, 0, 128 against variant 0, 0,
    // 1, 1.
    ground_model.uv_scroll = uint16_t((t & 1) * 128);
    ground_model.texture_variant = int16_t((t & 2) / 2);
    gurnel_spin = {0, int16_t(80 * t & 4095), 0, 0};
    // Full strength through t = 12, then down to 128 - 115 = 13 at t = 21. The 12 and the 10 here
    // add up to the 22 passed to fx_draw_advance, so change them together.
    ground_model.fade = int16_t(t <= 11 ? 128 : 128 - 128 * (t - 12) / 10);
    psx_set_far_color(0, 0, 0);
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&gurnel_spin, &m);
    m.t[0] = d.position.x;
    m.t[1] = d.position.y;
    m.t[2] = d.position.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    ground_model.model = render_object_get_model(ROW_MODEL, gurnel_set);
    gurnel_cursor = draw_effect_model(&ground_model, nullptr, 12, gurnel_cursor);
    fx_draw_advance(s, 22);
}

void fx_gurnel_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const gurnel_point &d = slot_data<gurnel_point>(s);
    const int32_t t = s.word1;
    effect_matrix_at(&d.position, 9472, d.velocity[0]);
    draw_sprite(spark_sprite, ROW_SPARK, t & 3, t <= 11 ? 128 : 128 - 128 * (t - 12) / 5);
    fx_draw_advance(s, 17);
}

void fx_gurnel_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    gurnel_point &d = slot_data<gurnel_point>(s);
    effect_matrix_at(&d.position, 5376, 0);
    draw_sprite(smoke_sprite, ROW_SMOKE, s.word1, 128);
    if (fx_paused()) return;
    // The position moves before the velocity changes, so the first step is level and the next ones
    // climb by 8, 16, 24. The pause test above keeps a held puff in place while it is still drawn.
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    // Up is -y: the puff rises faster and faster.
    d.velocity[1] = int16_t(d.velocity[1] - 8);
    fx_draw_advance(s, 14);
}

// A null slot from fx_add just drops this one sprite or model; the rest of the effect goes on.
void add_point(task_routine routine, const psx_svector &at, int16_t vx, int16_t vy, int16_t vz) {
    if (gurnel_point *p = fx_add<gurnel_point>(routine)) *p = {{0, 0}, at, {vx, vy, vz}};
}

void fx_gurnel_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const gurnel_main &d = slot_data<gurnel_main>(s);
    const int32_t t = s.word1;
    if (t >= 8) {
        fx_end(s);
        return;
    }
    const psx_svector ground = {d.joint.x, 0, d.joint.z, 0};
    if (t == 0) {
        add_point(fx_gurnel_model, ground, 0, 0, 0);
        add_point(fx_gurnel_spark, d.joint, int16_t(-fx_world.actor_size(d.target)), 0, 0);
    }
    for (int32_t i = 0; i < 3; i++) {
        // One angle serves both the start, 250 from the centre, and the drift of 70 a frame, so a
        // puff moves straight away from the middle. 4096 is a full turn and also 1.0 in the sine's
        // result, hence the shifts by 12.
        const int32_t a = host_rand() & 4095;
        const psx_svector at = {int16_t(ground.x + (psx_rsin(a) * 250 >> 12)), 0,
                                int16_t(ground.z + (psx_rcos(a) * 250 >> 12)), 0};
        add_point(fx_gurnel_smoke, at, int16_t(psx_rsin(a) * 70 >> 12), 0,
                  int16_t(psx_rcos(a) * 70 >> 12));
    }
    s.word1++;
}

void fx_gurnel_on_target(int16_t target, int16_t) {
    gurnel_main m{target, 0, {}};
    actor_joint_position(target, fx_world.actor_joint(target, 0), &m.joint);
    if (gurnel_main *d = fx_add<gurnel_main>(fx_gurnel_main)) *d = m;
    queue_hit_event(target);
    const fx_actor *a = fx_actor_of(target);
    const psx_svector at = {a->x, a->y, a->z, 0};
    play_effect_sound(ONE_SOUND, pan_of_point(&at), GURNEL_SOUND);
}

} // namespace

void load_fx_gurnel(void) {
    fx_load_module(&gurnel_set, "MAGIC/GURNEL");
}

int32_t start_fx_gurnel(uint16_t targets, int32_t actor) {
    load_fx_gurnel();
    if (!fx_has_targets(targets)) return 0;
    const int16_t interval = count_targets(targets) <= TOGETHER ? 0 : STAGGER;
    for_each_target_timed(targets, int16_t(actor), interval, fx_gurnel_on_target);
    return 0;
}
