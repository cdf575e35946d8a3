// One undim task for the whole attack waits until it is the effect pool's last task. The
// sparkles' bob phase and the bursts' turn take the generator's number masked to a turn,
// so that no angle wraps. A sparkle without its table ends at once rather than wait for a
// frame count it never gets.
#include "effects/enemy/yuwaku.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// A timeline task per target sends out a heart that glides from above the start point to above the
// target, then spins faster, sinks and shrinks, shedding two sparkles a frame throughout. As the
// heart runs out, the timeline throws sixteen burst pieces outward from the target and queues the
// hit. The stage is dimmed once for the whole attack, and a separate task restores it after the
// other effects are gone. Pieces hold their own positions and do not refer back to the heart or
// timeline, so either may end before them.
render_object *yuwaku_handle;

namespace {

constexpr int32_t OPEN_SOUND = 125, CENTRE_PAN = 64;
constexpr int16_t MAIN_FRAMES = 60, BURST_AT = 40, HEART_FRAMES = 40, GLIDE_FRAMES = 20;
constexpr int16_t BURSTS = 16, HEART_HEIGHT = -1600;
constexpr int32_t ROW_OUTLINE = 0, ROW_HEART = 1, HEART_FORMS = 7, ROW_BURST = 12;
constexpr int32_t SPARKLE_ROWS[4] = {8, 9, 10, 11};

void *yuwaku_cursor;
effect_sprite_draw burst_sprite = {nullptr, nullptr, 64, 64, 64, 0, 0, nullptr};
effect_sprite_draw float_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw fall_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw heart_model = {nullptr, 0, 0, 0, 0, 0};

struct heart_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad;          // word 10
    int16_t spin;         // word 11
    int16_t size;         // word 12
    int16_t sway;         // word 13: the sway step
};
struct moving_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
};
struct sparkle_data {
    psx_svector position; // words 2-5
    int16_t pad[3];       // words 6-8
    int16_t pad2;         // word 10
    int16_t kind;         // word 11
    int16_t pad3;         // word 12
    int16_t phase;        // word 13: the bob
};

void fx_yuwaku_undim(int32_t) {
    if (fx_timeline_held()) return;
    // The count includes this task, so 1 means that nothing else is left. Any other task still
    // alive in the pool keeps the stage dark.
    if (effect_tasks.live > 1) return;
    start_stage_dim(0, 10);
    fx_end(fx_running_slot());
}

void fx_yuwaku_float(int32_t) {
    task_slot &s = fx_running_slot();
    sparkle_data &d = slot_data<sparkle_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    // The mask keeps the index within the four rows whatever kind holds.
    const int32_t row = SPARKLE_ROWS[d.kind & 3];
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(row, yuwaku_handle));
    const int32_t frames = fx_sprite_frames(table);
    if (table)
        limit_draw_sprite(&float_sprite, yuwaku_handle, row, fx_safe_mod(s.word1, frames),
                          &yuwaku_cursor);
    if (fx_paused()) return;
    d.phase = int16_t(d.phase + 1);
    // The sine is added to y on each frame, so it acts as a speed of up to 50 units. A step of 512
    // out of 4096 completes one bob in 8 frames.
    d.position.y = int16_t(d.position.y + (psx_rsin(d.phase << 9) * 50 >> 12));
    // Twice the frame count lets the picture sequence, wrapped by the modulo above, play through
    // two times.
    fx_draw_advance(s, 2 * frames);
}

void fx_yuwaku_fall(int32_t) {
    task_slot &s = fx_running_slot();
    sparkle_data &d = slot_data<sparkle_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    const spt_record *table = limit_draw_sprite(&fall_sprite, yuwaku_handle,
                                                SPARKLE_ROWS[d.kind & 3], s.word1, &yuwaku_cursor);
    if (!fx_paused()) d.position.y = int16_t(d.position.y + 180);
    fx_sprite_advance(s, table);
}

void fx_yuwaku_burst(int32_t) {
    task_slot &s = fx_running_slot();
    moving_data &d = slot_data<moving_data>(s);
    effect_matrix_at(&d.position, 4096, 0);
    const spt_record *table =
        limit_draw_sprite(&burst_sprite, yuwaku_handle, ROW_BURST, s.word1, &yuwaku_cursor);
    if (!fx_paused()) {
        d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                      int16_t(d.position.z + d.velocity.z), 0};
        // Each step takes off an eighth: a component of 80 goes to 70, 62 and 55. The division
        // cuts toward zero, so below 8 nothing more is taken off and the piece keeps drifting
        // slowly.
        d.velocity = {int16_t(d.velocity.x - d.velocity.x / 8),
                      int16_t(d.velocity.y - d.velocity.y / 8),
                      int16_t(d.velocity.z - d.velocity.z / 8), 0};
    }
    fx_sprite_advance(s, table);
}

void add_sparkle(task_routine routine, const psx_svector &at, int16_t kind, int16_t phase) {
    // When no slot is free the sparkle is simply left out; the caller has already drawn its random
    // numbers.
    if (sparkle_data *p = fx_add<sparkle_data>(routine)) {
        p->position = at;
        p->kind = kind;
        p->phase = phase;
    }
}

void draw_heart_row(int32_t row, int32_t scale, const psx_svector &at, int16_t spin) {
    // The fixed -1024 tips the model a quarter turn about x, and spin turns it about y.
    const psx_svector angles = {-1024, spin, 0, 0};
    psx_matrix rotation{}, work{};
    psx_rot_matrix_yxz(&angles, &rotation);
    fx_turned_current(&rotation, scale, &at, &work);
    psx_set_far_color(0, 0, 0);
    heart_model.model = render_object_get_model(row, yuwaku_handle);
    yuwaku_cursor = draw_effect_model(&heart_model, nullptr, 12, yuwaku_cursor);
}

// Swings once from side to side every 20 steps while it glides, turning as it goes.
void fx_yuwaku_heart(int32_t) {
    task_slot &s = fx_running_slot();
    heart_data &d = slot_data<heart_data>(s);
    const int16_t f = s.word1;
    // The swing reaches 1024 to each side: step 5 gives an angle of 1024 and an offset of +1024,
    // step 10 gives 0, step 15 gives -1024. The count stops at 20, a full turn, so the offset is 0
    // again and the heart sinks straight down.
    const int32_t sway = psx_rsin((d.sway << 12) / 20) >> 2;
    const psx_svector at = {int16_t(d.position.x + sway), d.position.y, d.position.z, 0};
    // The outline is drawn at 18/8 of the heart's scale, so 4096 becomes 9216, and it shrinks
    // along with the heart.
    draw_heart_row(ROW_OUTLINE, d.size * 18 >> 3, at, d.spin);
    draw_heart_row(ROW_HEART + f % HEART_FORMS, d.size, at, d.spin);
    if (fx_paused()) return;
    if (f < GLIDE_FRAMES) {
        d.spin = int16_t(d.spin + 128);
        d.sway = int16_t(d.sway + 1);
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.z = int16_t(d.position.z + d.velocity.z);
        for (int32_t n = 0; n < 2; n++) {
            // The scatter is around the stored position, which leaves out the sway.
            const psx_svector p = blast_scatter(d.position, 200);
            // kind gets its own statement because C++ does not fix the order in which arguments
            // are evaluated; two draws inside the call could swap.
            const int16_t kind = int16_t(host_rand() & 3);
            add_sparkle(fx_yuwaku_float, p, kind, int16_t(host_rand() & 4095));
        }
    } else {
        d.spin = int16_t(d.spin + 512);
        d.position.y = int16_t(d.position.y + 40);
        // Twenty steps of 200 take the size from 4096 to 96, so it stays positive. A longer
        // HEART_FRAMES would need a smaller step, since one more would give -104.
        d.size = int16_t(d.size - 200);
        for (int32_t n = 0; n < 2; n++) {
            const int32_t a = host_rand() & 4095;
            const int16_t y = int16_t(d.position.y + host_rand() % 200 - 100);
            const int16_t kind = int16_t(host_rand() & 3);
            // The sparkles start on a circle with a twelfth of the size as its radius, using the
            // size just reduced: about 324 on the first sinking frame and 8 on the last.
            const psx_svector p = {int16_t(d.position.x + (psx_rsin(a) * d.size / 12 >> 12)), y,
                                   int16_t(d.position.z + (psx_rcos(a) * d.size / 12 >> 12)), 0};
            add_sparkle(fx_yuwaku_fall, p, kind, 0);
        }
    }
    fx_draw_advance(s, HEART_FRAMES);
}

void fx_yuwaku_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    if (f == 0)
        if (heart_data *p = fx_add<heart_data>(fx_yuwaku_heart)) {
            // The height is fixed and the start point's own y is ignored. A twentieth of the way
            // per frame brings the heart over the target when GLIDE_FRAMES is up, so the divisor
            // and that constant must change together.
            p->position = {d.start.x, HEART_HEIGHT, d.start.z, 0};
            p->velocity = {int16_t((d.target.x - d.start.x) / 20), 0,
                           int16_t((d.target.z - d.start.z) / 20), 0};
            p->size = 4096;
        }
    if (f == BURST_AT) {
        for (int32_t i = 0; i < BURSTS; i++) {
            // The x angle steps evenly through a full turn while the y angle is random, so the
            // pieces spread around the target without falling into a flat ring.
            const psx_svector angles = {int16_t(256 * i), int16_t(host_rand() & 4095), 0, 0};
            psx_matrix m{};
            psx_rot_matrix_yxz(&angles, &m);
            const psx_svector out = {0, 0, 80, 0};
            psx_svector v{};
            psx_apply_matrix_sv(&m, &out, &v);
            if (moving_data *p = fx_add<moving_data>(fx_yuwaku_burst)) {
                p->velocity = v;
                // Each piece starts four steps out, about 320 units from the target's point, so
                // the burst opens as a shell and not from a single spot.
                p->position = {int16_t(d.target.x + 4 * v.x), int16_t(d.target.y + 4 * v.y),
                               int16_t(d.target.z + 4 * v.z), 0};
            }
        }
        queue_hit_event(d.actor);
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_yuwaku_launch(int16_t target, int16_t actor) {
    hari_launch(fx_yuwaku_main, target, actor, 0);
}

void begin_fx_yuwaku(uint16_t targets, int32_t actor) {
    // Added once, outside the per-target launch, so the stage brightens a single time and not
    // after each target.
    fx_add_task(fx_yuwaku_undim);
    limit_for_each_target(targets, int16_t(actor), 4, fx_yuwaku_launch);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    stage_colour[0] = 64, stage_colour[1] = 32, stage_colour[2] = 96;
    start_stage_dim(4096, 10);
}

} // namespace

void load_fx_yuwaku(void) {
    fx_load_module(&yuwaku_handle, "special/yuwaku");
}

int32_t start_fx_yuwaku(uint16_t targets, int32_t actor) {
    load_fx_yuwaku();
    begin_fx_yuwaku(targets, actor);
    return 0;
}
