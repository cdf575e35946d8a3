#include "scene_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "byte_fields.h"
#include "bytes/bytes.h"
#include "gzip_writer.h"
#include "tool_text.h"
#include "zlib.h"

namespace {

// Byte offsets of the scene's parts.
constexpr size_t AT_SETUP = 8, AT_CAMERA = 88, AT_FORMATIONS = 280, AT_ENEMIES = 664;
constexpr size_t AT_ATTACKS = 1216, AT_ATTACK_IDS = 2112, AT_NAMES = 2176;
constexpr size_t AT_FORMATION_AI = 3200, AT_ENEMY_AI = 3712;
constexpr size_t ENEMY_SIZE = 184, FORMATION_AI_SIZE = 512, ENEMY_AI_SIZE = 4096;

// The text form's fields: a group with its index count, and each field's place.
const byte_field fields[] = {
    {"enemy_ids", 0, nullptr, 0, {0, 0}, {1, 1}, BF_U16, 3},
    {"formation", 1, "stage", AT_SETUP, {20, 0}, {4, 1}, BF_U16, 1},
    {"formation", 1, "next_battle", AT_SETUP + 2, {20, 0}, {4, 1}, BF_U16, 1},
    {"formation", 1, "escape_start", AT_SETUP + 4, {20, 0}, {4, 1}, BF_U16, 1},
    {"formation", 1, "arena_battles", AT_SETUP + 8, {20, 0}, {4, 1}, BF_U16, 4},
    {"formation", 1, "setup_flags", AT_SETUP + 16, {20, 0}, {4, 1}, BF_U16, 1},
    {"formation", 1, "layout", AT_SETUP + 18, {20, 0}, {4, 1}, BF_U8, 1},
    {"formation", 1, "scene_byte", AT_SETUP + 19, {20, 0}, {4, 1}, BF_U8, 1},
    {"formation", 1, "camera", AT_CAMERA, {48, 0}, {4, 1}, BF_HEX, 48},
    {"placement", 2, "enemy", AT_FORMATIONS, {96, 16}, {4, 6}, BF_I16, 1},
    {"placement", 2, "position", AT_FORMATIONS + 2, {96, 16}, {4, 6}, BF_I16, 3},
    {"placement", 2, "row", AT_FORMATIONS + 8, {96, 16}, {4, 6}, BF_U8, 1},
    {"placement", 2, "cover", AT_FORMATIONS + 10, {96, 16}, {4, 6}, BF_U16, 1},
    {"placement", 2, "flags", AT_FORMATIONS + 12, {96, 16}, {4, 6}, BF_U32, 1},
    {"enemy", 1, "name", AT_ENEMIES, {ENEMY_SIZE, 0}, {3, 1}, BF_NAME, 32},
    {"enemy", 1, "stats", AT_ENEMIES + 32, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 8},
    {"enemy", 1, "elements", AT_ENEMIES + 40, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 8},
    {"enemy", 1, "affinities", AT_ENEMIES + 48, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 8},
    {"enemy", 1, "animations", AT_ENEMIES + 56, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 16},
    {"enemy", 1, "actions", AT_ENEMIES + 72, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 16},
    {"enemy", 1, "cameras", AT_ENEMIES + 104, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 16},
    {"enemy", 1, "item_rates", AT_ENEMIES + 136, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 4},
    {"enemy", 1, "item_codes", AT_ENEMIES + 140, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 4},
    {"enemy", 1, "attacks", AT_ENEMIES + 148, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 3},
    {"enemy", 1, "ai_flags", AT_ENEMIES + 154, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 1},
    {"enemy", 1, "mp", AT_ENEMIES + 156, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 1},
    {"enemy", 1, "ap", AT_ENEMIES + 158, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 1},
    {"enemy", 1, "morph", AT_ENEMIES + 160, {ENEMY_SIZE, 0}, {3, 1}, BF_U16, 1},
    {"enemy", 1, "resist_class", AT_ENEMIES + 162, {ENEMY_SIZE, 0}, {3, 1}, BF_U8, 1},
    {"enemy", 1, "hp", AT_ENEMIES + 164, {ENEMY_SIZE, 0}, {3, 1}, BF_U32, 1},
    {"enemy", 1, "exp", AT_ENEMIES + 168, {ENEMY_SIZE, 0}, {3, 1}, BF_U32, 1},
    {"enemy", 1, "money", AT_ENEMIES + 172, {ENEMY_SIZE, 0}, {3, 1}, BF_U32, 1},
    {"enemy", 1, "immunity", AT_ENEMIES + 176, {ENEMY_SIZE, 0}, {3, 1}, BF_U32, 1},
    {"attack", 1, "id", AT_ATTACK_IDS, {2, 0}, {32, 1}, BF_U16, 1},
    {"attack", 1, "record", AT_ATTACKS, {28, 0}, {32, 1}, BF_HEX, 28},
    {"attack", 1, "name", AT_NAMES, {32, 0}, {32, 1}, BF_NAME, 32},
    {"formation_ai", 0, nullptr, AT_FORMATION_AI, {0, 0}, {1, 1}, BF_HEX, int(FORMATION_AI_SIZE)},
    {"enemy_ai", 0, nullptr, AT_ENEMY_AI, {0, 0}, {1, 1}, BF_HEX, int(ENEMY_AI_SIZE)},
};

} // namespace

int scene_build(const scene_spec &s, std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> b(SCENE_WRITER_SIZE, 0);
    byte_writer w(b.data(), b.size());
    for (int k = 0; k < 3; k++)
        w.u16(s.enemy_ids[k]);
    w.u16(0xFFFF);
    for (int f = 0; f < 4; f++) {
        const scene_formation_spec &fs = s.formations[f];
        w.seek(AT_SETUP + 20 * size_t(f));
        w.u16(fs.stage_id);
        w.u16(fs.next_battle);
        w.u16(fs.escape_start);
        w.skip(2);
        for (int i = 0; i < 4; i++)
            w.u16(fs.arena_battles[i]);
        w.u16(fs.setup_flags);
        w.u8(fs.layout_byte);
        w.u8(fs.scene_byte);
        w.seek(AT_CAMERA + 48 * size_t(f));
        w.bytes(fs.camera, 48);
        w.seek(AT_FORMATIONS + 96 * size_t(f));
        for (int p = 0; p < 6; p++) {
            const scene_placement_spec &ps = fs.placements[p];
            w.i16(int16_t(ps.enemy_id));
            w.i16(int16_t(ps.x));
            w.i16(int16_t(ps.y));
            w.i16(int16_t(ps.z));
            w.u8(ps.row);
            w.skip(1);
            w.u16(ps.cover);
            w.u32(ps.flags);
        }
    }
    for (int k = 0; k < 3; k++) {
        const scene_enemy_spec &e = s.enemies[k];
        const size_t at = AT_ENEMIES + ENEMY_SIZE * size_t(k);
        if (!byte_fields_put_name(b, at, 32, e.name, error)) return 0;
        w.seek(at + 32);
        for (uint8_t stat : {e.level, e.speed, e.luck, e.evade, e.attack, e.defense, e.magic_attack,
                             e.magic_defense})
            w.u8(stat);
        w.bytes(e.elements, 8);
        w.bytes(e.affinities, 8);
        w.bytes(e.animations, 16);
        for (int i = 0; i < 16; i++)
            w.u16(e.actions[i]);
        for (int i = 0; i < 16; i++)
            w.u16(e.cameras[i]);
        w.bytes(e.item_rates, 4);
        for (int i = 0; i < 4; i++)
            w.u16(e.item_codes[i]);
        for (int i = 0; i < 3; i++)
            w.u16(e.attack_ids[i]);
        w.u16(e.ai_flags);
        w.u16(e.mp);
        w.u16(e.ap);
        w.u16(e.morph_item);
        w.u8(e.resist_class);
        w.skip(1);
        w.u32(e.hp);
        w.u32(e.exp);
        w.u32(e.money);
        w.u32(e.immunity);
    }
    for (int a = 0; a < 32; a++) {
        const scene_attack_spec &as = s.attacks[a];
        w.seek(AT_ATTACKS + 28 * size_t(a));
        w.bytes(as.record, 28);
        w.seek(AT_ATTACK_IDS + 2 * size_t(a));
        w.u16(as.id);
        if (!byte_fields_put_name(b, AT_NAMES + 32 * size_t(a), 32, as.name, error)) return 0;
    }
    if (s.formation_ai.size() > FORMATION_AI_SIZE || s.enemy_ai.size() > ENEMY_AI_SIZE) {
        *error = "an AI script block is too long";
        return 0;
    }
    if (!s.formation_ai.empty())
        memcpy(b.data() + AT_FORMATION_AI, s.formation_ai.data(), s.formation_ai.size());
    if (!s.enemy_ai.empty()) memcpy(b.data() + AT_ENEMY_AI, s.enemy_ai.data(), s.enemy_ai.size());
    if (!w.ok()) {
        *error = "the scene's fields run past its 7808 bytes";
        return 0;
    }
    *out = std::move(b);
    return 1;
}

int scene_archive_pack(const std::vector<std::vector<uint8_t>> &scenes, std::vector<uint8_t> *out,
                       std::string *error) {
    std::vector<uint8_t> block(SCENE_WRITER_BLOCK, 0);
    byte_writer table(block.data(), block.size());
    size_t at = (4 * scenes.size() + 3) & ~size_t(3);
    if (scenes.empty()) at = 4;
    for (size_t i = 0; i < scenes.size(); i++) {
        const std::vector<uint8_t> member = gzip_pack(scenes[i].data(), scenes[i].size());
        if (at + member.size() > SCENE_WRITER_BLOCK) {
            *error = "the scenes do not fit in one block of 8192 bytes";
            return 0;
        }
        table.u32(uint32_t(at / 4));
        memcpy(block.data() + at, member.data(), member.size());
        at = (at + member.size() + 3) & ~size_t(3);
    }
    *out = std::move(block);
    return 1;
}

int scene_archive_unpack(const uint8_t *archive, size_t size,
                         std::vector<std::vector<uint8_t>> *out, std::string *error) {
    out->clear();
    const size_t block = size < SCENE_WRITER_BLOCK ? size : SCENE_WRITER_BLOCK;
    byte_reader table(archive, block);
    size_t table_end = block;
    for (size_t i = 0; 4 * i + 4 <= table_end; i++) {
        const size_t word = table.u32();
        if (word == 0) break;
        const size_t at = word * 4;
        if (at >= block) {
            *error = "scene " + std::to_string(i) + " starts outside the block";
            return 0;
        }
        if (at < table_end) table_end = at;
        std::vector<uint8_t> scene(SCENE_WRITER_SIZE);
        z_stream z = {};
        inflateInit2(&z, 16 + MAX_WBITS);
        z.next_in = const_cast<uint8_t *>(archive + at);
        z.avail_in = uInt(block - at);
        z.next_out = scene.data();
        z.avail_out = uInt(scene.size());
        const int rc = inflate(&z, Z_FINISH);
        const size_t n = scene.size() - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || n != SCENE_WRITER_SIZE) {
            *error = "scene " + std::to_string(i) + " does not unpack to 7808 bytes";
            return 0;
        }
        out->push_back(std::move(scene));
    }
    return 1;
}

std::string scene_text(const std::vector<uint8_t> &scene) {
    if (scene.size() < SCENE_WRITER_SIZE) return "";
    return byte_fields_text(fields, sizeof fields / sizeof fields[0], scene);
}

int scene_from_text(const std::string &text, const std::vector<uint8_t> &base,
                    std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> b = base;
    b.resize(SCENE_WRITER_SIZE, 0);
    if (!byte_fields_from_text(fields, sizeof fields / sizeof fields[0], text, "scene", &b, error))
        return 0;
    *out = std::move(b);
    return 1;
}

std::string scene_archive_text(const std::vector<std::vector<uint8_t>> &scenes) {
    std::string text;
    for (size_t i = 0; i < scenes.size(); i++)
        text += "scene " + std::to_string(i) + "\n" + scene_text(scenes[i]);
    return text;
}

int scene_archive_from_text(const std::string &text, std::vector<std::vector<uint8_t>> *out,
                            std::string *error) {
    out->clear();
    scene_spec empty;
    std::vector<uint8_t> base;
    if (!scene_build(empty, &base, error)) return 0;
    std::istringstream in(text);
    std::string line, current;
    bool open = false;
    auto finish = [&]() {
        std::vector<uint8_t> scene;
        if (!scene_from_text(current, base, &scene, error)) return 0;
        out->push_back(std::move(scene));
        return 1;
    };
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (!words.empty() && words[0] == "scene") {
            if (open && !finish()) return 0;
            open = true;
            current.clear();
            continue;
        }
        if (!words.empty() && !open) {
            *error = "a scene begins with a \"scene\" line";
            return 0;
        }
        current += line + "\n";
    }
    return open ? finish() : 1;
}
