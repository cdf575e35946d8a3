// The timeline lives 240 runs; swoop k starts at run 70 + 28 k and lasts 28 runs. A swoop
// whose damage-list entry is past the list's end (255) has no actor to stand beside and is
// left out.
#include "effects/limit/w_tarn.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/key_shape.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *w_tarn_handle;
// Index of the next swoop to start, 0 to 6; 6 means none is left.
int16_t w_tarn_strike;
// Flash levels kept between runs; a full flash brings both back to 0, ready for the next one.
int16_t w_tarn_red, w_tarn_blue;
int32_t w_tarn_morph;
psx_svector w_tarn_shape_a[W_TARN_SHAPE_VERTICES];
psx_svector w_tarn_shape_b[W_TARN_SHAPE_VERTICES];

namespace {

constexpr int32_t ROW_BLAST = 0, ROW_PUFF = 1;
constexpr int32_t SWOOPS = 6;
constexpr int16_t w_tarn_strike_frames[SWOOPS] = {70, 98, 126, 154, 182, 210};
constexpr int16_t RUN_SOUND = 54, LAST_RUN = 239;
constexpr int16_t SWOOP_HIT = 10, SWOOP_BLAST = 15, SWOOP_LAST = 27;
constexpr int32_t MORPH_STEPS = 5;
constexpr int32_t RISE_SOUND = 48, STRIKE_SOUND = 346, BLAST_SOUND = 250;
constexpr uint8_t NO_ENTRY = 255;

struct main_data {
    psx_svector start; // words 2-4 (and 5)
    int16_t pad[4];
    int16_t facing; // word 10
    int16_t pad2[4];
    int16_t actor; // 15
};
struct swoop_data {
    psx_svector point; // words 2-4
    int16_t pad[4];
    int16_t facing; // 10
    int16_t pad2[2];
    int16_t k;      // 13
    int16_t struck; // 14
    int16_t actor;  // 15
};
struct blast_data {
    psx_svector position; // words 2-4
    psx_svector scale;    // 6-8
};
struct puff_data {
    psx_svector position; // words 2-4
    int16_t pad;
    int16_t rise; // 7
};

effect_model_draw w_tarn_blast_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw w_tarn_puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *w_tarn_cursor;
psx_matrix w_tarn_work;

// The two shapes: a small ball and the burst, spiked.
void make_shapes(void) {
    // A non-zero y in the first vertex marks the shapes as built, so a later start skips the work.
    if (w_tarn_shape_b[0].y) return;
    key_shape_ball(w_tarn_shape_a, W_TARN_SHAPE_VERTICES, 60, 60, 0);
    key_shape_ball(w_tarn_shape_b, W_TARN_SHAPE_VERTICES, 240, 200, 6);
}

// Writes into the module's own model, blended w_tarn_morph fifths of the way from the ball to the
// burst, so the form lasts until the next call.
void reshape(void) {
    key_shape_morph(render_object_get_model(ROW_BLAST, w_tarn_handle), w_tarn_shape_a,
                    w_tarn_shape_b, W_TARN_SHAPE_VERTICES, w_tarn_morph, MORPH_STEPS);
}

void place_actor(int32_t actor, const psx_svector &at, int16_t facing) {
    if (fx_actor *a = fx_actor_of(actor)) {
        a->x = at.x, a->y = at.y, a->z = at.z;
        a->facing = facing;
    }
}

void fx_w_tarn_puff(int32_t) {
    task_slot &s = fx_running_slot();
    puff_data &d = slot_data<puff_data>(s);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_PUFF, w_tarn_handle));
    w_tarn_puff_sprite.table = table;
    w_tarn_puff_sprite.page_batch = fx_world.common_texture(1);
    w_tarn_puff_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 16384, 0);
    w_tarn_cursor = draw_effect_sprite(&w_tarn_puff_sprite, nullptr, 12, w_tarn_cursor);
    if (!fx_paused()) d.position.y = int16_t(d.position.y + d.rise);
    fx_sprite_advance(s, table);
}

// Swells from ball to burst for five runs, stretches upward for five, then thins for five. From
// 2000, y gains 5 * 400 and 5 * 200 to reach 5000, while x and z lose 5 * 400 and hit 0 just as
// the task ends.
void fx_w_tarn_blast(int32_t) {
    task_slot &s = fx_running_slot();
    blast_data &d = slot_data<blast_data>(s);
    psx_matrix local{};
    local.m[0][0] = d.scale.x, local.m[1][1] = d.scale.y, local.m[2][2] = d.scale.z;
    // t[1] stays 0, so the blast stands on the ground whatever the target's height.
    local.t[0] = d.position.x, local.t[2] = d.position.z;
    fx_local_current(&local, &w_tarn_work);
    psx_set_far_color(0, 0, 0);
    w_tarn_blast_model.model = render_object_get_model(ROW_BLAST, w_tarn_handle);
    w_tarn_cursor = draw_effect_model(&w_tarn_blast_model, nullptr, 12, w_tarn_cursor);
    if (fx_paused()) return;
    const int16_t c = s.word1;
    if (c < 10) {
        if (c < 5) {
            w_tarn_morph = c + 1;
            reshape();
        } else {
            d.scale.y = int16_t(d.scale.y + 400);
        }
        // One puff a run for ten runs, on a circle of radius 1500 and up to 999 above the ground.
        const int32_t a = host_rand() % 4096;
        const int16_t y = int16_t(-(host_rand() % 1000));
        if (puff_data *p = fx_add<puff_data>(fx_w_tarn_puff)) {
            p->position = {int16_t(d.position.x + (psx_rsin(a) * 1500 >> 12)), y,
                           int16_t(d.position.z + (psx_rcos(a) * 1500 >> 12)), 0};
            p->rise = -400;
        }
    } else {
        d.scale.x = int16_t(d.scale.x - 400);
        d.scale.z = int16_t(d.scale.z - 400);
        d.scale.y = int16_t(d.scale.y + 200);
    }
    if (++s.word1 >= 15) fx_end(s);
}

// Red and blue climb together by 24 a run to 120 in five runs; then red falls back over five and
// blue over the last five, so purple turns to blue before it fades. A flash lasts 15 runs and
// swoops start 28 apart, so two flashes do not change the levels at once.
void fx_w_tarn_flash(int32_t) {
    task_slot &s = fx_running_slot();
    fill_screen_colour(uint8_t(w_tarn_red), 0, uint8_t(w_tarn_blue));
    if (fx_paused()) return;
    const int16_t c = s.word1;
    if (c < 5) {
        w_tarn_red = int16_t(w_tarn_red + 24);
        w_tarn_blue = int16_t(w_tarn_blue + 24);
    } else if (c < 10) {
        w_tarn_red = int16_t(w_tarn_red - 24);
    } else {
        w_tarn_blue = int16_t(w_tarn_blue - 24);
    }
    if (++s.word1 >= 15) fx_end(s);
}

void show_result(int16_t struck, int16_t k) {
    effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
    e->word[0] = struck;
    e->word[8] = k;
}

// Holds the acting actor at its spot near the target by placing it again on each run that is not
// held. Run 10 shows the result and the mark, run 15 starts the blast and the flash. The blast
// stands where the target is at that moment, not where it was when the swoop began.
void fx_w_tarn_swoop(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const swoop_data &d = slot_data<swoop_data>(s);
    const int16_t c = s.word1;
    if (c == SWOOP_HIT) {
        show_result(d.struck, d.k);
        show_hit_mark_at_actor(d.struck, 35, 4096);
        fx_actor_sound(STRIKE_SOUND, d.actor, 0);
    }
    if (c == SWOOP_BLAST) {
        if (blast_data *b = fx_add<blast_data>(fx_w_tarn_blast)) {
            limit_actor_point(d.struck, &b->position);
            b->scale = {2000, 2000, 2000, 0};
        }
        fx_add_task(fx_w_tarn_flash);
        fx_actor_sound(BLAST_SOUND, d.actor, 0);
    }
    s.word1++;
    if (c == SWOOP_LAST) fx_end(s);
    place_actor(d.actor, d.point, d.facing);
}

void swoop(const main_data &d, int16_t k) {
    const uint8_t e = played_damage_entry(k);
    if (e == NO_ENTRY) return;
    psx_svector at;
    limit_actor_point(e, &at);
    // The angle from the target back toward the start, so the actor lands on the near side. With
    // the start at the origin, the target at z = -5000 and size 500, h is 2048 + 2048, a full
    // turn, r is 4000 and the spot is z = -1000.
    const int32_t h = psx_ratan2(at.x - d.start.x, at.z - d.start.z) + 2048;
    const int32_t r = fx_world.actor_size(e) + 3500;
    swoop_data *w = fx_add<swoop_data>(fx_w_tarn_swoop);
    if (!w) {
        show_result(e, k); // the result is shown even when the swoop cannot be
        return;
    }
    w->actor = d.actor;
    w->struck = e;
    w->k = k;
    w->facing = int16_t(h);
    w->point = {int16_t(at.x + (psx_rsin(h) * r >> 12)), 0, int16_t(at.z + (psx_rcos(h) * r >> 12)),
                0};
}

void fx_w_tarn_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    if (c == RUN_SOUND) fx_actor_sound(RISE_SOUND, d.actor, 0);
    // The bound is tested first, since w_tarn_strike reaches 6 and would index past the table. The
    // count goes up even when swoop leaves an entry out, so later swoops keep their times.
    if (w_tarn_strike < SWOOPS && c == w_tarn_strike_frames[w_tarn_strike]) {
        swoop(d, w_tarn_strike);
        w_tarn_strike++;
    }
    // The last swoop starts at 210 and takes 28 runs, so it is over before the actor is put back
    // here and cannot move it again.
    if (c == LAST_RUN) {
        place_actor(d.actor, d.start, d.facing);
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_w_tarn(void) {
    fx_load_module(&w_tarn_handle, "LIMIT3/W_TARN");
}

// The damage list, not the target mask, says who is struck. Without a timeline the results are
// shown at once, up to the first empty entry and at most six.
void begin_fx_w_tarn(uint16_t, int32_t actor) {
    main_data *d = fx_add<main_data>(fx_w_tarn_main);
    if (!d) {
        for (int16_t k = 0; k < SWOOPS && played_damage_entry(k) != NO_ENTRY; k++)
            show_result(played_damage_entry(k), k);
        return;
    }
    d->actor = int16_t(actor);
    d->start = {};
    if (const fx_actor *a = fx_actor_of(actor)) {
        d->start = {a->x, a->y, a->z, 0};
        d->facing = a->facing;
    }
}

int32_t start_fx_w_tarn(uint16_t targets, int32_t actor) {
    load_fx_w_tarn();
    // These outlive an effect, so they are reset before the timeline can run. The model likewise
    // keeps the form of the last blast and is turned back into the ball below.
    w_tarn_strike = 0;
    w_tarn_red = w_tarn_blue = 0;
    make_shapes();
    if (render_object_get_model(ROW_BLAST, w_tarn_handle)) {
        w_tarn_morph = 0;
        reshape();
    }
    if (fx_has_targets(targets)) begin_fx_w_tarn(targets, actor);
    return 0;
}
