// Each disc keeps its own fade level: one level shared by every target's disc would start
// a later disc already faded and push it past invisible. A disc's scale is held at what
// the console matrix takes, so a huge attacker's disc stops growing rather than wrap.
#include "effects/enemy/kiengiri.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Throws one disc per target, each run by its own 40-frame timeline task. start_fx_kiengiri
// staggers the launches, and fx_kiengiri_launch stores both end points in the timeline's slot. The
// timeline then adds the flash, the disc and the cuts as separate tasks and queues the hit itself,
// so a piece that finds no slot does not cost the target its damage. Pieces copy what they need
// when added and do not look back at the timeline.
render_object *kiengiri_handle;

namespace {

constexpr int32_t THROW_SOUND = 103, CENTRE_PAN = 64, MOUTH_JOINT_SLOT = 8;
constexpr int16_t MAIN_FRAMES = 40, THROW_AT = 2, CUTS_FIRST = 11, CUTS_LAST = 15, HIT_AT = 16;
constexpr int16_t DISC_FRAMES = 18, TILT_FRAMES = 12, FADE_FROM = 13, HIT_MARK = 9;
constexpr int32_t ROW_DISC = 0, ROW_CUT = 1, CUT_KINDS = 6, ROW_FLASH = 7, PLAIN_SIZE = 600;

void *kiengiri_cursor;
effect_sprite_draw cut_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw flash_sprite = {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr};
// Shared by the discs of all targets, so the model and fade are set again before each draw.
effect_model_draw disc_model = {nullptr, 0, 0, 0, 0, 0};

struct main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t actor;      // word 10: the target
    int16_t attacker;   // word 11
    int16_t heading;    // word 12
};
struct flash_data {
    psx_svector position; // words 2-5
    psx_svector angles;   // words 6-9
};
struct disc_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t turn;         // word 10
    int16_t attacker;     // word 11
    int16_t fade;         // word 12: the disc's own level
};
struct cut_data {
    psx_svector position; // words 2-5
    int16_t pad;          // word 10
    int16_t kind;         // word 11
};

// Upright, turned toward the target and scaled, at the point's view position.
void fx_kiengiri_place_flash(const psx_svector &at, const psx_svector &angles, int32_t scale) {
    blast_view_turned_matrix(at, scale, angles);
}

void fx_kiengiri_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const flash_data &d = slot_data<flash_data>(s);
    fx_kiengiri_place_flash(d.position, d.angles, 5632);
    const spt_record *table =
        limit_draw_sprite(&flash_sprite, kiengiri_handle, ROW_FLASH, s.word1, &kiengiri_cursor);
    fx_sprite_advance(s, table);
}

// Tilts from a quarter to a half turn over 12 frames, spinning an eighth of a turn a frame.
void fx_kiengiri_disc(int32_t) {
    task_slot &s = fx_running_slot();
    disc_data &d = slot_data<disc_data>(s);
    const int32_t f = s.word1;
    // Held at 12, so tilt and growth stop there while the spin, which uses f, goes on.
    const int32_t k = f < TILT_FRAMES ? f : TILT_FRAMES;
    const psx_svector angles = {int16_t((k << 10) / 12 + 1024), d.turn, int16_t(-512 * f), 0};
    psx_matrix rotation{}, work{};
    psx_rot_matrix_yxz(&angles, &rotation);
    // At size 600 the scale runs from 2048 to 5120. The product is taken in 64 bits and clamped
    // before narrowing; at full growth a size of 3840 would give 32768, one more than the limit.
    const int64_t scale = int64_t(256 * k + 2048) * fx_world.actor_size(d.attacker) / PLAIN_SIZE;
    fx_turned_current(&rotation,
                      int32_t(scale < 0           ? 0
                              : scale > INT16_MAX ? INT16_MAX
                                                  : scale),
                      &d.position, &work);
    psx_set_far_color(0, 0, 0);
    disc_model.model = render_object_get_model(ROW_DISC, kiengiri_handle);
    disc_model.fade = int16_t(600 * d.fade);
    kiengiri_cursor = draw_effect_model(&disc_model, nullptr, 12, kiengiri_cursor);
    // Movement and fade come after this test, so a paused disc is redrawn without travelling or
    // dimming.
    if (fx_paused()) return;
    d.position = {int16_t(d.position.x + d.velocity.x), int16_t(d.position.y + d.velocity.y),
                  int16_t(d.position.z + d.velocity.z), 0};
    // Raised after the draw, so a level that starts at 0 is first seen as 600 on frame 14 and
    // reaches 2400 on frame 17.
    if (f >= FADE_FROM) d.fade++;
    fx_draw_advance(s, DISC_FRAMES);
}

void fx_kiengiri_cut(int32_t) {
    task_slot &s = fx_running_slot();
    const cut_data &d = slot_data<cut_data>(s);
    effect_matrix_at(&d.position, 12288, 0);
    // The double remainder keeps the row within the six cut rows even for a negative kind: -1
    // becomes 5.
    const spt_record *table = limit_draw_sprite(
        &cut_sprite, kiengiri_handle, ROW_CUT + (d.kind % CUT_KINDS + CUT_KINDS) % CUT_KINDS,
        s.word1, &kiengiri_cursor);
    fx_sprite_advance(s, table);
}

void fx_kiengiri_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = slot_data<main_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        // Worked out on the first frame because the flash and, two frames later, the disc both use
        // it. With x given first, heading 0 faces along z, which is why the sine goes with x
        // below.
        d.heading = int16_t(psx_ratan2(d.target.x - d.start.x, d.target.z - d.start.z));
        if (flash_data *p = fx_add<flash_data>(fx_kiengiri_flash)) {
            // Puts the flash 200 units in front of the start point, level with it, on the line
            // toward the target.
            p->position = {int16_t(d.start.x + (psx_rsin(d.heading) * 200 >> 12)), d.start.y,
                           int16_t(d.start.z + (psx_rcos(d.heading) * 200 >> 12)), 0};
            p->angles = {0, d.heading, 0, 0};
        }
    }
    if (f == THROW_AT)
        if (disc_data *p = fx_add<disc_data>(fx_kiengiri_disc)) {
            p->position = d.start;
            // A twelfth of the gap per frame brings the disc to the target after 12 steps, less
            // rounding. Its life is 18 frames, so it carries on through and fades beyond.
            p->velocity = {int16_t((d.target.x - d.start.x) / 12),
                           int16_t((d.target.y - d.start.y) / 12),
                           int16_t((d.target.z - d.start.z) / 12), 0};
            p->turn = int16_t(d.heading + 1024);
            p->attacker = d.attacker;
        }
    // Two cuts a frame for five frames make ten at most, all placed on the target's stored point.
    if (f >= CUTS_FIRST && f <= CUTS_LAST)
        for (int32_t n = 0; n < 2; n++) {
            // Taken before the slot is requested, so the random sequence advances equally when the
            // pool is full.
            const int16_t kind = int16_t(host_rand() % CUT_KINDS);
            if (cut_data *p = fx_add<cut_data>(fx_kiengiri_cut)) {
                p->position = d.target;
                p->kind = kind;
            }
        }
    // The strike rests on the timeline's count alone and does not wait for the disc to arrive.
    if (f == HIT_AT) {
        show_hit_mark_at_actor(d.actor, HIT_MARK, 4096);
        queue_hit_event(d.actor);
    }
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_kiengiri_launch(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_kiengiri_main);
    // Without a timeline nothing would queue the hit, so the target is struck at once.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    // Both points are read at launch, so the throw keeps its path even if either actor moves
    // afterwards.
    d->start = blast_joint_slot(actor, MOUTH_JOINT_SLOT);
    d->target = skill_joint(target);
    d->actor = target;
    d->attacker = actor;
}

} // namespace

void load_fx_kiengiri(void) {
    fx_load_module(&kiengiri_handle, "SPECIAL/KIENGIRI");
}

int32_t start_fx_kiengiri(uint16_t targets, int32_t actor) {
    load_fx_kiengiri();
    limit_for_each_target(targets, int16_t(actor), 4, fx_kiengiri_launch);
    fx_actor_sound(THROW_SOUND, actor, CENTRE_PAN);
    return 0;
}
