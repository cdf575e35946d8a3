// Event section writer: section 0 of a field file, laid out as header (32 bytes), entity
// names (8 bytes each), data block offsets (u32 each), per-entity tables of 32 script
// starts (u16 each), then the script code, the text part and the data blocks, in that
// order. Scripts are placed entity by entity, script by script, so every start is known
// from the sizes of the scripts before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int EVENT_WRITER_SCRIPTS = 32;
constexpr int EVENT_WRITER_MAX_ENTITIES = 48;
constexpr int EVENT_WRITER_MAX_MODELS = 16;
constexpr int EVENT_WRITER_NAME_SIZE = 8;
constexpr int EVENT_WRITER_HEADER_SIZE = 32;
constexpr int EVENT_WRITER_MAX_TEXTS = 256;
constexpr uint8_t EVENT_WRITER_DATA_VERSION = 2;
constexpr uint8_t EVENT_WRITER_PROGRAM_VERSION = 5;
constexpr uint8_t EVENT_TEXT_END = 0xFF;

struct event_writer_entity {
    std::string name; // at most 8 bytes, padded with zeros
    // The code of each script; an empty one is written as a single 00.
    std::vector<uint8_t> scripts[EVENT_WRITER_SCRIPTS];
};

struct event_writer_input {
    uint8_t model_count = 0;
    int16_t map_scale = 0;
    std::vector<event_writer_entity> entities;
    // Texts without their end byte. No texts: no text part (its header offset is 0).
    std::vector<std::vector<uint8_t>> texts;
    std::vector<std::vector<uint8_t>> blocks;
};

// Size of the header and tables: where the code of the first script starts.
size_t event_code_start(size_t entity_count, size_t block_count);

// Builds the section; 0 with a message when the input breaks a limit (48 entities, 16
// models, 8-byte names, 256 texts, a text holding the end byte, code or texts past the
// 16-bit offsets).
int event_section_build(const event_writer_input &in, std::vector<uint8_t> *out,
                        std::string *error);

// A music data block: four zero bytes, then the music number plus one.
std::vector<uint8_t> event_music_block(uint8_t music);
// The music number of a block laid out as event_music_block lays it out; -1 otherwise.
int event_music_of_block(const uint8_t *block, size_t size);
