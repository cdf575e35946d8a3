// The battle scene archive "demo.bin": scenes of 7808 bytes, each one gzip member, in
// 8192-byte blocks that start with a table of u32 word offsets of their scenes. Records
// for building scenes, their bytes, an archive packer and unpacker, and a text form of
// "group index field values" lines for hmdata.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t SCENE_WRITER_SIZE = 7808;
constexpr size_t SCENE_WRITER_BLOCK = 8192;

struct scene_enemy_spec {
    std::string name; // readable, in the game's character code when packed
    uint8_t level = 1, speed = 50, luck = 0, evade = 0;
    uint8_t attack = 10, defense = 10, magic_attack = 10, magic_defense = 10;
    uint8_t elements[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t affinities[8] = {};
    uint8_t animations[16] = {};
    uint16_t actions[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t cameras[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t item_rates[4] = {};
    uint16_t item_codes[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t attack_ids[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t ai_flags = 0, mp = 0, ap = 0, morph_item = 0xFFFF;
    uint8_t resist_class = 16;
    uint32_t hp = 100, exp = 0, money = 0, immunity = 0;
};

struct scene_placement_spec {
    int16_t enemy_id = -1;
    int16_t x = 0, y = 0, z = 0;
    uint8_t row = 0;
    uint16_t cover = 0;
    uint32_t flags = 0x18; // taking part, driven by its AI script
};

struct scene_formation_spec {
    uint16_t stage_id = 0, next_battle = 0xFFFF, escape_start = 0;
    uint16_t arena_battles[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t setup_flags = 0x4; // escape possible
    uint8_t layout_byte = 0, scene_byte = 0;
    uint8_t camera[48] = {};
    scene_placement_spec placements[6];
};

struct scene_attack_spec {
    uint16_t id = 0xFFFF;
    uint8_t record[28] = {};
    std::string name;
};

struct scene_spec {
    uint16_t enemy_ids[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    scene_formation_spec formations[4];
    scene_enemy_spec enemies[3];
    scene_attack_spec attacks[32];
    std::vector<uint8_t> formation_ai; // at most 512 bytes
    std::vector<uint8_t> enemy_ai;     // at most 4096 bytes
};

// 0 with the reason when a name has a character without a code or a script is too long.
int scene_build(const scene_spec &scene, std::vector<uint8_t> *out, std::string *error);
// The scenes as one block: the word-offset table, then each scene's gzip member at a
// 4-byte boundary, the block padded to 8192 bytes. 0 when they do not fit.
int scene_archive_pack(const std::vector<std::vector<uint8_t>> &scenes, std::vector<uint8_t> *out,
                       std::string *error);
// Every scene of the archive's first block, unpacked by the game's own rules; 0 with the
// reason at one the game refuses. A member the game takes in spite of a wrong CRC-32 is
// unpacked too and told of in `warnings` (a line each), when given.
int scene_archive_unpack(const uint8_t *archive, size_t size,
                         std::vector<std::vector<uint8_t>> *out, std::string *error,
                         std::string *warnings = nullptr);

// Text form of one scene's bytes: lines "enemy_ids a b c", "formation F field values",
// "placement F P field values", "enemy K field values", "attack A field values",
// "formation_ai hex", "enemy_ai hex", and "bytes AT hex" for raw bytes at a scene offset
// (applied last: the dump gives the bytes no field shows this way); a scene starts with
// "scene" and '#' begins a comment. Fields not given keep their value in `base`.
std::string scene_text(const std::vector<uint8_t> &scene);
int scene_from_text(const std::string &text, const std::vector<uint8_t> &base,
                    std::vector<uint8_t> *out, std::string *error);
// Several scenes, each begun by a "scene" line.
std::string scene_archive_text(const std::vector<std::vector<uint8_t>> &scenes);
int scene_archive_from_text(const std::string &text, std::vector<std::vector<uint8_t>> *out,
                            std::string *error);
