// A per-target timeline sends the rings and sparks and carries the hit (a timeline that
// cannot be added strikes its target at once).
#include "effects/enemy/onpa.h"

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

render_object *onpa_handle;

namespace {

constexpr int32_t WAVE_SOUND = 280, CENTRE_PAN = 64, MOUTH_JOINT = 8, SPARK_TEXTURE = 3;
constexpr int16_t MAIN_FRAMES = 24, WAVES_LAST = 9, SPARKS_FIRST = 16, HIT_AT = 23;
// A wave starts at scale 2048 and gains 400 a frame, so after ten steps it stands at 6048.
constexpr int16_t WAVE_FRAMES = 20, WAVE_SCALE = 2048, WAVE_GROWTH = 400;
constexpr int32_t ROW_WAVE = 0, ROW_SPARK = 1;

// Waves and sparks share this one drawing cursor: each draw takes it and stores the returned one
// for the next.
void *onpa_cursor;
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw wave_model = {nullptr, 0, 0, 0, 0, 0};

struct piece_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t scale;        // word 10: a wave's
};

// The wave is drawn first and then moved, so its first image lies at the start point. While the
// game is paused it is still drawn but neither moves, grows nor ages.
void fx_onpa_wave(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    psx_matrix aim{}, turn{}, local{}, work{};
    look_matrix(&d.velocity, &aim);
    // 1024 is a quarter turn of 4096. As the right-hand factor of the product it tips the model
    // first, and the aim along the velocity comes after.
    const psx_svector upright = {1024, 0, 0, 0};
    psx_rot_matrix_yxz(&upright, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    fx_turned_current(&local, d.scale, &d.position, &work);
    psx_set_far_color(0, 0, 0);
    wave_model.model = render_object_get_model(ROW_WAVE, onpa_handle);
    onpa_cursor = draw_effect_model(&wave_model, nullptr, 12, onpa_cursor);
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    d.scale = int16_t(d.scale + WAVE_GROWTH);
    fx_draw_advance(s, WAVE_FRAMES);
}

void fx_onpa_spark(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, onpa_handle));
    // The texture hook may be unset, and the batch is then null.
    spark_sprite.page_batch =
        fx_world.common_texture ? fx_world.common_texture(SPARK_TEXTURE) : nullptr;
    spark_sprite.frame = uint16_t(s.word1);
    onpa_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, onpa_cursor);
    if (!fx_paused()) {
        // Only x and y move: the timeline gives the sparks no speed along z.
        d.position.x = int16_t(d.position.x + d.velocity.x);
        d.position.y = int16_t(d.position.y + d.velocity.y);
    }
    fx_sprite_advance(s, spark_sprite.table);
}

// With no free slot the piece is dropped and the timeline goes on. The scale is set for sparks
// too, though only waves read it.
void add_piece(task_routine routine, const psx_svector &at, const psx_svector &v) {
    if (piece_data *p = fx_add<piece_data>(routine)) {
        p->position = at;
        p->velocity = v;
        p->scale = WAVE_SCALE;
    }
}

void fx_onpa_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hari_main_data &d = slot_data<hari_main_data>(s);
    const int16_t f = s.word1;
    // Frames 0-9 each send a wave whose step is a twentieth of the way, matching its 20 frames.
    // Division drops the remainder: a gap of 119 gives steps of 5, or 100 in twenty.
    if (f <= WAVES_LAST)
        add_piece(fx_onpa_wave, d.start,
                  {int16_t((d.target.x - d.start.x) / 20), int16_t((d.target.y - d.start.y) / 20),
                   int16_t((d.target.z - d.start.z) / 20), 0});
    // Eight sparks an eighth of a turn apart on a circle of 600 about the target, from a
    // quarter turn before angle 0.
    if (f >= SPARKS_FIRST) {
        // Frame 16 gives -1024, so the velocity is (0, -60) and the spark starts 600 above the
        // target's point; frame 18 gives 0 and (60, 0). The start offset is ten times the
        // velocity, which keeps the motion straight outward.
        const int32_t a = 512 * f - 9216;
        const psx_svector v = {int16_t(psx_rcos(a) * 60 >> 12), int16_t(psx_rsin(a) * 60 >> 12), 0,
                               0};
        add_piece(fx_onpa_spark,
                  {int16_t(d.target.x + 10 * v.x), int16_t(d.target.y + 10 * v.y), d.target.z, 0},
                  v);
    }
    // Frame 23 has already added the last spark above. The return leaves the counter of the ended
    // slot alone.
    if (f == HIT_AT) {
        queue_hit_event(d.actor);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_onpa_launch(int16_t target, int16_t actor) {
    hari_launch(fx_onpa_main, target, actor, MOUTH_JOINT);
}

} // namespace

void load_fx_onpa(void) {
    fx_load_module(&onpa_handle, "SPECIAL/ONPA");
}

int32_t start_fx_onpa(uint16_t targets, int32_t actor) {
    load_fx_onpa();
    limit_for_each_target(targets, int16_t(actor), 4, fx_onpa_launch);
    // One sound for the whole attack, whatever the number of targets.
    fx_actor_sound(WAVE_SOUND, actor, CENTRE_PAN);
    return 0;
}
