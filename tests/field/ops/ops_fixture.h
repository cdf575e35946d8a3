// A small event section in memory for the opcode handlers: code is placed at an offset
// and run through a local table that only the opcode groups under test fill. Data blocks
// are listed in a block table the fixture builds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "field/event.h"
#include "field/field.h"
#include "menu/game_state.h"

namespace ops_test {

constexpr uint32_t SECTION_SIZE = 4096;
constexpr uint32_t BLOCK_TABLE = 0x20;
constexpr uint16_t CODE = 0x100; // where the first entity's code goes

inline uint8_t &bank(int32_t b, int32_t i) {
    return game_state[GS_SCRIPT_BANKS + (b - 1) * SCRIPT_BANK_SIZE + i];
}
inline uint16_t bank_word(int32_t b, int32_t i) {
    return uint16_t(bank(b, i) | bank(b, i + 1) << 8);
}
inline void set_bank_word(int32_t b, int32_t i, uint16_t v) {
    bank(b, i) = uint8_t(v);
    bank(b, i + 1) = uint8_t(v >> 8);
}
inline uint16_t temp_word(int32_t i) {
    return uint16_t(script_temp_bank[i] | script_temp_bank[i + 1] << 8);
}
inline void set_temp_word(int32_t i, uint16_t v) {
    script_temp_bank[i] = uint8_t(v);
    script_temp_bank[i + 1] = uint8_t(v >> 8);
}

class ops_fixture : public ::testing::Test {
  protected:
    std::vector<uint8_t> section = std::vector<uint8_t>(SECTION_SIZE, 0);
    event_handler table[256];

    void SetUp() override {
        for (event_handler &slot : table)
            slot = event_op_stop;
        event_install_variable_ops(table);
        event_install_request_ops(table);
        event_install_sound_ops(table);
        game_state_clear();
        memset(script_temp_bank, 0, sizeof script_temp_bank);
        field_request = {};
        event_entities = {};
        event_actors = {};
        event_vars = {};
        event_file = {};
        event_file.data = section.data();
        event_file.size = SECTION_SIZE;
        event_file.block_table = BLOCK_TABLE;
        menu_script_stream = menu_script_stream_end = nullptr;
        at(0, CODE);
    }

    // Points entity e's program counter at an offset and makes it the current entity.
    void at(uint8_t e, uint16_t pc) {
        event_vars.current_entity = e;
        event_entities.pc[e] = pc;
    }
    uint16_t pc() const { return event_entities.pc[event_vars.current_entity]; }

    // Writes code at an offset (the current entity's program counter by default).
    void code(std::initializer_list<uint8_t> bytes) { code_at(pc(), bytes); }
    void code_at(uint32_t offset, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), section.begin() + offset);
    }

    // Adds a data block at an offset; returns its number.
    int32_t block(uint32_t offset, std::initializer_list<uint8_t> bytes) {
        int32_t n = event_file.block_count++;
        uint32_t entry = BLOCK_TABLE + 4 * uint32_t(n);
        for (int32_t i = 0; i < 4; i++)
            section[entry + i] = uint8_t(offset >> (8 * i));
        code_at(offset, bytes);
        return n;
    }

    // Runs the opcode at the current entity's program counter.
    int step() { return table[section[pc()]](); }
};

} // namespace ops_test
