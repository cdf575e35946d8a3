// Every crack run starts from the one attacker point, the latest launch's; the first
// crack, on that point, lies along the run. The targets' red ramps add on the one level,
// drawn at most at full red. The shake gives the focus back once it is over (its seven
// jolts alone would leave it 32 higher). The crack smoke's row has no image of its own: it
// draws on the common effect texture, as the dust's twin row does.
#include "effects/enemy/jibasiri.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/gas.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "sound/sound.h"

render_object *jibasiri_set;
int16_t jibasiri_tint;

namespace {

constexpr int32_t RUN_SOUND = 371, BLAST_SOUND = 250, CENTRE_PAN = 64;
constexpr int16_t MAIN_LIFE = 30, BLAST_FRAME = 10, HIT_FRAME = 12;
constexpr int16_t DUST_FIRST = 7, DUST_LAST = 13, SHAKE = 32;
constexpr int16_t RUNNER_LIFE = 12, CRACK_LIFE = 4, STEPS = 10;
constexpr int32_t CRACK_ROW = 0, SMOKE_ROW = 5, COMMON_TEXTURE = 3;

void *jibasiri_cursor;
psx_svector attacker_point;
const int16_t DUST_ROWS[] = {2, 3};
const int32_t DUST_SCALES[] = {8192, 8192};
ground_sprites dust_kit = {&jibasiri_set, DUST_ROWS, DUST_SCALES, 2, 3, COMMON_TEXTURE, {}};
// The ground debris kit with the kit's ring on row 1 and shorter-lived pieces.
blast_kit jibasiri_kit = [] {
    blast_kit kit = ground_debris_kit(&jibasiri_set, &jibasiri_cursor, 4, FX_SEQUENCE_POOL);
    kit.ring_row = 1;
    kit.debris_life = 15;
    return kit;
}();
effect_sprite_draw smoke_sprite;
effect_model_draw crack_model;
const psx_svector CRACK_TURN = {1024, -1024, 0, 0};

// Words 6-8 the target point, 10 what the shake has added to the focus, 14 the target.
struct main_data {
    int16_t pad[4];    // words 2-5
    psx_svector point; // words 6-9
    int16_t shaken;    // word 10
    int16_t pad2[3];   // words 11-13
    int16_t target;    // word 14
};
struct runner_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
};
struct crack_data {
    psx_svector heading;  // words 2-5: the runner's step, for the crack at the attacker
    psx_svector position; // words 6-9
    int16_t pad2;         // word 10
    int16_t index;        // word 11
};
struct smoke_data {
    psx_svector position; // words 2-5
};

// Thrown up and out at a random heading.
void add_fragment(const psx_svector &at, int16_t frame_base, int16_t frames) {
    const int32_t e = host_rand() % 4096;
    const int16_t vy = int16_t(-(host_rand() % 200) - 100);
    const psx_svector v = {int16_t(psx_rcos(e) * 100 >> 12), vy, int16_t(psx_rsin(e) * 100 >> 12),
                           0};
    blast_debris(&jibasiri_kit, at, v, int16_t(host_rand() % frames + frame_base));
}

void fx_jibasiri_crack(int32_t) {
    task_slot &s = fx_running_slot();
    const crack_data &d = slot_data<crack_data>(s);
    psx_svector along = {int16_t(d.position.x - attacker_point.x), 0,
                         int16_t(d.position.z - attacker_point.z), 0};
    // The first crack stands on the attacker point itself: laid along the run instead of
    // collapsing to nothing.
    if (along.x == 0 && along.z == 0) along = {d.heading.x, 0, d.heading.z, 0};
    const int32_t size = 384 * d.index + 3584;
    ground_look_current(along, CRACK_TURN, {size, size, size}, {d.position.x, 0, d.position.z, 0});
    crack_model.model =
        static_cast<rsd_resource *>(render_object_get_model(CRACK_ROW, jibasiri_set));
    crack_model.fade = int16_t(96 - 24 * s.word1);
    jibasiri_cursor = draw_effect_model(&crack_model, nullptr, 12, jibasiri_cursor);
    fx_draw_advance(s, CRACK_LIFE);
}

void fx_jibasiri_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_data &d = slot_data<smoke_data>(s);
    effect_matrix_at(&d.position, 8192, 0);
    smoke_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(SMOKE_ROW, jibasiri_set));
    smoke_sprite.page_batch =
        fx_world.common_texture ? fx_world.common_texture(COMMON_TEXTURE) : nullptr;
    smoke_sprite.frame = uint16_t(s.word1);
    jibasiri_cursor = draw_effect_sprite(&smoke_sprite, nullptr, 12, jibasiri_cursor);
    fx_sprite_advance(s, smoke_sprite.table);
}

// Lays a crack where it stands, steps on, throws a fragment and a puff of smoke.
void fx_jibasiri_runner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    runner_data &d = slot_data<runner_data>(s);
    if (crack_data *c = fx_add<crack_data>(fx_jibasiri_crack)) {
        c->heading = d.velocity;
        c->position = {d.position.x, 0, d.position.z, 0};
        c->index = s.word1;
    }
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    add_fragment({d.position.x, 0, d.position.z, 0}, 4, 16);
    const int16_t x = int16_t(d.position.x + host_rand() % 600 - 300);
    const int16_t z = int16_t(d.position.z + host_rand() % 600 - 300);
    if (smoke_data *m = fx_add<smoke_data>(fx_jibasiri_smoke)) m->position = {x, 0, z, 0};
    if (++s.word1 >= RUNNER_LIFE) fx_end(s);
}

void shake(main_data &d, int32_t dy) {
    if (!camera_script_out.focus) return;
    camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
    d.shaken = int16_t(d.shaken + dy);
}

void fx_jibasiri_main(int32_t) {
    fill_screen_colour(uint8_t(jibasiri_tint < 0     ? 0
                               : jibasiri_tint > 255 ? 255
                                                     : jibasiri_tint),
                       0, 0);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f < 16) jibasiri_tint = int16_t(jibasiri_tint + 4);
    if (f > 14) jibasiri_tint = int16_t(jibasiri_tint - 4);
    const psx_svector &t = d.point;
    const psx_svector &a = attacker_point;
    if (f == 0) {
        if (runner_data *r = fx_add<runner_data>(fx_jibasiri_runner))
            *r = {{a.x, 0, a.z, 0},
                  {int16_t((t.x - a.x) / STEPS), 0, int16_t((t.z - a.z) / STEPS), 0}};
        SoundAccessSection(SOUND_PLAY_CH, CENTRE_PAN, RUN_SOUND, 0, 0, 0);
    }
    if (f == BLAST_FRAME) {
        for (int32_t i = 0; i < 8; i++) {
            const int16_t x = int16_t(t.x + host_rand() % 400 - 200);
            const int16_t z = int16_t(t.z + host_rand() % 400 - 200);
            add_fragment({x, 0, z, 0}, 0, 20);
        }
        blast_ring(&jibasiri_kit, {t.x, 0, t.z, 0});
        SoundAccessSection(SOUND_PLAY_CH + 1, CENTRE_PAN, BLAST_SOUND, 0, 0, 0);
    }
    if (f >= DUST_FIRST && f <= DUST_LAST) {
        ground_sprite(&dust_kit, blast_scatter(t, 600), 0);
        ground_sprite(&dust_kit, blast_scatter(t, 800), 1);
        shake(d, f % 2 == 0 ? SHAKE : -SHAKE);
    }
    if (f == DUST_LAST + 1 && d.shaken) shake(d, -d.shaken);
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_jibasiri_launch(int16_t target, int16_t actor) {
    attacker_point = skill_joint(actor);
    main_data *d = fx_add<main_data>(fx_jibasiri_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->point = skill_joint(target);
    d->target = target;
}

void begin_fx_jibasiri(uint16_t targets, int32_t actor) {
    jibasiri_tint = 0;
    load_fx_jibasiri();
    blast_kit_reset(&jibasiri_kit);
    dust_kit.record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
    crack_model = {nullptr, 0, 0, 0, 0, 0};
    limit_for_each_target(targets, int16_t(actor), 4, fx_jibasiri_launch);
}

} // namespace

void load_fx_jibasiri(void) {
    fx_load_module(&jibasiri_set, "SPECIAL/JIBASIRI");
}

int32_t start_fx_jibasiri(uint16_t targets, int32_t actor) {
    begin_fx_jibasiri(targets, actor);
    return 0;
}
