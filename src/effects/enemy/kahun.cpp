// Each target's timeline starts its pollen stream, its ray and a haze at frame 0, splashes
// two a frame on the target in frames 33-43 and strikes at 40. The grains are freed at the
// start only: every stream ages and draws the grains it took, so a target served 4 frames
// later no longer clears the one before's; every ray and haze keeps its own level.
#include "effects/enemy/kahun.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/awa2.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

// The loaded module, passed by address to the ray and haze kits because it is filled only when
// load_fx_kahun runs, after those kits are initialised.
render_object *kahun_handle;
int16_t kahun_joint = 8;

namespace {

constexpr int32_t OPEN_SOUND = 105, CENTRE_PAN = 64;
constexpr int16_t SPLASH_FIRST = 33, SPLASH_LAST = 43, HIT_FRAME = 40, MAIN_FRAMES = 50;
constexpr int16_t TAKE_COUNT = 8;
constexpr int32_t ROW_SPLASH = 1, ROW_HAZE = 2;

// Where the ray, splash and haze draws put their packets, set at each start and shared by address.
// The pollen does not use it: every dot is built at the place psx_get_prim_buffer gives.
void *kahun_cursor;
stream_pool kahun_grains;
effect_sprite_draw splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw haze_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw ray_model = {nullptr, 0, 0, 0, 0, 0};
stream_ray_kit kahun_ray_kit = {&kahun_handle, &kahun_cursor, &ray_model};
haze_kit kahun_haze_kit = {&kahun_handle, &kahun_cursor, &haze_sprite, ROW_HAZE, 3840, 6, 12};

struct point_data {
    psx_svector position; // words 2-5
};

// Each grain a one-pixel semi-transparent dot, yellow, placed as a bubble is.
void fx_kahun_draw_pollen(const stream_data &d) {
    const psx_matrix *camera = fx_camera();
    for (const stream_grain &g : kahun_grains.grains) {
        // The pool is shared by the streams of all targets, so without this test each stream would
        // draw the others' grains as well.
        if (g.owner != d.owner) continue;
        const psx_svector at = stream_grain_point(d, g);
        // The camera is loaded again for each grain, so the projection does not depend on which
        // matrix was current before.
        psx_set_rot_matrix(camera);
        psx_set_trans_matrix(camera);
        psx_update_transform();
        int32_t screen = 0, flag = 0;
        psx_rot_trans_pers1(&at, &screen, &flag);
        // Fits a byte up to level 19, which gives 247; level 20 would wrap round to 4.
        const uint8_t level = uint8_t(13 * stream_grain_level(g));
        uint8_t *p = psx_get_prim_buffer();
        psx_prim_packet *dot = reinterpret_cast<psx_prim_packet *>(p);
        // Two words follow the tag: the colour with its code, then the packed screen position.
        dot->tag = 2u << 24;
        dot->r = dot->g = level;
        dot->b = 0;
        dot->code = 0x6a;
        reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
        psx_set_2d_mode(0);
        fx_draw_prim(dot);
    }
}

void fx_kahun_stream(int32_t) {
    task_slot &s = fx_running_slot();
    // Drawn before the step, so a frame shows the grains as the previous step left them.
    fx_kahun_draw_pollen(slot_data<stream_data>(s));
    stream_step(s, &kahun_grains, TAKE_COUNT, 512);
}

void fx_kahun_ray(int32_t) {
    stream_ray_frame(fx_running_slot());
}

void fx_kahun_haze(int32_t) {
    haze_frame(fx_running_slot());
}

void fx_kahun_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    skill_sprite_at(&splash_sprite, kahun_handle, ROW_SPLASH, &d.position, 6144, 0, s.word1,
                    &kahun_cursor);
    fx_sprite_advance(s, splash_sprite.table);
}

void fx_kahun_main(int32_t) {
    // A held timeline leaves before its counter moves, so the launches of frame 0 and the hit
    // still happen once each, however long the hold lasts.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        stream_launch(fx_kahun_stream, fx_kahun_ray, &kahun_ray_kit, &kahun_grains, d.start,
                      d.target);
        haze_add(fx_kahun_haze, &kahun_haze_kit, {0, -100, 2000, 0});
    }
    // Eleven frames of two make up to 22 splashes a target; one that gets no task is skipped.
    if (f >= SPLASH_FIRST && f <= SPLASH_LAST)
        for (int32_t n = 0; n < 2; n++) {
            const psx_svector at = blast_scatter(d.target, 700);
            if (point_data *p = fx_add<point_data>(fx_kahun_splash)) p->position = at;
        }
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_kahun_target(int16_t target, int16_t actor) {
    hari_launch(fx_kahun_main, target, actor, kahun_joint);
}

void start_kahun(uint16_t targets, int32_t actor) {
    kahun_cursor = psx_get_prim_buffer();
    load_fx_kahun();
    stream_pool_clear(&kahun_grains);
    // An empty mask still loads the module and clears the pool, but starts no timeline and no
    // sound.
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_kahun_target);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
}

} // namespace

void haze_add(task_routine routine, haze_kit *kit, const psx_svector &at) {
    if (task_slot *s = fx_add_task(routine)) {
        slot_data<point_data>(*s).position = at;
        // The slot keeps the pointer, not a copy, so the kit must outlive the task. The level is
        // not written here: the ramp in haze_frame counts on word 6 being 0 in a new slot.
        s->pointer[0] = kit;
    }
}

void haze_frame(task_slot &s) {
    const haze_kit &k = *static_cast<const haze_kit *>(s.pointer[0]);
    struct haze_data {
        psx_svector position; // words 2-5
        int16_t level;        // word 6
    };
    haze_data &d = slot_data<haze_data>(s);
    // A point of the viewer's space: no camera in the matrix.
    const psx_matrix m = {{{k.scale, 0, 0}, {0, k.scale, 0}, {0, 0, k.scale}},
                          {d.position.x, d.position.y, d.position.z}};
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // The level peaks at 8, so KAHUN's colour 12 gives at most 96. A kit's colour may go up to 31
    // (248) before the byte wraps.
    const uint8_t grey = uint8_t(k.colour * d.level);
    k.record->r = k.record->g = k.record->b = grey;
    limit_draw_sprite(k.record, *k.set, k.row, 0, k.cursor);
    if (fx_timeline_held()) return;
    d.position.x = int16_t(d.position.x + k.drift);
    d.position.y = int16_t(d.position.y + k.drift);
    // Frames 0-7 raise the level to 8, which holds until frame 38 starts lowering it. Frame 44,
    // the last drawn, still has level 2, a grey of 24 with colour 12.
    if (s.word1 < 8)
        d.level++;
    else if (s.word1 >= 38)
        d.level--;
    fx_draw_advance(s, 45);
}

void load_fx_kahun(void) {
    fx_load_module(&kahun_handle, "SPECIAL/KAHUN");
}

int32_t start_fx_kahun_0(uint16_t targets, int32_t actor) {
    // An earlier start from joint 9 leaves its value behind, so 8 has to be put back here.
    kahun_joint = 8;
    start_kahun(targets, actor);
    return 0;
}

int32_t start_fx_kahun_1(uint16_t targets, int32_t actor) {
    start_kahun(targets, actor);
    kahun_joint = 9;
    return 0;
}
