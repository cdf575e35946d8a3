// A per-target timeline starts the prism, the rings and light, the sparks and glow, dims
// and brightens the stage and carries the hit (a timeline that cannot be added strikes its
// target at once). The prism stops shrinking at nothing rather than turn inside out, and
// the shared levels' fades are held within what a fade word shows.
#include "effects/enemy/triangle.h"

#include <cstdint>
#include <initializer_list>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/enemy/placed_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *triangle_handle;
int16_t triangle_prism_level, triangle_ring_level;

namespace {

constexpr int32_t OPEN_SOUND = 255, HIT_SOUND = 149, SPARK_TEXTURE = 3;
// By count, the rings and light end before 58 (38 + 20), just ahead of the first sparks at 59, and
// the glow begun at 60 is still growing when the hit comes at 63.
constexpr int16_t MAIN_FRAMES = 80, RINGS_FRAME = 38, SPARKS_FIRST = 59, SPARKS_LAST = 62,
                  GLOW_FRAME = 60, HIT_FRAME = 63;
constexpr int16_t PRISM_FRAMES = 40, RING_FRAMES = 20, LIGHT_FRAMES = 20, GLOW_FRAMES = 16;
// The prism fades in over counts 0-14, glides in 15-19, spins in place to 24, then spins faster,
// shrinks and sinks. The glide's five frames are the 5 by which fx_triangle_main divides the path,
// so change them together.
constexpr int16_t FADE_IN_LAST = 14, GLIDE_LAST = 19, SPIN_LAST = 24, RAYS = 12;
constexpr int32_t ROW_BODY = 6, ROW_CORNER = 7, ROW_GLOW = 8, ROW_RING = 9, ROW_LIGHT = 20;
const int32_t SPARK_ROWS[5] = {13, 14, 15, 16, 17};
const int32_t RAY_ROWS[2] = {18, 19};
// Twelve directions 340 apart, taken in a scattered order.
const int16_t RAY_ORDER[RAYS] = {2, 8, 5, 0, 3, 10, 1, 4, 6, 11, 7, 9};

void *triangle_cursor;
effect_sprite_draw spark_sprite = FULL_SPRITE;
effect_sprite_draw ray_sprite = FULL_SPRITE;
effect_sprite_draw light_sprite = FULL_SPRITE;
effect_model_draw lightning_model{};
effect_model_draw body_model{};
effect_model_draw corner_model{};
effect_model_draw ring_model{};
effect_model_draw glow_model{};
psx_vector ring_scale = {12288, 8192, 12288};

using main_data = hari_main_data;
// Holds one prism's motion; its brightness is kept apart, in the shared triangle_prism_level.
struct prism_data {
    psx_svector position; // words 2-5
    psx_svector step;     // words 6-9
    int16_t pad;          // word 10
    // Serves as the turn about X and, half a turn further on, as the turn about Y.
    int16_t spin;         // word 11
    int16_t scale;        // word 12
};
struct piece_data {
    psx_svector position; // words 2-5
    psx_svector angles;   // words 6-9: a ray's (0, 0, direction)
    // A ray takes its row from the low bit, a spark from the value modulo 5.
    int16_t kind;         // word 10
};

// Several prisms raise the same level, so the fades worked out from it can leave 0-4096: a level
// of 240 makes 4096 - 32 * 240 = -3584, held at 0.
int16_t held_fade(int32_t fade) {
    return int16_t(fade < 0 ? 0 : fade > 4096 ? 4096 : fade);
}

void fx_triangle_prism(int32_t) {
    task_slot &s = fx_running_slot();
    prism_data &d = fx_own<prism_data>();
    const int16_t f = s.word1;
    // It flickers while it fades in: drawn in even frames only.
    if (f > FADE_IN_LAST || (f & 1) == 0) {
        const int32_t c = triangle_prism_level;
        const psx_svector angles = {d.spin, int16_t(d.spin + 2048), 0, 0};
        psx_matrix r{};
        psx_rot_matrix_yxz(&angles, &r);
        const psx_vector scale = {d.scale, d.scale, d.scale};
        const psx_matrix local = placed_matrix(r, scale, d.position);
        // Level 0 gives the full fade of 4096; a lone prism's fade-in ends at 15 * 8 = 120, which
        // leaves 256.
        const int16_t solid = held_fade(4096 - 32 * c);
        // Rows 0-5 hold six lightning shapes, changed at each count.
        limit_draw_model(&lightning_model, triangle_handle, f % 6, local, held_fade(c),
                         &triangle_cursor);
        limit_draw_model(&body_model, triangle_handle, ROW_BODY, local, solid, &triangle_cursor);
        limit_draw_model(&corner_model, triangle_handle, ROW_CORNER, local, solid,
                         &triangle_cursor);
        // One corner is drawn above in the prism's own attitude; these three are tilted by 1240,
        // about 109 degrees, and set a third of a turn apart (1365 of 4096). Their turn stands on
        // the right of the product, so it is made before the prism's spin and they stay fixed to
        // the body.
        for (int16_t i = 0; i < 3; i++) {
            const psx_svector corner = {1240, int16_t(1365 * i), 0, 0};
            psx_matrix turn{}, both{};
            psx_rot_matrix_yxz(&corner, &turn);
            psx_mul_matrix0(&r, &turn, &both);
            limit_draw_model(&corner_model, triangle_handle, ROW_CORNER,
                             placed_matrix(both, scale, d.position), solid, &triangle_cursor);
        }
    }
    if (fx_paused()) return;
    if (f <= FADE_IN_LAST) {
        triangle_prism_level = int16_t(triangle_prism_level + 8);
    } else if (f <= GLIDE_LAST) {
        // Five steps take y from -600 to -2000, and x and z to the target's, less at most 4 units
        // lost in the division.
        d.position = {int16_t(d.position.x + d.step.x), int16_t(d.position.y + d.step.y),
                      int16_t(d.position.z + d.step.z), 0};
        d.spin = int16_t(d.spin + 128);
    } else if (f <= SPIN_LAST) {
        d.spin = int16_t(d.spin + 128);
    } else {
        // From count 25 the scale drops from 24576 by 2000 a frame: it is 576 at count 37 and 0
        // from 38 on.
        d.spin = int16_t(d.spin + 256);
        // Shrinking stops at nothing: past it the prism would be drawn mirrored.
        d.scale = int16_t(d.scale > 2000 ? d.scale - 2000 : 0);
        d.position.y = int16_t(d.position.y + 80);
        // Fifteen steps of 4 bring a lone prism's level from 120 down to 60, not to 0, which is
        // why each start must clear it.
        triangle_prism_level = int16_t(triangle_prism_level - 4);
    }
    fx_draw_advance(s, PRISM_FRAMES);
}

void fx_triangle_rings(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int16_t f = s.word1;
    // The rings lie at y 0, under the target, whatever the height of its point.
    const psx_svector floor = {d.position.x, 0, d.position.z, 0};
    const int32_t row = ROW_RING + (f & 3);
    const int16_t fade = held_fade(4 * triangle_ring_level);
    // The same model is drawn twice, turning opposite ways; the second is wider, 5 times full size
    // in x and z against 3.
    for (int32_t turn : {64, -64}) {
        const psx_svector angles = {0, int16_t(turn * f), 0, 0};
        psx_matrix r{};
        psx_rot_matrix(&angles, &r);
        ring_scale = turn > 0 ? psx_vector{12288, 8192, 12288} : psx_vector{20480, 8192, 20480};
        limit_draw_model(&ring_model, triangle_handle, row, placed_matrix(r, ring_scale, floor),
                         fade, &triangle_cursor);
    }
    if (fx_paused()) return;
    // Rises to 8 in counts 0-7, holds, then falls seven times in 13-19, so a lone pair leaves 1
    // for the next start to clear.
    if (f <= 7) triangle_ring_level++;
    if (f >= 13) triangle_ring_level--;
    fx_draw_advance(s, RING_FRAMES);
}

void fx_triangle_ray(int32_t) {
    // Rays live in the sequence pool, so the slot and its data must both be asked of that pool,
    // the same one fx_triangle_light adds them to.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const piece_data &d = fx_own<piece_data>(FX_SEQUENCE_POOL);
    // Turned in the screen's plane by its direction.
    blast_facing_matrix(d.position, 12288, d.angles.z);
    fx_sprite_advance(s, limit_draw_sprite(&ray_sprite, triangle_handle, RAY_ROWS[d.kind & 1],
                                           s.word1, &triangle_cursor));
}

void fx_triangle_light(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int16_t f = s.word1;
    // Half a sine wave over the light's life: nothing at count 0, about four times full size at
    // 10, about 2750 at 19.
    effect_matrix_at(&d.position, psx_rsin(102 * f) * 4, 0);
    limit_draw_sprite(&light_sprite, triangle_handle, ROW_LIGHT, f & 1, &triangle_cursor);
    // Leaving here in a pause also keeps one count from throwing its ray again in every held
    // frame.
    if (fx_paused()) return;
    if (f < RAYS) {
        // Twelve steps of 340 make 4080, almost the full turn of 4096; the random part moves a ray
        // up to 100 either way. Count 0 takes entry 2, so its ray points near 680.
        const int16_t direction = int16_t(RAY_ORDER[f] * 340 + host_rand() % 200 - 100);
        const int16_t kind = int16_t(host_rand() & 1);
        if (piece_data *p = fx_add<piece_data>(fx_triangle_ray, FX_SEQUENCE_POOL)) {
            p->position = d.position;
            p->angles = {0, 0, direction, 0};
            p->kind = kind;
        }
    }
    fx_draw_advance(s, LIGHT_FRAMES);
}

void fx_triangle_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int16_t f = s.word1;
    // Facing the screen as the rays, laid flat by a quarter turn about x.
    const psx_svector flat = {-1024, 0, 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&flat, &m);
    // Grows from half size to 11048 at count 15 while the fade climbs to 3840 of 4096 toward
    // black, so it is widest when almost gone.
    const psx_vector scale = {2048 + 600 * f, 2048 + 600 * f, 2048 + 600 * f};
    psx_scale_matrix(&m, &scale);
    effect_matrix_into(&d.position, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_set_far_color(0, 0, 0);
    glow_model.model =
        static_cast<rsd_resource *>(render_object_get_model(ROW_GLOW, triangle_handle));
    glow_model.fade = int16_t(256 * f);
    triangle_cursor = draw_effect_model(&glow_model, nullptr, 12, triangle_cursor);
    fx_draw_advance(s, GLOW_FRAMES);
}

void fx_triangle_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = fx_own<piece_data>();
    const int32_t kind = d.kind % 5;
    effect_matrix_at(&d.position, 8192, 0);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(SPARK_ROWS[kind], triangle_handle));
    // Kind 4 has its frame table in the module but its texture in the common set, and is drawn
    // dimmer than the others.
    spark_sprite.page_batch = kind == 4
                                  ? fx_world.common_texture(SPARK_TEXTURE)
                                  : render_object_get_batch(SPARK_ROWS[kind], triangle_handle);
    // One record serves all the sparks, so whatever differs between kinds is written again before
    // each draw.
    spark_sprite.r = spark_sprite.g = spark_sprite.b = uint8_t(kind == 4 ? 64 : 96);
    spark_sprite.frame = uint16_t(s.word1);
    triangle_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, triangle_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

piece_data *add_piece(task_routine routine, const psx_svector &at, int16_t kind = 0) {
    return add_placed_piece<piece_data>(routine, at, kind);
}

void add_spark(const psx_svector &target, int16_t kind, int32_t spread) {
    add_piece(fx_triangle_spark, blast_scatter(target, spread), kind);
}

void fx_triangle_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = fx_own<main_data>();
    const int16_t f = s.word1;
    if (f == 0)
        if (prism_data *p = fx_add<prism_data>(fx_triangle_prism)) {
            // Each prism starts from this same place on the stage; only its step depends on the
            // target.
            p->position = {0, -600, -1700, 0};
            p->step = {int16_t(d.target.x / 5), -280, int16_t((d.target.z + 1700) / 5), 0};
            p->spin = 0;
            p->scale = 24576;
        }
    if (f == RINGS_FRAME) {
        add_piece(fx_triangle_rings, d.target);
        add_piece(fx_triangle_light, d.target);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 32;
        start_stage_dim(4096, 10);
    }
    // Four frames of three sparks: one of kinds 0-3 at random with spread 300, and two of kind 4
    // with spread 800.
    if (f >= SPARKS_FIRST && f <= SPARKS_LAST) {
        add_spark(d.target, int16_t(host_rand() & 3), 300);
        add_spark(d.target, 4, 800);
        add_spark(d.target, 4, 800);
    }
    if (f == GLOW_FRAME) add_piece(fx_triangle_glow, d.target);
    if (f == HIT_FRAME) {
        queue_hit_event(d.actor);
        fx_actor_sound(HIT_SOUND, d.actor, 0);
    }
    // The stage is brought back in the timeline's last call, at count 79; the line below then ends
    // the slot.
    if (f == MAIN_FRAMES - 1) start_stage_dim(0, 10);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_triangle_launch(int16_t target, int16_t actor) {
    hari_launch(fx_triangle_main, target, actor, 0);
}

int32_t begin_fx_triangle(uint16_t targets, int32_t actor) {
    load_fx_triangle();
    triangle_prism_level = triangle_ring_level = 0;
    // With no targets the module is still loaded and the levels cleared, but no task or sound is
    // started.
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_triangle_launch);
    fx_actor_sound(OPEN_SOUND, actor, 0);
    return 0;
}

} // namespace

void load_fx_triangle(void) {
    fx_load_module(&triangle_handle, "SPECIAL/TRIANGLE");
}

int32_t start_fx_triangle(uint16_t targets, int32_t actor) {
    return begin_fx_triangle(targets, actor);
}
