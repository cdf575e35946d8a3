// A per-target timeline fires the missile, carries the hit and sets off the explosions (a
// timeline that cannot be added strikes its target at once). The missile covers 15.5
// times its velocity in its 20 frames: the target's distance and a little more.
#include "effects/enemy/misairu.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/enemy/missile_pieces.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *misairu_handle;

namespace {

// The pan and the joint number are passed on as they stand; the joint is the one hari_launch is
// given for the missile's starting point.
constexpr int32_t LAUNCH_SOUND = 130, CENTRE_PAN = 64, LAUNCHER_JOINT = 9;
// Frames of the per-target timeline, counted from 0. The missile lives 20 frames, so it is gone
// when the hit falls at frame 20, and the explosions begin one frame after that.
constexpr int16_t MAIN_FRAMES = 40, HIT_FRAME = 20, BLASTS_FIRST = 21, BLASTS_LAST = 23;
constexpr int16_t MISSILE_FRAMES = 20, DROP_FRAMES = 6, FLIGHT_STEPS = 15;
constexpr int32_t ROW_MISSILE = 0, ROW_FLAME = 1, ROW_SMOKE = 2, ROW_BLAST = 3;

// Each sprite and model draw is handed the address of this cursor, so all missiles and blasts of
// the attack share it.
void *misairu_cursor;
uint8_t *misairu_packet;
effect_model_draw missile_model = {nullptr, 0, 0, 128, 0, 0};
effect_sprite_draw flame_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw blast_sprite = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
// 4096 stands for a scale of 1, so the body is drawn at half size.
const psx_vector MISSILE_SCALE = {2048, 2048, 2048};

using main_data = hari_main_data;
// Laid over the task slot's words. The timeline fills it once; afterwards the flight changes
// position and drop, while velocity and heading stay as launched.
struct missile_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t heading;      // word 10
    int16_t pad[2];       // words 11-12
    int16_t drop;         // word 13
};
struct blast_data {
    psx_svector position; // words 2-5
};

// Draws body, flame and smoke from the present position first and moves the missile last, so the
// three agree within a frame and frame 0 shows it at the launch point.
void fx_misairu_missile(int32_t) {
    task_slot &s = fx_running_slot();
    missile_data &d = fx_own<missile_data>();
    const int16_t f = s.word1;
    limit_draw_model(&missile_model, misairu_handle, ROW_MISSILE,
                     missile_body(d.heading, MISSILE_SCALE, d.position), 128, &misairu_cursor);
    const psx_svector flame = missile_flame_point(d.position, d.heading);
    const auto *table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_FLAME, misairu_handle));
    // A missing table is not drawn and lends no frame count.
    if (table) {
        effect_matrix_at(&flame, 8192, 0);
        // The modulo loops the flame's pictures for as long as the missile flies.
        limit_draw_sprite(&flame_sprite, misairu_handle, ROW_FLAME,
                          fx_safe_mod(f, fx_sprite_frames(table)), &misairu_cursor);
    }
    // The smoke starts on the same frame as full speed. Its spacing alternates between 80 and 160,
    // so the line flickers: the last of twelve puffs lies 880 units back on even frames and 1760
    // on odd ones.
    if (f >= DROP_FRAMES)
        missile_smoke_line(&smoke_sprite, misairu_handle, ROW_SMOKE, &misairu_cursor, flame,
                           d.heading, f % 2 == 0 ? 80 : 160);
    // While paused the missile is still drawn, but it neither moves nor ages, and no sparks are
    // scattered.
    if (fx_paused()) return;
    missile_spark_dots(misairu_packet, flame);
    // A quarter of the speed while it drops and levels out.
    missile_fly(d.position, d.velocity, d.drop, f < DROP_FRAMES);
    fx_draw_advance(s, MISSILE_FRAMES);
}

void fx_misairu_blast(int32_t) {
    task_slot &s = fx_running_slot();
    const blast_data &d = fx_own<blast_data>();
    effect_matrix_at(&d.position, 8192, 0);
    fx_sprite_advance(
        s, limit_draw_sprite(&blast_sprite, misairu_handle, ROW_BLAST, s.word1, &misairu_cursor));
}

// A held timeline returns before the counter moves, so no frame is skipped and none of the exact
// frame tests below can be missed.
void fx_misairu_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = fx_own<main_data>();
    const int16_t f = s.word1;
    if (f == 0)
        if (missile_data *p = fx_add<missile_data>(fx_misairu_missile)) {
            p->position = d.start;
            // One fifteenth of the way, cut toward zero: 1500 units along an axis give 100 a
            // frame, and the flight's 15.5 steps then cover 1550.
            p->velocity = {int16_t((d.target.x - d.start.x) / FLIGHT_STEPS),
                           int16_t((d.target.y - d.start.y) / FLIGHT_STEPS),
                           int16_t((d.target.z - d.start.z) / FLIGHT_STEPS), 0};
            // With x passed first, heading 0 points along +z, the direction missile_flame_point
            // and missile_smoke_line count back from.
            p->heading = int16_t(psx_ratan2(d.target.x - d.start.x, d.target.z - d.start.z));
            p->drop = 50;
        }
    // The hit hangs on this counter and not on the missile, so it still comes when no slot was
    // free for the missile at frame 0.
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    // Two blasts on each of three frames, six for a target, scattered by 500.
    if (f >= BLASTS_FIRST && f <= BLASTS_LAST)
        for (int32_t i = 0; i < 2; i++)
            if (blast_data *p = fx_add<blast_data>(fx_misairu_blast))
                p->position = blast_scatter(d.target, 500);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_misairu_launch(int16_t target, int16_t actor) {
    hari_launch(fx_misairu_main, target, actor, LAUNCHER_JOINT);
}

int32_t begin_fx_misairu(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_misairu_launch);
    fx_actor_sound(LAUNCH_SOUND, actor, CENTRE_PAN);
    return 0;
}

} // namespace

void load_fx_misairu(void) {
    fx_load_module(&misairu_handle, "SPECIAL/MISAIRU");
}

// The spark packet must be set before the first missile runs, as missile_spark_dots writes
// straight into it.
int32_t start_fx_misairu(uint16_t targets, int32_t actor) {
    load_fx_misairu();
    misairu_packet = psx_get_prim_buffer();
    return begin_fx_misairu(targets, actor);
}
