// Every target at once: on run 10 of its timeline the glow plays at the acting actor,
// from run 17 a band one blade sample long follows the blade, and on run 26 the impact
// plays at the target's hit joint with a one-frame white flash and the hit.
#include "effects/limit/kandre.h"

#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *kandre_handle;
// The index wraps with a mask of KANDRE_TRAIL - 1, so the length must stay a power of two.
kandre_sample kandre_trail[KANDRE_TRAIL];
int32_t kandre_trail_index;

namespace {

constexpr int32_t ROW_BURST = 0;
constexpr int32_t ROW_GLOW = 1;
constexpr int32_t ROW_BAND = 2;
constexpr int16_t RUN_GLOW = 10;
constexpr int16_t RUN_SWEEP = 17;
constexpr int16_t RUN_STRIKE = 26;
constexpr int16_t RUN_END = 27;
constexpr int32_t STRIKE_SOUND = 27;
constexpr int16_t SWEEP_RUNS = 20;
// A run adds a whole frame of 256. The counter is a signed 16-bit word, so it can count up to
// frame 127.
constexpr int16_t SUBFRAMES = 256; // the glow's and the burst's counters count 256ths

struct main_data {
    int16_t target; // slot byte 4
    int16_t actor;  // 6
};
struct actor_data {
    int16_t pad;
    int16_t actor; // 6
};
struct burst_data {
    int16_t pad[2];
    psx_svector point; // 8-13
    int16_t push;      // 16
};

// Write position in the primitive buffer. start_fx_kandre sets it and each sprite draw returns the
// place for the next one.
uint8_t *kandre_packets;
effect_sprite_draw kandre_glow_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw kandre_burst_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
const psx_svector kandre_glow_point = {0, 0, -400, 0};
const psx_svector kandre_tip_point = {0, 0, -800, 0};
const psx_svector origin = {0, 0, 0, 0};
// 16384 is four times 4096, so the glow is drawn at four times its size. The rotation part has no
// turn, which keeps it facing the screen; only the translation is rewritten.
psx_matrix kandre_glow_matrix = {{{16384, 0, 0}, {0, 16384, 0}, {0, 0, 16384}}, {0, 0, 0}};

void draw_sprite(effect_sprite_draw &d, int32_t row, int32_t frame) {
    d.table = static_cast<spt_record *>(render_object_get_sprite(row, kandre_handle));
    d.page_batch = render_object_get_batch(row, kandre_handle);
    d.frame = uint16_t(frame);
    kandre_packets = static_cast<uint8_t *>(draw_effect_sprite(&d, nullptr, 12, kandre_packets));
}

void fx_kandre_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const actor_data &d = slot_data<actor_data>(s);
    const int32_t frame = s.word1 / SUBFRAMES;
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_GLOW, kandre_handle));
    // The task ends when the frames run out, and also when the sprite table is absent, as it could
    // not be drawn.
    if (!table || frame >= fx_sprite_frames(table)) {
        fx_end(s);
        return;
    }
    // The glow stands in front of the blade: the root's view-space frame, then a
    // screen-facing matrix at that point.
    if (const psx_matrix *root = fx_world.actor_bone_matrix(d.actor, -1)) {
        // The root's matrix is already in view space, so the rotated point can serve directly as
        // the translation of the screen-facing matrix. Without a root matrix the glow is not
        // drawn, but its counter still moves on.
        psx_set_rot_matrix(root);
        psx_set_trans_matrix(root);
        psx_vector v;
        int32_t flag;
        psx_rot_trans(&kandre_glow_point, &v, &flag);
        kandre_glow_matrix.t[0] = v.x;
        kandre_glow_matrix.t[1] = v.y;
        kandre_glow_matrix.t[2] = v.z;
        psx_set_rot_matrix(&kandre_glow_matrix);
        psx_set_trans_matrix(&kandre_glow_matrix);
        draw_sprite(kandre_glow_draw, ROW_GLOW, frame);
    }
    if (!fx_paused()) s.word1 = int16_t(s.word1 + SUBFRAMES);
}

// The newest segment of the ring as a textured band: this sample and the one before.
void draw_band(void) {
    const kandre_sample &now = kandre_trail[kandre_trail_index];
    // The mask also handles the wrap: from index 0 the entry before is -1 & 15 = 15.
    const kandre_sample &before = kandre_trail[(kandre_trail_index - 1) & (KANDRE_TRAIL - 1)];
    const psx_matrix *view = fx_camera();
    // The samples are in world space, so the camera's matrix alone takes them to the screen.
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
    psx_update_transform();
    psx_bind_texture(11, 1, render_object_get_batch(ROW_BAND, kandre_handle));
    uint32_t xy[4];
    int32_t screen, flag = 0;
    psx_rot_trans_pers4_sxy(&now.base, &now.tip, &before.base, &before.tip, &xy[0], &xy[1], &xy[2],
                            &xy[3], &screen, &flag);
    // When the projection raises one of these flags, the band is left out for this run and no
    // packet is built.
    if (flag & 0x60000) return;
    uint8_t *p = kandre_packets;
    std::memset(p, 0, 40);
    // Nine words follow the 4-byte tag, which makes the 40 bytes cleared above.
    p[3] = 9;
    p[4] = p[5] = p[6] = 128;
    // Code of a textured four-point polygon with the semi-transparency bit set. The colour of 128
    // leaves the texture at its own brightness.
    p[7] = 0x2E;
    // In the order of the projected points: u goes from 128 at the base to 192 at the tip, v from
    // 80 at the new sample to 0 at the older one.
    static const uint8_t UV[4][2] = {{128, 80}, {192, 80}, {128, 0}, {192, 0}};
    for (int i = 0; i < 4; i++) {
        // Each corner takes 8 bytes, position first and then u and v. The palette and page words
        // fill the two spare bytes after the first and second u, v pairs.
        std::memcpy(p + 8 + 8 * i, &xy[i], 4);
        p[12 + 8 * i] = UV[i][0];
        p[13 + 8 * i] = UV[i][1];
    }
    p[14] = 0x88; // palette word 0x7888
    p[15] = 0x78;
    p[22] = 0x2D; // texture page word 0x2d
    p[23] = 0x00;
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

void fx_kandre_sweep(int32_t) {
    task_slot &s = fx_running_slot();
    const actor_data &d = slot_data<actor_data>(s);
    const int16_t c = s.word1;
    // The sample is also taken during a pause. The index does not move then, so the same entry is
    // written again and the band follows the blade without using up the ring.
    if (limit_load_blade_frame(d.actor)) {
        kandre_sample &e = kandre_trail[kandre_trail_index];
        e.base = limit_blade_point(&origin);
        e.tip = limit_blade_point(&kandre_tip_point);
    }
    if (c >= SWEEP_RUNS) {
        fx_end(s);
        return;
    }
    // A band needs two samples, so run 0 only records. Runs 1 to 19 draw and run 20 ends the task.
    if (c >= 1) draw_band();
    if (fx_paused()) return;
    kandre_trail_index = (kandre_trail_index + 1) & (KANDRE_TRAIL - 1);
    s.word1++;
}

void fx_kandre_burst(int32_t) {
    task_slot &s = fx_running_slot();
    burst_data &d = slot_data<burst_data>(s);
    const int32_t frame = s.word1 / SUBFRAMES;
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_BURST, kandre_handle));
    if (frame >= fx_sprite_frames(table)) {
        fx_end(s);
        return;
    }
    effect_matrix_at(&d.point, 4096, d.push);
    draw_sprite(kandre_burst_draw, ROW_BURST, frame);
    if (!fx_paused()) s.word1 = int16_t(s.word1 + SUBFRAMES);
}

void add_actor_task(task_routine routine, int16_t actor) {
    if (actor_data *d = fx_add<actor_data>(routine)) d->actor = actor;
}

// The burst is only for show. If no slot is free the sound still plays at the hit joint, and the
// hit is queued either way.
void strike(int16_t target) {
    if (burst_data *b = fx_add<burst_data>(fx_kandre_burst)) {
        limit_hit_point(target, &b->point);
        b->push = limit_hit_push(target);
        limit_sound_at(STRIKE_SOUND, &b->point);
    } else {
        psx_svector p;
        limit_sound_at(STRIKE_SOUND, limit_hit_point(target, &p));
    }
    queue_hit_event(target);
    screen_flash_in(1);
}

void fx_kandre_main(int32_t) {
    // The run counter stands still while the timeline is held, so the cases below are neither
    // skipped nor repeated.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data d = slot_data<main_data>(s);
    switch (s.word1) {
    case RUN_GLOW:
        add_actor_task(fx_kandre_glow, d.actor);
        break;
    case RUN_SWEEP:
        add_actor_task(fx_kandre_sweep, d.actor);
        break;
    case RUN_STRIKE:
        strike(d.target);
        break;
    case RUN_END:
        // Closes the flash that strike opened one run earlier, so the task has to outlive the
        // strike by this run.
        screen_flash_out(1);
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_kandre_spawn(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_kandre_main);
    // Without a task the timeline would never reach its strike, so the target is struck at once.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->target = target;
    d->actor = actor;
}

} // namespace

void load_fx_kandre(void) {
    fx_load_module(&kandre_handle, "LIMIT/KANDRE");
}

int32_t start_fx_kandre(uint16_t targets, int32_t actor) {
    // The ring index and the packet position are set before the tasks that use them are spawned.
    kandre_trail_index = 0;
    kandre_packets = psx_get_prim_buffer();
    load_fx_kandre();
    limit_for_each_target(targets, int16_t(actor), 0, fx_kandre_spawn);
    return 0;
}
