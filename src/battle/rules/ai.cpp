// The AI scripts' stack machine. Scripts come from the scene file, so every read of the
// script, the stack and the variables is bounded: a fault stops the script with one line
// and the battle goes on as if it had ended.
#include "battle/rules/ai.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/gauges.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "battle/rules/steps.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "main/text.h"
#include "menu/game_state.h"

// Interprets byte-coded battle scripts that read and write battle variables and queue actions.
// run_actor_ai and run_formation_ai look a script up with find_script, call setup_ai_masks, and
// hand it to run_ai_script, which fetches one opcode at a time and passes it to execute. Operands
// travel over a byte stack as typed values and are unpacked into two operand slots of the shared
// ai_state. The masks and the queue number must be set before a run, because queue_ai_action takes
// its targets and queue from them.
ai_machine ai_state;
uint32_t slots_run_mask;
// The table must start as 255 and not as the default 0: script_of takes 255 for "use the member's
// own index", while 0 would send each member to script 0. R16 repeated 16 times gives the 256
// entries.
uint8_t script_replacement[AI_SCRIPT_INDEXES] = {
#define R16 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255
    R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16, R16,
#undef R16
};
int32_t ai_queue;

namespace {

// Bits 0 to 9, one for each entry of an operand's value array.
constexpr uint16_t ALL_ACTORS = 0x3FF;
// The class is the high nibble of a value's type byte and the size the low one: 0x02 is a 16-bit
// scalar, 0x22 a list of 16-bit values.
constexpr int32_t CLASS_SCALAR = 0;
constexpr int32_t CLASS_ADDRESS = 1;
constexpr int32_t CLASS_LIST = 2;
// Variable addresses count bits. Below 0x2000 they fall in the actor's own local block, from there
// to 0x3FFF they count from the start of the region, and from 0x4000 they fall in a combatant
// record.
constexpr uint32_t LOCALS_END = 0x2000;
constexpr uint32_t SHARED_END = 0x4000;
// A script that has not ended after this many opcodes is stopped: it loops.
constexpr int32_t STEP_LIMIT = 100000;
constexpr int32_t COMMAND_TEXT = 33;
constexpr int32_t COMMAND_MAGIC = 3;
constexpr int32_t COMMAND_SUMMON = 13;
constexpr int32_t COMMAND_ENEMY_ATTACK = 32;

// There is a single machine, so starting a script while another runs would overwrite the outer
// one's position and stack.
ai_machine &m = ai_state;

void fail(const char *what) {
    // The first fault alone is logged. Callers carry on with substitute values until run_ai_script
    // sees the flag, and what goes wrong meanwhile is a consequence of that first one.
    if (m.failed) return;
    m.failed = 1;
    debug_printf("ERROR: AI SCRIPT OF ACTOR %d: %s AT %d\n", m.actor, what, m.pc);
}

uint8_t *region(void) {
    return reinterpret_cast<uint8_t *>(&battle_ai_memory);
}

// The byte offset in the region of a variable, -1 outside it.
int32_t variable_offset(int32_t actor, int32_t size, uint32_t address, int32_t *bit) {
    // The size indexes the two tables below, so it has to lie in 0 to 3. A result of -1 leaves
    // *bit as the caller set it.
    if (actor < 0 || actor >= BATTLE_ACTORS || size < 0 || size > 3) return -1;
    size_t base;
    uint32_t at;
    if (address < LOCALS_END) {
        base = offsetof(battle_ai_region, locals) + size_t(actor) * AI_LOCAL_BLOCK_SIZE;
        at = address;
    } else if (address < SHARED_END) {
        base = 0;
        at = address - LOCALS_END;
    } else {
        // The actor number selects the record, so one address names the same field for each actor.
        // Loading and storing whole actor lists rests on this.
        base = offsetof(battle_ai_region, actors) + size_t(actor) * sizeof(combatant);
        at = address - SHARED_END;
    }
    // Wide items are aligned down to their own width. Bit address 44 with size 2 gives 44 / 16 = 2
    // units of 2 bytes, so byte 4; address 45 with size 0 gives byte 5, bit 5.
    static const uint32_t unit[4] = {8, 8, 16, 32};
    static const uint32_t width[4] = {1, 1, 2, 4};
    const size_t offset = base + at / unit[size] * (unit[size] / 8);
    // The full width is tested, so that a 4-byte item whose first byte is the region's last one is
    // refused too.
    if (offset + width[size] > sizeof(battle_ai_region)) return -1;
    *bit = int32_t(at % 8);
    return int32_t(offset);
}

// Past the end this returns AI_END, which is also a valid byte, so a caller that must tell the two
// apart has to look at m.failed.
uint8_t fetch(void) {
    if (m.pc < 0 || m.pc >= m.length) {
        fail("RUNS PAST ITS BLOCK");
        return AI_END;
    }
    return m.script[m.pc++];
}

// The position moves on after the bounds check has passed. With no script the reader gets length 0
// and the read faults.
uint32_t read16(void) {
    byte_reader r(m.script, m.script && m.length > 0 ? size_t(m.length) : 0);
    if (m.pc < 0 || !r.seek(size_t(m.pc)) || !r.has(2)) {
        if (m.pc >= 0 && m.pc < m.length) m.pc = m.length; // the one byte left is used up
        fail("RUNS PAST ITS BLOCK");
        return AI_END;
    }
    m.pc += 2;
    return r.u16();
}

void push_byte(uint32_t b) {
    // The stack grows downwards from 512, so sp 0 means full and sp 512 means empty.
    if (m.sp <= 0) return fail("STACK OVERFLOW");
    m.stack[--m.sp] = uint8_t(b);
}

uint32_t pop_byte(void) {
    if (m.sp >= AI_STACK_SIZE) {
        fail("STACK UNDERFLOW");
        return 0;
    }
    return m.stack[m.sp++];
}

int32_t value_bytes(int32_t size) {
    // A single bit (size 0) still takes a whole byte on the stack; sizes 2 and 3 take two and
    // three bytes.
    return size <= 1 ? 1 : size;
}

void push_bytes(uint32_t v, int32_t n) {
    // The low byte goes first and the high byte ends on top; bits above n bytes are lost. 0x1234
    // is pushed as 0x34, 0x12, and pop_bytes therefore fills the highest byte first.
    for (int32_t i = 0; i < n; i++)
        push_byte(v >> (8 * i));
}

uint32_t pop_bytes(int32_t n) {
    uint32_t v = 0;
    for (int32_t i = n - 1; i >= 0; i--)
        v |= pop_byte() << (8 * i);
    return v;
}

// Pushes operand 0 with type byte t.
void push_value(uint32_t t) {
    const int32_t size = int32_t(t & 0x0F);
    switch (t >> 4) {
    case CLASS_LIST:
        // Actor 9 goes first so that actor 0 ends nearest the top, the order in which pop_operand
        // reads the list back. Actors outside the mask take no stack space.
        for (int32_t i = 9; i >= 0; i--)
            if (m.mask[0] & (1u << i)) push_bytes(m.value[0][i], value_bytes(size));
        push_bytes(m.mask[0], 2);
        break;
    case CLASS_ADDRESS:
        // An address takes two bytes whatever its size nibble says; that nibble describes the
        // variable it points to.
        push_bytes(m.value[0][0], 2);
        break;
    default:
        push_bytes(m.value[0][0], value_bytes(size));
        break;
    }
    // The type byte goes last, because pop_operand must know class and size before it can tell how
    // many bytes belong to the value.
    push_byte(t);
}

// This overwrites the first entry of operand 0, so callers take what they need from it beforehand.
// The class comes from t as well: a type of 0x12 pushes an address.
void push_scalar(uint32_t v, uint32_t t) {
    m.value[0][0] = v;
    push_value(t);
}

void pop_operand(int32_t k) {
    const uint32_t t = pop_byte();
    m.cls[k] = int32_t(t >> 4);
    m.size[k] = int32_t(t & 0x0F);
    if (m.size[k] > 3 || m.cls[k] > CLASS_LIST) return fail("BAD VALUE TYPE");
    const int32_t n = value_bytes(m.size[k]);
    if (m.cls[k] == CLASS_SCALAR) {
        const uint32_t v = pop_bytes(n);
        // A scalar is copied to the ten entries and given a full mask, so the per-actor loops can
        // combine it with a list without a special case.
        for (uint32_t &x : m.value[k])
            x = v;
        m.mask[k] = ALL_ACTORS;
    } else if (m.cls[k] == CLASS_ADDRESS) {
        m.value[k][0] = pop_bytes(2);
    } else {
        m.mask[k] = uint16_t(pop_bytes(2));
        // Entries outside the mask keep values of an earlier operand, so readers of a list have to
        // test the mask first.
        for (int32_t i = 0; i < 10; i++)
            if (m.mask[k] & (1u << i)) m.value[k][i] = pop_bytes(n);
    }
}

// Turns a list into one value, that of its lowest actor: mask 0x30 gives actor 4's value. An empty
// list gives 0. The class stays CLASS_LIST; the return value tells whether there was a list.
int32_t reduce_operand(int32_t k) {
    if (m.cls[k] != CLASS_LIST) return 0;
    uint32_t v = 0;
    const uint32_t low = m.mask[k] & ALL_ACTORS;
    if (low) v = m.value[k][std::countr_zero(low)];
    for (uint32_t &x : m.value[k])
        x = v;
    m.mask[k] = ALL_ACTORS;
    return 1;
}

// A scalar has a full mask after popping, so this is a plain nonzero test for it; an empty list
// counts as false.
int32_t any_set(int32_t k) {
    for (int32_t i = 0; i < 10; i++)
        if ((m.mask[k] & (1u << i)) && m.value[k][i]) return 1;
    return 0;
}

// Works on unsigned 32-bit values that wrap; push_value later cuts the result to its size. 3 - 5
// pushed as one byte becomes 0xFE. Division and remainder by zero give 0 and do not stop the
// script.
uint32_t arithmetic(int32_t op, uint32_t a, uint32_t b) {
    switch (op) {
    case AI_ADD:
        return a + b;
    case AI_SUB:
        return a - b;
    case AI_MUL:
        return a * b;
    case AI_DIV:
        return b ? a / b : 0;
    case AI_MOD:
        return b ? a % b : 0;
    case AI_AND:
        return a & b;
    case AI_OR:
        return a | b;
    case AI_NOT:
        return ~a;
    default:
        return 0;
    }
}

// Values come off the stack zero-extended, so comparisons are unsigned: the byte 0xFF is 255 and
// greater than 1.
int32_t compare(int32_t op, uint32_t a, uint32_t b) {
    switch (op) {
    case AI_EQ:
        return a == b;
    case AI_NE:
        return a != b;
    case AI_GE:
        return a >= b;
    case AI_LE:
        return a <= b;
    case AI_GT:
        return a > b;
    case AI_LT:
        return a < b;
    default:
        return 0;
    }
}

// Skips a text up to its end mark; 0 when it runs past the script.
int32_t skip_text(void) {
    while (!m.failed) {
        const uint8_t c = fetch();
        if (m.failed) return 0;
        if (c == 0xFF) return 1;
        // These codes carry two parameter bytes. They are skipped unseen, since a 0xFF among them
        // is not the end mark.
        if (c >= 0xEA && c <= 0xF1) {
            fetch();
            fetch();
        }
    }
    return 0;
}

void op_text(void) {
    const int32_t start = m.pc;
    if (!skip_text()) return;
    // The two numbers a text may show, each cut to 16 bits.
    const uint16_t values[2] = {uint16_t(le32(battle_vars.ai_value)),
                                uint16_t(battle_vars.party_money)};
    // The text reader takes 0xF9 for a back-reference with a parameter byte, so a text
    // whose end mark follows 0xF9 would be read past the script: it is read from a copy
    // with end marks after it.
    uint8_t text[TEXT_FILLED_SIZE + 2];
    memset(text, TEXT_END, sizeof text);
    const int32_t length = m.pc - start;
    // A text longer than the buffer is cut, yet m.pc already stands behind its real end mark, so
    // the script goes on at the right opcode.
    memcpy(text, m.script + start, size_t(length < TEXT_FILLED_SIZE ? length : TEXT_FILLED_SIZE));
    const int32_t i = queue_battle_text(text, values, 2);
    queue_ai_action(m.actor, COMMAND_TEXT, 256 + i);
}

void op_store(void) {
    // The value was pushed last and comes off first, with the address below it. A list is reduced
    // to the value of its lowest actor.
    pop_operand(0);
    reduce_operand(0);
    pop_operand(1);
    const int32_t n = m.size[1];
    const uint32_t a = m.value[1][0] & 0xFFFF;
    if (a < SHARED_END) {
        write_variable(m.actor, n, a, m.value[0][0]);
        return;
    }
    // An address in the combatant records needs a third operand, the address of a variable holding
    // the mask of actors to write. It reuses slot 1, which is why n and a were taken out before.
    pop_operand(1);
    int32_t ok = 1;
    const uint32_t targets = read_variable(m.actor, m.size[1], m.value[1][0] & 0xFFFF, &ok);
    if (!ok) return fail("ADDRESS OUTSIDE THE VARIABLES");
    for (int32_t i = 0; i < 10; i++)
        if (targets & (1u << i)) write_variable(i, n, a, m.value[0][0]);
}

void op_extreme(int32_t largest) {
    pop_operand(0);
    // Popped values have at most 24 bits, so this start is never below a real one, and a list
    // filled with 0xFFFFFF still matches it in the second loop.
    uint32_t best = largest ? 0 : 0xFFFFFF;
    for (int32_t i = 0; i < 10; i++) {
        if (!(m.mask[0] & (1u << i))) continue;
        const uint32_t v = m.value[0][i];
        if (largest ? v > best : v < best) best = v;
    }
    // The answer is a mask of the actors that hold the value, ties included. With 300, 120 and 300
    // for actors 4, 5 and 6, the largest gives 0x50 and the smallest 0x20.
    uint32_t holders = 0;
    for (int32_t i = 0; i < 10; i++)
        if ((m.mask[0] & (1u << i)) && m.value[0][i] == best) holders |= 1u << i;
    push_scalar(holders, 0x02);
}

// Opcodes are grouped by their high nibble. The right-hand operand was pushed last, so it is
// popped first, into slot 1. An unknown opcode does nothing, and AI_END is caught in run_ai_script
// before it gets here.
void execute(void) {
    const int32_t op = m.opcode;
    switch (m.high) {
    case 0x0:
        if (m.low <= 3) {
            const uint32_t a = read16();
            if (m.failed) return;
            int32_t ok = 1;
            if (a < SHARED_END) {
                push_scalar(read_variable(m.actor, m.low, a, &ok), uint32_t(op));
            } else {
                // A field of the combatant records is loaded for the ten actors at once and pushed
                // as a list. read_variable never sets ok back to 1, so one bad read among the ten
                // is enough for the fault below.
                for (int32_t i = 0; i < 10; i++)
                    m.value[0][i] = read_variable(i, m.low, a, &ok);
                m.mask[0] = ALL_ACTORS;
                push_value(0x20u + uint32_t(m.low));
            }
            if (!ok) fail("ADDRESS OUTSIDE THE VARIABLES");
        }
        return;
    case 0x1:
        // The opcode doubles as the type byte: 0x12 reads as class 1, an address, with size 2.
        if (m.low <= 3) push_scalar(read16(), uint32_t(op));
        return;
    case 0x3: {
        // AI_NOT has no second operand. Slot 1 is set to the narrowest size and a full mask so
        // that it affects neither the result's size nor its mask.
        m.cls[1] = m.size[1] = 0;
        m.mask[1] = ALL_ACTORS;
        if (op != AI_NOT) pop_operand(1);
        pop_operand(0);
        for (int32_t i = 0; i < 10; i++)
            if (m.mask[0] & m.mask[1] & (1u << i))
                m.value[0][i] = arithmetic(op, m.value[0][i], m.value[1][i]);
        // The result takes the wider size of the two, and is a list as soon as one operand is.
        // Then the actors present in both masks remain: a list with mask 0x30 plus a scalar keeps
        // mask 0x30.
        uint32_t t = uint32_t(m.size[0] > m.size[1] ? m.size[0] : m.size[1]);
        if (m.cls[0] == CLASS_LIST || m.cls[1] == CLASS_LIST) {
            t |= 0x20;
            m.mask[0] &= m.mask[1];
        }
        push_value(t);
        return;
    }
    case 0x4: {
        pop_operand(1);
        pop_operand(0);
        uint32_t hits = 0;
        for (int32_t i = 0; i < 10; i++)
            if ((m.mask[0] & m.mask[1] & (1u << i)) && compare(op, m.value[0][i], m.value[1][i]))
                hits |= 1u << i;
        // Comparing a list yields the mask of actors for which it holds; two scalars yield 1 or 0.
        // A list with 10 for actor 4 and 0 for actor 5, tested for equal to 0, gives 0x20.
        if (m.cls[0] == CLASS_LIST || m.cls[1] == CLASS_LIST)
            push_scalar(hits, 0x02);
        else
            push_scalar(hits != 0, 0x00);
        return;
    }
    case 0x5:
        if (op == AI_LAND || op == AI_LOR) {
            pop_operand(1);
            pop_operand(0);
            const int32_t a = any_set(0), b = any_set(1);
            push_scalar(op == AI_LAND ? (a && b) : (a || b), 0x00);
        } else if (op == AI_LNOT) {
            pop_operand(0);
            push_scalar(!any_set(0), 0x00);
        }
        return;
    case 0x6:
        if (m.low <= 2) {
            uint32_t v = 0;
            // The constant stands in the script low byte first: 0x61 0x34 0x12 pushes 0x1234 with
            // type 0x02.
            for (int32_t i = 0; i <= m.low; i++)
                v |= uint32_t(fetch()) << (8 * i);
            push_scalar(v, uint32_t(m.low + 1));
        }
        return;
    case 0x7:
        switch (op) {
        case AI_JZ: {
            const uint32_t a = read16();
            pop_operand(0);
            reduce_operand(0);
            // Jump targets count from the script's start. One outside the script is not refused
            // here; the next fetch faults on it.
            if (m.value[0][0] == 0) m.pc = int32_t(a);
            return;
        }
        case AI_JNE: {
            const uint32_t a = read16();
            pop_operand(1);
            reduce_operand(1);
            // The compared value stays on the stack: popping erases nothing, so putting sp back
            // restores it. A script can thus test one value against several constants in a row and
            // drop it at the end.
            const int32_t sp = m.sp;
            pop_operand(0);
            m.sp = sp;
            reduce_operand(0);
            if (m.value[0][0] != m.value[1][0]) m.pc = int32_t(a);
            return;
        }
        case AI_JMP:
            m.pc = int32_t(read16());
            return;
        case AI_POP:
            pop_operand(0);
            return;
        case AI_SET_SCRIPT:
            pop_operand(0);
            // Enemies and formations run with index -1, so for them the operand is just used up.
            // The new index takes effect when script_of is next called, not in the running script.
            if (m.script_index >= 0 && m.script_index < AI_SCRIPT_INDEXES)
                script_replacement[m.script_index] = uint8_t(m.value[0][0]);
            return;
        default:
            return;
        }
    case 0x8:
        switch (op) {
        case AI_MASK: {
            const int32_t sp = m.sp;
            pop_operand(0);
            // An address cannot be masked; it goes back on the stack and the operand below it
            // stays too.
            if (m.cls[0] == CLASS_ADDRESS) {
                m.sp = sp;
                return;
            }
            const uint32_t t = uint32_t(m.cls[0] << 4 | m.size[0]);
            const uint16_t mask0 = m.mask[0];
            uint32_t saved[10];
            memcpy(saved, m.value[0], sizeof saved);
            pop_operand(1);
            memcpy(m.value[0], saved, sizeof saved);
            // The list was on top and the filter below it. A list with mask 0x3F0 and filter 0x30
            // keeps actors 4 and 5.
            m.mask[0] = uint16_t(mask0 & m.value[1][0]);
            push_value(t);
            return;
        }
        case AI_RAND:
            push_scalar(uint32_t(battle_rand16()) & 0xFFFF, 0x02);
            return;
        case AI_RANDOM_BIT:
            pop_operand(0);
            push_scalar(battle_random_bit(m.value[0][0] & 0xFFFF), 0x02);
            return;
        case AI_COUNT:
            pop_operand(0);
            // A list gives its lowest actor's value; a scalar gives its count of set actor bits,
            // so 0x31 gives 3.
            if (m.cls[0] == CLASS_LIST) {
                reduce_operand(0);
                push_scalar(m.value[0][0], uint32_t(m.size[0]));
            } else {
                push_scalar(uint32_t(std::popcount(m.value[0][0] & ALL_ACTORS)), 0x01);
            }
            return;
        case AI_MAX_OF:
            op_extreme(1);
            return;
        case AI_MIN_OF:
            op_extreme(0);
            return;
        case AI_MP_COST: {
            pop_operand(0);
            const uint32_t id = m.value[0][0];
            const uint8_t *rec = id < 0xFFFF ? find_attack_record(int32_t(id)) : nullptr;
            push_scalar(rec ? attack_mp_cost(rec) : 0, 0x02);
            return;
        }
        case AI_BIT: {
            pop_operand(0);
            const uint32_t n = m.value[0][0] & 0xFFFF;
            // Shifting by 32 or more is undefined in C++, hence the test. The push keeps 16 bits,
            // so a bit number of 16 or above also comes out as 0.
            push_scalar(n < 32 ? 1u << n : 0, 0x02);
            return;
        }
        default:
            return;
        }
    case 0x9:
        switch (op) {
        case AI_STORE:
            op_store();
            return;
        case AI_DROP:
            pop_operand(0);
            return;
        case AI_QUEUE: {
            pop_operand(1);
            pop_operand(0);
            const uint32_t self = battle_vars.self_mask & ALL_ACTORS;
            // The actor is the highest bit of self_mask, 0x10 giving actor 4. With an empty mask
            // it is the actor the script runs as.
            const int32_t actor = self ? 31 - std::countl_zero(self) : m.actor;
            if (!m.failed) queue_ai_action(actor, int32_t(m.value[0][0]), int32_t(m.value[1][0]));
            return;
        }
        case AI_TEXT:
            op_text();
            return;
        case AI_COPY_STATE: {
            pop_operand(1);
            pop_operand(0);
            const uint32_t from = m.value[1][0] & ALL_ACTORS;
            // The lowest actor in the source mask is copied to each actor in the destination mask.
            if (!from || m.failed) return;
            const int32_t s = std::countr_zero(from);
            for (int32_t d = 0; d < 10; d++)
                if (m.value[0][0] & (1u << d)) copy_actor_state(d, s);
            return;
        }
        case AI_BANK: {
            pop_operand(1);
            pop_operand(0);
            const uint32_t k = m.value[1][0];
            if (m.failed) return;
            // The byte number comes from the script and is checked before it reaches the save
            // data. Operand 0 picks the direction: 0 reads the bank into transfer_byte, 1 writes
            // it back, other values do nothing.
            if (k >= uint32_t(SCRIPT_BANK_SIZE)) return fail("SAVE BANK BYTE OUTSIDE THE BANK");
            if (m.value[0][0] == 0)
                battle_vars.transfer_byte = gs_get_u8(GS_SCRIPT_BANKS + int32_t(k));
            else if (m.value[0][0] == 1)
                gs_set_u8(GS_SCRIPT_BANKS + int32_t(k), battle_vars.transfer_byte);
            return;
        }
        case AI_AFFINITY:
            pop_operand(1);
            pop_operand(0);
            if (m.failed) return;
            query_affinities(uint16_t(m.value[0][0]), m.value[1][0], 0);
            // The query's result replaces the target mask, so it also decides whom the next queued
            // action aims at.
            battle_vars.affinity_mask = affinity_query_mask;
            return;
        default:
            return;
        }
    case 0xA:
        if (op == AI_DEBUG) {
            // A count byte, a text ending in 0, then that many operands are taken off the stack.
            // Nothing is printed; the operands must go to keep the stack balanced.
            const int32_t n = fetch();
            while (!m.failed && fetch() != 0) {
            }
            for (int32_t i = 0; i < n && !m.failed; i++) {
                pop_operand(0);
                reduce_operand(0);
            }
        } else if (op == AI_DROP2) {
            pop_operand(1);
            pop_operand(0);
        }
        return;
    default:
        return;
    }
}

// The actor's side: the party's when (actor < 4) XOR status bit 6 XOR status bit 22.
int32_t on_party_side(int32_t actor) {
    const uint32_t s = combatants[actor].status;
    // Either bit alone swaps the side and both together cancel out: actor 1 with bit 6 set counts
    // as an enemy, with bits 6 and 22 as party again.
    return (actor < 4) ^ int32_t((s >> 6) & 1) ^ int32_t((s >> 22) & 1);
}

const uint8_t *script_of(int32_t actor, int32_t slot, int32_t *length, int32_t *index) {
    *index = -1;
    if (actor >= BATTLE_FIRST_ENEMY && actor < BATTLE_ACTORS) {
        // The enemy's kind within the scene, not its place in the formation, picks the scripts, so
        // enemies of one kind share them.
        const int32_t kind = battle_scene.formation[actor - BATTLE_FIRST_ENEMY].enemy_id;
        if (kind < 0 || kind >= SCENE_KINDS) return nullptr;
        return find_script(battle_scene.enemy_ai, SCENE_ENEMY_AI_SIZE, kind, slot, length);
    }
    if (actor < 0 || actor >= BATTLE_PARTY_SLOTS) return nullptr;
    const int32_t id = combatants[actor].id;
    if (id == BATTLE_NONE) return nullptr;
    *index = script_replacement[id] != 255 ? script_replacement[id] : id;
    return find_script(kernel_party_ai(), KB_PARTY_AI_SIZE, *index, slot, length);
}

} // namespace

// Clears *ok on a bad address and never sets it, so the caller starts it at 1 and may test once
// after several reads. Size 3 reads four bytes, though the stack keeps three.
uint32_t read_variable(int32_t actor, int32_t size, uint32_t address, int32_t *ok) {
    int32_t bit = 0;
    const int32_t at = variable_offset(actor, size, address, &bit);
    if (at < 0) {
        if (ok) *ok = 0;
        return 0;
    }
    const uint8_t *p = region() + at;
    switch (size) {
    case 0:
        return (p[0] >> bit) & 1;
    case 1:
        return p[0];
    case 2:
        return le16(p);
    default:
        return le32(p);
    }
}

int32_t write_variable(int32_t actor, int32_t size, uint32_t address, uint32_t value) {
    int32_t bit = 0;
    const int32_t at = variable_offset(actor, size, address, &bit);
    if (at < 0) {
        // Outside a script run m.script is null; a bad address then just returns 0 and logs no
        // script fault.
        if (ai_state.script) fail("ADDRESS OUTSIDE THE VARIABLES");
        return 0;
    }
    uint8_t *p = region() + at;
    switch (size) {
    case 0:
        // Any nonzero value sets the bit, and the other seven bits of the byte are kept.
        if (value)
            p[0] = uint8_t(p[0] | 1u << bit);
        else
            p[0] = uint8_t(p[0] & ~(1u << bit));
        break;
    case 1:
        p[0] = uint8_t(value);
        break;
    case 2:
        put_le16(p, uint16_t(value));
        break;
    default:
        put_le32(p, value);
        break;
    }
    return 1;
}

// Walks two tables of 16-bit offsets. Owner 2 is looked up at byte 4; if that holds 0x20, slot 1
// is read at 0x22, and an offset of 0x10 there puts the script at 0x20 + 0x10 = 0x30. Slot offsets
// count from the owner's own table.
const uint8_t *find_script(const uint8_t *block, int32_t size, int32_t owner, int32_t slot,
                           int32_t *length) {
    if (!block || owner < 0 || slot < 0 || slot >= AI_SLOT_COUNT) return nullptr;
    byte_reader r(block, size_t(size));
    r.seek(size_t(owner) * 2);
    const uint32_t header = r.u16();
    if (!r.ok() || header == AI_NO_SCRIPT) return nullptr;
    r.seek((header & ~1u) + size_t(slot) * 2);
    const uint32_t offset = r.u16();
    if (!r.ok() || offset == AI_NO_SCRIPT) return nullptr;
    const size_t start = (header & ~1u) + offset;
    if (start >= size_t(size)) return nullptr;
    *length = size - int32_t(start);
    return block + start;
}

void setup_ai_masks(int32_t actor, int32_t queue) {
    // Stored before the range check, so that run_formation_ai can pass -1 to set the queue alone.
    // The masks then stay as the last actor left them.
    ai_queue = queue;
    if (actor < 0 || actor >= BATTLE_ACTORS) return;
    battle_variables &v = battle_vars;
    const uint16_t own = on_party_side(actor) ? v.party_mask : v.enemy_mask;
    const uint16_t other = on_party_side(actor) ? v.enemy_mask : v.party_mask;
    v.self_mask = uint16_t(1u << actor);
    // With own side 0x007, targetable 0x037 and down 0x002, the allies are 0x005 and the down
    // allies 0x002.
    v.allies_mask = uint16_t(own & targetable_mask & ~down_mask);
    v.down_allies_mask = uint16_t(own & targetable_mask & down_mask);
    v.opponents_mask = uint16_t(other & targetable_mask & ~down_mask & ~status_bit14_mask);
    v.down_opponents_mask = uint16_t(other & targetable_mask & down_mask);
    // The standing opponents are the default target, used when a script queues an action without
    // choosing one.
    v.affinity_mask = v.opponents_mask;
    v.active_present_mask = uint16_t(active_mask & v.present_mask);
    v.party_money = gs_money();
}

int32_t run_ai_script(int32_t actor, const uint8_t *script, int32_t length, int32_t script_index) {
    m.actor = actor;
    m.pc = 0;
    m.sp = AI_STACK_SIZE;
    m.script = script;
    m.length = script ? length : 0;
    m.script_index = script_index;
    m.failed = 0;
    int32_t ended = 0;
    for (int32_t steps = 0; !m.failed; steps++) {
        if (steps >= STEP_LIMIT) {
            fail("DOES NOT END");
            break;
        }
        m.opcode = fetch();
        // Tested before the opcode, because fetch returns AI_END on a fault and the script would
        // otherwise count as properly ended.
        if (m.failed) break;
        m.low = m.opcode & 0x0F;
        m.high = m.opcode >> 4;
        if (m.opcode == AI_END) {
            ended = 1;
            break;
        }
        execute();
    }
    // Marks the machine as idle for write_variable, which logs faults only while a script is set.
    m.script = nullptr;
    return ended;
}

// Scripts number magic and summons in the common attack range, while the queue counts within the
// command: magic 60 becomes 4 and summon 72 becomes 0. Enemy attacks become an index into the
// scene's attacks.
void queue_ai_action(int32_t actor, int32_t command, int32_t action) {
    if (command == COMMAND_MAGIC) action -= 56;
    if (command == COMMAND_SUMMON) action -= 72;
    if (command == COMMAND_ENEMY_ATTACK) action = scene_attack_index(action);
    if (actor >= 0 && actor < BATTLE_ACTORS) combatants[actor].ai_word = battle_vars.affinity_mask;
    pending_action entry{};
    entry.queue = uint8_t(ai_queue);
    entry.actor = uint8_t(actor);
    entry.command = uint8_t(command);
    entry.action = uint16_t(action);
    entry.targets = battle_vars.affinity_mask;
    insert_pending_action(&entry);
}

void copy_actor_state(int32_t d, int32_t s) {
    if (d < 0 || d >= BATTLE_ACTORS || s < 0 || s >= BATTLE_ACTORS) return;
    combatant_display &from = combatant_displays[s];
    combatant_display &to = combatant_displays[d];
    // The link goes on the source actor: select_targets follows it to d when the source is
    // targeted but cannot be reached.
    from.linked_actor = uint8_t(d);
    from.status_guard |= 1;
    combatants[d].hp = combatants[s].hp;
    combatants[d].mp = combatants[s].mp;
    combatants[d].status = combatants[s].status;
    combatants[d].previous_status = combatants[s].previous_status;
    to.hp_drift = from.hp_drift;
    to.pose_request = from.pose_request;
    to.state_flags = from.state_flags;
    memcpy(to.status_timers, from.status_timers, sizeof to.status_timers);
    memcpy(to.stat_modifiers, from.stat_modifiers, sizeof to.stat_modifiers);
    compute_actor_speed(d);
    push_actor_refresh(d);
}

void run_actor_ai(int32_t actor, int32_t slot, int32_t queue) {
    if (slot < 0 || slot >= AI_SLOT_COUNT) return;
    // Marked before the script is looked up, so the formation's script for this slot runs even
    // when the actor has none.
    slots_run_mask |= 1u << slot;
    int32_t length = 0, index = -1;
    const uint8_t *script = script_of(actor, slot, &length, &index);
    if (!script) return;
    // Scripts write these two fields straight into the combatant records. The values from before
    // the run are kept so that the loop below can report just the actors whose field changed.
    uint8_t counter[BATTLE_ACTORS], target_class[BATTLE_ACTORS];
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        counter[a] = combatants[a].ai_counter;
        target_class[a] = combatants[a].target_class;
    }
    setup_ai_masks(actor, queue);
    run_ai_script(actor, script, length, index);
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        const combatant &c = combatants[a];
        if (c.ai_counter != counter[a]) push_action_record(a, 4, c.ai_counter, 16);
        if (c.target_class != target_class[a])
            retarget_result_records(a, target_class[a], c.target_class, 0);
    }
}

void run_formation_ai(void) {
    setup_ai_masks(-1, 0);
    const int32_t formation = battle_vars.battle_id & 3;
    for (int32_t slot = 0; slot < AI_SLOT_COUNT; slot++) {
        if (!(slots_run_mask & (1u << slot))) continue;
        // The mark is taken away whether or not the formation has a script for the slot, so one
        // marking leads to one run at most.
        slots_run_mask &= ~(1u << slot);
        int32_t length = 0;
        const uint8_t *script = find_script(battle_scene.formation_ai, SCENE_FORMATION_AI_SIZE,
                                            formation, slot, &length);
        if (script) run_ai_script(3, script, length, -1);
    }
}
