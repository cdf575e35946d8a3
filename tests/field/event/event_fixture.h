// Event sections built in memory, and a fixture that loads one and runs its scripts with
// two probe opcodes: MARK (2 bytes: records the entity and its operand, goes on) and
// STEP (1 byte: counts, goes on).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "field/event.h"
#include "menu/game_state.h"

namespace event_test {

constexpr uint8_t MARK = 0xE1;
constexpr uint8_t STEP = 0xE2;

using bytes = std::vector<uint8_t>;

// The scripts of one entity by number; script 0 holds the start-up code, its 00 and the
// main loop after it. Scripts not given point at one shared 00 (empty).
struct entity_code {
    std::map<int, bytes> scripts;
};

struct built_section {
    bytes data;
    std::vector<std::vector<uint16_t>> starts; // [entity][script]
    uint16_t empty_script = 0;
};

inline void put16(bytes &b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A section with the given entities, model count and header values; texts and blocks
// are appended after the code when given.
inline built_section build_section(const std::vector<entity_code> &entities, uint8_t models = 0,
                                   int16_t scale = 512, const bytes &texts = {},
                                   const std::vector<bytes> &blocks = {}) {
    built_section out;
    size_t n = entities.size();
    size_t block_table = 32 + 8 * n;
    size_t script_table = block_table + 4 * blocks.size();
    size_t code = script_table + 64 * n;
    bytes &d = out.data;
    d.assign(code, 0);
    d[0] = EVENT_DATA_VERSION;
    d[1] = EVENT_PROGRAM_VERSION;
    d[2] = uint8_t(n);
    d[3] = models;
    put16(d, 6, uint16_t(blocks.size()));
    put16(d, 8, uint16_t(scale));
    for (size_t e = 0; e < n; e++)
        memcpy(&d[32 + 8 * e], "ENTITY__", 8);
    out.empty_script = uint16_t(d.size());
    d.push_back(0);
    out.starts.assign(n, std::vector<uint16_t>(EVENT_SCRIPTS, out.empty_script));
    for (size_t e = 0; e < n; e++) {
        for (const auto &[s, body] : entities[e].scripts) {
            out.starts[e][s] = uint16_t(d.size());
            d.insert(d.end(), body.begin(), body.end());
        }
    }
    for (size_t e = 0; e < n; e++)
        for (int s = 0; s < EVENT_SCRIPTS; s++)
            put16(d, script_table + 64 * e + 2 * s, out.starts[e][s]);
    if (!texts.empty()) {
        put16(d, 4, uint16_t(d.size()));
        d.insert(d.end(), texts.begin(), texts.end());
    }
    for (size_t b = 0; b < blocks.size(); b++) {
        uint32_t at = uint32_t(d.size());
        for (int i = 0; i < 4; i++)
            d[block_table + 4 * b + i] = uint8_t(at >> (8 * i));
        d.insert(d.end(), blocks[b].begin(), blocks[b].end());
    }
    return out;
}

// A main loop that does nothing, one pass a frame.
inline bytes idle_loop() {
    return {0x12, 0x00};
}

// Script 0 as an empty start-up followed by the given main loop.
inline bytes main_loop(bytes body) {
    body.insert(body.begin(), 0x00);
    return body;
}

struct mark {
    int entity;
    int value;
    bool operator==(const mark &) const = default;
};

inline std::vector<mark> &marks() {
    static std::vector<mark> list;
    return list;
}

inline std::vector<int> &steps() {
    static std::vector<int> per_entity(EVENT_MAX_ENTITIES);
    return per_entity;
}

inline int op_mark(void) {
    marks().push_back({event_vars.current_entity, event_operand(1)});
    event_advance(2);
    return 0;
}

inline int op_step(void) {
    steps()[event_vars.current_entity]++;
    event_advance(1);
    return 0;
}

class EventTest : public ::testing::Test {
  protected:
    built_section section;

    void SetUp() override {
        event_clear_section();
        event_entities = event_entity{};
        event_actors = event_actor_tables{};
        event_vars = event_globals{};
        field_request = field_request_record{};
        memset(field_actors, 0, sizeof field_actors);
        game_state_clear();
        memset(script_temp_bank, 0, sizeof script_temp_bank);
        event_opcode_table_init();
        event_opcode_table[MARK] = op_mark;
        event_opcode_table[STEP] = op_step;
        marks().clear();
        steps().assign(EVENT_MAX_ENTITIES, 0);
        current_map_id = 0;
        loaded_state_flag = 0;
    }

    void TearDown() override { event_clear_section(); }

    // Takes the section and starts its map as the field does.
    void start(const std::vector<entity_code> &entities, uint8_t models = 0, int16_t scale = 512) {
        section = build_section(entities, models, scale);
        ASSERT_EQ(event_take_section(section.data.data(), uint32_t(section.data.size())), 1);
        event_init(field_actors);
    }

    // Entities with only a main loop each.
    void start_loops(const std::vector<bytes> &loops, uint8_t models = 0) {
        std::vector<entity_code> entities;
        for (const bytes &loop : loops)
            entities.push_back({{{0, main_loop(loop)}}});
        start(entities, models);
    }

    void frames(int n) {
        for (int i = 0; i < n; i++)
            event_frame();
    }

    uint16_t start_of(int entity, int script) const { return section.starts[entity][script]; }
    // The offset of the main loop of an entity built with main_loop().
    uint16_t loop_of(int entity) const { return uint16_t(start_of(entity, 0) + 1); }
};

} // namespace event_test
