// One timeline for all targets: the stage dims toward dark green, then at frame 5 the
// sound, a blob at the targets' centre that swells through its fifteen key shapes for 30
// frames, big bubbles every two frames and puffs at every target; all struck at 25.
#include "effects/magic/bio4.h"

#include <algorithm>
#include <cmath>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/bio_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *bio4_set;
const psx_svector *bio4_key_shape;

namespace {

constexpr int32_t BIO4_SOUND = 82;
constexpr int32_t ROW_BLOB = 0, ROW_BUBBLE = 1, ROW_PUFF = 2;
constexpr int32_t BUBBLE_FADE = 15;
// The blob is added at 5 and lives 30 frames, so LAST_FRAME 35 is where its life runs out.
constexpr int16_t START_FRAME = 5, HIT_FRAME = 25, LAST_FRAME = 35;
constexpr int16_t BLOB_LIFE = 30;
constexpr int16_t PUFF_FRAMES = 25;
constexpr int32_t DIM_LEVEL = 2048, DIM_FRAMES = 5;
constexpr uint8_t DIM_COLOUR[3] = {0, 80, 0};

// Set by begin_fx_bio4 before the timeline task is added, because that task reads both on later
// frames.
int32_t bio4_mask;
psx_svector bio4_centre;

struct bio4_target_data {
    int16_t target;
};

effect_sprite_draw bubble_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw blob_model = {nullptr, 0, 0, 128, 0, 0};
psx_matrix blob_matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
void *bio4_cursor;

// ---- the blob's key shapes

psx_svector shapes[BIO4_SHAPES][BIO4_VERTICES];
int32_t shapes_built;

int16_t clamp16(double v) {
    return int16_t(std::clamp<long>(std::lround(v), -32768, 32767));
}

// A mound over the ground: width and height grow from shape to shape, and from shape 1 on
// three lobes turn about it and its top rocks.
void build_shapes(void) {
    for (int32_t k = 0; k < BIO4_SHAPES; k++) {
        // grow runs from 0 to 1 over the shapes: shape 7 has half 1262.5 and height 1570, shape 14
        // has 1725 and 1890.
        const double grow = double(k) / (BIO4_SHAPES - 1);
        const double half = (1600.0 + 1850.0 * grow) / 2, height = 1250.0 + 640.0 * grow;
        psx_svector *s = shapes[k];
        s[0] = {0, clamp16(-height * (1.0 + 0.06 * grow * std::sin(-0.7 * k))), 0, 0};
        for (int32_t r = 0; r < BIO4_RINGS; r++)
            for (int32_t j = 0; j < BIO4_SEGMENTS; j++) {
                // r + 1 starts the first ring off the top point, and r 30 lands on a quarter turn,
                // where the cosine takes y to 0 and the sine gives full width.
                const double slope = M_PI / 2 * (r + 1) / BIO4_RINGS;
                const double a = 2.0 * M_PI * j / BIO4_SEGMENTS;
                // Three waves round the ring, up to 10 percent in the last shape; 0.9 * k turns
                // them from shape to shape, and the sine of the slope fades them out toward the
                // top.
                const double lobe = 1.0 + 0.1 * grow * std::sin(3 * a + 0.9 * k) * std::sin(slope);
                const double rock = 1.0 + 0.06 * grow * std::sin(2 * a - 0.7 * k);
                const double across = half * std::sin(slope) * lobe;
                s[1 + r * BIO4_SEGMENTS + j] = {clamp16(across * std::cos(a)),
                                                clamp16(-height * std::cos(slope) * rock),
                                                clamp16(across * std::sin(a)), 0};
            }
        s[BIO4_VERTICES - 1] = {0, 0, 0, 0};
    }
    shapes_built = 1;
}

void patch_blob(int32_t k) {
    // The pointer goes first, since the vertex callback reads it during the patch. A k outside the
    // shapes makes it null and leaves the model's vertices as they are.
    bio4_key_shape = bio4_shape(k);
    bio_patch_model(render_object_get_model(ROW_BLOB, bio4_set), BIO4_VERTICES,
                    fx_bio4_patch_vertex);
}

// ---- tasks

void fx_bio4_bubble(int32_t) {
    bio_bubble_run({&bio4_set, ROW_BUBBLE, &bubble_sprite, &bio4_cursor}, BUBBLE_FADE);
}

void fx_bio4_puff(int32_t) {
    bio_puff_run({&bio4_set, ROW_PUFF, &puff_sprite, &bio4_cursor});
}

void fx_bio4_blob(int32_t) {
    task_slot &s = fx_running_slot();
    const bio_piece_data &d = slot_data<bio_piece_data>(s);
    const int32_t t = s.word1;
    // Flickers on a five-frame cycle within 96 to 255; t 0 gives 96 + (4096 * 159 >> 13) = 175.
    int32_t fade = 96 + ((psx_rsin((t % 5) * 4096 / 5) + 4096) * 159 >> 13);
    // 4.12 scales, width growing faster than height: at t 15 they are 7552 and 6144.
    const int32_t sxz = 2816 + 9472 * t / 30, sy = 2816 + 6656 * t / 30;
    if (t >= BLOB_LIFE) {
        fx_end(s);
        return;
    }
    // Fades out over the last ten frames: the factor is 10/10 at t 20, 5/10 at 25 and 1/10 at 29.
    if (t >= 20) fade = fade * (30 - t) / 10;
    // The key shape goes back in even while paused: another start may have patched over it.
    patch_blob(t % BIO4_SHAPES);
    // The scales sit on the model's own axes, ahead of the camera, so width and height stretch
    // separately; y 0 keeps the base on the ground whatever the centre's height.
    blob_matrix = {{{int16_t(sxz), 0, 0}, {0, int16_t(sy), 0}, {0, 0, int16_t(sxz)}},
                   {d.point.x, 0, d.point.z}};
    psx_matrix work;
    psx_comp_matrix(fx_camera(), &blob_matrix, &work);
    psx_set_rot_matrix(&work);
    psx_set_trans_matrix(&work);
    blob_model.model = render_object_get_model(ROW_BLOB, bio4_set);
    blob_model.fade = int16_t(fade);
    bio4_cursor = draw_effect_model(&blob_model, nullptr, 12, bio4_cursor);
    if (fx_paused()) return;
    s.word1++;
}

void fx_bio4_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio4_target_data &d = slot_data<bio4_target_data>(s);
    if (s.word1 % 2 == 0) {
        psx_svector p;
        // Read afresh for each puff, so the puffs follow a target that moves. Even counts 0 to 24
        // make thirteen.
        actor_joint_position(d.target, fx_world.actor_joint(d.target, 0), &p);
        const int32_t x = p.x + host_rand() % 1000 - 500;
        const int32_t y = p.y + host_rand() % 1000 - 500;
        const int32_t z = p.z + host_rand() % 1000 - 500;
        bio_add_piece(fx_bio4_puff, x, y, z, host_rand() % 4096 + 4096, 0);
    }
    if (++s.word1 >= PUFF_FRAMES) fx_end(s);
}

void fx_bio4_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t == 0) {
        start_stage_dim(DIM_LEVEL, DIM_FRAMES);
        for (int32_t i = 0; i < 3; i++)
            stage_colour[i] = DIM_COLOUR[i];
    }
    if (t == START_FRAME) {
        play_effect_sound(32, pan_of_targets(uint16_t(bio4_mask)), BIO4_SOUND);
        bio_add_piece(fx_bio4_blob, bio4_centre.x, bio4_centre.y, bio4_centre.z, 0, 0);
    }
    // Odd frames 5 to 19 make eight bubbles, up to 2000 units from the centre on x and on z.
    if (t % 2 == 1 && t >= START_FRAME && t <= 19) {
        const int32_t x = bio4_centre.x + host_rand() % 4000 - 2000;
        const int32_t z = bio4_centre.z + host_rand() % 4000 - 2000;
        const int32_t scale = host_rand() % 6912 + 5376;
        bio_add_piece(fx_bio4_bubble, x, 0, z, scale, host_rand() % 50 + 50);
    }
    // Bit a of the mask is actor a; bits past 9 are ignored.
    if (t == START_FRAME)
        for (int16_t a = 0; a < 10; a++)
            if (bio4_mask & (1 << a))
                if (bio4_target_data *d = fx_add<bio4_target_data>(fx_bio4_target)) d->target = a;
    // Hits come from the mask and not from the puff tasks, so a target whose puff task could not
    // be added is still struck.
    if (t == HIT_FRAME)
        for (int16_t a = 0; a < 10; a++)
            if (bio4_mask & (1 << a)) queue_hit_event(a);
    if (t == LAST_FRAME) {
        // Takes the dim level back to 0 over five frames; the timeline must not end before asking
        // for this.
        start_stage_dim(0, DIM_FRAMES);
        fx_end(s);
        return;
    }
    s.word1++;
}

void begin_fx_bio4(uint16_t targets) {
    bio4_mask = targets;
    targets_centre(targets, &bio4_centre);
    fx_add_task(fx_bio4_main);
}

} // namespace

const psx_svector *bio4_shape(int32_t k) {
    if (k < 0 || k >= BIO4_SHAPES) return nullptr;
    if (!shapes_built) build_shapes();
    return shapes[k];
}

void fx_bio4_patch_vertex(int32_t source, polygon_vector *, host_d3d_lvertex *vertex) {
    if (!bio4_key_shape || !vertex || source < 0 || source >= BIO4_VERTICES) return;
    bio_put_vertex(bio4_key_shape[source], vertex);
}

void load_fx_bio4(void) {
    fx_load_module(&bio4_set, "MAGIC/BIO4");
}

int32_t start_fx_bio4_all(uint16_t targets, int32_t actor) {
    (void)actor;
    load_fx_bio4();
    // Shape 0 goes in before the target test, so a start with an empty mask still patches the
    // model.
    patch_blob(0);
    if (!fx_has_targets(targets)) return 0;
    begin_fx_bio4(targets);
    return 0;
}
