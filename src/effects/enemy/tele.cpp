// The sweep runs from the targets' centre + 3550 down to centre - 4094 in x, 546 a frame;
// a target whose hit joint lies within 599 of the sweep's x is struck in that frame, in
// actor order, once. The targets it never comes near (spread over more than about 8300
// units) would never be struck: the sweep strikes them as it ends. The impact's sparks
// are the blast kit's twelve-shard burst, its smoke the kit's smoke; the fragments bounce
// and their spin starts at 0.
#include "effects/enemy/tele.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/gas.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "dbg/dbg.h"
#include "sound/sound.h"

// Sweeps a beam along x across the targets and strikes them as it passes. The main timeline
// darkens the stage and adds one sweeper, which moves a ground point, adds beams, debris and dust,
// and starts an impact for a target that comes within reach. The impact draws its own pieces and
// queues the hit later. tele_mask ties the steps together: a bit stays set until its target has
// been handed to an impact or struck directly, so no target is struck twice. The mask, attacker
// point and draw records hold one run's state and are set anew at each start.
render_object *tele_set;
int16_t tele_mask;

namespace {

constexpr int32_t SWEEP_SOUND = 371, STRIKE_SOUND = 374, CENTRE_PAN = 64;
// The main timeline's 45 frames equal the sweep's 15 plus an impact's 30, so the stage stays dark
// while the last impact plays.
constexpr int16_t MAIN_LIFE = 45, SWEEP_LIFE = 15, BEAM_LIFE = 4, IMPACT_LIFE = 30, RING_LIFE = 30;
constexpr int16_t HIT_FRAME = 20, DUST_FIRST = 19, SMOKE_LAST = 5;
// The reach is wider than the step: neighbouring windows of 599 either side overlap at 546 a
// frame, so a target inside the span cannot fall between two steps.
constexpr int16_t SWEEP_START = 4096, SWEEP_STEP = -546, REACH = 600;
constexpr int32_t ATTACKER_JOINT = 9;
constexpr int32_t RING_ROW = 0, ORB_ROW = 1, BEAM_ROW = 2, GLOW_ROW = 3;
constexpr int32_t BEAM_LENGTH = 2600;
constexpr int16_t SWEEP_DUST = 5;

void *tele_cursor;
psx_svector attacker_point;
const int16_t DUST_ROWS[] = {5, 6, 7, 8, 9, 10};
const int32_t DUST_SCALES[] = {8192, 8192, 8192, 8192, 8192, 8192};
ground_sprites dust_kit = {&tele_set, DUST_ROWS, DUST_SCALES, 6, 10, 1, {}};
// The ground debris kit with the blasts' smoke and shard burst and shorter-lived pieces.
blast_kit tele_kit = [] {
    // This runs during static initialisation, when tele_set is still null. The kit is therefore
    // given the addresses of the handle and the cursor, not their values.
    blast_kit kit = ground_debris_kit(&tele_set, &tele_cursor, 4, FX_SEQUENCE_POOL);
    kit.smoke_row = 12;
    kit.shard_row = 11;
    kit.debris_life = 15;
    kit.burst_num = 160;
    kit.burst_den = 4096;
    return kit;
}();
effect_sprite_draw glow_sprite;
effect_model_draw orb_model, beam_model, ring_model;
const psx_svector BEAM_TURN = {-1024, 0, 0, 0};
const psx_svector RING_ANGLES = {0, 0, 0, 0}; // the rings do not turn
psx_vector beam_scale, ring_scale;

// Words 2-4 the targets' centre, 15 the acting actor.
struct main_data {
    psx_svector centre; // words 2-5
    int16_t pad[9];     // words 6-14
    int16_t actor;      // word 15
};
struct sweeper_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
};
struct beam_data {
    int16_t pad[4];    // words 2-5
    psx_svector point; // words 6-9: the swept point
};
struct impact_data {
    int16_t pad[4];  // words 2-5
    psx_svector hit; // words 6-9: the target's hit joint
    int16_t pad2[4]; // words 10-13
    int16_t target;  // word 14
};
struct ring_data {
    psx_svector position; // words 2-5
};

void draw_model(effect_model_draw &record, int32_t row, int16_t fade) {
    psx_set_far_color(0, 0, 0);
    record.model = static_cast<rsd_resource *>(render_object_get_model(row, tele_set));
    record.fade = fade;
    tele_cursor = draw_effect_model(&record, nullptr, 12, tele_cursor);
}

// The beam model stretched from the attacker point to the swept point.
void fx_tele_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &b = slot_data<beam_data>(s);
    const psx_svector d = {int16_t(b.point.x - attacker_point.x),
                           int16_t(b.point.y - attacker_point.y),
                           int16_t(b.point.z - attacker_point.z), 0};
    // Three squared 16-bit differences can exceed 32 bits, so the sum is made in 64 bits and
    // capped before the 32-bit square root. The root is then at most 46340, and multiplying it by
    // 4096 below still fits.
    const int64_t square = int64_t(d.x) * d.x + int64_t(d.y) * d.y + int64_t(d.z) * d.z;
    const int32_t length = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    // The length goes into y alone, with 4096 as 1.0: a distance of 2600 leaves the model at its
    // own size, and 3900 gives 6144, or 1.5 times.
    beam_scale = {4096, length * 4096 / BEAM_LENGTH, 4096};
    ground_look_current(d, BEAM_TURN, beam_scale, attacker_point);
    draw_model(beam_model, BEAM_ROW, int16_t(1024 * s.word1));
    fx_draw_advance(s, BEAM_LIFE);
}

// Widening from 2.0 to nearly 4.0 while it fades.
void fx_tele_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const ring_data &d = slot_data<ring_data>(s);
    const int32_t n = s.word1;
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&RING_ANGLES, &local);
    // 34 * n reaches 986 at the last frame, just short of the quarter circle at 1024. The sine
    // therefore keeps rising to the end, while the cosine used for the fade falls from 128 to
    // about 7.
    const int32_t a = 8192 + (psx_rsin(34 * n) * 8192 >> 12);
    ring_scale = {a, 8192, a};
    psx_scale_matrix(&local, &ring_scale);
    local.t[0] = d.position.x;
    local.t[1] = d.position.y;
    local.t[2] = d.position.z;
    fx_local_current(&local, &work);
    draw_model(ring_model, RING_ROW, int16_t(psx_rcos(34 * n) >> 5));
    fx_draw_advance(s, RING_LIFE);
}

void fx_tele_impact(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const impact_data &d = slot_data<impact_data>(s);
    const int16_t f = s.word1;
    const psx_svector &h = d.hit;
    if (f == 0) blast_burst(&tele_kit, {h.x, 0, h.z, 0});
    if (f == 0 || f == 4 || f == 8) {
        // The size callback may be absent; a size of 0 then puts all three rings on the hit
        // point's x and z.
        const int32_t size = fx_world.actor_size ? fx_world.actor_size(d.target) : 0;
        // f / 4 is 0, 1 or 2, giving angles 0, 1365 and 2730: thirds of the 4096-unit circle, so
        // the rings stand evenly spaced around the target.
        const int32_t a = 1365 * (f / 4);
        if (ring_data *r = fx_add<ring_data>(fx_tele_ring))
            r->position = {int16_t(h.x + (psx_rsin(a) * size >> 12)), 0,
                           int16_t(h.z + (psx_rcos(a) * size >> 12)), 0};
    }
    if (f <= SMOKE_LAST)
        for (int32_t i = 0; i < 2; i++) {
            const int16_t x = int16_t(h.x + host_rand() % 1600 - 800);
            const int16_t y = int16_t(-(host_rand() % 500));
            const int16_t z = int16_t(h.z + host_rand() % 1600 - 800);
            blast_smoke(&tele_kit, {x, y, z, 0});
        }
    if (f >= DUST_FIRST)
        for (int32_t i = 0; i < 2; i++) {
            const int16_t x = int16_t(h.x + host_rand() % 1200 - 600);
            const int16_t y = int16_t(h.y - host_rand() % 500 - 200);
            const int16_t z = int16_t(h.z + host_rand() % 1200 - 600);
            // The first sprite takes kind 2 or 3 and the second 0 or 1, so the two added in one
            // frame always differ.
            const int16_t kind = int16_t(host_rand() % 2 + (i == 0 ? 2 : 0));
            ground_sprite(&dust_kit, {x, y, z, 0}, kind);
        }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= IMPACT_LIFE) fx_end(s);
}

void strike(int32_t actor, const psx_svector &hit) {
    // The bit is cleared before the add is tried. Whichever way the strike goes, neither a later
    // sweep frame nor the closing loop finds this target again.
    tele_mask = int16_t(tele_mask & ~(1 << actor));
    impact_data *d = fx_add<impact_data>(fx_tele_impact);
    if (!d) {
        limit_strike_now(actor);
        return;
    }
    d->hit = hit;
    d->target = int16_t(actor);
}

void fx_tele_sweeper(int32_t) {
    task_slot &s = fx_running_slot();
    sweeper_data &d = slot_data<sweeper_data>(s);
    const int32_t n = s.word1;
    effect_matrix_at(&attacker_point, 12288, 0);
    glow_sprite.table = static_cast<spt_record *>(render_object_get_sprite(GLOW_ROW, tele_set));
    limit_draw_sprite(&glow_sprite, tele_set, GLOW_ROW,
                      fx_safe_mod(n, fx_sprite_frames(glow_sprite.table)), &tele_cursor);
    effect_matrix_at(&attacker_point, 4096, 0);
    draw_model(orb_model, ORB_ROW, 128);
    // The glow and orb above are drawn even while paused. Everything below moves the sweep, uses
    // random numbers or adds tasks, so it must wait.
    if (fx_paused()) return;
    // The beam takes the point before it moves, while debris, dust and the reach test use it
    // afterwards. In the first frame the beam aims at centre + 4096 and the dust rises around
    // centre + 3550.
    if (beam_data *b = fx_add<beam_data>(fx_tele_beam))
        b->point = {d.position.x, 0, d.position.z, 0};
    d.position.x = int16_t(d.position.x + d.velocity.x);
    const psx_svector ground = {d.position.x, 0, d.position.z, 0};
    if (n % 2 == 0) {
        const int32_t e = host_rand() % 4096;
        const int16_t vy = int16_t(-(host_rand() % 200) - 100);
        const psx_svector v = {int16_t(psx_rcos(e) * 100 >> 12), vy,
                               int16_t(psx_rsin(e) * 100 >> 12), 0};
        blast_debris(&tele_kit, ground, v, int16_t(host_rand() % 16 + 4));
    }
    const int16_t dx = int16_t(ground.x + host_rand() % 200 - 100);
    const int16_t dz = int16_t(ground.z + host_rand() % 200 - 100);
    ground_sprite(&dust_kit, {dx, 0, dz, 0}, SWEEP_DUST);
    for (int32_t i = 0; i < 10; i++) {
        if (!(tele_mask >> i & 1)) continue;
        // The joint is read anew each frame, so a target that moves during the sweep is tested
        // where it stands now.
        const psx_svector hit = skill_joint(i);
        const int32_t gap = hit.x - d.position.x;
        if (gap <= -REACH || gap >= REACH) continue;
        strike(i, hit);
        SoundAccessSection(SOUND_PLAY_CH + 1, CENTRE_PAN, STRIKE_SOUND, 0, 0, 0);
    }
    if (++s.word1 < SWEEP_LIFE) return;
    fx_end(s);
    // Outside the swept span: struck all the same, or their damage would never show.
    for (int32_t i = 0; i < 10; i++)
        if (tele_mask >> i & 1) {
            debug_printf("TELE: ACTOR %d OUT OF THE SWEEP, STRUCK AT ITS END \n", int(i));
            // These targets get no impact, so their hit is queued here directly. The loop uses
            // just the mask and no slot data, as the task has already been ended.
            tele_mask = int16_t(tele_mask & ~(1 << i));
            queue_hit_event(int16_t(i));
        }
}

void fx_tele_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    if (s.word1 == 0) {
        sweeper_data *w = fx_add<sweeper_data>(fx_tele_sweeper);
        if (w) {
            *w = {{int16_t(d.centre.x + SWEEP_START), 0, d.centre.z, 0}, {SWEEP_STEP, 0, 0, 0}};
        } else {
            // Without a sweeper nothing would work through the mask, so all targets are struck now
            // and the mask is emptied.
            limit_strike_all(uint16_t(tele_mask));
            tele_mask = 0;
        }
        SoundAccessSection(SOUND_PLAY_CH, CENTRE_PAN, SWEEP_SOUND, 0, 0, 0);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(3072, 10);
    }
    if (++s.word1 >= MAIN_LIFE) {
        fx_end(s);
        start_stage_dim(0, 10);
    }
}

void begin_fx_tele(uint16_t targets, int32_t actor) {
    // Ten bits match the loops over actors 0 to 9; a higher bit would stay set without a loop ever
    // reaching it.
    tele_mask = int16_t(targets & 0x3FF);
    blast_kit_reset(&tele_kit);
    dust_kit.record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    glow_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    orb_model = beam_model = ring_model = {nullptr, 0, 0, 0, 0, 0};
    main_data *d = fx_add<main_data>(fx_tele_main);
    if (!d) {
        limit_strike_all(uint16_t(tele_mask));
        tele_mask = 0;
        return;
    }
    targets_centre(targets, &d->centre);
    d->actor = int16_t(actor);
    // Taken once at the start: the glow, the orb and the beams' origin stay at this point even if
    // the attacker moves afterwards.
    attacker_point = skill_joint(actor, ATTACKER_JOINT);
}

} // namespace

void load_fx_tele(void) {
    fx_load_module(&tele_set, "SPECIAL/TELE");
}

int32_t start_fx_tele(uint16_t targets, int32_t actor) {
    load_fx_tele();
    begin_fx_tele(targets, actor);
    return 0;
}
