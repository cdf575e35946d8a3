// The begin reads the vortex texture's sixteen palette entries and builds their fourteen
// rotations; the vortex writes one into the texture every frame it draws, so the glow
// turns through its rings. The pull shrinks and moves an actor toward the centre by its
// own saved values and restores them at its end.
#include "effects/magic/falim.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *falim_set;
// Kept from the start of the effect because the pull picks its targets from it twenty frames
// later.
uint16_t falim_mask;
psx_svector falim_centre;
uint32_t falim_palettes[FALIM_ROTATIONS][16];
int32_t falim_palettes_built;

namespace {

constexpr int32_t ONE_SOUND = ' ';
constexpr int32_t FALIM_SOUND = 79;
constexpr int32_t CENTRE_PAN = 64;
constexpr int32_t ROW_VORTEX_A = 0, ROW_VORTEX_B = 1, ROW_RING = 2, ROW_CELL = 3;
// Both the life of a cell and the divisor of its velocity: the two must stay equal for a cell to
// arrive as it ends.
constexpr int32_t INFLOW_FRAMES = 27;
constexpr int32_t PULL_FRAMES = 30;

struct falim_point {
    psx_svector position; // 2-5
    int16_t velocity[3];  // 6-8
    int16_t pad;          // 9
    int16_t scale;        // 10
};
// What the actor had before the pull, needed to put it back exactly, along with its step per
// frame.
struct falim_pull {
    int16_t saved[3];    // 2-4: the actor's position
    int16_t pad;         // 5
    int16_t velocity[3]; // 6-8
    int16_t pad2;        // 9
    int16_t scale;       // 10: the actor's saved scale
    int16_t actor;       // 11
};

effect_sprite_draw vortex_a = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw vortex_b = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// Lays the sprites flat on the ground: a quarter turn about x, scaled per frame.
psx_matrix vortex_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}};
// Shared by all the cells; each one writes its grey and its batch before drawing.
effect_cell_draw inflow_cell = {-16, -16, 128, 0, 31, 31, 128, 128, 128, 45, 30856, nullptr};
effect_model_draw ring_model = {nullptr, 0, 0, 0, 0, 0};
// Only x and z are animated. The 4096 in y is a scale of one, so the ring widens without getting
// taller.
psx_vector ring_scale = {0, 4096, 0};
psx_svector falim_spin;
void *falim_cursor;

// The palette of the vortex texture's first row, as the file gave it; null without one.
const uint32_t *vortex_palette(prim_batch *batch) {
    // Each link may be absent, and a palette shorter than sixteen entries is refused because
    // build_rotations reads up to index 15.
    if (!batch || !batch->state || !batch->state->tex) return nullptr;
    const tex_palette *p = batch->state->tex->palette;
    return p && p->source && p->entries >= 16 ? p->source : nullptr;
}

// Rotation j moves each of the fourteen turning colours j places on, wrapping within entries 2 to
// 15. With j = 3, source entry 14 (i = 12) lands at 15 % 14 + 2 = 3.
void build_rotations(void) {
    const uint32_t *source = vortex_palette(render_object_get_batch(ROW_VORTEX_B, falim_set));
    // Set afresh at each start. When it is 0 the vortex still draws but leaves the texture's
    // palette alone.
    falim_palettes_built = source != nullptr;
    if (!source) return;
    for (int32_t j = 0; j < FALIM_ROTATIONS; j++) {
        // Entry 0 is written as zero rather than copied; entry 1 is copied unturned.
        falim_palettes[j][0] = 0;
        falim_palettes[j][1] = source[1];
        for (int32_t i = 0; i < FALIM_ROTATIONS; i++)
            falim_palettes[j][(i + j) % FALIM_ROTATIONS + 2] = source[i + 2];
    }
}

void draw_vortex_sprite(effect_sprite_draw &sprite, int32_t row) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, falim_set));
    sprite.page_batch = render_object_get_batch(row, falim_set);
    sprite.frame = 0;
    falim_cursor = draw_effect_sprite(&sprite, nullptr, 12, falim_cursor);
}

void fx_falim_vortex(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<psx_svector>(s);
    const int32_t t = s.word1;
    if (t >= 70) {
        fx_end(s);
        return;
    }
    // Opens over 20 frames, holds for 40 and closes over 10. Frame 10 gives 4736, frame 65 gives
    // 4736 again and frame 69 gives 948.
    const int32_t k = t < 20 ? 9472 * t / 20 : t < 60 ? 9472 : 9472 - 9472 * (t - 60) / 10;
    // These three elements are the quarter turn about x already multiplied by the scale; the other
    // six stay zero, so no separate rotate or scale call is needed.
    vortex_matrix.m[0][0] = int16_t(k);
    vortex_matrix.m[1][2] = int16_t(-k);
    vortex_matrix.m[2][1] = int16_t(k);
    vortex_matrix.t[0] = centre.x;
    vortex_matrix.t[1] = 0;
    vortex_matrix.t[2] = centre.z;
    psx_matrix out{};
    psx_comp_matrix(fx_camera(), &vortex_matrix, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    draw_vortex_sprite(vortex_b, ROW_VORTEX_B);
    draw_vortex_sprite(vortex_a, ROW_VORTEX_A);
    // One step per frame, so the 70 frames run through the fourteen rotations five times. Only row
    // B's texture is turned; row A keeps its colours.
    if (falim_palettes_built)
        prim_batch_set_palette(0, 16, falim_palettes[t % FALIM_ROTATIONS], 0,
                               render_object_get_batch(ROW_VORTEX_B, falim_set));
    // While paused the vortex goes on being drawn, with its size and its palette step held.
    if (!fx_paused()) s.word1++;
}

void fx_falim_inflow(int32_t) {
    task_slot &s = fx_running_slot();
    falim_point &d = slot_data<falim_point>(s);
    const int32_t t = s.word1;
    if (t >= INFLOW_FRAMES) {
        fx_end(s);
        return;
    }
    // Fades in over the first frames: 0, then 64, then 128 for the rest of the flight.
    inflow_cell.r = inflow_cell.g = inflow_cell.b = uint8_t(t < 2 ? 64 * t : 128);
    // An arch up to 1000 units above the straight path.
    const psx_svector at = {d.position.x,
                            int16_t(d.position.y - (psx_rsin(2048 * t / INFLOW_FRAMES) * 125 >> 9)),
                            d.position.z, 0};
    // The arch belongs to the drawn point alone. d.position stays on the straight path, so the
    // lift does not build up from frame to frame.
    effect_matrix_at(&at, d.scale, 0);
    inflow_cell.batch = render_object_get_batch(ROW_CELL, falim_set);
    falim_cursor = draw_common_sprite(&inflow_cell, nullptr, 12, falim_cursor);
    if (fx_paused()) return;
    s.word1++;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
}

void fx_falim_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const psx_svector &centre = slot_data<psx_svector>(s);
    const int32_t t = s.word1;
    if (t >= 60) {
        fx_end(s);
        return;
    }
    // Widens to three times its size over 20 frames, then holds: frame 10 gives 6144, one and a
    // half times.
    ring_scale.x = ring_scale.z = t < 20 ? 12288 * t / 20 : 12288;
    // Held at 128 for 50 frames, then brought down over the last ten: 64 at frame 55, 13 at frame
    // 59.
    ring_model.fade = int16_t(t < 50 ? 128 : 128 - 128 * (t - 50) / 10);
    // 32 of 4096 a frame; by frame 59 the ring has turned 1888, a little under half a turn.
    falim_spin = {0, int16_t(32 * t), 0, 0};
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&falim_spin, &m);
    psx_scale_matrix(&m, &ring_scale);
    m.t[0] = centre.x;
    m.t[1] = centre.y;
    m.t[2] = centre.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    ring_model.model = render_object_get_model(ROW_RING, falim_set);
    falim_cursor = draw_effect_model(&ring_model, nullptr, 12, falim_cursor);
    if (!fx_paused()) s.word1++;
}

void fx_falim_pull(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const falim_pull &d = slot_data<falim_pull>(s);
    fx_actor &a = fx_actors[d.actor];
    const int32_t t = s.word1;
    // The saved values are put back outright instead of undoing the steps, so rounding in the
    // velocity leaves no drift. The actor is marked done only once it is back in place.
    if (t >= PULL_FRAMES) {
        a.x = d.saved[0];
        a.y = d.saved[1];
        a.z = d.saved[2];
        a.scale = d.scale;
        played_actor_done(d.actor);
        fx_end(s);
        return;
    }
    // Computed from the saved scale each time, not from the current one, so it falls evenly: 4096
    // is 2048 at frame 15 and 137 at frame 29.
    a.scale = d.scale - d.scale * t / PULL_FRAMES;
    a.x = int16_t(a.x + d.velocity[0]);
    a.y = int16_t(a.y + d.velocity[1]);
    a.z = int16_t(a.z + d.velocity[2]);
    s.word1++;
}

// Cells start up to 5000 units from the centre in x and z and up to 4999 above the ground. They
// head for height 0 rather than the centre's own y: from y = -2700 a cell drops 100 a frame. The
// random numbers are drawn before a slot is asked for, so their count does not depend on free
// slots.
void add_inflow(void) {
    const int32_t x = falim_centre.x + host_rand() % 10000 - 5000;
    const int32_t y = -(host_rand() % 5000);
    const int32_t z = falim_centre.z + host_rand() % 10000 - 5000;
    const int16_t scale = int16_t(host_rand() % 3328 + 1280);
    if (falim_point *p = fx_add<falim_point>(fx_falim_inflow))
        *p = {{int16_t(x), int16_t(y), int16_t(z), 0},
              {int16_t((falim_centre.x - x) / INFLOW_FRAMES), int16_t(-y / INFLOW_FRAMES),
               int16_t((falim_centre.z - z) / INFLOW_FRAMES)},
              0,
              scale};
}

void add_at(task_routine routine, const psx_svector &at) {
    if (psx_svector *p = fx_add<psx_svector>(routine)) *p = at;
}

// The targets the pull takes at frame 20.
uint16_t pulled_targets(void) {
    // Evaluated at each call: begin_fx_falim uses it when the timeline could not be added,
    // fx_falim_main at frame 20.
    return falim_mask & result_flag0_mask();
}

void fx_falim_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    // The timeline ends long before what it started: the vortex lasts 70 frames, and the pulls
    // begun at frame 20 take 30, so actors are back before the vortex starts to close at 60.
    if (t >= 30) {
        fx_end(s);
        return;
    }
    if (t == 0) add_at(fx_falim_vortex, falim_centre);
    // Three cells on each of 30 frames, at most 90 in all.
    for (int32_t i = 0; i < 3; i++)
        add_inflow();
    if (t == 2) add_at(fx_falim_ring, {falim_centre.x, 0, falim_centre.z, 0});
    if (t == 20) {
        const uint16_t pulled = pulled_targets();
        for (int32_t actor = 0; actor < FX_ACTORS; actor++)
            if (pulled >> actor & 1) falim_pull_actor(actor, &falim_centre);
    }
    s.word1++;
}

void begin_fx_falim(uint16_t targets) {
    // The mask has to be set before the task is added, since the fallback below reads it through
    // pulled_targets.
    falim_mask = targets;
    targets_centre(targets, &falim_centre);
    build_rotations();
    // Without its timeline nobody is pulled: their part of the action ends now.
    if (!fx_add_task(fx_falim_main))
        for (int32_t actor = 0; actor < FX_ACTORS; actor++)
            if (pulled_targets() >> actor & 1) played_actor_done(actor);
    play_effect_sound(ONE_SOUND, CENTRE_PAN, FALIM_SOUND);
}

} // namespace

// Takes the actor's place and scale now and derives a step of a thirtieth of the way. The division
// drops the remainder: a distance of 1000 gives 33 a frame and stops 10 short, hidden because the
// scale is almost nothing by then.
void falim_pull_actor(int32_t actor, const psx_svector *centre) {
    const fx_actor *a = fx_actor_of(actor);
    falim_pull *p = fx_add<falim_pull>(fx_falim_pull);
    // Without its pull the actor stays where it is, but its part of the action is over
    // all the same: the action must not wait for it.
    if (!p || !a) {
        played_actor_done(actor);
        return;
    }
    *p = {{a->x, a->y, a->z},
          0,
          {int16_t((centre->x - a->x) / PULL_FRAMES), int16_t((centre->y - a->y) / PULL_FRAMES),
           int16_t((centre->z - a->z) / PULL_FRAMES)},
          0,
          int16_t(a->scale),
          int16_t(actor)};
}

void load_fx_falim(void) {
    fx_load_module(&falim_set, "MAGIC/FALIM");
}

int32_t start_fx_falim(uint16_t targets, int32_t) {
    // The module is loaded first because begin_fx_falim reads the vortex texture's palette from
    // it.
    load_fx_falim();
    if (fx_has_targets(targets)) begin_fx_falim(targets);
    return 0;
}
