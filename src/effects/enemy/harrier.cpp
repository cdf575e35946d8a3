// A per-target timeline pushes its launch point 200 units toward the target once, fires
// three missiles a frame for fifteen frames along that target's own aim, sets off the
// sparks and debris and carries the hit (a timeline that cannot be added strikes its
// target at once).
#include "effects/enemy/harrier.h"

#include <cstdint>
#include <initializer_list>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/aim_volley.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Fires a volley of missiles from the attacker at each target, with crackling sparks during the
// volley and flying debris after the hit. The per-target timeline keeps its points in HARI's slot
// layout and leaves aiming and firing to the shared volley helpers, which call back into this code
// to add each shot. Missiles, muzzle flashes and sparks are separate tasks with one common slot
// layout. A missile or flash stores its target's index and looks up that target's aim matrix each
// time it draws, so the matrix must stay valid as long as such shots live.
render_object *harrier_handle;
// One matrix a target, because the timelines of several targets overlap and a single shared aim
// would swing earlier shots round to the newest target.
psx_matrix harrier_aim[10];

namespace {

constexpr int32_t LAUNCH_SOUND = 101, CENTRE_PAN = 64, LAUNCH_JOINT = 6, SPARK_TEXTURE = 3;
// The stages follow one another: shots on frames 0-14, sparks on 5-14, the hit on 15 and debris on
// 16-18. MAIN_FRAMES must stay above these or the later stages are cut off.
constexpr int16_t MAIN_FRAMES = 40, VOLLEY_LAST = 14, CRACKLE_FIRST = 5, HIT_FRAME = 15,
                  DEBRIS_FIRST = 16, DEBRIS_LAST = 18;
constexpr int16_t MISSILE_FRAMES = 8, MUZZLE_FRAMES = 20;
constexpr int32_t ROW_NOSE = 0, ROW_TAIL = 1, ROW_MUZZLE = 5;
// Indexed by spark kind, like SPARK_ROWS: 0 is the moving debris at 3.0 scale, 1 and 2 are the
// still sparks at 2.0 and 1.0.
const int32_t SPARK_SCALES[3] = {12288, 8192, 4096};
const int32_t SPARK_ROWS[3] = {2, 3, 4};
const psx_svector MUZZLE_ANGLES = {0, -1024, 0, 0};
const psx_svector MISSILE_ANGLES = {-1024, 0, 0, 0};

void *harrier_cursor;
effect_sprite_draw muzzle_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw missile_model = {nullptr, 0, 0, 0, 0, 0};

using main_data = hari_main_data;
struct shot_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[3];       // words 10-12
    int16_t kind;         // word 13: a spark's
    int16_t target;       // word 14: whose aim a missile or muzzle follows
};

// An index outside 0-9 reads entry 0, so the lookup stays inside the array.
const psx_matrix &aim_of(int32_t target) {
    return harrier_aim[target >= 0 && target < 10 ? target : 0];
}

void fx_harrier_missile(int32_t) {
    task_slot &s = fx_running_slot();
    shot_data &d = fx_own<shot_data>();
    // Nose and tail are drawn with this same matrix, which keeps the two models joined.
    const psx_matrix local = volley_along_aim(aim_of(d.target), MISSILE_ANGLES, 1024, d.position);
    limit_draw_model(&missile_model, harrier_handle, ROW_NOSE, local, 0, &harrier_cursor);
    limit_draw_model(&missile_model, harrier_handle, ROW_TAIL, local, 0, &harrier_cursor);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    fx_draw_advance(s, MISSILE_FRAMES);
}

void fx_harrier_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    const shot_data &d = fx_own<shot_data>();
    const auto *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_MUZZLE, harrier_handle));
    // A missing table is not drawn and lends no frame count.
    if (table) {
        psx_matrix m{};
        const psx_matrix local =
            volley_along_aim(aim_of(d.target), MUZZLE_ANGLES, 6144, d.position);
        // The sprite is drawn under the current matrix, so the camera and local transforms must be
        // combined and set before the draw.
        psx_comp_matrix(fx_camera(), &local, &m);
        psx_set_rot_matrix(&m);
        psx_set_trans_matrix(&m);
        // The flash lives a fixed 20 frames, so its animation repeats when the table is shorter:
        // with 6 frames, count 8 shows frame 2.
        limit_draw_sprite(&muzzle_sprite, harrier_handle, ROW_MUZZLE,
                          fx_safe_mod(s.word1, fx_sprite_frames(table)), &harrier_cursor);
    }
    // Runs with or without a table, so a flash that cannot be drawn still ages and gives its slot
    // back.
    fx_draw_advance(s, MUZZLE_FRAMES);
}

void fx_harrier_spark(int32_t) {
    task_slot &s = fx_running_slot();
    shot_data &d = fx_own<shot_data>();
    const int32_t kind = d.kind % 3;
    effect_matrix_at(&d.position, SPARK_SCALES[kind], 0);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(SPARK_ROWS[kind], harrier_handle));
    // Kind 2 takes its texture from the common set while its table still comes from this module.
    // The record is shared by the three kinds, so table and texture are both set again before each
    // draw.
    spark_sprite.page_batch = kind == 2 ? fx_world.common_texture(SPARK_TEXTURE)
                                        : render_object_get_batch(SPARK_ROWS[kind], harrier_handle);
    spark_sprite.frame = uint16_t(s.word1);
    harrier_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, harrier_cursor);
    if (fx_paused()) return;
    // Kinds 1 and 2 stay where they were scattered. Debris keeps a constant velocity, with no fall
    // added.
    if (kind == 0)
        d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                      int16_t(d.position.z + d.velocity.z), 0};
    fx_sprite_advance(s, spark_sprite.table);
}

shot_data *add_shot(task_routine routine, const psx_svector &at, const psx_svector &velocity,
                    int16_t kind, int16_t target) {
    shot_data *p = fx_add<shot_data>(routine);
    if (p) {
        p->position = at;
        p->velocity = velocity;
        p->kind = kind;
        p->target = target;
    }
    return p;
}

// Matches the signature volley_frame calls, which has no kind; missiles and flashes do not read
// it, so 0 is passed.
void add_volley_shot(task_routine routine, const psx_svector &at, const psx_svector &velocity,
                     int16_t target) {
    add_shot(routine, at, velocity, 0, target);
}

void fx_harrier_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = fx_own<main_data>();
    // d.actor holds the target, as in HARI's slot. The remainder keeps the index below 10 but not
    // above -1, so the target must not be negative.
    psx_matrix &aim = harrier_aim[d.actor % 10];
    const int16_t f = s.word1;
    volley_frame(aim, d, f, 200, VOLLEY_LAST, fx_harrier_muzzle, fx_harrier_missile,
                 add_volley_shot);
    // Two sparks a frame over ten frames, twenty in all when the pool has room. They scatter
    // around the target point stored at launch.
    if (f >= CRACKLE_FIRST && f <= VOLLEY_LAST)
        for (int16_t kind : {1, 2})
            add_shot(fx_harrier_spark, blast_scatter(d.target, 400), {}, kind, d.actor);
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (f >= DEBRIS_FIRST && f <= DEBRIS_LAST)
        for (int32_t i = 0; i < 2; i++) {
            const psx_svector at = blast_scatter(d.target, 400);
            // A random direction on the ground plane at about 50 units a frame: m = 512 gives 2896
            // * 50 >> 12 = 35 on both x and z. The rise lies between 0 and -99, so debris goes
            // level or upward.
            const int32_t m = host_rand() & 4095;
            const int16_t rise = int16_t(-(host_rand() % 100));
            add_shot(fx_harrier_spark, at,
                     {int16_t(psx_rcos(m) * 50 >> 12), rise, int16_t(psx_rsin(m) * 50 >> 12), 0}, 0,
                     d.actor);
        }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_harrier_launch(int16_t target, int16_t actor) {
    volley_launch(fx_harrier_main, harrier_aim, target, actor, LAUNCH_JOINT);
}

int32_t begin_fx_harrier(uint16_t targets, int32_t actor) {
    load_fx_harrier();
    // Leaves before the launch sound when there is nobody to fire at; the module has been loaded
    // by then.
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_harrier_launch);
    fx_actor_sound(LAUNCH_SOUND, actor, CENTRE_PAN);
    return 0;
}

} // namespace

void load_fx_harrier(void) {
    fx_load_module(&harrier_handle, "SPECIAL/HARRIER");
}

int32_t start_fx_harrier(uint16_t targets, int32_t actor) {
    return begin_fx_harrier(targets, actor);
}
