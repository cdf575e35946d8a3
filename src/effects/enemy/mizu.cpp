// The jet is the water model turned along the start-to-target vector and stretched along
// it by its length, grown by the shared counter. With several targets the later jets
// thin the shared scale again while it already stands at 0: it is held there, where it
// would go negative and turn the jets inside out.
#include "effects/enemy/mizu.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *mizu_handle;
int32_t mizu_growth;
psx_vector mizu_jet_scale;

namespace {

constexpr int32_t JET_SOUND = 235;
constexpr int32_t MOUTH_JOINT = 8;
// Frames of the per-target timeline: splashes on four frames, and the hit on the frame after the
// last of them.
constexpr int16_t SPLASH_FIRST = 6, SPLASH_LAST = 9, HIT_FRAME = 10, MAIN_FRAMES = 15;
// Four thinning steps of 2048 use up the starting width of 8192 exactly, and with the four growing
// frames they fill a jet's eight.
constexpr int16_t JET_FRAMES = 8, GROW_FRAMES = 4, THIN_STEP = 2048;
constexpr int32_t JET_UNIT = 2800; // the model's length at scale 1
constexpr int32_t ROW_JET = 0;

void *mizu_cursor;
effect_sprite_draw splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw jet_model = {nullptr, 0, 0, 0, 0, 0};
const psx_svector JET_TURN = {-1024, 0, 0, 0};

using main_data = hari_main_data;
// The start and the whole vector to the target, fixed at launch. The length is a y scale in
// 4096ths, not a distance.
struct jet_data {
    psx_svector start; // words 2-5
    psx_svector span;  // words 6-9
    int16_t pad[2];    // words 10-11
    int16_t length;    // word 12
};
struct splash_data {
    psx_svector position; // words 2-5
    int16_t pad[7];       // words 6-12
    int16_t kind;         // word 13
};

void fx_mizu_jet(int32_t) {
    task_slot &s = fx_running_slot();
    const jet_data &d = slot_data<jet_data>(s);
    psx_matrix look{}, turn{}, local{}, work{};
    look_matrix(&d.span, &look);
    psx_rot_matrix(&JET_TURN, &turn);
    // The model's own quarter turn is applied first and the aim second, so the stretched y axis
    // ends up along the span.
    psx_mul_matrix0(&look, &turn, &local);
    // For a target 5600 away length is 8192, so a single jet is drawn with y at 2048, 4096, 6144
    // and 8192 on frames 0-3. The last growing frame leaves the counter at 5, so frames 4-7 draw
    // it at 10240.
    mizu_jet_scale.y = d.length * mizu_growth / 4;
    psx_scale_matrix(&local, &mizu_jet_scale);
    local.t[0] = d.start.x;
    local.t[1] = d.start.y;
    local.t[2] = d.start.z;
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    jet_model.model = render_object_get_model(ROW_JET, mizu_handle);
    mizu_cursor = draw_effect_model(&jet_model, nullptr, 12, mizu_cursor);
    // The jet is drawn before this test, so a held timeline still shows it, neither growing nor
    // thinning.
    if (fx_timeline_held()) return;
    if (s.word1 < GROW_FRAMES) {
        mizu_growth++;
    } else {
        // This works after the draw: a single jet shows widths 8192, 6144, 4096 and 2048 on frames
        // 4-7 and reaches 0 as it ends.
        mizu_jet_scale.x = mizu_jet_scale.x > THIN_STEP ? mizu_jet_scale.x - THIN_STEP : 0;
        mizu_jet_scale.z = mizu_jet_scale.z > THIN_STEP ? mizu_jet_scale.z - THIN_STEP : 0;
    }
    fx_draw_advance(s, JET_FRAMES);
}

void fx_mizu_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const splash_data &d = slot_data<splash_data>(s);
    splash_sprite.r = splash_sprite.g = splash_sprite.b = 96;
    // Kind picks the picture, its texture and its size together: 0 is row 1 at 6144, anything else
    // is row 2 at 8192.
    splash_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(d.kind ? 2 : 1, mizu_handle));
    // Row 2 has no picture of its own: it draws on the common effect texture.
    splash_sprite.page_batch =
        d.kind ? fx_world.common_texture(3) : render_object_get_batch(1, mizu_handle);
    splash_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, d.kind ? 8192 : 6144, 0);
    mizu_cursor = draw_effect_sprite(&splash_sprite, nullptr, 12, mizu_cursor);
    fx_sprite_advance(s, splash_sprite.table);
}

void add_splash(const psx_svector &at, int16_t kind, int32_t spread) {
    // The three random numbers are drawn before a slot is asked for, so a full task list does not
    // change the random sequence. Spread must not be 0, as it forms the divisor.
    const int32_t x = host_rand() % (2 * spread) - spread;
    const int32_t y = host_rand() % (2 * spread) - spread;
    const int32_t z = host_rand() % (2 * spread) - spread;
    if (splash_data *p = fx_add<splash_data>(fx_mizu_splash)) {
        p->position = {int16_t(at.x + x), int16_t(at.y + y), int16_t(at.z + z), 0};
        p->kind = kind;
    }
}

void fx_mizu_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        const int64_t x = d.target.x - d.start.x, y = d.target.y - d.start.y,
                      z = d.target.z - d.start.z;
        // The squares are summed in 64 bits because two 16-bit coordinates can differ by up to
        // 65535, whose square alone overflows 32 bits. The sum is then capped to what psx_sqrt
        // takes.
        const int64_t square = x * x + y * y + z * z;
        const int64_t length =
            int64_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX))) * 4096 / JET_UNIT;
        if (jet_data *p = fx_add<jet_data>(fx_mizu_jet)) {
            p->start = d.start;
            p->span = {int16_t(x), int16_t(y), int16_t(z), 0};
            // The cap takes effect from a distance of 22400, where the length would be 32768 and
            // turn negative in 16 bits.
            p->length = int16_t(length < INT16_MAX ? length : INT16_MAX);
        }
    }
    // Three splashes on each of four frames, twelve for a target: two wide ones of kind 0 and one
    // of kind 1 closer in.
    if (f >= SPLASH_FIRST && f <= SPLASH_LAST) {
        add_splash(d.target, 0, 600);
        add_splash(d.target, 0, 600);
        add_splash(d.target, 1, 300);
    }
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_mizu_launch(int16_t target, int16_t actor) {
    hari_launch(fx_mizu_main, target, actor, MOUTH_JOINT);
}

void begin_fx_mizu(uint16_t targets, int32_t actor) {
    // The module is loaded even when there are no targets; the sound and the timelines are then
    // left out.
    load_fx_mizu();
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_mizu_launch);
    fx_actor_sound(JET_SOUND, actor, 0);
}

} // namespace

void load_fx_mizu(void) {
    fx_load_module(&mizu_handle, "SPECIAL/MIZU");
}

int32_t start_fx_mizu(uint16_t targets, int32_t actor) {
    // Both shared values must be reset before a jet runs. The counter starts at 1 so that the
    // first frame shows a quarter of the jet and not a flat one; the y scale of 0 is replaced
    // before its first use.
    mizu_growth = 1;
    mizu_jet_scale = {8192, 0, 8192};
    begin_fx_mizu(targets, actor);
    return 0;
}
