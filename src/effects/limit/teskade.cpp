/*
 * Waits out forty frames on a timeline task, then sets off a flash and, three frames later, a
 * blast, a shock model and two emitters of fragments and smoke around one point; the targets are
 * struck at frame 65, where the timeline ends. Each piece is a task with its own copy of the
 * centre, so it can run on without the timeline. The smoke also depends on the blast, whose
 * teskade_blast_scale sets the width of its ring. The module has to be loaded before
 * begin_fx_teskade, since the tasks draw from its handle.
 */
#include "effects/limit/teskade.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *teskade_handle;

namespace {

constexpr int32_t ROW_BLAST = 0, ROW_LAYER = 1, ROW_SHOCK = 2, ROW_FRAGMENT = 3, ROW_SMOKE = 4,
                  ROW_FLASH = 5, ROW_HEAT = 6;
constexpr int32_t BLAST_SOUND = 250;
constexpr int16_t FLASH_FRAME = 40, BLAST_FRAME = 43, STRIKE_FRAME = 65;
constexpr int32_t FLASH_RUNS = 10, BLAST_RUNS = 20, FRAGMENT_SETS = 6, FRAGMENTS = 7,
                  FRAGMENT_RUNS = 15, SMOKE_SETS = 15, SMOKES = 4;
// The pose the struck targets take (the scene's pose byte).
constexpr int32_t STRUCK_POSE = 3;

uint32_t teskade_targets;
// Outlives the blast: it stays at its last value, 19 * 512 / 20 = 486, for puffs still being drawn
// afterwards.
int32_t teskade_blast_scale;
void *teskade_cursor;
const psx_vector heat_scale = {16384, 16384, 16384};
psx_matrix teskade_shock_matrix;
effect_model_draw blast_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw layer_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw heat_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw shock_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_model_draw flash_model = {nullptr, 0, 0, 0, 0x20, 0};
effect_sprite_draw fragment_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct centre_data {
    psx_svector centre;
};

struct blast_data {
    psx_svector centre;
    psx_svector angles;
};

struct fragment_data {
    int16_t frame;
    psx_svector point;
    int16_t velocity[3];
    uint8_t tumble[3]; // angles in 16ths of the turn's 4096ths
    int8_t steps[3];
    int16_t scale;
};

struct smoke_data {
    psx_svector centre;
    int16_t direction[3];
    int16_t scale;
};

// A record is shared by every task that draws with it, so the model and the fade are set anew for
// each draw.
void draw_model(effect_model_draw &record, int32_t row, int32_t fade) {
    record.model = render_object_get_model(row, teskade_handle);
    record.fade = int16_t(fade);
    teskade_cursor = draw_effect_model(&record, nullptr, 12, teskade_cursor);
}

spt_record *draw_sprite(effect_sprite_draw &record, int32_t row, int32_t frame, int32_t grey) {
    record.r = record.g = record.b = uint8_t(grey);
    return limit_draw_sprite(&record, teskade_handle, row, frame, &teskade_cursor);
}

psx_matrix diagonal_at(int32_t d, const psx_svector &centre) {
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(d);
    m.t[0] = centre.x, m.t[1] = centre.y, m.t[2] = centre.z;
    return m;
}

void fx_teskade_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const centre_data &d = slot_data<centre_data>(s);
    const int32_t run = s.word1;
    if (run >= FLASH_RUNS) {
        fx_end(s);
        return;
    }
    psx_matrix work;
    // Grows from 0 to 7372 while the fade goes from 0 to 3686 over ten runs: at run 5 the flash is
    // at full size, 4096, and half faded toward the black set as far colour.
    const psx_matrix grown = diagonal_at(run * 8192 / FLASH_RUNS, d.centre);
    fx_local_current(&grown, &work);
    psx_set_far_color(0, 0, 0);
    draw_model(flash_model, ROW_FLASH, run * 4096 / FLASH_RUNS);
    if (!fx_paused()) s.word1++;
}

void fx_teskade_blast(int32_t) {
    task_slot &s = fx_running_slot();
    blast_data &d = slot_data<blast_data>(s);
    const int32_t run = s.word1;
    if (run >= BLAST_RUNS) {
        fx_end(s);
        return;
    }
    // No fade through run 10; then it climbs to 9 * 4096 / 10 = 3686 at run 19, which is nearly
    // black.
    const int32_t fade = run < 10 ? 0 : (run - 10) * 4096 / 10;
    teskade_blast_scale = run * 512 / BLAST_RUNS;
    const psx_vector scale = {teskade_blast_scale, teskade_blast_scale, teskade_blast_scale};
    psx_matrix m{};
    psx_rot_matrix(&d.angles, &m);
    m.t[0] = d.centre.x, m.t[1] = d.centre.y, m.t[2] = d.centre.z;
    // Scaling changes the 3x3 part only, so the centre set just before is kept.
    psx_scale_matrix(&m, &scale);
    psx_matrix work;
    fx_local_current(&m, &work);
    psx_set_far_color(0, 0, 0);
    draw_model(blast_model, ROW_BLAST, fade);
    draw_model(layer_model, ROW_LAYER, fade);
    // The heat shell round it, at the same centre.
    psx_scale_matrix(&work, &heat_scale);
    // Only the turn and scale are loaded again; the offset used by the two draws above still
    // holds, which keeps the shell centred. Its scale is four times the blast's, up to about 1944.
    psx_set_rot_matrix(&work);
    draw_model(heat_model, ROW_HEAT, fade);
    if (fx_paused()) return;
    d.angles.y = int16_t(d.angles.y - 64);
    s.word1++;
}

void fx_teskade_shock(int32_t) {
    task_slot &s = fx_running_slot();
    const centre_data &d = slot_data<centre_data>(s);
    const int32_t run = s.word1;
    if (run >= BLAST_RUNS) {
        fx_end(s);
        return;
    }
    teskade_shock_matrix = diagonal_at(run * 1024 / BLAST_RUNS, d.centre);
    psx_matrix work;
    fx_local_current(&teskade_shock_matrix, &work);
    // Starts half faded, at 2048, and from run 10 goes on to 3891 at run 19. The scale reaches
    // 972, twice the blast's 486.
    draw_model(shock_model, ROW_SHOCK, run < 10 ? 2048 : (run - 10) * 2048 / 10 + 2048);
    if (!fx_paused()) s.word1++;
}

void fx_teskade_fragment(int32_t) {
    task_slot &s = fx_running_slot();
    fragment_data &d = slot_data<fragment_data>(s);
    const int32_t run = s.word1;
    if (run >= FRAGMENT_RUNS) {
        fx_end(s);
        return;
    }
    const psx_svector angles = {int16_t(d.tumble[0] * 16), int16_t(d.tumble[1] * 16),
                                int16_t(d.tumble[2] * 16), 0};
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = d.point.x, m.t[1] = d.point.y, m.t[2] = d.point.z;
    psx_scale_matrix(&m, &scale);
    psx_matrix work;
    fx_local_current(&m, &work);
    // The grey stays at 128 through run 10, then drops to 103, 77, 52 and 26 on runs 11 to 14.
    draw_sprite(fragment_sprite, ROW_FRAGMENT, d.frame,
                run < 10 ? 128 : uint8_t(128 - (run - 10) * 128 / 5));
    if (fx_paused()) return;
    limit_drift(&d.point, d.velocity, 3840, 50);
    // A byte wraps after 256, and 256 * 16 is one whole turn of 4096, so the wrap causes no jump.
    // Steps of -128 to 127 tumble a fragment by up to half a turn a frame.
    for (int32_t i = 0; i < 3; i++)
        d.tumble[i] = uint8_t(d.tumble[i] + d.steps[i]);
    s.word1++;
}

void fx_teskade_fragments(int32_t) {
    // A held timeline stops new sets, while fragments already flying stop only for fx_paused.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector centre = slot_data<centre_data>(s).centre;
    for (int32_t i = 0; i < FRAGMENTS; i++) {
        const int16_t y_angle = int16_t(host_rand() & 0xfff);
        const int16_t z_angle = int16_t(host_rand() % 1536 - 768);
        const int16_t speed = int16_t(-(host_rand() % 500 + 500));
        // Built in a local first, so the same random numbers are used up whether or not a slot is
        // free.
        fragment_data p{};
        for (int8_t &step : p.steps)
            step = int8_t((host_rand() & 0xff) - 128);
        p.scale = int16_t(host_rand() % 4096 + 4096);
        p.frame = int16_t(host_rand() % 3);
        p.point = centre;
        // The upward speed of 500 to 999 is tilted about z by up to 768, about 67 degrees, then
        // swung round y, so the fragments fan out in a wide cone above the centre.
        const psx_svector turn = {0, y_angle, z_angle, 0}, up = {0, speed, 0, 0};
        psx_matrix m{};
        psx_rot_matrix_yxz(&turn, &m);
        psx_svector v;
        psx_apply_matrix_sv(&m, &up, &v);
        p.velocity[0] = v.x, p.velocity[1] = v.y, p.velocity[2] = v.z;
        if (fragment_data *d = fx_add<fragment_data>(fx_teskade_fragment)) *d = p;
    }
    // Seven fragments a run for six runs, so up to 42 in all.
    if (++s.word1 >= FRAGMENT_SETS) fx_end(s);
}

// The ring of smoke widens with the blast.
void fx_teskade_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_data &d = slot_data<smoke_data>(s);
    // Worked out again each frame, so puffs already out move with the blast. A direction reaches
    // 18000: at blast scale 256 the radius is 18000 * 256 / 4096 = 1125, and at 486 it is 2135.
    // The height stays that of the centre.
    const psx_svector point = {
        int16_t(d.centre.x + d.direction[0] * teskade_blast_scale / 4096), d.centre.y,
        int16_t(d.centre.z + d.direction[2] * teskade_blast_scale / 4096), 0};
    effect_matrix_at(&point, d.scale, 0);
    fx_sprite_advance(s, draw_sprite(smoke_sprite, ROW_SMOKE, s.word1, 128));
}

void fx_teskade_smokes(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector centre = slot_data<centre_data>(s).centre;
    for (int32_t i = 0; i < SMOKES; i++) {
        const int32_t a = host_rand() & 0xfff;
        const int16_t scale = int16_t(host_rand() % 2048 + 4096);
        if (smoke_data *d = fx_add<smoke_data>(fx_teskade_smoke))
            *d = {centre,
                  {int16_t(18000 * psx_rsin(a) / 4096), 0, int16_t(18000 * psx_rcos(a) / 4096)},
                  scale};
    }
    if (++s.word1 >= SMOKE_SETS) fx_end(s);
}

// When no slot is free this piece is left out, and the other pieces and the strike go on.
void add_at_centre(task_routine routine, const psx_svector &centre) {
    if (centre_data *d = fx_add<centre_data>(routine)) d->centre = centre;
}

void pose_struck(uint32_t mask) {
    // The ten slots are tried in turn; a target with no actor is passed over.
    for (int32_t a = 0; a < 10; a++)
        if (fx_actor *t = mask >> a & 1 ? fx_actor_of(a) : nullptr) t->anim_speed = STRUCK_POSE;
}

void strike_targets(uint32_t mask) {
    limit_strike_all(uint16_t(mask));
    pose_struck(mask);
}

void fx_teskade_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector centre = slot_data<centre_data>(s).centre;
    switch (s.word1) {
    case FLASH_FRAME:
        screen_flash_in(1);
        limit_sound_at(BLAST_SOUND, &centre);
        add_at_centre(fx_teskade_flash, centre);
        break;
    case FLASH_FRAME + 1:
        screen_flash_out(3);
        break;
    case BLAST_FRAME:
        if (blast_data *b = fx_add<blast_data>(fx_teskade_blast)) *b = {centre, {0, 0, 0, 0}};
        add_at_centre(fx_teskade_shock, centre);
        add_at_centre(fx_teskade_fragments, centre);
        add_at_centre(fx_teskade_smokes, centre);
        break;
    case STRIKE_FRAME:
        strike_targets(teskade_targets);
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

} // namespace

void load_fx_teskade(void) {
    fx_load_module(&teskade_handle, "LIMIT/TESKADE");
}

void begin_fx_teskade(uint16_t targets) {
    teskade_targets = targets;
    psx_svector centre;
    targets_centre(targets, &centre);
    // The targets' own height is dropped: every piece starts from y = -10, wherever they stand.
    centre.y = -10;
    if (centre_data *d = fx_add<centre_data>(fx_teskade_main)) {
        d->centre = centre;
        return;
    }
    // The timeline carries the strike: without it every target is struck now.
    fx_strike_mask_now(uint16_t(targets));
    // The timeline would have set the pose along with the strike, so the direct path sets it too.
    pose_struck(targets);
}

int32_t start_fx_teskade(uint16_t targets, int32_t) {
    load_fx_teskade();
    if (fx_has_targets(targets)) begin_fx_teskade(targets);
    return 0;
}
