// The beam sprite's x axis spans the distance from its joint to the target (the sprite is
// 2000 units long at scale 1). The sparks run in the sequence pool, so the attacker does
// not wait for them.
#include "effects/enemy/wlaser.h"

#include <initializer_list>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

// Each target gets a main task that works as a timeline: its frame count decides when the beams,
// the sparks and the strike come. begin_fx_wlaser loads the module before it launches anything,
// because the beam and spark tasks fetch their pictures through the shared handle as they draw.
// The launch stores the hit point and the main task copies it into the pieces it adds, which then
// step through their own sprite frames. All drawing goes through one cursor, which each draw takes
// and replaces.
render_object *wlaser_handle;

namespace {

constexpr int32_t FIRE_SOUND = 58, HIT_SOUND = 250;
constexpr int32_t LEFT_JOINT = 6, RIGHT_JOINT = 7, BEAM_ROW = 0, COMMON_TEXTURE = 3;
constexpr int32_t BEAM_LENGTH = 2000, BEAM_WIDTH = 16384, SPARK_SCALE = 8192;
constexpr int16_t GLOW_FIRST = 4, GLOW_LAST = 7, BURST_FIRST = 8, BURST_LAST = 15;
constexpr int16_t HIT_FRAME = 10, LAST_FRAME = 34;

void *wlaser_cursor;
effect_sprite_draw beam_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The fields lie on fixed words of the task slot, so the padding must keep its size. The frame
// count is word 1, ahead of them.
struct main_data {
    int16_t pad[4];  // words 2-5
    psx_svector hit; // words 6-9
    int16_t pad2[4]; // words 10-13
    int16_t target;  // word 14
    int16_t actor;   // word 15
};
struct beam_data {
    psx_svector source; // words 2-5
    psx_svector end;    // words 6-9
};
struct spark_data {
    psx_svector position; // words 2-5
    int16_t variant;      // word 6
};

void fx_wlaser_beam(int32_t) {
    task_slot &s = fx_running_slot();
    const beam_data &d = slot_data<beam_data>(s);
    const psx_svector dir = {int16_t(d.end.x - d.source.x), int16_t(d.end.y - d.source.y),
                             int16_t(d.end.z - d.source.z), 0};
    // Summed in 64 bits because three squared int16 differences can pass the 32-bit range, then
    // capped for the root, which limits the length to 46340.
    const int64_t square = int64_t(dir.x) * dir.x + int64_t(dir.y) * dir.y + int64_t(dir.z) * dir.z;
    const int32_t length = psx_sqrt(int32_t(square < INT32_MAX ? square : INT32_MAX));
    psx_matrix look{}, turn{}, local{}, work{};
    const psx_svector across = {0, -1024, 0, 0};
    look_matrix(&dir, &look);
    psx_rot_matrix(&across, &turn);
    // The quarter turn applies first and lays the sprite's x axis along the line of sight. With
    // the factors swapped, the beam would no longer follow dir.
    psx_mul_matrix0(&look, &turn, &local);
    // 4096 stands for 1, so a distance of 1000 gives 2048, half the sprite's length, while the
    // width stays at 4 times.
    const psx_vector scale = {length * 4096 / BEAM_LENGTH, BEAM_WIDTH, BEAM_WIDTH};
    psx_scale_matrix(&local, &scale);
    local.t[0] = d.source.x;
    local.t[1] = d.source.y;
    local.t[2] = d.source.z;
    fx_local_current(&local, &work);
    beam_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(BEAM_ROW, wlaser_handle));
    beam_sprite.page_batch = render_object_get_batch(BEAM_ROW, wlaser_handle);
    beam_sprite.frame = uint16_t(s.word1);
    wlaser_cursor = draw_effect_sprite(&beam_sprite, nullptr, 12, wlaser_cursor);
    fx_sprite_advance(s, beam_sprite.table);
}

// Variants 0-2 draw rows 1-3; row 2 has no picture of its own and draws on the common
// effect texture.
void fx_wlaser_spark(int32_t) {
    // The lookup must name the same pool that add_spark adds the task to.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const spark_data &d = slot_data<spark_data>(s);
    const int32_t row = d.variant + 1;
    spark_sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, wlaser_handle));
    spark_sprite.page_batch = d.variant == 1 && fx_world.common_texture
                                  ? fx_world.common_texture(COMMON_TEXTURE)
                                  : render_object_get_batch(row, wlaser_handle);
    spark_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, SPARK_SCALE, 0);
    wlaser_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, wlaser_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

void add_spark(const psx_svector &at, int32_t spread, int16_t variant) {
    // Separate statements fix the order of the random draws, and they come before the add, so a
    // failed add uses up as many numbers as a successful one. With a spread of 400, a draw of 0
    // gives -400 and 799 gives +399.
    const int16_t x = int16_t(at.x + fx_rand_mod(2 * spread) - spread);
    const int16_t y = int16_t(at.y + fx_rand_mod(2 * spread) - spread);
    const int16_t z = int16_t(at.z + fx_rand_mod(2 * spread) - spread);
    if (spark_data *p = fx_add<spark_data>(fx_wlaser_spark, FX_SEQUENCE_POOL))
        *p = {{x, y, z, 0}, variant};
}

void fx_wlaser_main(int32_t) {
    // Leaving before the count moves keeps a held timeline from skipping a frame or adding its
    // pieces twice.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0)
        for (int32_t joint : {LEFT_JOINT, RIGHT_JOINT})
            if (beam_data *b = fx_add<beam_data>(fx_wlaser_beam))
                *b = {skill_joint(d.actor, joint), d.hit};
    if (f >= GLOW_FIRST && f <= GLOW_LAST) add_spark(d.hit, 400, 0);
    if (f >= BURST_FIRST && f <= BURST_LAST) {
        add_spark(d.hit, 600, 1);
        add_spark(d.hit, 600, 2);
    }
    if (f == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_actor_sound(HIT_SOUND, d.target, 0);
    }
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_wlaser_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_wlaser_main);
    // Without a main task nothing would queue the hit later, so the target is struck at once and
    // just the visuals are lost.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->hit = skill_joint(target);
    d->target = target;
    d->actor = actor;
}

void begin_fx_wlaser(uint16_t targets, int32_t actor) {
    load_fx_wlaser();
    limit_for_each_target(targets, int16_t(actor), 4, fx_wlaser_target);
    fx_actor_sound(FIRE_SOUND, actor, 0);
}

} // namespace

void load_fx_wlaser(void) {
    fx_load_module(&wlaser_handle, "SPECIAL/WLASER");
}

int32_t start_fx_wlaser(uint16_t targets, int32_t actor) {
    begin_fx_wlaser(targets, actor);
    return 0;
}
