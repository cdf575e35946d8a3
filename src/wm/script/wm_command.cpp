// Script commands 0x300-0x355: actors, movement, animation flags, the camera's words,
// messages, fades, sound and music, colour regions, the track, riding, leaving and the
// game state. Words from 0x356 up do nothing.
#include <cstdint>

#include "dbg/dbg.h"
#include "menu/game_state.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_track.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_ground.h"
#include "wm/wm_random.h"

// Carries out one command word of a world map script. The script's turn loop hands wm_run_command
// a word; the operand table says how many values to pop from the shared stack and whether an actor
// must be current, and a switch then changes the actor, the camera or other module state. Most
// commands work on wm_scripts.current, which 0x300, 0x330 and 0x343 select. The result steers the
// loop: 0 lets the script run on in the same turn, 1 ends its turn. Commands that wait step the
// script back onto their own word first, so that they are tried again next turn.
int32_t wm_encounter_enable = 1;
// Whether a script played user-interface sound 11; cleared at each start, no step reads it.
int32_t wm_sound11_played;

namespace {

// Operand counts of the commands, and whether a command works on the current actor.
struct command_info {
    uint8_t operands;
    uint8_t needs_actor;
};

// The table's length comes from these two bounds. Its rows must stay in word order, as a row left
// out would shift the later ones and leave {0, 0} at the end.
constexpr int32_t FIRST_COMMAND = 0x300, LAST_COMMAND = 0x355;
constexpr int32_t TERRAIN_SETS = 6;
constexpr int32_t EFFECT_KINDS = 23;

// Indexed by word - 0x300.
constexpr command_info COMMANDS[LAST_COMMAND - FIRST_COMMAND + 1] = {
    {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, // 0x300
    {2, 1}, {2, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {2, 1}, {0, 0}, // 0x308
    {2, 0}, {2, 0}, {2, 0}, {3, 0}, {2, 0}, {3, 0}, {3, 0}, {1, 0}, // 0x310
    {2, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, // 0x318
    {0, 0}, {1, 1}, {0, 0}, {0, 0}, {4, 0}, {1, 0}, {3, 0}, {0, 0}, // 0x320
    {1, 1}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {0, 0}, {0, 0}, {1, 0}, // 0x328
    {1, 0}, {0, 0}, {0, 1}, {2, 1}, {0, 0}, {0, 0}, {1, 1}, {1, 0}, // 0x330
    {0, 1}, {0, 1}, {1, 1}, {2, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}, // 0x338
    {1, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, // 0x340
    {2, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 0}, {3, 1}, {1, 0}, {1, 1}, // 0x348
    {1, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 1}, {1, 0},                 // 0x350
};

// Words outside the table report no operands and no actor, so they leave the stack alone and fall
// through to the switch's default.
command_info info_of(uint16_t w) {
    if (w < FIRST_COMMAND || w > LAST_COMMAND) return {0, 0};
    return COMMANDS[w - FIRST_COMMAND];
}

// Scripts count 256 steps to a full turn, the engine 4096. An operand of 64 becomes 1024, a
// quarter turn, and -64 becomes 3072, since the mask wraps negative values and those above 255.
// The unsigned product keeps large operands from overflowing.
int32_t angle_operand(int32_t v) {
    return int32_t((uint32_t(v) * 16u) & 4095u);
}

// Only sets the flag: an actor that comes back to its previous place keeps a flag set earlier.
// Command 0x30D is what clears it here.
void mark_moved(wm_actor *a) {
    if (a->x != a->prev_x || a->z != a->prev_z) a->flags |= WM_ACTOR_MOVED;
}

// A waiting command runs again at the context's next turn.
int32_t wait_here(void) {
    // While the scripts are leaving nothing waits, so that no script holds up the departure; the
    // command then counts as done.
    if (wm_scripts.leaving) return 0;
    wm_script_context *c = wm_scripts.running;
    // The word was already passed when it was fetched, so one step back lands on the command
    // itself. The words that pushed operands are not run again, which is why the commands that
    // wait take none: they would pop values that are no longer there.
    if (c && c->pc > 0) c->pc--;
    return 1;
}

int32_t wait_while(bool condition) {
    return condition ? wait_here() : 0;
}

// One step of movement. The speed is laid along z and wm_turn rotates it into the move direction,
// which may differ from the direction the actor has. With fine_speed set the speed counts
// sixteenfold: 3 moves 48 units. Height changes in two separate ways, through vertical_offset and
// through y itself.
void move_step(wm_actor *a) {
    int32_t dx = 0, dz = a->fine_speed ? int32_t(uint32_t(a->speed) * 16u) : a->speed;
    wm_turn(a->move_direction, &dx, &dz);
    a->x = wm_wrap_x(a->x + dx);
    a->z = wm_wrap_z(a->z + dz);
    a->vertical_offset -= a->vertical_speed;
    a->y += a->height_step;
    mark_moved(a);
}

// 0x343: the current actor rides the actor of model m, which becomes current.
void mount(wm_actor *a, int32_t model) {
    wm_script_machine &m = wm_scripts;
    // Only an actor of the list can ride; the system's record has no place to leave.
    if (!wm_actor_in_pool(a)) return;
    // Looked up by model, so an actor already on the map is taken as the carrier before a new one
    // is made.
    wm_actor *carrier = wm_actor_of_model(model);
    // Without a record for the carrier the rider stays as it is, rather than leave the
    // list with nothing to carry it.
    if (!carrier) carrier = wm_actor_create(model);
    // Creation can fail, and an actor whose own model is named would be its own carrier. Both
    // cases end before anything has changed.
    if (!carrier || carrier == a) return;
    wm_ride_push(a->model);
    wm_actor_leave_list(a);
    carrier->carried = a;
    carrier->flags |= WM_ACTOR_ON_READY;
    // From here on the script's commands act on the carrier, although the rider's own script may
    // be the one that is running.
    m.current = carrier;
}

// Turns both the direction and the move direction to the point. With facing set, the facing angle
// takes the same value at once and turn is cleared, so no turn is left to play out; otherwise
// those two stay as they were.
void face_point(wm_actor *a, int32_t x, int32_t z, bool facing) {
    const int16_t d = int16_t(wm_angle_to(a->x, a->z, x, z) & 4095);
    a->direction = a->move_direction = d;
    if (facing) {
        a->facing = d;
        a->turn = 0;
    }
}

} // namespace

int32_t wm_run_command(uint16_t w) {
    wm_script_machine &m = wm_scripts;
    const command_info info = info_of(w);
    int32_t op[4] = {};
    // The last operand pushed is on top, so filling from the end gives op[0] the first one pushed.
    // The pops come before the actor check, so a skipped command still leaves the stack balanced.
    for (int i = int(info.operands) - 1; i >= 0; i--)
        op[i] = wm_pop();
    wm_actor *a = m.current;
    if (!a && info.needs_actor) {
        // Commands on the current actor are skipped when there is none.
        wm_error(WM_ERROR_NO_CURRENT_ACTOR);
        // A move without an actor still ends the turn, so a script that loops on 0x306 gives way
        // each frame. The script has already passed the word and does not repeat it.
        return w == 0x306 ? 1 : 0;
    }
    switch (w) {
    // Actors and selection.
    case 0x300: {
        wm_actor *found = wm_actor_of_model(op[0]);
        if (!found) {
            found = wm_actor_create(op[0]);
            if (!found) return 0;
            // The new actor must be current before the request, because wm_request_current asks
            // whoever is current. Function 0 is thus requested only for an actor created here, not
            // for one that was found.
            m.current = found;
            wm_request_current(0);
        }
        m.current = found;
        return 0;
    }
    case 0x330:
        if (wm_actor *found = wm_actor_of_model(op[0])) m.current = found;
        return 0;
    case 0x302:
        if (wm_set_player(a)) wm_set_relative_direction(a->direction);
        return 0;
    case 0x31A:
        wm_actor_remove(a);
        // The removed record must not stay selected. Commands that need an actor are skipped until
        // the script selects another.
        m.current = nullptr;
        return 0;
    case 0x343:
        mount(a, op[0]);
        return 0;
    case 0x346:
        // Later requests on this actor build their key from the new model, so it runs that model's
        // functions from now on.
        a->model = op[0];
        return 0;
    case 0x335:
        wm_dismount(1);
        return 0;
    case 0x30C:
        // The boarding step asked to board at once: not during a take-off or landing, nor
        // in variant 3, nor while getting off.
        if (a != wm_player_actor() && !a->refuses) wm_boarding_step(1);
        return 0;
    case 0x331:
        wm_leave_vehicle_check();
        return 0;
    case 0x337:
        wm_ride.take_off_value = op[0];
        return 0;
    // Position and movement.
    case 0x303:
        a->speed = op[0];
        a->fine_speed = 0;
        return 0;
    case 0x336:
        a->speed = op[0];
        a->fine_speed = 1;
        return 0;
    case 0x304:
        a->direction = int16_t(angle_operand(op[0]));
        a->move_direction = a->direction;
        if (a == wm_player_actor()) wm_set_relative_direction(a->direction);
        return 0;
    case 0x328:
        // Leaves direction alone, so an actor can move one way while its direction points another.
        a->move_direction = int16_t(angle_operand(op[0]));
        return 0;
    case 0x305:
        // Sets how many turns the next 0x306 lasts. Only the low 8 bits are kept.
        if (m.running) m.running->wait_count = uint8_t(op[0]);
        return 0;
    case 0x306: {
        // One finished move uses up the turn's movement. A second 0x306 reached in the same turn
        // waits for the next one, so two moves in a row never add up to a double step.
        if (m.moved) return wait_here();
        wm_script_context *c = m.running;
        move_step(a);
        if (c) {
            // Counts the steps of the move. With a count of 3, the first two turns step and end
            // with the script back on this word; the third steps, reaches 0 and lets the script
            // run on. A count of 0 wraps to 255 and so gives 256 steps.
            c->wait_count = uint8_t(c->wait_count - 1);
            if (c->wait_count != 0) {
                if (c->pc > 0) c->pc--;
                return 1;
            }
        }
        m.moved = 1;
        return 0;
    }
    case 0x308:
        // A block outside the world wraps onto it, as every move does.
        a->x = wm_wrap_x(int32_t(uint32_t(a->x & 0x1FFF) | uint32_t(op[0]) << 13));
        a->z = wm_wrap_z(int32_t(uint32_t(a->z & 0x1FFF) | uint32_t(op[1]) << 13));
        mark_moved(a);
        return 0;
    case 0x309:
        // The counterpart of 0x308: the block stays and the place within it changes. The masked
        // operand cannot leave the block, so no wrapping is needed.
        a->x = (a->x & ~0x1FFF) | (op[0] & 0x1FFF);
        a->z = (a->z & ~0x1FFF) | (op[1] & 0x1FFF);
        mark_moved(a);
        return 0;
    case 0x30A:
        a->vertical_speed = op[0];
        return 0;
    case 0x30B:
        a->vertical_offset = op[0];
        return 0;
    case 0x33A:
        a->height_step = int8_t(op[0]);
        a->fixed_height = 1;
        return 0;
    case 0x34F:
        a->y = op[0];
        a->fixed_height = 1;
        return 0;
    case 0x30D:
        // Takes back the move by returning to the previous position. The height goes back too
        // unless the actor is flagged to keep it.
        a->x = a->prev_x;
        a->z = a->prev_z;
        if (!(a->flags & WM_ACTOR_KEEP_HEIGHT)) a->y = a->prev_y;
        a->flags &= uint8_t(~WM_ACTOR_MOVED);
        return 0;
    case 0x347:
        if (const wm_actor *o = wm_actor_of_model(op[0])) {
            a->x = o->x;
            a->y = o->y;
            a->z = o->z;
            a->w = o->w;
            a->prev_x = o->prev_x;
            a->prev_y = o->prev_y;
            a->prev_z = o->prev_z;
            // Set without comparing, since the previous position is copied as well and may equal
            // the new one.
            a->flags |= WM_ACTOR_MOVED;
        }
        return 0;
    case 0x333:
        // Points the actor at another one, turned further by the second operand. An operand of 128
        // adds 2048, half a turn, so the actor looks away from it. The move direction is not
        // touched.
        if (const wm_actor *o = wm_actor_of_model(op[0]))
            a->direction =
                int16_t((wm_angle_to(a->x, a->z, o->x, o->z) + angle_operand(op[1])) & 4095);
        return 0;
    case 0x344:
        // The height is stored as 0. Operator 0x1A passes 0 for the actor's height as well, so
        // distances to a point saved here ignore height.
        if (wm_saved_point *p = wm_saved_point_at(op[0])) *p = {a->x, 0, a->z, a->direction};
        return 0;
    case 0x345:
        if (const wm_saved_point *p = wm_saved_point_at(op[0])) face_point(a, p->x, p->z, false);
        return 0;
    case 0x321:
        if (const wm_colour_region *r = wm_select_region(op[0], -1))
            face_point(a, r->x, r->z, true);
        return 0;
    case 0x353:
        if (wm_actor *p = wm_player_actor()) {
            // Position and previous position are set together, so the jump does not look like a
            // step to mark_moved and 0x30D cannot undo it.
            p->x = p->prev_x = wm_ride.remembered_x;
            p->y = p->prev_y = wm_ride.remembered_y;
            p->z = p->prev_z = wm_ride.remembered_z;
        }
        return 0;
    // Animation and actor flags.
    case 0x30E:
        a->animation = uint8_t(op[0]);
        a->animation_frame = 0;
        if (op[1] == 0)
            a->flags |= WM_ACTOR_HOLD_LAST;
        else
            a->flags &= uint8_t(~WM_ACTOR_HOLD_LAST);
        return 0;
    case 0x338:
        a->hidden = 0;
        return 0;
    case 0x339:
        a->hidden = 1;
        return 0;
    case 0x354:
        // The operand is the reverse of the flag: nonzero lets the actor take requests again, 0
        // makes request_on_current pass it over.
        a->refuses = op[0] ? 0 : 1;
        return 0;
    case 0x332:
        a->refuses = 1;
        wm_set_follow_mode(3);
        return 0;
    case 0x34A:
        if (op[0] < 1 || op[0] > EFFECT_KINDS)
            debug_printf("ERROR: WORLD MAP EFFECT KIND %d OUTSIDE 1-%d\n", op[0], EFFECT_KINDS);
        else
            wm_emit_preset(a, op[0]);
        return 0;
    case 0x34D:
        wm_set_emitter_timer(op[0], a->model, op[1], op[2]);
        return 0;
    case 0x34E:
        wm_stop_emitter_timer(op[0]);
        return 0;
    case 0x34B:
        if (op[0] < 0 || op[0] >= TERRAIN_SETS) {
            debug_printf("ERROR: WORLD MAP TERRAIN SET %d OUTSIDE 0-%d\n", op[0], TERRAIN_SETS - 1);
            return 0;
        }
        wm_walk.model19_set = op[0];
        wm_tint_model(19, op[0]);
        return 0;
    case 0x34C:
        wm_tint_model(13, op[0] + 5);
        return 0;
    // Camera.
    case 0x319:
        // Two modes packed in one operand, two bits each: 6 gives camera mode 2 and overlay mode
        // 1. Special value 7 hands them back in the same packing.
        wm_set_camera_mode(op[0] & 3);
        wm_set_overlay_mode((op[0] >> 2) & 3);
        return 0;
    case 0x31C:
        wm_camera_control_mode(op[0]);
        return 0;
    case 0x31E: // the yaw alone: the smoothed yaw eases to it
        wm_camera.yaw = angle_operand(op[0]);
        return 0;
    case 0x32F:
        // Both yaws are set, which leaves nothing to ease: the view is at the new angle at once,
        // unlike with 0x31E.
        wm_camera.yaw = wm_camera.smoothed_yaw = angle_operand(op[0]);
        return 0;
    case 0x31F:
        wm_camera.yaw_speed = op[0];
        return 0;
    case 0x329:
        wm_camera.pitch_speed = op[0];
        return 0;
    case 0x32A:
        wm_camera.zoom_speed = op[0];
        return 0;
    case 0x352:
        wm_camera.shake = op[0] != 0;
        return 0;
    // Messages.
    case 0x324:
        wm_set_message_geometry(op[0], op[1], op[2], op[3]);
        return 0;
    case 0x32C:
        wm_set_message_style(op[0], op[1]);
        return 0;
    case 0x325:
        wm_message_open(op[0]);
        return 0;
    case 0x326:
        wm_open_choice(op[0], op[1], op[2]);
        return 0;
    case 0x327:
    case 0x32E:
        return wait_while(wm_message_open_now());
    case 0x32D:
        // Waiting comes back to this same word, so the close is asked for again each turn until no
        // message is open.
        wm_message_close();
        return wait_while(wm_message_open_now());
    // Screen, sound and music.
    case 0x33B:
        wm_fade_to_black(op[0]);
        return 0;
    case 0x348:
        wm_fade_from_black(op[0]);
        return 0;
    case 0x31D:
        wm_play_ui_sound(op[0]);
        if (op[0] == 11) wm_sound11_played = 1;
        return 0;
    case 0x351:
        wm_set_music_volume(op[0]);
        return 0;
    case 0x33E:
        // Music is switched on before the play call and off again after it, except that operand 0
        // leaves it switched on.
        wm_music_enable(1);
        wm_play_music(op[0]);
        if (op[0] != 0) wm_music_enable(0);
        return 0;
    case 0x320:
        wm_roamer_activate();
        return 0;
    case 0x350:
        wm_set_meteor_actor(op[0]);
        return 0;
    // Regions and the map.
    case 0x310:
        wm_select_region(op[0], op[1]);
        return 0;
    case 0x311:
        wm_set_region_block(op[0], op[1]);
        return 0;
    case 0x312:
        wm_set_region_offset(op[0], op[1]);
        return 0;
    case 0x313:
        wm_set_region_light(op[0], op[1], op[2]);
        return 0;
    case 0x315:
        wm_set_region_sky(op[0], op[1], op[2]);
        return 0;
    case 0x316:
        wm_set_region_horizon(op[0], op[1], op[2]);
        return 0;
    case 0x314:
        wm_set_region_fade(op[0]);
        wm_set_region_radius(op[1]);
        return 0;
    case 0x349:
        wm_set_map_progress(op[0]);
        return 0;
    case 0x33F:
        wm_request_track_start();
        return 0;
    case 0x340:
        wm_track_follow(op[0]);
        return 0;
    case 0x341:
        // Holds the script until the track reaches state 2 or 3.
        return wait_while(wm_track.state != 2 && wm_track.state != 3);
    case 0x342:
        return wait_while(wm_followers_busy());
    // Leaving and game state.
    case 0x317:
        wm_music_enable(1);
        wm_play_music(4);
        wm_leave_to_battle(uint32_t(op[0]));
        return 0;
    case 0x318:
        // The first operand sits above the low 8 bits: 2 and 5 give 0x205. The second is not
        // masked, so it has to stay within 0-255 or it runs into the first.
        wm_leave_to_field(uint32_t(op[0]) << 8 | uint32_t(op[1]));
        return 0;
    case 0x33C:
        wm_rise();
        return 0;
    case 0x33D:
        wm_jump_entry(uint32_t(op[0]));
        return 0;
    case 0x32B:
        wm_encounter_enable = op[0];
        return 0;
    case 0x307:
        if (op[0] == 0)
            wm_lock_control(3);
        else
            wm_unlock_control(3);
        return 0;
    case 0x355:
        wm_set_countdown(op[0]);
        return 0;
    // Waiting for another actor.
    case 0x334: {
        wm_script_context *c = m.running;
        wm_actor *saved = m.current;
        const wm_actor *o = c ? wm_actor_of_model(c->called_model) : nullptr;
        m.current = saved;
        // Waits until the actor last called has no script above priority 0. Functions 0 to 2 have
        // priority 0, so a call to one of them is not waited for, nor is an actor that has gone
        // back to function 2. The selection is put back first, so waiting does not change who is
        // current.
        return wait_while(o && o->script.priority != 0);
    }
    default:
        return 0;
    }
}
