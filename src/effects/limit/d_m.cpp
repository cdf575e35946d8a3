// Each target's timeline lives E + 90 runs, E being 10 runs more than the body takes to
// reach the target (200 a run from 4800 behind the acting actor); the glow, the ring and
// the stage dim come at run E, the strike at E + 20. The bodies of several targets share
// the one chain, head and visibility.
#include "effects/limit/d_m.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

// Runs one timeline task per target, which sends a body along the ground line through the acting
// actor, then opens a flash and ring, queues the hit and showers embers round the actor. The body
// task moves a path point, writes one chain entry a run and draws its segments between
// neighbouring entries, so the segments follow where the front has been. Chain, head and glow are
// globals that start_fx_d_m resets before any timeline is added. Timeline and aura tasks stop
// entirely while held; the drawing tasks go on drawing through a pause and only stop moving.
render_object *d_m_handle;
psx_svector d_m_chain[D_M_CHAIN];
int16_t d_m_head;
int16_t d_m_glow;

namespace {

constexpr int32_t SEGMENTS = 14;
// These four rows are drawn together with one matrix as the front segment; the other segments use
// rows 1 to 13, one each.
constexpr int32_t d_m_head_rows[4] = {0, 14, 15, 16};
constexpr int32_t d_m_tongue_frames[3] = {17, 18, 19};
constexpr int16_t d_m_segment_scales[SEGMENTS] = {10240, 10240, 12288, 12288, 12288, 12288, 12288,
                                                  12288, 12288, 12288, 12288, 12288, 12288, 12288};
constexpr int32_t d_m_ember_rows[3] = {23, 24, 25};
constexpr int32_t d_m_ring_rows[2] = {21, 22};
constexpr int32_t ROW_FLASH = 20;
constexpr int32_t RING_SPRITES = 32;
constexpr int32_t CALL_SOUND = 105, OPEN_SOUND = 577, AURA_SOUND = 31, AURA2_SOUND = 8;

struct main_data {
    psx_svector from;   // words 2-4: A
    psx_svector target; // 6-8: T (and 9)
    int16_t pad[3];
    // Holds 300 until send_body works out the real value at run 10.
    int16_t strike_base; // 13: E
    int16_t struck;      // 14
    int16_t actor;       // 15
};
struct body_data {
    psx_svector path; // words 2-4 (and 5)
    int16_t step_x;   // 6
    int16_t pad;
    int16_t step_z; // 8
    int16_t pad2[3];
    int16_t radius; // 12
    int16_t runs;   // 13: N
};
struct ember_data {
    psx_svector position; // words 2-4
    int16_t pad[4];
    int16_t kind; // 11
};
struct flash_data {
    psx_svector position; // words 2-4
    int16_t pad[6];
    int16_t size; // 12
};
struct ring_data {
    psx_svector centre; // words 2-4
    int16_t pad[4];
    int16_t angle;    // 10
    int16_t kind;     // 11
    int16_t size;     // 12
    int16_t count_up; // 13
};
struct aura_data {
    psx_svector point; // words 2-4
    int16_t pad[5];
    int16_t kind; // 11
};

effect_model_draw d_m_body_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw d_m_flash_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw d_m_ember_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw d_m_ring_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *d_m_cursor;
psx_matrix d_m_work;

void channel_sound(int32_t channel, const psx_svector &point, int32_t id) {
    SoundAccessSection(sound_channel_code(SOUND_PLAY_CH, channel), pan_of_point(&point), id, 0, 0,
                       0);
}

void draw_model(effect_model_draw &record, int32_t row, const psx_matrix &local) {
    fx_local_current(&local, &d_m_work);
    // The far colour is black, the colour that the body's fade value blends toward.
    psx_set_far_color(0, 0, 0);
    record.model = render_object_get_model(row, d_m_handle);
    d_m_cursor = draw_effect_model(&record, nullptr, 12, d_m_cursor);
}

void fx_d_m_ember(int32_t) {
    task_slot &s = fx_running_slot();
    ember_data &d = slot_data<ember_data>(s);
    spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(d_m_ember_rows[d.kind % 3], d_m_handle));
    d_m_ember_sprite.table = table;
    d_m_ember_sprite.page_batch = fx_world.common_texture(1);
    d_m_ember_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, 12288, 0);
    d_m_cursor = draw_effect_sprite(&d_m_ember_sprite, nullptr, 12, d_m_cursor);
    // Kind 2 comes from the body and moves -100 in y a run, the rate at which the body climbs;
    // kinds 0 and 1, from the aura, stay where they were put.
    if (!fx_paused() && d.kind == 2) d.position.y = int16_t(d.position.y - 100);
    fx_sprite_advance(s, table);
}

void add_ember(const psx_svector &at, int16_t kind) {
    if (ember_data *e = fx_add<ember_data>(fx_d_m_ember)) {
        e->position = at;
        e->kind = kind;
    }
}

void fx_d_m_body(int32_t) {
    task_slot &s = fx_running_slot();
    body_data &d = slot_data<body_data>(s);
    const int32_t c = s.word1, h = d_m_head;
    // Fourteen segments need fifteen points, and runs 0 to 14 write exactly that many, so nothing
    // is drawn before run 15.
    if (c > 14) {
        // A glow of 0 gives 4096, fully faded, and 16 gives 0, the full colours.
        d_m_body_model.fade = int16_t(4096 - d_m_glow * 256);
        for (int32_t i = 0; i < SEGMENTS; i++) {
            // Index h + 1 is the newest point and higher ones are older. The last segment reaches
            // h + 15, so entry h, overwritten below, is not read; the mask wraps the index round
            // the 16 entries.
            const psx_svector &p = d_m_chain[(h + i + 1) & 15];
            const psx_svector &q = d_m_chain[(h + i + 2) & 15];
            const psx_svector along = {int16_t(q.x - p.x), int16_t(q.y - p.y), int16_t(q.z - p.z),
                                       0};
            psx_matrix local{};
            look_matrix(&along, &local);
            const psx_vector scale = {d_m_segment_scales[i], d_m_segment_scales[i],
                                      d_m_segment_scales[i]};
            psx_scale_matrix(&local, &scale);
            local.t[0] = p.x, local.t[1] = p.y, local.t[2] = p.z;
            if (i == 0) {
                for (int32_t row : d_m_head_rows)
                    draw_model(d_m_body_model, row, local);
                // The run number cycles through the three frames, one a run.
                draw_model(d_m_body_model, d_m_tongue_frames[c % 3], local);
            } else {
                draw_model(d_m_body_model, i, local);
            }
        }
    }
    if (fx_paused()) return;
    // On the way in the path moves 200 a run while its height swings on a sine of about ten runs.
    // After run N the path stops travelling and climbs 100 a run, with a smaller swing on top.
    if (c < d.runs) {
        d.path.x = int16_t(d.path.x + d.step_x);
        d.path.z = int16_t(d.path.z + d.step_z);
        d.path.y = int16_t(d.path.y + (psx_rsin(c * 400) * 120 >> 12));
    } else {
        // The radius reaches 800 in ten steps. The test is for equality, so the start value and
        // the step must land on 800 exactly.
        if (d.radius != 800) d.radius = int16_t(d.radius + 80);
        d.path.y = int16_t(d.path.y + (psx_rsin(c * 512) * 50 >> 12) - 100);
    }
    if (c > d.runs + 5) {
        // Picks one of the 14 newest points, so embers appear along the whole body.
        const psx_svector &at = d_m_chain[(h + host_rand() % 14 + 1) & 15];
        const int16_t dx = int16_t(host_rand() % 1000 - 500);
        const int16_t dy = int16_t(host_rand() % 1000 - 500);
        const int16_t dz = int16_t(host_rand() % 1000 - 500);
        add_ember({int16_t(at.x + dx), int16_t(at.y + dy), int16_t(at.z + dz), 0}, 2);
    }
    // A step of 256 makes a circle of 16 runs. The radius is 0 until arrival, so up to then the
    // point lies on the path itself.
    d_m_chain[h] = {int16_t(d.path.x + (psx_rsin(c * 256) * d.radius >> 12)), d.path.y,
                    int16_t(d.path.z + (psx_rcos(c * 256) * d.radius >> 12)), 0};
    // Counting down with the mask takes 0 to 15 and leaves the point just written at h + 1 for the
    // next run.
    d_m_head = int16_t((h - 1) & 15);
    // Sixteen runs raise the glow from 0 to 16. The body starts 4800 back at 200 a run, so run 24
    // is about when its front passes the acting actor.
    if (c >= 24 && c < 40) d_m_glow++;
    // Bodies of several targets share the visibility: any of them may take it past 0.
    if (c > d.runs + 50 && --d_m_glow <= 0) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_d_m_flash(int32_t) {
    task_slot &s = fx_running_slot();
    flash_data &d = slot_data<flash_data>(s);
    psx_matrix local{};
    // Only the diagonal is set, which scales evenly without turning; the largest size, 128, gives
    // 10240, or 2.5 times.
    local.m[0][0] = local.m[1][1] = local.m[2][2] = int16_t(d.size * 80);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    draw_model(d_m_flash_model, ROW_FLASH, local);
    if (fx_paused()) return;
    // Runs 0 to 15 grow the size to 128, it holds, and runs 45 to 59 shrink it again. The ring
    // uses the same steps, so flash and ring open and close together.
    if (s.word1 < 16) d.size = int16_t(d.size + 8);
    if (s.word1 > 44) d.size = int16_t(d.size - 8);
    if (++s.word1 >= 60) fx_end(s);
}

void fx_d_m_ring(int32_t) {
    task_slot &s = fx_running_slot();
    ring_data &d = slot_data<ring_data>(s);
    // Shifting by 9 instead of 12 multiplies the size by 8, so size 128 puts the sprite 1024 from
    // the centre.
    const psx_svector point = {int16_t(d.centre.x + (psx_rsin(d.angle) * d.size >> 9)), 0,
                               int16_t(d.centre.z + (psx_rcos(d.angle) * d.size >> 9)), 0};
    effect_matrix_at(&point, 12288, 0);
    const int32_t row = d_m_ring_rows[d.kind & 1];
    d_m_ring_sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, d_m_handle));
    d_m_ring_sprite.page_batch = render_object_get_batch(row, d_m_handle);
    d_m_ring_sprite.frame = uint16_t(d.count_up & 3);
    // The size is also the brightness, so the ring brightens from 0 to 128 as it widens and dims
    // as it closes.
    d_m_ring_sprite.r = d_m_ring_sprite.g = d_m_ring_sprite.b = uint8_t(d.size);
    d_m_cursor = draw_effect_sprite(&d_m_ring_sprite, nullptr, 12, d_m_cursor);
    if (fx_paused()) return;
    d.count_up++;
    if (s.word1 < 16) d.size = int16_t(d.size + 8);
    if (s.word1 > 44) d.size = int16_t(d.size - 8);
    if (++s.word1 >= 60) fx_end(s);
}

void fx_d_m_aura(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const aura_data &d = slot_data<aura_data>(s);
    for (int32_t i = 0; i < 2; i++) {
        const int32_t a = host_rand() % 4096;
        // The height band slides 30 a run in +y: -800 to -201 from the hit point at run 0, 70 to
        // 669 at run 29. Two embers a run make 60 in all.
        const int16_t y = int16_t(d.point.y + s.word1 * 30 + host_rand() % 600 - 800);
        add_ember({int16_t(d.point.x + (psx_rsin(a) * 400 >> 12)), y,
                   int16_t(d.point.z + (psx_rcos(a) * 400 >> 12)), 0},
                  d.kind);
    }
    if (++s.word1 >= 30) fx_end(s);
}

void add_aura(int16_t actor, int16_t kind) {
    if (aura_data *a = fx_add<aura_data>(fx_d_m_aura)) {
        limit_hit_point(actor, &a->point);
        a->kind = kind;
    }
}

// The body 4800 behind the acting actor on the line from the target through it.
void send_body(main_data &d) {
    const psx_svector &a = d.from, &t = d.target;
    // The angle is taken from x over z, so the sine gives the x part of the direction and the
    // cosine the z part.
    const int32_t h = psx_ratan2(t.x - a.x, t.z - a.z);
    const psx_svector b = {int16_t(a.x - (psx_rsin(h) * 4800 >> 12)), -1200,
                           int16_t(a.z - (psx_rcos(h) * 4800 >> 12)), 0};
    const int32_t dx = t.x - b.x, dz = t.z - b.z;
    // An actor 2000 from the target makes the distance 6800, so N is 34 and E is 44: the hit comes
    // at run 64 and the timeline ends after 134 runs.
    const int16_t n = int16_t(psx_sqrt(dx * dx + dz * dz) / 200);
    if (body_data *body = fx_add<body_data>(fx_d_m_body)) {
        body->path = b;
        body->runs = n;
        body->radius = 0;
        body->step_x = int16_t(psx_rsin(h) * 200 >> 12);
        body->step_z = int16_t(psx_rcos(h) * 200 >> 12);
    }
    for (psx_svector &p : d_m_chain)
        p = b;
    // Set even when no body could be added, so the ring, the hit and the end still come on time.
    d.strike_base = int16_t(n + 10);
}

void open_ring(const main_data &d) {
    if (flash_data *f = fx_add<flash_data>(fx_d_m_flash)) {
        f->position = d.target;
        f->size = 0;
    }
    for (int16_t i = 0; i < RING_SPRITES; i++) {
        const int16_t kind = int16_t(host_rand() % 2), up = int16_t(host_rand() % 4);
        if (ring_data *r = fx_add<ring_data>(fx_d_m_ring)) {
            r->centre = d.target;
            // 32 steps of 128 make 4096, one full circle of evenly spaced sprites.
            r->angle = int16_t(i * 128);
            r->kind = kind;
            r->size = 0;
            r->count_up = up;
        }
    }
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 16;
    // This stays in force until the timeline's last run calls start_stage_dim(0, 10), so the
    // timeline must not end by another way once the ring is open.
    start_stage_dim(4096, 10);
    channel_sound(2, d.target, OPEN_SOUND);
}

void fx_d_m_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t c = s.word1;
    if (c == 10) send_body(d);
    if (c == 34) channel_sound(1, d.from, CALL_SOUND);
    // Read after send_body, so run 10 already compares against the real E.
    const int16_t e = d.strike_base;
    if (c == e) open_ring(d);
    if (c == e + 20) queue_hit_event(d.struck);
    if (c == e + 40) {
        add_aura(d.actor, 0);
        channel_sound(1, d.from, AURA_SOUND);
    }
    if (c == e + 60) {
        add_aura(d.actor, 1);
        channel_sound(1, d.from, AURA2_SOUND);
    }
    if (++s.word1 >= e + 90) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void fx_d_m_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_d_m_main);
    // Without a timeline there would be no hit, so the target is struck here instead.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    limit_hit_point(actor, &d->from);
    limit_actor_point(target, &d->target);
    // A value far above the first ten runs keeps the events tied to E from firing early; 0 would
    // open the ring on run 0.
    d->strike_base = 300;
    d->struck = target;
    d->actor = actor;
}

} // namespace

void load_fx_d_m(void) {
    fx_load_module(&d_m_handle, "LIMIT3/D_M");
}

// Neither loads the module nor resets the head and glow, so a caller that skips start_fx_d_m has
// to do both first.
void begin_fx_d_m(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_d_m_target);
}

int32_t start_fx_d_m(uint16_t targets, int32_t actor) {
    load_fx_d_m();
    d_m_head = 0;
    d_m_glow = 0;
    begin_fx_d_m(targets, actor);
    return 0;
}
