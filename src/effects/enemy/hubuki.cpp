// Each target's timeline starts the flakes and the gust at frame 0, the haze with the
// stage hidden at 8, three ice blocks at 15, 20 and 25, bursts in 42-48 and the hit at 45;
// at 64 it ends. The flakes are scattered again for each target and every flakes task
// moves all of them, as the storm thickens; each flakes, haze and gust task keeps its own
// level and aim, so with several targets no colour byte wraps and no gust points at
// another target. The stage comes back, and brightens, only when the last timeline ends.
#include "effects/enemy/hubuki.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/enemy/kahun.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays a snowstorm as frame-counted tasks, one timeline per target. Starting loads the module,
// takes a drawing cursor and launches the timelines; each timeline adds its gust, flakes, haze,
// ice and bursts at set frames, and these draw themselves until their own lives run out. The tasks
// share the loaded handle, the flake table and a cursor, so loading and setting the cursor must
// come before a timeline's first frame. A count of hiding timelines decides when the stage is
// shown again.
render_object *hubuki_handle;
hubuki_flake hubuki_flakes[HUBUKI_FLAKES];
int16_t hubuki_hiding;

namespace {

constexpr int32_t GUST_SOUND = 176, HIT_SOUND = 149, CENTRE_PAN = 64, SOURCE_JOINT = 8;
constexpr int16_t HAZE_FRAME = 8, BURST_FIRST = 42, BURST_LAST = 48, HIT_FRAME = 45;
constexpr int16_t LAST_FRAME = 64, FLAKE_FRAMES = 50, GUST_FRAMES = 30, ICE_FRAMES = 20;
constexpr int32_t ROW_GUST = 0, ROW_ICE = 1, ROW_HAZE = 2, ROW_BURST = 3;
constexpr uint8_t STAGE_HIDDEN = 0x07;
constexpr int32_t GUST_UNIT = 2800; // the gust model's length at scale 1

void *hubuki_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw haze_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw gust_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw ice_model = {nullptr, 0, 0, 0, 0, 0};
haze_kit hubuki_haze_kit = {&hubuki_handle, &hubuki_cursor, &haze_sprite, ROW_HAZE, 3072, 4, 16};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t yaw;        // word 10
    int16_t pad[3];     // words 11-13
    int16_t actor;      // word 14: the target
};
static_assert(sizeof(main_data) == sizeof(hari_main_data));
struct flakes_data {
    int16_t level; // word 2
};
// The gust's aim is its own direction, the look matrix rebuilt from it each frame.
struct gust_data {
    psx_svector source;    // words 2-5
    psx_svector direction; // words 6-9
    int16_t length;        // word 10
};
struct ice_data {
    psx_svector position; // words 2-5
    psx_svector step;     // words 6-9
};
struct point_data {
    psx_svector position; // words 2-5
};

void fx_hubuki_draw_flakes(int32_t level) {
    const uint8_t grey = uint8_t(16 * level);
    for (const hubuki_flake &f : hubuki_flakes) {
        uint8_t p[24] = {}; // room for the recorder, which reads a tile as three points
        // A PlayStation tile packet: the tag's top byte counts the 3 words that follow, code 0x62
        // is a half-transparent rectangle of free size, and the last word makes it 1 by 1.
        put_le32(p, 0x03000000);
        p[4] = p[5] = p[6] = grey;
        p[7] = 0x62;
        put_le16(p + 8, uint16_t(f.x));
        put_le16(p + 10, uint16_t(f.y));
        put_le16(p + 12, 1);
        put_le16(p + 14, 1);
        psx_set_2d(0.2f, 1.0f);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
    }
}

void fx_hubuki_flakes(int32_t) {
    task_slot &s = fx_running_slot();
    flakes_data &d = slot_data<flakes_data>(s);
    fx_hubuki_draw_flakes(d.level);
    if (fx_timeline_held()) return;
    for (int32_t i = 0; i < HUBUKI_FLAKES; i++) {
        hubuki_flake &f = hubuki_flakes[i];
        // Even flakes step 2 a frame and odd ones 4, right and down, so the snow seems to have two
        // depths; an odd flake at x 638 wraps to 2.
        const int32_t b = 2 + 2 * (i % 2);
        f.x = int16_t((f.x + b) % 640);
        f.y = int16_t((f.y + b) % 320);
    }
    // Frames 0-7 raise the level from 0 to 8, a grey of 128; from frame 43 it drops by one a
    // frame, so frame 49, the last, is drawn at level 2.
    if (s.word1 < 8)
        d.level++;
    else if (s.word1 >= 43)
        d.level--;
    fx_draw_advance(s, FLAKE_FRAMES);
}

void fx_hubuki_gust(int32_t) {
    task_slot &s = fx_running_slot();
    const gust_data &d = slot_data<gust_data>(s);
    const int32_t c = s.word1;
    psx_matrix aim{}, turn{}, local{}, work{};
    look_matrix(&d.direction, &aim);
    // The y angle spins the gust about its own length, 128 of 4096 or 1/32 turn a frame; the
    // quarter turn of -1024 about x then lays that length along the direction the aim looks in.
    const psx_svector angles = {-1024, int16_t(128 * c), 0, 0};
    psx_rot_matrix(&angles, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    const psx_vector scale = {24000 - 800 * c, d.length, 24000 - 800 * c};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.source.x;
    local.t[1] = d.source.y;
    local.t[2] = d.source.z;
    fx_local_current(&local, &work);
    gust_model.model = render_object_get_model(ROW_GUST, hubuki_handle);
    gust_model.fade = int16_t(6 * c);
    hubuki_cursor = draw_effect_model(&gust_model, nullptr, 12, hubuki_cursor);
    fx_draw_advance(s, GUST_FRAMES);
}

void fx_hubuki_haze(int32_t) {
    haze_frame(fx_running_slot());
}

void fx_hubuki_ice(int32_t) {
    task_slot &s = fx_running_slot();
    ice_data &d = slot_data<ice_data>(s);
    // Full strength through frame 12, where both branches give 8, then one less a frame down to 1
    // at frame 19; the fade goes from 0 to 3584 toward the black far colour.
    const int32_t v = s.word1 < 12 ? 8 : ICE_FRAMES - s.word1;
    psx_matrix unit = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}}, work{};
    fx_turned_current(&unit, 480 * s.word1, &d.position, &work);
    psx_set_far_color(0, 0, 0);
    ice_model.model = render_object_get_model(ROW_ICE, hubuki_handle);
    ice_model.fade = int16_t(4096 - 512 * v);
    hubuki_cursor = draw_effect_model(&ice_model, nullptr, 12, hubuki_cursor);
    if (fx_timeline_held()) return;
    d.position.x = int16_t(d.position.x + d.step.x);
    d.position.y = int16_t(d.position.y + 40);
    d.position.z = int16_t(d.position.z + d.step.z);
    fx_draw_advance(s, ICE_FRAMES);
}

void fx_hubuki_burst(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const point_data &d = slot_data<point_data>(s);
    void *cursor = effect_cursor_cell;
    skill_sprite_at(&burst_sprite, hubuki_handle, ROW_BURST, &d.position, 4096, 0, s.word1,
                    &cursor);
    effect_cursor_cell = static_cast<uint8_t *>(cursor);
    fx_sprite_advance(s, burst_sprite.table);
}

void start_gust(main_data &d) {
    const int32_t dx = d.target.x - d.start.x, dy = d.target.y - d.start.y,
                  dz = d.target.z - d.start.z;
    // Set even when no gust can be added, because add_ice reads it at frames 15, 20 and 25.
    d.yaw = int16_t(psx_ratan2(dx, dz));
    if (gust_data *p = fx_add<gust_data>(fx_hubuki_gust)) {
        p->source = d.start;
        p->direction = {int16_t(dx), int16_t(dy), int16_t(dz), 0};
        // The sum can pass 32 bits, so it is taken in 64 and capped for psx_sqrt. The length is a
        // scale in 4096ths, and 5376 is 1.3125 times 4096: a target 2800 away gets scale 5376, a
        // gust 3675 long that runs on past it.
        const int64_t square = int64_t(dx) * dx + int64_t(dy) * dy + int64_t(dz) * dz;
        const int32_t distance = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
        p->length = int16_t(distance * 5376 / GUST_UNIT);
    }
}

// Ice that crosses the target's x and z in its tenth frame, coming back toward the attacker.
void add_ice(const main_data &d) {
    // The half turn of 2048 points the step back at the attacker. With yaw 0 the step is -60 in z:
    // the block starts 600 beyond the target, reaches its z at frame 10 and is 540 past it at
    // frame 19, while its y goes from the target's plus 400 to plus 1160.
    const int16_t vx = int16_t(60 * psx_rsin(d.yaw + 2048) / 4096);
    const int16_t vz = int16_t(60 * psx_rcos(d.yaw + 2048) / 4096);
    if (ice_data *p = fx_add<ice_data>(fx_hubuki_ice)) {
        p->position = {int16_t(d.target.x - 10 * vx), int16_t(d.target.y + 400),
                       int16_t(d.target.z - 10 * vz), 0};
        p->step = {vx, 0, vz, 0};
    }
}

void fx_hubuki_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        fx_add<flakes_data>(fx_hubuki_flakes);
        start_gust(d);
    }
    if (f == HAZE_FRAME) {
        haze_add(fx_hubuki_haze, &hubuki_haze_kit, {-100, -100, 2000, 0});
        fx_actor_sound(GUST_SOUND, -1, CENTRE_PAN);
        stage_hide_flags |= STAGE_HIDDEN;
        // With ten targets 4 frames apart, the tenth timeline gets here at the first one's frame
        // 44, before that one ends at 64, so the count can't touch 0 in between.
        hubuki_hiding++;
    }
    if (f == 15 || f == 20 || f == 25) add_ice(d);
    if (f >= BURST_FIRST && f <= BURST_LAST)
        for (int32_t n = 0; n < 2; n++) {
            const psx_svector at = blast_scatter(d.target, 500);
            if (point_data *p = fx_add<point_data>(fx_hubuki_burst, FX_SEQUENCE_POOL))
                p->position = at;
        }
    if (f == HIT_FRAME) {
        queue_hit_event(d.actor);
        fx_actor_sound(HIT_SOUND, d.actor, CENTRE_PAN);
    }
    if (f == LAST_FRAME) {
        // The test for above 0 keeps the count from going negative when a new start has reset it
        // while older timelines still run.
        if (hubuki_hiding > 0 && --hubuki_hiding == 0) {
            stage_hide_flags &= uint8_t(~STAGE_HIDDEN);
            start_stage_dim(0, 10);
        }
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_hubuki_target(int16_t target, int16_t actor) {
    for (hubuki_flake &f : hubuki_flakes) {
        f.x = int16_t(host_rand() % 640);
        f.y = int16_t(host_rand() % 320);
    }
    hari_launch(fx_hubuki_main, target, actor, SOURCE_JOINT);
}

} // namespace

void load_fx_hubuki(void) {
    fx_load_module(&hubuki_handle, "SPECIAL/HUBUKI");
}

// Loads nothing and sets no cursor, so a caller other than start_fx_hubuki has to do both first.
// The darkening started here is undone by the last timeline at its frame 64.
void begin_fx_hubuki(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_hubuki_target);
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 5);
}

int32_t start_fx_hubuki(uint16_t targets, int32_t actor) {
    load_fx_hubuki();
    hubuki_cursor = psx_get_prim_buffer();
    hubuki_hiding = 0;
    // With no target there would be no timeline to lift the darkening, so it is not started.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_hubuki(targets, actor);
    return 0;
}
