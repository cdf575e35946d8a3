#include "effects/enemy/gesui1.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

render_object *gesui1_set;
flood_state gesui1_flood;

namespace {

constexpr int16_t FLOOD_LIFE = 50, UNDIM_FRAME = 20, SPLASH_FIRST = 37, SPLASH_LAST = 43,
                  HIT_FRAME = 40, LAST_FRAME = 59;
constexpr int16_t OPENING_SOUND = 306;
constexpr int32_t ROW_SPLASH = 0, ROW_SPRAY = 1, ROW_BLENDED = 2, ROW_OPAQUE = 3;
constexpr int32_t COMMON_TEXTURE = 3;

uint16_t gesui1_mask;
void *gesui1_cursor;
effect_sprite_draw gesui1_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Words 2-4 the attacker's joint (a splash's position), 6-8 the targets' centre, 11 a
// splash's choice: 0 its own picture, 1 the common spray.
struct gesui1_data {
    psx_svector position;
    psx_svector centre;
    int16_t pad;
    int16_t choice;
};

prim_batch *batch_of(int32_t row) {
    return gesui1_set ? render_object_get_batch(row, gesui1_set) : nullptr;
}

void fx_gesui1_flood(int32_t) {
    task_slot &s = fx_running_slot();
    flood_draw(gesui1_flood, s.word1, batch_of(ROW_OPAQUE), batch_of(ROW_BLENDED));
    if (fx_paused()) return;
    flood_step(&gesui1_flood, s.word1);
    fx_draw_advance(s, FLOOD_LIFE);
}

void fx_gesui1_splash(int32_t) {
    task_slot &s = fx_running_slot();
    const gesui1_data &d = slot_data<gesui1_data>(s);
    const bool spray = d.choice == 1;
    effect_matrix_at(&d.position, spray ? 10240 : 6144, 0);
    const int32_t row = spray ? ROW_SPRAY : ROW_SPLASH;
    spt_record *table =
        static_cast<spt_record *>(gesui1_set ? render_object_get_sprite(row, gesui1_set) : nullptr);
    gesui1_sprite.table = table;
    gesui1_sprite.page_batch = spray ? fx_world.common_texture(COMMON_TEXTURE) : batch_of(row);
    gesui1_sprite.frame = uint16_t(s.word1);
    gesui1_cursor = draw_effect_sprite(&gesui1_sprite, nullptr, 12, gesui1_cursor);
    fx_sprite_advance(s, table);
}

void add_splash(const psx_svector &at, int16_t choice) {
    if (gesui1_data *p = fx_add<gesui1_data>(fx_gesui1_splash)) {
        p->position = at;
        p->choice = choice;
    }
}

void fx_gesui1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t n = s.word1;
    if (n == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 4);
        fx_add_task(fx_gesui1_flood);
    }
    if (n == UNDIM_FRAME) start_stage_dim(0, 8);
    if (n >= SPLASH_FIRST && n <= SPLASH_LAST)
        for (int16_t a = 0; a < 10; a++) {
            if (!(gesui1_mask >> a & 1)) continue;
            psx_svector joint{};
            limit_hit_point(a, &joint);
            add_splash(blast_scatter(joint, 300), 1);
            add_splash(blast_scatter(joint, 700), 0);
        }
    if (n == HIT_FRAME) limit_strike_all(gesui1_mask);
    s.word1++;
    if (n == LAST_FRAME) fx_end(s);
}

// The flood runs toward -z when the targets lie on the side the entry names.
void begin(uint16_t mask, int32_t actor, bool reverse_when_nearer) {
    gesui1_mask = mask;
    gesui1_cursor = psx_get_prim_buffer();
    const psx_svector from = blast_joint_slot(actor, 9);
    psx_svector centre{};
    targets_centre(mask, &centre);
    if (gesui1_data *d = fx_add<gesui1_data>(fx_gesui1_main)) {
        d->position = from;
        d->centre = centre;
    } else {
        limit_strike_all(mask);
    }
    if (reverse_when_nearer ? centre.z < from.z : from.z < centre.z) gesui1_flood.direction = -1;
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

void begin_fx_gesui1_1(uint16_t mask, int32_t actor) {
    begin(mask, actor, true);
}

void begin_fx_gesui1_2(uint16_t mask, int32_t actor) {
    begin(mask, actor, false);
}

// Direction +1, level 0, speed 400 and the sine table, at each start.
void start(void) {
    load_fx_gesui1();
    flood_reset(&gesui1_flood);
}

} // namespace

void load_fx_gesui1(void) {
    fx_load_module(&gesui1_set, "SPECIAL/GESUI1");
}

int32_t start_fx_gesui1_1(uint16_t targets, int32_t actor) {
    start();
    begin_fx_gesui1_1(targets, actor);
    return 0;
}

int32_t start_fx_gesui1_2(uint16_t targets, int32_t actor) {
    start();
    begin_fx_gesui1_2(targets, actor);
    return 0;
}
