// rova1's first three blows. Type 1: two ribbons follow the fist while three flashes
// burst in front of it. Type 2: an arc swing ends in a flash, sparks, rays and a burst at
// the target. Type 3: a sweep along the floor, then a flash, debris, sparks and two shock
// rings that grow fast and slow down.
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/rova1.h"
#include "graphics/psxgraph.h"
#include "host/host_rand.h"

namespace {

// Plays three blows, each from the word1 counter of its own main task, which starts flashes,
// trails, rays, sparks and sounds on fixed counts and queues a single hit event. Types 2 and 3
// work out the impact once, keep it in words 2 to 5 and read it back on later counts, so the run
// that stores it must come before the runs that use it. The shock rings of type 3 are tasks that
// grow and fade on counters of their own. This helper moves a point by a separate random amount on
// each axis and keeps its pad.
psx_svector jittered(const psx_svector &p, int32_t n) {
    const int32_t x = fx_rova1_jitter(n), y = fx_rova1_jitter(n), z = fx_rova1_jitter(n);
    return {int16_t(p.x + x), int16_t(p.y + y), int16_t(p.z + z), p.pad};
}

// Reads back what set_impact stored; both must agree on words 2 to 5, which carry the impact from
// one run to the next.
psx_svector impact_of(const int16_t *w) {
    return {w[2], w[3], w[4], w[5]};
}

void set_impact(int16_t *w, const psx_svector &p) {
    w[2] = p.x, w[3] = p.y, w[4] = p.z, w[5] = p.pad;
}

// The fist's flashes of type 1: the last one larger.
void fist_flash(int32_t last) {
    // The flash sits 300 units out along the bone's own axis, so it stays before the fist
    // whichever way the arm points.
    const psx_svector ahead = {0, 0, -300, 0};
    psx_svector fist;
    fx_rova1_bone_point(rova1_actor, 32, &ahead, &fist);
    const psx_svector at = jittered(fist, 50);
    // The last flash gets 5120 to 7038 and the earlier two 3200 to 5758, so it can be smaller than
    // one of them only in the overlap of the two ranges.
    const int32_t scale =
        last ? (host_rand() % 1536 + 4096) * 5120 >> 12 : (host_rand() % 2048 + 2560) * 5120 >> 12;
    fx_rova1_add_flash(0, &at, scale, 2);
    play_effect_sound(32, pan_of_point(&at), 347);
}

// The centre is shared, so it is set before the rays are added. Type 2 calls this on two counts,
// which makes sixteen rays.
void rays_at(const psx_svector &impact) {
    rova1_centre = impact;
    for (int32_t i = 0; i < 8; i++) {
        const int32_t bend_step = host_rand() % 32 + 16;
        const int32_t width = host_rand() % 100 + 400;
        const int32_t length = host_rand() % 200 + 900;
        fx_rova1_add_ray(3, 0, bend_step, width, length, length);
    }
}

void fx_rova1_shock_ring(int32_t);

// Size and growth start equal and the growth loses a quarter per run: 2933 becomes 5866, then
// 8066, then 9716. The size tends toward five times the start, so a start much above 6500 would no
// longer fit its word.
void add_shock_ring(const psx_svector &at, int32_t scale, int32_t life, int32_t fade_start) {
    task_slot *s = fx_add_task(fx_rova1_shock_ring);
    if (!s) return;
    int16_t *w = rova1_words(*s);
    w[2] = at.x, w[3] = at.y, w[4] = at.z;
    w[6] = w[7] = int16_t(scale);
    w[12] = int16_t(life);
    w[13] = int16_t(fade_start);
}

// The band between the outer and inner circles: bright outside, dark inside.
void ring_band(int32_t n, const uint8_t *outer, const uint8_t *inner) {
    float was_out[4], was_in[4], out[4], in[4];
    // The first pair of points is projected before the loop, so each step needs only the next pair
    // and takes its other edge from the step before. A slot must be read before the next
    // projection overwrites it.
    psx_project_slot0(&rova1_ring_outer[0]);
    psx_gte_get_vertex(0, out);
    psx_project_slot0(&rova1_ring_inner[0]);
    psx_gte_get_vertex(0, in);
    const uint8_t rgb[4][3] = {{outer[0], outer[1], outer[2]},
                               {outer[0], outer[1], outer[2]},
                               {inner[0], inner[1], inner[2]},
                               {inner[0], inner[1], inner[2]}};
    for (int32_t i = 1; i <= n; i++) {
        for (int32_t c = 0; c < 4; c++)
            was_out[c] = out[c], was_in[c] = in[c];
        // The last step goes back to point 0, which closes the ring without a seam.
        const int32_t k = i == n ? 0 : i % ROVA1_CIRCLE;
        psx_project_slot0(&rova1_ring_outer[k]);
        psx_gte_get_vertex(0, out);
        psx_project_slot0(&rova1_ring_inner[k]);
        psx_gte_get_vertex(0, in);
        float quad[4][4];
        for (int32_t c = 0; c < 4; c++) {
            // The order is outer, outer, inner, inner, to match the rows of rgb; swapping corners
            // would mix the bright and dark edges.
            quad[0][c] = was_out[c];
            quad[1][c] = out[c];
            quad[2][c] = was_in[c];
            quad[3][c] = in[c];
        }
        fx_rova1_packet(0x3A, 4, quad, rgb);
    }
}

// Draws before it tests for a pause, so a paused ring stays visible at a fixed size. On its last
// count it is drawn once more, then ends.
void fx_rova1_shock_ring(int32_t) {
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const psx_svector at = {w[2], w[3], w[4], 0};
    const psx_matrix *m = effect_matrix_at(&at, w[6], -(w[6] >> 3));
    psx_update_transform();
    const int32_t p = fx_rova1_fade(s.word1, w[13], w[12]);
    static const uint8_t OUTER[3] = {88, 88, 120}, INNER[3] = {2, 2, 40};
    uint8_t outer[3], inner[3];
    psx_set_far_color(0, 0, 0);
    psx_depth_cue(OUTER, p, outer);
    psx_depth_cue(INNER, p, inner);
    // A ring whose centre isn't in front of the camera is skipped, since its points couldn't be
    // projected sensibly.
    if (m->t[2] > 0) ring_band(ROVA1_CIRCLE, outer, inner);
    if (s.word1 >= w[12]) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    w[6] = int16_t(w[6] + w[7]);
    w[7] = int16_t(w[7] - (w[7] >> 2));
    s.word1++;
}

} // namespace

// Nothing is kept between runs but the counter. The hit is queued with the third and largest
// flash, on count 12, and the task goes on to count 20 without starting anything more.
void fx_rova1_main_1(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t *w = rova1_words(s);
    const int32_t c = s.word1;
    if (c == 5 || c == 9 || c == 12) fist_flash(c == 12);
    if (c == 1) fx_rova1_add_trail(fx_rova1_trail, 5, 4);
    if (c == 7) fx_rova1_add_trail(fx_rova1_trail, 7, 6);
    if (c == 5 || c == 12) actor_glint(rova1_actor);
    if (c == 12) queue_hit_event(w[10]);
    if (c >= 20) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_rova1_main_2(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1;
    // This block has to stand before the rays: on count 12 they read the impact that is stored
    // here.
    if (c == 12) {
        psx_svector impact = fx_rova1_hit_joint(w[10]), fist;
        const psx_svector zero = {0, 0, 0, 0};
        // Since y grows downward, a smaller y is higher. An impact at -900 with the bone point at
        // -600 is brought down to -600.
        fx_rova1_bone_point(rova1_actor, 23, &zero, &fist);
        // Never above the fist.
        if (impact.y < fist.y) impact.y = fist.y;
        set_impact(w, impact);
        const psx_svector at = jittered(impact, 50);
        fx_rova1_add_flash(0, &at, (host_rand() % 2048 + 4096) * 5120 >> 12, 1);
        play_effect_sound(33, pan_of_point(&impact), 293, 231);
        fx_rova1_add_sparks(&impact, 50, 140, 3, 20, 8, 5);
    }
    if (c == 12 || c == 13) rays_at(impact_of(w));
    if (c == 14) {
        const psx_svector impact = impact_of(w);
        fx_rova1_add_burst(0, &impact, 4096);
    }
    if (c == 11) fx_rova1_add_trail(fx_rova1_swing_trail, 10, 6);
    if (c == 14) actor_glint(rova1_actor);
    // One count after the flash, and one before the burst.
    if (c == 13) queue_hit_event(w[10]);
    if (c >= 28) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_rova1_main_3(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    int16_t *w = rova1_words(s);
    const int32_t c = s.word1;
    // Uses the impact stored on count 5, although that block stands further down; the two never
    // share a run.
    if (c == 6) {
        const psx_svector impact = impact_of(w);
        const psx_svector at = jittered(impact, 50);
        fx_rova1_add_flash(0, &at, (host_rand() % 2048 + 4352) * 5120 >> 12, 1);
        // Six to nine small flashes are scattered up to 350 round the impact, each at a scale of
        // 2200 to 3299, well below the main flash's 5440 or more.
        const int32_t debris = host_rand() % 4 + 6;
        for (int32_t i = 0; i < debris; i++) {
            const psx_svector bit = jittered(impact, 350);
            fx_rova1_add_flash(1, &bit, (host_rand() % 1280 + 2560) * 3520 >> 12, 1);
        }
        play_effect_sound(32, pan_of_point(&impact), 293);
    }
    if (c == 5) {
        // The offset puts the centre 200 along the bone's y axis, and the impact is then set 320
        // above that centre.
        const psx_svector below = {0, 200, 0, 0};
        fx_rova1_bone_point(rova1_actor, 23, &below, &rova1_centre);
        psx_svector impact = fx_rova1_hit_joint(w[10]);
        // At the sweep's height, whatever the target's hit joint.
        impact.y = int16_t(rova1_centre.y - 320);
        set_impact(w, impact);
        fx_rova1_add_sparks(&impact, 50, 270, 3, 20, 10, 6);
    }
    // The second ring starts two counts later but lives two counts less, at three quarters of the
    // size, so both finish together on about count 15, just before this task ends.
    if (c == 6) add_shock_ring(impact_of(w), 2933, 9, 5);
    if (c == 8) add_shock_ring(impact_of(w), 2200, 7, 3);
    if (c == 0) {
        fx_rova1_add_trail(fx_rova1_sweep_trail, 20, 7);
        // The impact isn't known until count 5, so the sound is placed by the targets in
        // rova1_mask instead.
        play_effect_sound(32, pan_of_targets(uint16_t(rova1_mask)), 231);
    }
    if (c == 6) queue_hit_event(w[10]);
    if (c >= 16) {
        fx_end(s);
        return;
    }
    s.word1++;
}
