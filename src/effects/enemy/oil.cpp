// A per-target timeline starts the jet, the sprays, the puddle and the hit (a timeline
// that cannot be added strikes its target at once). Each jet keeps its own width and
// length factor and each puddle its own level in its slot, so a later target's tasks
// start afresh whatever the earlier ones are doing.
#include "effects/enemy/oil.h"

#include <cstdint>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Sprays a jet from the attacker to each target, leaves a puddle under it and strikes it.
// begin_fx_oil loads the module and launches fx_oil_main per target; that timeline measures the
// distance at frame 0, then adds the jet, sprays and puddle as separate tasks, which run on
// without it. The draw records and oil_cursor are shared by the tasks of all targets, so what
// differs from one target to the next lives in the slots.
render_object *oil_handle;

namespace {

constexpr int32_t JET_SOUND = 213, PUDDLE_SOUND = 10;
constexpr int16_t SPRAY_FIRST = 5, SPRAY_LAST = 8, PUDDLE_FRAME = 15, HIT_FRAME = 40;
constexpr int16_t MAIN_FRAMES = 50, JET_FRAMES = 8, GROW_FRAMES = 4, PUDDLE_FRAMES = 20;
constexpr int16_t JET_WIDTH = 8192, THIN_STEP = 2048;
constexpr int32_t JET_UNIT = 2800; // the jet model's length at scale 1
constexpr int32_t ROW_JET = 0, ROW_PUDDLE = 1, ROW_SPRAY = 10;
constexpr int32_t PUDDLE_STEPS = 8, PUDDLE_SCALE = 10240;
constexpr int16_t PUDDLE_RISE_END = 8, PUDDLE_FALL_FIRST = 13;

void *oil_cursor;
effect_sprite_draw spray_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw jet_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw puddle_model = {nullptr, 0, 0, 0, 0, 0};
// Angles count 4096 to a turn, so both are quarter turns about x: one lays the jet's length along
// the line of sight, the other lays the puddle flat.
const psx_svector JET_TURN = {-1024, 0, 0, 0};
const psx_svector PUDDLE_TURN = {1024, 0, 0, 0};

using main_data = hari_main_data;
struct jet_data {
    psx_svector start; // words 2-5
    psx_svector span;  // words 6-9: target minus start
    int16_t width;     // word 10
    int16_t factor;    // word 11: quarters of the length
    int16_t length;    // word 12
};
struct spray_data {
    psx_svector position; // words 2-5
    int16_t pad[7];       // words 6-12
    int16_t kind;         // word 13
};
struct puddle_data {
    psx_svector position; // words 2-5
    int16_t level;        // word 6
};

// The model's length runs along its y axis, so the quarter turn is multiplied in behind the look
// matrix and only then is the scale applied, with the length in y and the width in x and z.
void fx_oil_jet(int32_t) {
    task_slot &s = fx_running_slot();
    jet_data &d = slot_data<jet_data>(s);
    psx_matrix look{}, turn{}, local{}, work{};
    look_matrix(&d.span, &look);
    psx_rot_matrix(&JET_TURN, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    const psx_vector scale = {d.width, d.length * d.factor / 4, d.width};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.start.x;
    local.t[1] = d.start.y;
    local.t[2] = d.start.z;
    fx_local_current(&local, &work);
    psx_set_far_color(0, 0, 0);
    jet_model.model = render_object_get_model(ROW_JET, oil_handle);
    oil_cursor = draw_effect_model(&jet_model, nullptr, 12, oil_cursor);
    if (fx_timeline_held()) return;
    // The factor starts at 1 and is drawn as 1, 2, 3, 4 and then 5 quarters, so the jet ends a
    // quarter longer than the distance. From frame 4 the width shrinks: 8192, 6144, 4096 and 2048
    // are drawn in frames 4 to 7.
    if (s.word1 < GROW_FRAMES)
        d.factor++;
    else
        d.width = int16_t(d.width > THIN_STEP ? d.width - THIN_STEP : 0);
    fx_draw_advance(s, JET_FRAMES);
}

void fx_oil_spray(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const spray_data &d = slot_data<spray_data>(s);
    spray_sprite.r = spray_sprite.g = spray_sprite.b = 96;
    // Kind 0 uses row 10 at one and a half times size, any other kind row 11 at double size.
    const int32_t row = ROW_SPRAY + (d.kind ? 1 : 0);
    spray_sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, oil_handle));
    spray_sprite.page_batch = render_object_get_batch(row, oil_handle);
    spray_sprite.frame = uint16_t(s.word1);
    // A spray behind the camera is not drawn, but lives out its frames.
    if (effect_matrix_at(&d.position, d.kind ? 8192 : 6144, 0)->t[2] > 0)
        oil_cursor = draw_effect_sprite(&spray_sprite, nullptr, 12, oil_cursor);
    fx_sprite_advance(s, spray_sprite.table);
}

void fx_oil_puddle(int32_t) {
    task_slot &s = fx_running_slot();
    puddle_data &d = slot_data<puddle_data>(s);
    psx_matrix turn{}, work{};
    psx_rot_matrix_yxz(&PUDDLE_TURN, &turn);
    fx_turned_current(&turn, PUDDLE_SCALE, &d.position, &work);
    psx_set_far_color(0, 0, 0);
    puddle_model.model =
        render_object_get_model(ROW_PUDDLE + (s.word1 & (PUDDLE_STEPS - 1)), oil_handle);
    puddle_model.fade = int16_t(12 * d.level);
    oil_cursor = draw_effect_model(&puddle_model, nullptr, 12, oil_cursor);
    if (fx_timeline_held()) return;
    // The level climbs from 0 to 8 over frames 0-7, holds until 13, then drops by one a frame to 2
    // at frame 19. The fade is 12 times that: 0, up to 96, down to 24.
    if (s.word1 < PUDDLE_RISE_END)
        d.level++;
    else if (s.word1 >= PUDDLE_FALL_FIRST)
        d.level--;
    fx_draw_advance(s, PUDDLE_FRAMES);
}

// Moves the point by -spread to spread - 1 on each axis, given a host_rand that is never negative;
// spread must not be 0. The three values are drawn even if no slot is free.
void add_spray(const psx_svector &at, int16_t kind, int32_t spread) {
    const int32_t x = host_rand() % (2 * spread) - spread;
    const int32_t y = host_rand() % (2 * spread) - spread;
    const int32_t z = host_rand() % (2 * spread) - spread;
    if (spray_data *p = fx_add<spray_data>(fx_oil_spray, FX_SEQUENCE_POOL)) {
        p->position = {int16_t(at.x + x), int16_t(at.y + y), int16_t(at.z + z), 0};
        p->kind = kind;
    }
}

void fx_oil_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // A difference of two 16-bit coordinates can reach 65535, whose square no longer fits in
        // 32 bits, so the sum is made in 64 and capped for psx_sqrt.
        const int64_t x = d.target.x - d.start.x, y = d.target.y - d.start.y,
                      z = d.target.z - d.start.z;
        const int64_t square = x * x + y * y + z * z;
        // The distance is kept in 16 bits, as the slot word it comes from.
        const int16_t distance =
            int16_t(psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX)));
        if (jet_data *p = fx_add<jet_data>(fx_oil_jet)) {
            p->start = d.start;
            p->span = {int16_t(x), int16_t(y), int16_t(z), 0};
            p->width = JET_WIDTH;
            p->factor = 1;
            // 4096 stands for the model's own length of 2800: a distance of 5600 gives 8192, twice
            // the model.
            p->length = int16_t(int32_t(distance) * 4096 / JET_UNIT);
        }
    }
    // Four frames of three sprays, twelve for each target, begun about when the jet has reached
    // full length.
    if (f >= SPRAY_FIRST && f <= SPRAY_LAST) {
        add_spray(d.target, 0, 600);
        add_spray(d.target, 0, 600);
        add_spray(d.target, 1, 300);
    }
    if (f == PUDDLE_FRAME) {
        if (puddle_data *p = fx_add<puddle_data>(fx_oil_puddle)) {
            // The puddle takes the target's x and z but lies at y 0, whatever the height of the
            // joint.
            p->position = {d.target.x, 0, d.target.z, 0};
            p->level = 0;
        }
        fx_actor_sound(PUDDLE_SOUND, d.actor, 0);
    }
    // actor in this layout holds the target, not the attacker, so it is the one struck here and
    // the one the puddle's sound goes with.
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_oil_launch(int16_t target, int16_t actor) {
    hari_launch(fx_oil_main, target, actor, 0);
}

// The module is loaded even when the mask is empty; after that an empty mask starts neither task
// nor sound. Launches are spaced by 4, while the jet's sound plays once for the whole attack.
void begin_fx_oil(uint16_t targets, int32_t actor) {
    load_fx_oil();
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_oil_launch);
    fx_actor_sound(JET_SOUND, actor, 0);
}

} // namespace

void load_fx_oil(void) {
    fx_load_module(&oil_handle, "SPECIAL/OIL");
}

int32_t start_fx_oil(uint16_t targets, int32_t actor) {
    begin_fx_oil(targets, actor);
    return 0;
}
