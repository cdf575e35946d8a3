// Script commands 0x300-0x355: those that act on actors, movement, leaving, control,
// map progress and messages. The words of parts the world map does not have yet
// (camera, regions, tracks, effects, music) take their operands and do nothing.
#include <cstdint>

#include "dbg/dbg.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_msg.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_block.h"
#include "wm/wm_random.h"

int32_t wm_encounter_enable = 1;

namespace {

// Operand counts of the commands, and whether a command works on the current actor.
struct command_info {
    uint8_t operands;
    uint8_t needs_actor;
};

command_info info_of(uint16_t w) {
    switch (w) {
    case 0x302:
    case 0x306:
    case 0x30D:
    case 0x31A:
    case 0x30C:
    case 0x331:
    case 0x338:
    case 0x339:
    case 0x332:
    case 0x344:
    case 0x345:
    case 0x335:
    case 0x343:
    case 0x346:
        return {uint8_t(w == 0x344 || w == 0x345 || w == 0x343 || w == 0x346), 1};
    case 0x303:
    case 0x336:
    case 0x304:
    case 0x328:
    case 0x30A:
    case 0x30B:
    case 0x33A:
    case 0x34F:
    case 0x347:
    case 0x354:
    case 0x34A:
    case 0x34E:
    case 0x34B:
    case 0x34C:
    case 0x321:
        return {1, 1};
    case 0x308:
    case 0x309:
    case 0x333:
    case 0x30E:
        return {2, 1};
    case 0x34D:
        return {3, 1};
    case 0x300:
    case 0x330:
    case 0x305:
    case 0x337:
    case 0x319:
    case 0x31C:
    case 0x31E:
    case 0x32F:
    case 0x31F:
    case 0x329:
    case 0x32A:
    case 0x352:
    case 0x325:
    case 0x31D:
    case 0x351:
    case 0x33E:
    case 0x350:
    case 0x349:
    case 0x340:
    case 0x317:
    case 0x33D:
    case 0x32B:
    case 0x307:
    case 0x355:
        return {1, 0};
    case 0x32C:
    case 0x33B:
    case 0x348:
    case 0x310:
    case 0x311:
    case 0x312:
    case 0x314:
    case 0x318:
        return {2, 0};
    case 0x326:
    case 0x313:
    case 0x315:
    case 0x316:
        return {3, 0};
    case 0x324:
        return {4, 0};
    default:
        return {0, 0};
    }
}

int32_t angle_operand(int32_t v) {
    return (v * 16) & 4095;
}

void mark_moved(wm_actor *a) {
    if (a->x != a->prev_x || a->z != a->prev_z) a->flags |= WM_ACTOR_MOVED;
}

// A waiting command runs again at the context's next turn.
int32_t wait_here(void) {
    if (wm_scripts.leaving) return 0;
    wm_script_context *c = wm_scripts.running;
    if (c && c->pc > 0) c->pc--;
    return 1;
}

void move_step(wm_actor *a) {
    int32_t dx = 0, dz = a->fine_speed ? a->speed * 16 : a->speed;
    wm_turn(a->move_direction, &dx, &dz);
    a->x = wm_wrap_x(a->x + dx);
    a->z = wm_wrap_z(a->z + dz);
    a->vertical_offset -= a->vertical_speed;
    a->y += a->height_step;
    mark_moved(a);
}

} // namespace

int32_t wm_run_command(uint16_t w) {
    wm_script_machine &m = wm_scripts;
    const command_info info = info_of(w);
    int32_t op[4] = {};
    for (int i = int(info.operands) - 1; i >= 0; i--)
        op[i] = wm_pop();
    wm_actor *a = m.current;
    if (!a && (info.needs_actor || w == 0x302)) {
        // Commands on the current actor are skipped when there is none.
        wm_error(WM_ERROR_NO_CURRENT_ACTOR);
        return w == 0x306 ? 1 : 0;
    }
    switch (w) {
    case 0x300: {
        wm_actor *found = wm_actor_of_model(op[0]);
        if (!found) {
            found = wm_actor_create(op[0]);
            if (!found) return 0;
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
        wm_player = int32_t(a - wm_actors);
        return 0;
    case 0x31A:
        wm_actor_remove(a);
        m.current = nullptr;
        return 0;
    case 0x346:
        a->model = op[0];
        return 0;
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
        return 0;
    case 0x328:
        a->move_direction = int16_t(angle_operand(op[0]));
        return 0;
    case 0x305:
        if (m.running) m.running->wait_count = uint8_t(op[0]);
        return 0;
    case 0x306: {
        if (m.moved) return wait_here();
        wm_script_context *c = m.running;
        move_step(a);
        if (c) {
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
        a->x = (a->x & 0x1FFF) | (op[0] << 13);
        a->z = (a->z & 0x1FFF) | (op[1] << 13);
        mark_moved(a);
        return 0;
    case 0x309:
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
    case 0x34F:
        a->y = op[0];
        a->fixed_height = 1;
        return 0;
    case 0x30D:
        a->x = a->prev_x;
        a->z = a->prev_z;
        a->y = a->prev_y;
        a->flags &= uint8_t(~WM_ACTOR_MOVED);
        return 0;
    case 0x338:
        a->hidden = 0;
        return 0;
    case 0x339:
        a->hidden = 1;
        return 0;
    case 0x354:
        a->refuses = op[0] ? 0 : 1;
        return 0;
    case 0x325:
        wm_message_open(op[0]);
        return 0;
    case 0x327:
    case 0x32E:
        return wm_message_open_now() ? wait_here() : 0;
    case 0x32D:
        wm_message_close();
        return wm_message_open_now() ? wait_here() : 0;
    case 0x318:
        wm_leave_to_field(uint32_t(op[0]) << 8 | uint32_t(op[1]));
        return 0;
    case 0x317:
        wm_leave_to_battle(uint32_t(op[0]));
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
    case 0x349:
        wm_set_map_progress(op[0]);
        return 0;
    case 0x355:
        gs_set_countdown_seconds(op[0]);
        wm_countdown_started = 1;
        game_state[GS_SCRIPT_BANKS + 95] = 1;
        return 0;
    default:
        return 0;
    }
}
