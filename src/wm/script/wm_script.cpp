// The script machine: requests, the value stack, operators, flow and the turn loop.
#include "wm/script/wm_script.h"

#include <cstdlib>
#include <cstring>

#include "battle/init/battle_records.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_block.h"
#include "wm/wm_random.h"

// Interprets the world map's scripts. Each frame wm_run_scripts gives the system's script a turn
// and then each listed actor's; wm_script_run fetches words and sorts them into operators, pushes,
// jumps, returns, calls and commands. Scripts start through wm_request, which finds a function's
// start by key in the file's header and may suspend a script of lower priority. All contexts share
// one value stack and one current actor, while each has its own pc, wait count and priority. A pc
// of 0 means that no script runs. wm_scripts_init must come first, as it sets the file.
wm_script_machine wm_scripts;

namespace {

// A header entry is 4 bytes: a 16-bit key and the 16-bit index of the function's first code word.
constexpr int32_t HEADER_BYTES = WM_SCRIPT_HEADER_ENTRIES * 4;

// Functions 0 to 2 get priority 0, function 3 gets 1, function 4 gets 2, and 5 and up get 3. A
// higher number can interrupt a lower one.
int32_t clamp_priority(int32_t function) {
    int32_t p = function - 2;
    return p < 0 ? 0 : p > 3 ? 3 : p;
}

// A bank's bytes and size: bank 0 the saved script area, the others the temp bank.
uint8_t *bank_bytes(int32_t bank, int32_t *size) {
    if (bank == 0) {
        *size = WM_SAVED_AREA_BYTES;
        return game_state + GS_SCRIPT_BANKS;
    }
    *size = WM_TEMP_BANK_BYTES;
    return wm_scripts.temp_bank;
}

// The byte of a variable reference, null (with an error line) past its bank.
uint8_t *variable_at(uint16_t kind, int32_t offset, int32_t bytes) {
    int32_t size = 0;
    uint8_t *bank = bank_bytes(kind & 3, &size);
    // The last byte has to fit too: a two-byte variable at the bank's final byte is refused.
    if (offset < 0 || offset + bytes > size) {
        debug_printf("ERROR: WORLD MAP SCRIPT VARIABLE %X:%d OUTSIDE ITS BANK\n", kind, offset);
        return nullptr;
    }
    return bank + offset;
}

// Variables are read here, when popped, not when pushed, so an operand shows any store made in
// between. A bit variable's value is a bit number: 13 is bit 5 of byte 1. Bytes read as 0-255 and
// words as signed. A reference past its bank, or of an unknown kind, reads as 0.
int32_t read_entry(const wm_stack_entry &e) {
    const uint16_t kind = e.kind;
    if (kind == WM_KIND_LITERAL) return e.value;
    if ((kind & 3) == 3) return wm_special_value(e.value);
    if (kind >= WM_KIND_BIT && kind < WM_KIND_BIT + 3) {
        const uint8_t *p = variable_at(kind, e.value >> 3, 1);
        return p ? (*p >> (e.value & 7)) & 1 : 0;
    }
    if (kind >= WM_KIND_BYTE && kind < WM_KIND_BYTE + 3) {
        const uint8_t *p = variable_at(kind, e.value, 1);
        return p ? *p : 0;
    }
    if (kind >= WM_KIND_WORD && kind < WM_KIND_WORD + 3) {
        if (e.value & 1) wm_error(WM_ERROR_ODD_VARIABLE);
        const uint8_t *p = variable_at(kind, e.value, 2);
        return p ? int16_t(le16(p)) : 0;
    }
    return 0;
}

// Writes through a reference that was popped unread. A byte keeps the low 8 bits of the value, a
// word the low 16, and a bit becomes 1 for any nonzero value. Literals and special values cannot
// be stored to and only raise an error.
void store(const wm_stack_entry &ref, int32_t v) {
    const uint16_t kind = ref.kind;
    if ((kind & 3) != 3 && kind >= WM_KIND_BIT && kind < WM_KIND_BIT + 3) {
        uint8_t *p = variable_at(kind, ref.value >> 3, 1);
        if (!p) return;
        const uint8_t bit = uint8_t(1u << (ref.value & 7));
        *p = v ? uint8_t(*p | bit) : uint8_t(*p & ~bit);
    } else if ((kind & 3) != 3 && kind >= WM_KIND_BYTE && kind < WM_KIND_BYTE + 3) {
        uint8_t *p = variable_at(kind, ref.value, 1);
        if (p) *p = uint8_t(v);
    } else if ((kind & 3) != 3 && kind >= WM_KIND_WORD && kind < WM_KIND_WORD + 3) {
        if (ref.value & 1) wm_error(WM_ERROR_ODD_VARIABLE);
        uint8_t *p = variable_at(kind, ref.value, 2);
        if (p) put_le16(p, uint16_t(v));
    } else {
        wm_error(WM_ERROR_STORE_NOT_VARIABLE);
    }
}

wm_stack_entry pop_entry(void) {
    if (wm_scripts.sp <= 0) {
        wm_error(WM_ERROR_STACK_UNDERFLOW);
        // An empty stack yields a literal 0, so the script carries on with a defined value.
        return {0, WM_KIND_LITERAL};
    }
    return wm_scripts.stack[--wm_scripts.sp];
}

// Every operator leaves a literal at the stack pointer and advances it.
void finish_operator(void) {
    wm_script_machine &m = wm_scripts;
    if (m.sp >= WM_STACK_ENTRIES) {
        debug_printf("ERROR: WORLD MAP SCRIPT STACK FULL\n");
        return;
    }
    m.stack[m.sp].kind = WM_KIND_LITERAL;
    m.sp++;
}

void set_result(int32_t v) {
    // Writes to the free slot at the stack pointer without taking it. finish_operator then marks
    // the slot as a literal and moves the pointer, so this has to run first.
    if (wm_scripts.sp < WM_STACK_ENTRIES) wm_scripts.stack[wm_scripts.sp].value = v;
}

int32_t wrapped_manhattan(const wm_actor *a, int32_t x, int32_t y, int32_t z) {
    return wm_wrapped_distance(a->x, a->y, a->z, x, y, z);
}

void run_operator(uint16_t w) {
    wm_script_machine &m = wm_scripts;
    switch (w) {
    case 0x15:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
    case 0x1B: {
        int32_t a = read_entry(pop_entry());
        int32_t r = 0;
        if (w == 0x15) r = -a;
        if (w == 0x17) r = a == 0;
        // The measuring operators need a current actor and a target; without either the result
        // stays 0, which a script cannot tell from a distance of 0.
        const wm_actor *c = m.current;
        if (w == 0x19 && c) {
            const wm_actor *other = wm_actor_of_model(a);
            if (other) r = wrapped_manhattan(c, other->x, other->y, other->z) >> 4;
        }
        if (w == 0x18 || w == 0x1B) {
            const wm_colour_region *region = wm_select_region(a, -1);
            if (region && c && w == 0x18)
                r = wrapped_manhattan(c, region->x, region->y, region->z) >> 5;
            // Brings the 4096-step angle down to the 256 steps scripts use: 1024 becomes 64.
            // Commands that take an angle multiply by 16 to go back.
            if (region && c && w == 0x1B)
                r = (wm_angle_to(c->x, c->z, region->x, region->z) & 4095) >> 4;
        }
        if (w == 0x1A && c && a >= 0 && a < WM_SAVED_POINTS) {
            const wm_saved_point &p = wm_saved_points[a];
            r = wm_wrapped_distance(c->x, 0, c->z, p.x, p.y, p.z) >> 4;
        }
        set_result(r);
        break;
    }
    case 0xE0: {
        // Assignment: the value is on top and its target below. The target is popped as an entry
        // and not read, because store needs its kind and offset rather than its content.
        wm_stack_entry v = pop_entry();
        const int32_t value = read_entry(v);
        store(pop_entry(), value);
        if (m.sp < WM_STACK_ENTRIES) m.stack[m.sp++] = {value, WM_KIND_LITERAL};
        break;
    }
    case 0x30:
    case 0x40:
    case 0x41:
    case 0x50:
    case 0x51:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x70:
    case 0x71:
    case 0x80:
    case 0xA0:
    case 0xB0:
    case 0xC0: {
        // The right operand was pushed last and so comes off first; swapping the two pops would
        // reverse subtraction, shifts and comparisons.
        const int32_t r = read_entry(pop_entry());
        const int32_t l = read_entry(pop_entry());
        int32_t v = 0;
        switch (w) {
        case 0x30:
            // Multiplying, adding and subtracting go through unsigned values, so an overflow wraps
            // around instead of being undefined.
            v = int32_t(uint32_t(l) * uint32_t(r));
            break;
        case 0x40:
            v = int32_t(uint32_t(l) + uint32_t(r));
            break;
        case 0x41:
            v = int32_t(uint32_t(l) - uint32_t(r));
            break;
        case 0x50:
            // The count is cut to 0-31, as a larger shift would be undefined: 33 shifts by 1.
            v = int32_t(uint32_t(l) << (r & 31));
            break;
        case 0x51:
            v = l >> (r & 31);
            break;
        case 0x60:
            v = l < r;
            break;
        case 0x61:
            v = l > r;
            break;
        case 0x62:
            v = l <= r;
            break;
        case 0x63:
            v = l >= r;
            break;
        case 0x70:
            v = l == r;
            break;
        case 0x71:
            v = l != r;
            break;
        case 0x80:
            v = l & r;
            break;
        case 0xA0:
            v = l | r;
            break;
        case 0xB0:
            // Both sides were popped and read beforehand, so the right one is evaluated even when
            // the left is 0.
            v = l != 0 && r != 0;
            break;
        case 0xC0:
            v = l != 0 || r != 0;
            break;
        default:
            break;
        }
        set_result(v);
        break;
    }
    default:
        break;
    }
    finish_operator();
}

// A jump target outside the code ends the script.
bool jump_to(wm_script_context *c, int32_t target) {
    if (!wm_code_has(target)) {
        debug_printf("ERROR: WORLD MAP SCRIPT JUMP TO %d OUTSIDE ITS CODE\n", target);
        c->pc = 0;
        c->priority = 0;
        // Suspended scripts are dropped as well, so nothing resumes after a bad jump.
        c->suspended_count = 0;
        return false;
    }
    c->pc = int16_t(target);
    return true;
}

bool is_system(const wm_script_context *c) {
    return c == &wm_system_actor.script;
}

// The record a context belongs to: an actor of the pool or the system's.
wm_actor *actor_of(wm_script_context *c) {
    if (is_system(c)) return &wm_system_actor;
    // Matches by the context's address and skips free records, so the result is null for an actor
    // removed during its own turn.
    for (wm_actor &a : wm_actors)
        if (a.in_use && &a.script == c) return &a;
    return nullptr;
}

} // namespace

int wm_code_has(int32_t pc) {
    // Word 0 is excluded because a pc of 0 stands for no script; no function or jump can lead
    // there.
    return pc > 0 && pc < wm_scripts.code_words;
}

uint16_t wm_code_word(int32_t pc) {
    if (!wm_code_has(pc) && pc != 0) return 0;
    return le16(wm_scripts.file + HEADER_BYTES + 2 * size_t(pc));
}

void wm_scripts_init(const uint8_t *file, int32_t size) {
    wm_script_machine &m = wm_scripts;
    // The pointer is kept and code is read through it at run time, so the buffer has to outlive
    // the scripts.
    m.file = file;
    m.file_size = file ? size : 0;
    // Counts whole 16-bit words after the header. A file no longer than its header has none, so no
    // request can start.
    m.code_words = m.file_size > HEADER_BYTES ? (m.file_size - HEADER_BYTES) / 2 : 0;
    wm_system_actor = {};
    wm_system_actor.in_use = 1;
    m.running = nullptr;
    m.current = nullptr;
    m.sp = 0;
    m.moved = 0;
    m.leaving = 0;
    wm_last_event_code = 0;
    // The temporary variables start at 0. Bank 0 lies in the saved game state and is left as it
    // is.
    memset(m.temp_bank, 0, sizeof m.temp_bank);
    for (wm_saved_point &p : wm_saved_points)
        p = {};
    wm_ride.remembered_x = wm_ride.remembered_y = wm_ride.remembered_z = 0;
    wm_party_joined[0] = wm_party_joined[1] = wm_party_left[0] = wm_party_left[1] = 0;
}

// Tries to start the function under a key on a context and returns 1 if it did. An idle context
// accepts any priority. A busy one gives way only to a higher priority, except that 3 also
// interrupts 3: while function 3 runs at priority 1, function 4 at priority 2 gets in but another
// function 3 is refused.
int wm_request(wm_script_context *c, uint16_t key, int32_t p) {
    if (!c) return 0;
    if (c->pc != 0 && c->priority >= p && !(p == 3 && c->priority == 3)) return 0;
    bool pushed = false;
    if (c->pc != 0) {
        if (c->suspended_count >= WM_SUSPENDED) {
            wm_error(WM_ERROR_SUSPENDED_FULL);
            return 0;
        }
        // Keeps the interrupted script's place, its remaining wait count and its priority, for the
        // return word to bring back.
        c->suspended[c->suspended_count++] = {c->pc, c->wait_count, c->priority};
        pushed = true;
    }
    const uint8_t *header = wm_scripts.file;
    int32_t start = 0;
    if (header && wm_scripts.file_size >= HEADER_BYTES) {
        // Halving search, which needs the header's keys in ascending order. It starts at entry 128
        // and moves by 64, 32 and so on down to 1, so it can reach entries 1 to 255. Entry 200 is
        // found by way of 128, 192, 224 and 208.
        int32_t index = 128, step = 64;
        while (step != 0 && le16(header + 4 * index) != key) {
            index += le16(header + 4 * index) < key ? step : -step;
            step /= 2;
        }
        // The loop also ends when the steps run out, so the key is compared once more. A start of
        // 0 counts as no function.
        if (le16(header + 4 * index) == key) start = le16(header + 4 * index + 2);
    }
    if (start != 0 && wm_code_has(start)) {
        c->pc = int16_t(start);
        c->priority = uint8_t(p);
        return 1;
    }
    // Nothing was started, so the interrupted script is taken back off the suspended list and goes
    // on as if it had not been asked.
    if (pushed) {
        const wm_suspended_script s = c->suspended[--c->suspended_count];
        c->pc = s.pc;
        c->wait_count = s.wait_count;
        c->priority = s.priority;
    } else {
        c->pc = 0;
        c->priority = 0;
    }
    return 0;
}

// Makes the system's record current, a change that outlasts the call. Function 1 marks the scripts
// as leaving even if the request itself is refused; from then on waiting commands no longer wait.
void wm_request_system(int32_t function) {
    wm_scripts.current = &wm_system_actor;
    if (function == 1) wm_scripts.leaving = 1;
    wm_request(&wm_system_actor.script, uint16_t(function), clamp_priority(function));
}

namespace {

// A model's function requested on the current actor, unless it refuses requests.
void request_on_current(int32_t model, int32_t function) {
    wm_actor *a = wm_scripts.current;
    if (!a || a->refuses) return;
    // Actor keys carry 0x4000, the model's low 6 bits and the function's low 8. Model 19 with
    // function 3 gives 0x5303. System functions use the bare number and block events carry 0x8000,
    // so the three groups do not collide.
    const uint16_t key = uint16_t(0x4000 | ((model << 8) & 0x3FFF) | (function & 0xFF));
    wm_request(&a->script, key, clamp_priority(function));
}

} // namespace

void wm_request_model(int32_t model, int32_t function) {
    // Selects the model's actor and leaves it selected. If there is none, the actor already
    // current is asked to run that model's function.
    if (wm_actor *a = wm_actor_of_model(model)) wm_scripts.current = a;
    request_on_current(model, function);
}

void wm_request_current(int32_t function) {
    // On the current record itself: another actor of its model (or the party's, for the
    // system's model 0) is not asked.
    if (const wm_actor *a = wm_scripts.current) request_on_current(a->model, function);
}

void wm_request_block_event(int32_t column, int32_t row, int32_t event) {
    // Blocks are numbered row by row, 36 to a row, in 10 bits above the 4-bit event. Column 5, row
    // 2, event 3 is block 77 and gives key 0x84D3. The request has priority 3, so it interrupts
    // whatever the system's script is doing.
    const uint16_t key = uint16_t(0x8000 | (((row * 36 + column) << 4) & 0x3FF0) | (event & 0xF));
    wm_request(&wm_system_actor.script, key, 3);
}

void wm_push(int32_t value, uint16_t kind) {
    wm_script_machine &m = wm_scripts;
    if (!m.running) {
        wm_error(WM_ERROR_PUSH_NO_CONTEXT);
        return;
    }
    if (m.sp >= WM_STACK_ENTRIES) {
        debug_printf("ERROR: WORLD MAP SCRIPT STACK FULL\n");
        return;
    }
    // Stores the kind with the value; a variable's offset is not looked up or checked until the
    // entry is popped.
    m.stack[m.sp++] = {value, kind};
}

int32_t wm_pop(void) {
    return read_entry(pop_entry());
}

uint16_t wm_next_word(void) {
    wm_script_context *c = wm_scripts.running;
    if (!c) return 0;
    const uint16_t w = wm_code_word(c->pc);
    // The pc moves on before the word takes effect, which is why a waiting command steps back by
    // one. After the last word of the code it becomes 0 and the script ends.
    if (c->pc != 0) c->pc = wm_code_has(c->pc + 1) ? int16_t(c->pc + 1) : int16_t(0);
    return w;
}

// Values a script can read but not store. Those about an actor give 0 when none is current, and an
// unknown number gives 0 too. Numbers 0 and 1 are the block and 2 and 3 the place within it, in
// the units that 0x308 and 0x309 take.
int32_t wm_special_value(int32_t n) {
    const wm_actor *a = wm_scripts.current;
    const wm_actor *player = wm_player_actor();
    switch (n) {
    case 0:
        return a ? a->x >> 13 : 0;
    case 1:
        return a ? a->z >> 13 : 0;
    case 2:
        return a ? a->x & 0x1FFF : 0;
    case 3:
        return a ? a->z & 0x1FFF : 0;
    case 4:
        return a ? (a->direction >> 4) & 0xFF : 0;
    case 5:
        return int32_t(wm_exit_kind);
    case 6:
        return int32_t(wm_destination_code);
    case 7:
        return (wm_camera.mode & 3) | (wm_camera.overlay_mode & 3) << 2;
    case 8:
        return player ? player->model : 0;
    case 9:
        return wm_special_battle_value;
    case 10:
        // The battle's end flags stay until the next battle starts.
        return (battle_vars.battle_end_flags >> 3) & 1;
    case 11:
        return wm_roamer_flag();
    case 12:
        return wm_message_result();
    case 13:
        return a ? (a->terrain >> 5) & 7 : 0;
    case 14:
        return wm_party_special_code();
    case 15:
        return a ? a->model : 0;
    case 16:
        return wm_random_byte();
    case 17:
    case 18:
        return wm_party_joined[n - 17];
    case 19:
    case 20:
        return wm_party_left[n - 19];
    default:
        return 0;
    }
}

void wm_script_run(wm_script_context *c) {
    wm_script_machine &m = wm_scripts;
    m.running = c;
    // Movement is counted per turn, so each script may finish one move in each of its turns.
    m.moved = 0;
    // A turn cannot run forever: a script loops back at most this many words a frame.
    int32_t budget = 65536;
    while (c->pc != 0 && budget-- > 0) {
        const uint16_t w = wm_next_word();
        if (w < 0x100) {
            run_operator(w);
        } else if (w == WM_OP_RESET) {
            m.sp = 0;
        } else if (w < 0x200) {
            // Literals are signed; variable offsets and special numbers are not.
            const uint16_t v = wm_next_word();
            wm_push(w == WM_KIND_LITERAL ? int32_t(int16_t(v)) : int32_t(v), w);
        } else if (w == WM_OP_JUMP) {
            if (!jump_to(c, wm_next_word())) break;
        } else if (w == WM_OP_JUMP_FALSE) {
            // The target follows in the code and is fetched even when the jump is not taken;
            // otherwise it would be run as the next word.
            const uint16_t target = wm_next_word();
            if (wm_pop() == 0 && !jump_to(c, target)) break;
        } else if (w == WM_OP_RETURN) {
            if (c->suspended_count > 0) {
                // The interrupted script goes on within the same turn, with the wait count it had.
                const wm_suspended_script s = c->suspended[--c->suspended_count];
                c->pc = s.pc;
                c->wait_count = s.wait_count;
                c->priority = s.priority;
                continue;
            }
            // Cleared before the request below: function 2 has priority 0 and would be refused
            // while the pc was still set. It begins at the next turn, as this one ends here.
            c->pc = 0;
            c->priority = 0;
            if (!m.leaving) {
                if (is_system(c))
                    wm_request_system(2);
                else if (wm_actor *a = actor_of(c)) {
                    // The script may have selected another actor, so its owner is made current
                    // again before function 2 is requested.
                    m.current = a;
                    wm_request_current(2);
                }
            } else if (is_system(c)) {
                // When the system's script ends while leaving, the listed actors are asked for
                // function 1. Its priority is 0, so an actor whose script is still running is not
                // interrupted.
                for (int32_t i = 0; i < wm_actor_count; i++) {
                    m.current = &wm_actors[wm_actor_list[i]];
                    wm_request_current(1);
                }
            }
            break;
        } else if (w < 0x300) {
            // The function is the word less 0x204, so 0x207 asks for function 3. The call only
            // places a request: the turn ends, the called actor runs the function in its own turn,
            // and the caller goes on after the call at its next one.
            const int32_t f = int32_t(w) - 0x204;
            const int32_t model = wm_pop();
            if (model > 63) {
                // Above 63 the call goes to the current actor, under its own model.
                c->called_model = uint8_t(m.current ? m.current->model : model);
                wm_request_current(f);
            } else {
                // Remembered for command 0x334, which waits for this model's actor to finish.
                c->called_model = uint8_t(model);
                wm_request_model(model, f);
            }
            break;
        } else if (wm_run_command(w)) {
            break;
        }
    }
    if (budget <= 0) {
        debug_printf("ERROR: WORLD MAP SCRIPT RAN PAST ITS TURN\n");
        // The script is stopped for good rather than paused, so an endless loop does not use up
        // the budget again next frame.
        c->pc = 0;
        c->priority = 0;
    }
    // Whoever the turn left current turns towards the direction of the record that ran.
    if (const wm_actor *owner = actor_of(c)) wm_actor_turn(m.current, owner->direction);
    m.running = nullptr;
}

void wm_run_scripts(void) {
    wm_script_machine &m = wm_scripts;
    m.current = &wm_system_actor;
    wm_script_run(&wm_system_actor.script);
    // The count and the list are read anew on each pass, because scripts create and remove actors
    // while the loop runs.
    for (int32_t i = 0; i < wm_actor_count; i++) {
        wm_actor *a = &wm_actors[wm_actor_list[i]];
        // Each actor starts its turn selected, whatever the previous script left current, so its
        // commands act on itself until it selects another.
        m.current = a;
        wm_script_run(&a->script);
        // What the actor ran into hears of it: function 4 with confirm held, else 3.
        if (a->touched && !m.leaving && wm_control_on())
            wm_request_model(a->touched->model, pad_held(0x0020) ? 4 : 3);
    }
}

// A waiting script counts as running, since its pc stays set, and so does function 2 while it
// runs. Of the actors, only those in the list are looked at.
int wm_any_script_running(void) {
    if (wm_system_actor.script.pc != 0) return 1;
    for (int32_t i = 0; i < wm_actor_count; i++)
        if (wm_actors[wm_actor_list[i]].script.pc != 0) return 1;
    return 0;
}
