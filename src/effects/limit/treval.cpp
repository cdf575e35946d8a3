// The timeline lives 170 runs: missiles at the runs of 60-89 and 102-131 not divisible by
// three, a result shown every third run of 69-95 and 111-137, the beam, flash, fires and
// strike at run 140. A result whose damage-list entry is past the list's end (255) names
// no actor and is not shown.
#include "effects/limit/treval.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

render_object *treval_handle;
// Mask and centre are stored by begin_fx_treval and read by the tasks for the rest of the
// timeline, so a second begin during a play would redirect the first.
uint16_t treval_mask;
psx_svector treval_centre;
int16_t treval_flash_level;
int16_t treval_strike;

namespace {

constexpr int32_t ROW_MISSILE = 0, ROW_BEAM = 1, ROW_PUFF = 2, ROW_FIRE = 3, ROW_IMPACT = 4;
constexpr int32_t LAUNCH_SOUND = 539, VOLLEY_SOUND = 547, BEAM_SOUND = 124;
constexpr int16_t LAST_RUN = 169;
constexpr uint8_t NO_ENTRY = 255;

struct point_data {
    psx_svector position; // words 2-4
    psx_svector velocity; // 6-8 (the fires: their angles)
};

const psx_svector treval_missile_turn = {0, 1024, 0, 0};
effect_model_draw treval_missile_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw treval_beam_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw treval_fire_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw treval_impact_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw treval_puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *treval_cursor;
psx_matrix treval_work;

void channel_sound(int32_t channel, int32_t id) {
    SoundAccessSection(sound_channel_code(SOUND_PLAY_CH, channel), 64, id, 0, 0, 0);
}

// local null: the matrix is already current.
void draw_model(effect_model_draw &record, int32_t row, const psx_matrix *local) {
    if (local) fx_local_current(local, &treval_work);
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, treval_handle);
    treval_cursor = draw_effect_model(&record, nullptr, 12, treval_cursor);
}

// The sprite records are shared by the tasks of a kind, so table, batch and frame are rewritten
// right before each draw.
spt_record *sprite_of(effect_sprite_draw &sprite, int32_t row, int32_t frame) {
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, treval_handle));
    sprite.table = table;
    sprite.page_batch = render_object_get_batch(row, treval_handle);
    sprite.frame = uint16_t(frame);
    return table;
}

// A null from fx_add just leaves this piece out; the timeline does not depend on it. Without v the
// velocity is zero.
void add_at(task_routine routine, const psx_svector &at, const psx_svector &v = {}) {
    if (point_data *p = fx_add<point_data>(routine)) *p = {at, v};
}

void fx_treval_puff(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PUFF, treval_handle));
    // The first two counts draw nothing, which leaves a gap between the missile and its trail.
    // Count 2 shows frame 0 at grey 128, count 3 shows frame 1 at 32.
    if (c >= 2) {
        sprite_of(treval_puff_sprite, ROW_PUFF, c - 2);
        const uint8_t grey = c == 2 ? 128 : 32;
        treval_puff_sprite.r = treval_puff_sprite.g = treval_puff_sprite.b = grey;
        effect_matrix_at(&d.position, 7168, 0);
        treval_cursor = draw_effect_sprite(&treval_puff_sprite, nullptr, 12, treval_cursor);
    }
    fx_sprite_advance(s, table);
}

void fx_treval_impact(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    spt_record *table = sprite_of(treval_impact_sprite, ROW_IMPACT, s.word1);
    effect_matrix_at(&d.position, 12288, 0);
    treval_cursor = draw_effect_sprite(&treval_impact_sprite, nullptr, 12, treval_cursor);
    fx_sprite_advance(s, table);
}

void fx_treval_missile(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    psx_matrix look{}, turn{}, local{};
    look_matrix(&d.velocity, &look);
    psx_rot_matrix_yxz(&treval_missile_turn, &turn);
    // The quarter turn about y acts on the model first and the look matrix then points it along
    // its velocity.
    psx_mul_matrix0(&look, &turn, &local);
    fx_turned_current(&local, 8192, &d.position, &treval_work);
    draw_model(treval_missile_model, ROW_MISSILE, nullptr);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // The fall slows by 60 a run: the ten steps are 600, 540 and so on down to 60, 3300 in all, so
    // a missile started at y -4000 bursts at -700.
    d.velocity.y = int16_t(d.velocity.y - 60);
    add_at(fx_treval_puff, d.position);
    if (++s.word1 >= 10) {
        add_at(fx_treval_impact, d.position);
        fx_end(s);
    }
}

void fx_treval_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    psx_matrix local{};
    // Width starts at 32000 (4096 is full size, so about 7.8 times) and loses 1600 a run, down to
    // 1600 at count 19. The start has to stay within int16_t, at most 32767.
    const int16_t wide = int16_t(32000 - s.word1 * 1600);
    local.m[0][0] = wide, local.m[1][1] = 16384, local.m[2][2] = wide;
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    draw_model(treval_beam_model, ROW_BEAM, &local);
    fx_draw_advance(s, 20);
}

void fx_treval_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const uint8_t v = uint8_t(treval_flash_level);
    fill_screen_colour(v, v, v);
    if (fx_paused()) return;
    // Sixteen steps of 15 use up the starting 240 exactly: the fills run 240, 225 and on to 15,
    // and the level stands at 0 when the task ends.
    treval_flash_level = int16_t(treval_flash_level - 15);
    if (++s.word1 >= 16) fx_end(s);
}

void fx_treval_fire(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = slot_data<point_data>(s);
    spt_record *table = sprite_of(treval_fire_sprite, ROW_FIRE, s.word1);
    psx_matrix r{}, m{};
    psx_rot_matrix_yxz(&d.velocity, &r);
    r.t[0] = d.position.x, r.t[1] = d.position.y, r.t[2] = d.position.z;
    psx_comp_matrix(fx_camera(), &r, &m);
    orthonormalize(&m);
    const psx_vector scale = {16384, 16384, 16384};
    // Scaling has to follow orthonormalize, which brings the axes back to unit length and would
    // undo it. 16384 is four times full size.
    psx_scale_matrix(&m, &scale);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    treval_cursor = draw_effect_sprite(&treval_fire_sprite, nullptr, 12, treval_cursor);
    fx_sprite_advance(s, table);
}

void fx_treval_fire_source(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        // One angle b serves twice, as the place on a circle of radius 1000 and as the fire's turn
        // about y, so each fire is aligned with its radius. With b at 1024 the sine is 4096, which
        // puts the fire 1000 further along x and leaves z alone.
        const int32_t b = host_rand() % 4096;
        const psx_svector at = {int16_t(treval_centre.x + (psx_rsin(b) * 1000 >> 12)),
                                treval_centre.y,
                                int16_t(treval_centre.z + (psx_rcos(b) * 1000 >> 12)), 0};
        const psx_svector angles = {int16_t(-500 - host_rand() % 500), int16_t(b), 0, 0};
        add_at(fx_treval_fire, at, angles);
    }
    if (++s.word1 >= 16) fx_end(s);
}

void launch(const psx_svector &p) {
    const int32_t a = host_rand() % 4096;
    const psx_svector from = {int16_t(p.x + (psx_rsin(a) * 1000 >> 12)), -4000,
                              int16_t(p.z + (psx_rcos(a) * 1000 >> 12)), 0};
    psx_svector aim = treval_centre;
    // About one missile in three aims at the rim of a circle of radius 4000 round the centre; the
    // others aim inside a square from -1500 to 1499 on each axis.
    if (host_rand() % 3 == 0) {
        const int32_t b = host_rand() % 4096;
        aim.x = int16_t(aim.x + (psx_rsin(b) * 4000 >> 12));
        aim.z = int16_t(aim.z + (psx_rcos(b) * 4000 >> 12));
    } else {
        aim.x = int16_t(aim.x + host_rand() % 3000 - 1500);
        aim.z = int16_t(aim.z + host_rand() % 3000 - 1500);
    }
    // The division by ten matches the ten steps a missile lives. It drops the remainder, so a gap
    // of 1234 gives 123 a run and ends 4 units short.
    add_at(fx_treval_missile, from,
           {int16_t((aim.x - from.x) / 10), 600, int16_t((aim.z - from.z) / 10), 0});
}

void show_result(void) {
    const int16_t k = treval_strike;
    const uint8_t e = played_damage_entry(k);
    if (e != NO_ENTRY) {
        effect_event *ev = push_effect_event(FX_EVENT_HIT_INDEXED);
        ev->word[0] = e;
        ev->word[8] = k;
    }
    // Counts even when nothing was shown, so a missing entry uses up its turn and the next call
    // looks at the next strike.
    treval_strike = int16_t(k + 1);
}

void fx_treval_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const psx_svector p = slot_data<point_data>(s).position;
    const int16_t c = s.word1;
    if (c == 53) channel_sound(2, LAUNCH_SOUND);
    if (c == 69 || c == 111) channel_sound(1, VOLLEY_SOUND);
    if (((c >= 60 && c < 90) || (c >= 102 && c < 132)) && c % 3 != 0) launch(p);
    if (((c >= 69 && c < 96) || (c >= 111 && c < 138)) && c % 3 == 0) show_result();
    if (c == 140) {
        add_at(fx_treval_beam, treval_centre);
        fx_add_task(fx_treval_flash);
        fx_add_task(fx_treval_fire_source);
        channel_sound(1, BEAM_SOUND);
        limit_strike_all(treval_mask);
    }
    // Counts 0 to 169 make the 170 runs. effect_busy is released here and nowhere else in the
    // effect, so the timeline must not end by another path.
    if (c == LAST_RUN) {
        effect_busy = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_treval(void) {
    fx_load_module(&treval_handle, "LIMIT3/TREVAL");
}

void begin_fx_treval(uint16_t targets, int32_t actor) {
    treval_mask = targets;
    point_data *d = fx_add<point_data>(fx_treval_main);
    // With no slot for the timeline the targets are struck at once, so the hit is not lost, and
    // effect_busy stays untouched because no task would clear it.
    if (!d) {
        limit_strike_all(targets);
        return;
    }
    targets_centre(targets, &treval_centre);
    limit_actor_point(actor, &d->position);
    d->position.y = -4000;
    effect_busy = 1;
}

int32_t start_fx_treval(uint16_t targets, int32_t actor) {
    // begin_fx_treval does not reset these two, so a caller that goes straight to it must set them
    // first.
    treval_flash_level = 240;
    treval_strike = 0;
    load_fx_treval();
    if (fx_has_targets(targets)) begin_fx_treval(targets, actor);
    return 0;
}
