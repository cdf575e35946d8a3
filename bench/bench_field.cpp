// The field's event interpreter: opcodes per second on a script mix of 16 entities, each
// running variable, arithmetic, compare and random opcodes and yielding once a frame; and
// one whole field logic frame (pad, scripts, camera, exit handling, movement, triggers,
// fade) on a map of those entities, without pacing. The budget of a frame is 33 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "event_asm.h"
#include "field/event.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field_writer.h"
#include "main/hub.h"
#include "menu/game_state.h"

namespace {

constexpr int ENTITIES = 16;

// Eight opcodes a turn: six of the mix, a compare that falls through and the backward
// jump that ends the turn.
std::string mix_script(void) {
    std::string text = "models 0\nscale 512\n";
    for (int e = 0; e < ENTITIES; e++) {
        text += "entity e" + std::to_string(e) + "\nscript 0\n    OP_RETURN\nloop:\n";
        text += "    OP_ADD_BYTE b1[" + std::to_string(e) + "], 3\n";
        text += "    OP_ADD_WORD_SAT w2[" + std::to_string(2 * e) + "], 1000\n";
        text += "    OP_MUL_BYTE t[" + std::to_string(e) + "], 5\n";
        text += "    OP_RANDOM_BYTE t[" + std::to_string(e + 32) + "]\n";
        text += "    OP_XOR_WORD tw[" + std::to_string(2 * e + 64) + "], 0x5A5A\n";
        text += "    OP_INC_BYTE_SAT b1[" + std::to_string(e + 64) + "]\n";
        text += "    OP_IF_BYTE b1[200], 0, eq, loop2\nloop2:\n";
        text += "    OP_JUMP_BACK loop\n";
    }
    return text;
}

void BM_event_opcodes(benchmark::State &state) {
    event_opcode_table_init();
    std::vector<uint8_t> section;
    std::string error;
    if (!event_assemble(mix_script(), &section, &error) ||
        !event_take_section(section.data(), uint32_t(section.size())))
        abort();
    game_state_clear();
    event_init(field_actors);
    for (auto _ : state)
        event_run_frame();
    // Every entity runs 8 opcodes a frame.
    state.SetItemsProcessed(state.iterations() * ENTITIES * 8);
}
BENCHMARK(BM_event_opcodes);

void BM_field_logic_frame(benchmark::State &state) {
    event_opcode_table_init();
    std::vector<uint8_t> section, file;
    std::string error;
    if (!event_assemble(mix_script(), &section, &error)) abort();
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS, std::vector<uint8_t>(64, 0));
    sections[0] = section;
    if (!field_file_build(sections, &file, &error) ||
        !field_file_adopt(file.data(), uint32_t(file.size())) ||
        !event_take_section(get_field_section(FIELD_SECTION_EVENT),
                            get_field_section_size(FIELD_SECTION_EVENT)))
        abort();
    game_state_clear();
    event_init(field_actors);
    main_state = MAIN_STATE_FIELD;
    for (auto _ : state)
        if (field_frame() != 0) abort();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_field_logic_frame);

} // namespace
