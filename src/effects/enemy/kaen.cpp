/*
 * Throws one fireball per target and times everything else from that target's timeline, not from
 * the ball's arrival. The timeline adds a muzzle flash and the ball at count 0, embers at 8 and
 * flashes from 12 to 18, with the hit queued at 15. The ball moves itself in eight steps and
 * leaves a burst after the last one. Bursts live in the sequence pool and draw through the common
 * effect cursor, while the ball and its glow use this module's own cursor.
 */
#include "effects/enemy/kaen.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/gas.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

render_object *kaen_set;

namespace {

constexpr int32_t OPENING_SOUND = 355, BURST_SOUND = 250;
constexpr int16_t MAIN_LIFE = 30, HIT_FRAME = 15, BALL_MOVES = 8, EMBERS = 8;
// The fire models take rows 0 to 7, which is why the glow follows on row 8 and a frame count
// modulo 8 can serve directly as a model row.
constexpr int32_t BALL_MODELS = 8, GLOW_ROW = 8, COMMON_TEXTURE = 3;
// Burst kinds 0-2: the hit flash, the common-texture flash, the muzzle flash.
constexpr int32_t BURST_ROWS[3] = {9, 10, 11};
constexpr int32_t COMMON_ROW = 10;

const psx_svector BALL_TURN = {-1024, 0, 0, 0};
// 4096 stands for full size, so the ball is half size on x and z and three quarters on y.
const psx_vector BALL_SCALE = {2048, 3072, 2048};

void *kaen_cursor;
effect_sprite_draw kaen_burst = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw kaen_glow = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw kaen_ball_model = {nullptr, 0, 0, 128, 0, 0};
// The embers bounce as the blasts' debris does.
blast_kit kaen_embers = ground_debris_kit(&kaen_set, &kaen_cursor, 12, FX_EFFECT_POOL);

// Start: the attacker's joint slot 8; point: the target's hit joint.
using kaen_main_data = blast_timeline;
// Words 2-4 the position, 6-8 the velocity, 10 the burst kind.
struct kaen_piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t kind;
};

void fx_kaen_burst(int32_t) {
    // This must name the pool that add_burst adds to, or the slot read would not be this burst's.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const kaen_piece_data &d = slot_data<kaen_piece_data>(s);
    // A kind outside 0 to 2 falls back to 0, which keeps the row lookup inside the array.
    const int32_t kind = d.kind >= 0 && d.kind < 3 ? d.kind : 0;
    const int32_t row = BURST_ROWS[kind];
    // The muzzle flash is drawn at two thirds the scale of the other two kinds.
    effect_matrix_at(&d.position, kind == 2 ? 8192 : 12288, 0);
    spt_record *table = static_cast<spt_record *>(render_object_get_sprite(row, kaen_set));
    kaen_burst.table = table;
    kaen_burst.page_batch = row == COMMON_ROW ? fx_world.common_texture(COMMON_TEXTURE)
                                              : render_object_get_batch(row, kaen_set);
    kaen_burst.frame = uint16_t(s.word1);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&kaen_burst, nullptr, 12, effect_cursor_cell));
    fx_sprite_advance(s, table);
}

void add_burst(const psx_svector &at, int16_t kind) {
    if (kaen_piece_data *p = fx_add<kaen_piece_data>(fx_kaen_burst, FX_SEQUENCE_POOL))
        *p = {at, {0, 0, 0, 0}, kind};
}

// The fireball along its flight, one fire model a frame, with its glow.
void fx_kaen_ball(int32_t) {
    task_slot &s = fx_running_slot();
    kaen_piece_data &d = slot_data<kaen_piece_data>(s);
    ground_look_current(d.velocity, BALL_TURN, BALL_SCALE, d.position);
    kaen_ball_model.model = render_object_get_model(s.word1 % BALL_MODELS, kaen_set);
    kaen_cursor = draw_effect_model(&kaen_ball_model, nullptr, 12, kaen_cursor);
    effect_matrix_at(&d.position, 4096, 0);
    kaen_glow.table = static_cast<spt_record *>(render_object_get_sprite(GLOW_ROW, kaen_set));
    kaen_glow.page_batch = render_object_get_batch(GLOW_ROW, kaen_set);
    kaen_glow.frame = 0;
    kaen_cursor = draw_effect_sprite(&kaen_glow, nullptr, 12, kaen_cursor);
    // A pause stops the movement and the ageing, but the ball has already been drawn, so it stays
    // visible.
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    // Tested after the move, so at count 7 the ball has made all eight steps and the burst appears
    // about the end of the flight.
    if (s.word1 == BALL_MOVES - 1) add_burst(blast_scatter(d.position, 400), 0);
    fx_draw_advance(s, BALL_MOVES);
}

void fx_kaen_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    kaen_main_data &d = slot_data<kaen_main_data>(s);
    const int32_t f = s.word1;
    const psx_svector &t = d.point;
    if (f == 0) {
        add_burst(d.start, 2);
        // If no slot is free only the ball is lost: the embers, the flashes and the hit still come
        // on the timeline's counts.
        if (kaen_piece_data *b = fx_add<kaen_piece_data>(fx_kaen_ball)) {
            b->position = d.start;
            // The divisor has to match BALL_MOVES. Division drops the remainder, so the ball may
            // stop up to 7 units short on an axis: a distance of 1003 gives steps of 125 and ends
            // at 1000.
            b->velocity = {int16_t((t.x - d.start.x) / 8), int16_t((t.y - d.start.y) / 8),
                           int16_t((t.z - d.start.z) / 8), 0};
        }
    }
    // Count 8 matches the ball's eight moves, so the embers start as the flight ends.
    if (f == 8) {
        ground_debris(&kaen_embers, t, EMBERS);
        fx_actor_sound(BURST_SOUND, d.target, 0);
    }
    // Seven flashes, one a frame, three before the hit and three after it.
    if (f >= 12 && f <= 18) add_burst(blast_scatter(t, 600), 1);
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_kaen_launch(int16_t target, int16_t actor) {
    kaen_main_data *d = blast_add_timeline(fx_kaen_main, target, actor);
    if (!d) return;
    // Both ends of the flight are fixed at launch; the ball does not follow a target that moves
    // later.
    d->start = blast_joint_slot(actor, 8);
    limit_hit_point(target, &d->point);
}

void begin_fx_kaen(uint16_t targets, int32_t actor) {
    load_fx_kaen();
    blast_kit_reset(&kaen_embers);
    limit_for_each_target(targets, int16_t(actor), 4, fx_kaen_launch);
    fx_actor_sound(OPENING_SOUND, actor, 0);
}

} // namespace

void load_fx_kaen(void) {
    fx_load_module(&kaen_set, "SPECIAL/KAEN");
}

int32_t start_fx_kaen(uint16_t targets, int32_t actor) {
    begin_fx_kaen(targets, actor);
    return 0;
}
