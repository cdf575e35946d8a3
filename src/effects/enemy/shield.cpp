// One timeline a target. A flyer draws nothing itself: each frame it moves and leaves an
// afterimage, a model turned along the flight that fades out over 4 frames; the shield is
// thus seen as its trail. The strike's flash fills the screen cyan and shakes the camera's
// focus, which it gives back at the end.
#include "effects/enemy/shield.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

render_object *shield_set;
int16_t shield_flight, shield_pair, shield_flash_level;

namespace {

constexpr int32_t FIRST_SLOT = 6, SECOND_SLOT = 7;
constexpr int32_t THROW_SOUND = 322, STRIKE_SOUND = 20, LAUNCH_MARK = 39, STRIKE_MARK = 70;
constexpr int16_t MAIN_LAST = 29, GHOST_LIFE = 4, FLASH_LIFE = 4;

void *shield_cursor;
effect_model_draw ghost_model = {nullptr, 0, 0, 0, 0, 0};

// The timeline: words 6-8 the target's hit joint, 14 the target, 15 the acting actor.
struct shield_main_data {
    int16_t pad[4];
    psx_svector point;
    int16_t pad2[4];
    int16_t target;
    int16_t actor;
};
// Flyers and afterimages: words 2-4 the position, 6-8 the velocity, 10 the shield model.
// The flash: word 10 what its shake has added to the focus.
struct shield_piece_data {
    psx_svector position;
    psx_svector velocity;
    int16_t choice;
};

int16_t flight(void) {
    return std::max<int16_t>(shield_flight, 1);
}

void nudge_focus(int32_t dy) {
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
}

void fx_shield_ghost(int32_t) {
    task_slot &s = fx_running_slot();
    const shield_piece_data &d = fx_own<shield_piece_data>();
    static const psx_svector UPRIGHT = {-1024, 0, 0, 0};
    psx_matrix look{}, turn{}, local{};
    look_matrix(&d.velocity, &look);
    psx_rot_matrix_yxz(&UPRIGHT, &turn);
    psx_mul_matrix0(&look, &turn, &local);
    local.t[0] = d.position.x, local.t[1] = d.position.y, local.t[2] = d.position.z;
    limit_draw_model(&ghost_model, shield_set, d.choice ? 1 : 0, local, int16_t(768 * s.word1),
                     &shield_cursor);
    fx_draw_advance(s, GHOST_LIFE);
}

void fx_shield_flyer(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shield_piece_data &d = fx_own<shield_piece_data>();
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    if (shield_piece_data *g = fx_add<shield_piece_data>(fx_shield_ghost)) *g = d;
    if (++s.word1 >= flight()) fx_end(s);
}

// Cyan 128, 96, 64, 32; the focus +80, -60, +40, -20, then what is left of it taken back.
void fx_shield_flash(int32_t) {
    task_slot &s = fx_running_slot();
    shield_piece_data &d = fx_own<shield_piece_data>();
    const int32_t n = s.word1;
    if (n >= FLASH_LIFE) {
        nudge_focus(-d.choice);
        fx_end(s);
        return;
    }
    const uint8_t level = uint8_t(std::clamp(16 * shield_flash_level, 0, 255));
    fill_screen_colour(0, level, level);
    if (fx_paused()) return;
    const int32_t dy = n % 2 == 0 ? 80 - 20 * n : -(80 - 20 * n);
    nudge_focus(dy);
    d.choice = int16_t(d.choice + dy);
    shield_flash_level = int16_t(shield_flash_level - 2);
    s.word1++;
}

void add_flyer(const psx_svector &from, const psx_svector &to, int16_t choice) {
    const int16_t f = flight();
    if (shield_piece_data *p = fx_add<shield_piece_data>(fx_shield_flyer)) {
        *p = {};
        p->position = from;
        p->velocity = {int16_t((to.x - from.x) / f), int16_t((to.y - from.y) / f),
                       int16_t((to.z - from.z) / f), 0};
        p->choice = choice;
    }
    show_hit_mark_at_point(&from, LAUNCH_MARK, 0);
}

void fx_shield_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const shield_main_data &d = fx_own<shield_main_data>();
    const int16_t n = s.word1;
    if (n == 0) {
        add_flyer(blast_joint_slot(d.actor, FIRST_SLOT), d.point, 0);
        if (shield_pair == 1) add_flyer(blast_joint_slot(d.actor, SECOND_SLOT), d.point, 1);
    }
    if (n == flight()) {
        shield_flash_level = 8;
        if (shield_piece_data *f = fx_add<shield_piece_data>(fx_shield_flash)) *f = {};
        show_hit_mark_at_actor(d.target, STRIKE_MARK, 4096);
        queue_hit_event(d.target);
        fx_actor_sound(STRIKE_SOUND, d.target, 0);
    }
    s.word1++;
    if (n >= MAIN_LAST) fx_end(s);
}

void fx_shield_launch(int16_t target, int16_t actor) {
    shield_main_data *d = fx_add<shield_main_data>(fx_shield_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    *d = {};
    limit_hit_point(target, &d->point);
    d->target = target;
    d->actor = actor;
}

void begin_fx_shield(uint16_t mask, int32_t actor) {
    load_fx_shield();
    limit_for_each_target(mask, int16_t(actor), 4, fx_shield_launch);
    fx_actor_sound(THROW_SOUND, actor, 0);
}

} // namespace

void load_fx_shield(void) {
    fx_load_module(&shield_set, "SPECIAL/SHIELD");
}

int32_t start_fx_shield_1(uint16_t targets, int32_t actor) {
    shield_flight = 6;
    shield_pair = 1;
    begin_fx_shield(targets, actor);
    return 0;
}

int32_t start_fx_shield_2(uint16_t targets, int32_t actor) {
    shield_flight = 6;
    shield_pair = 0;
    begin_fx_shield(targets, actor);
    return 0;
}
