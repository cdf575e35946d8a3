/*
 * Builds battle scenes from records, packs them into a block of gzip members and back, and turns
 * scene bytes into editable text and back. The text direction is driven by one table of field
 * places, which has to agree with the offsets scene_build writes. What that table cannot express
 * travels as raw "bytes" lines: scene_text reads its own output back over the default scene and
 * lists what still differs. Reading therefore applies the fields first and the raw bytes last, and
 * whole archives are read over that same default scene.
 */
#include "scene_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "byte_fields.h"
#include "bytes/bytes.h"
#include "gzip_writer.h"
#include "main/unpack.h"
#include "tool_text.h"
#include "zlib.h"

namespace {

// Byte offsets of the scene's parts.
constexpr size_t AT_SETUP = 8, AT_CAMERA = 88, AT_FORMATIONS = 280, AT_ENEMIES = 664;
// Each part ends where the next begins: 32 attack records of 28 bytes run from 1216 to 2112, 32
// ids of 2 bytes to 2176, and 32 names of 32 bytes to 3200.
constexpr size_t AT_ATTACKS = 1216, AT_ATTACK_IDS = 2112, AT_NAMES = 2176;
constexpr size_t AT_FORMATION_AI = 3200, AT_ENEMY_AI = 3712;
// The two AI blocks close the scene: 3200 + 512 is 3712, and 3712 + 4096 is 7808, the full
// SCENE_WRITER_SIZE. Changing a size here moves everything behind it and has to be matched in the
// offsets.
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

// The member's stored CRC-32 against its unpacked bytes. Only the deflate stream's length
// is needed from this inflate: the game's unpacker has already accepted the member.
bool member_crc_matches(const uint8_t *member, size_t size, const std::vector<uint8_t> &bytes) {
    // The deflate data is taken to start right after the fixed 10-byte gzip header, so a member
    // with optional header fields does not match here.
    constexpr size_t HEADER = 10;
    z_stream z = {};
    // Negative window bits select raw deflate, without a zlib header or check value, which is how
    // gzip stores its data.
    if (size < HEADER || inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    // One byte more than the expected output keeps the buffer from being empty. A stream that
    // unpacks to more than fits does not reach Z_STREAM_END and is reported as a mismatch.
    std::vector<uint8_t> sink(bytes.size() + 1);
    z.next_in = const_cast<uint8_t *>(member + HEADER);
    z.avail_in = uInt(size - HEADER);
    z.next_out = sink.data();
    z.avail_out = uInt(sink.size());
    const int rc = inflate(&z, Z_FINISH);
    // The given size may run on past the member, so the end of the deflate data is known only from
    // total_in. The gzip trailer follows it, with the CRC-32 as its first word.
    const size_t trailer = HEADER + z.total_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || trailer + 4 > size) return false;
    return le32(member + trailer) == uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

} // namespace

int scene_build(const scene_spec &s, std::vector<uint8_t> *out, std::string *error) {
    // Starting from zeros gives skipped bytes and short AI blocks a defined value. The writer
    // works on this buffer directly, so b must not be resized while w is in use.
    std::vector<uint8_t> b(SCENE_WRITER_SIZE, 0);
    byte_writer w(b.data(), b.size());
    for (int k = 0; k < 3; k++)
        w.u16(s.enemy_ids[k]);
    // A fourth word fills the id list up to byte 8, where the formation setups begin.
    w.u16(0xFFFF);
    for (int f = 0; f < 4; f++) {
        const scene_formation_spec &fs = s.formations[f];
        // The setups, cameras and placements are three separate arrays, so each formation has to
        // seek three times. Formation 2, for example, writes at 48, 184 and 472.
        w.seek(AT_SETUP + 20 * size_t(f));
        w.u16(fs.stage_id);
        w.u16(fs.next_battle);
        w.u16(fs.escape_start);
        // Bytes 6 and 7 of a setup have no field and stay zero; the arena battles start at byte 8.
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
            // A pad byte after the row puts the cover word at byte 10 and makes a placement 16
            // bytes long.
            w.skip(1);
            w.u16(ps.cover);
            w.u32(ps.flags);
        }
    }
    for (int k = 0; k < 3; k++) {
        const scene_enemy_spec &e = s.enemies[k];
        const size_t at = AT_ENEMIES + ENEMY_SIZE * size_t(k);
        // The name goes into the buffer without moving the writer, hence the seek past its 32
        // bytes.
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
        // Byte 163 of the record is padding, so that the hit points start at 164, as the field
        // table has it.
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
    // The lengths have to be checked before the copies, since memcpy would run into the next block
    // or past the scene.
    if (s.formation_ai.size() > FORMATION_AI_SIZE || s.enemy_ai.size() > ENEMY_AI_SIZE) {
        *error = "an AI script block is too long";
        return 0;
    }
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!s.formation_ai.empty())
        memcpy(b.data() + AT_FORMATION_AI, s.formation_ai.data(), s.formation_ai.size());
    if (!s.enemy_ai.empty()) memcpy(b.data() + AT_ENEMY_AI, s.enemy_ai.data(), s.enemy_ai.size());
    // All writes through w are judged here at once, before the buffer is handed over, so on
    // failure *out is left as it was.
    if (!w.ok()) {
        *error = "the scene's fields run past its 7808 bytes";
        return 0;
    }
    *out = std::move(b);
    return 1;
}

// Four scenes have a 16-byte table, so the first member starts at byte 16 and its entry is 4. If
// that member has 1001 bytes it ends at 1017, the next starts at 1020 and its entry is 255. On
// failure *out is untouched.
int scene_archive_pack(const std::vector<std::vector<uint8_t>> &scenes, std::vector<uint8_t> *out,
                       std::string *error) {
    std::vector<uint8_t> block(SCENE_WRITER_BLOCK, 0);
    byte_writer table(block.data(), block.size());
    size_t at = (4 * scenes.size() + 3) & ~size_t(3);
    if (scenes.empty()) at = 4;
    for (size_t i = 0; i < scenes.size(); i++) {
        const std::vector<uint8_t> member = gzip_pack(scenes[i].data(), scenes[i].size());
        // This test also covers a table that fills the block by itself, because it runs before the
        // first entry is written.
        if (at + member.size() > SCENE_WRITER_BLOCK) {
            *error = "the scenes do not fit in one block of 8192 bytes";
            return 0;
        }
        // Entries count 4-byte words, so the division loses nothing only because every start is
        // rounded up to a multiple of 4.
        table.u32(uint32_t(at / 4));
        memcpy(block.data() + at, member.data(), member.size());
        at = (at + member.size() + 3) & ~size_t(3);
    }
    *out = std::move(block);
    return 1;
}

int scene_archive_unpack(const uint8_t *archive, size_t size,
                         std::vector<std::vector<uint8_t>> *out, std::string *error,
                         std::string *warnings) {
    // An archive shorter than a block is read up to its own end. If a scene fails, the ones before
    // it remain in *out.
    out->clear();
    const size_t block = size < SCENE_WRITER_BLOCK ? size : SCENE_WRITER_BLOCK;
    byte_reader table(archive, block);
    size_t table_end = block;
    // The table stores no count. It ends at a zero word or where the lowest member begins: a first
    // entry of 4 puts that member at byte 16 and allows at most four entries.
    for (size_t i = 0; 4 * i + 4 <= table_end; i++) {
        const size_t word = table.u32();
        if (word == 0) break;
        const size_t at = word * 4;
        if (at >= block) {
            *error = "scene " + std::to_string(i) + " starts outside the block";
            return 0;
        }
        // Taking the lowest start seen keeps member bytes from being read as table entries, even
        // when the entries are not in rising order.
        if (at < table_end) table_end = at;
        // The game's own unpacker says which members are scenes, so that the tool and the
        // battle agree on what is valid.
        std::vector<uint8_t> scene(SCENE_WRITER_SIZE);
        // The table gives only starts, so the unpacker is offered everything up to the end of the
        // block.
        const int32_t n =
            gunzip(archive + at, int32_t(block - at), scene.data(), int32_t(scene.size()));
        if (n != int32_t(SCENE_WRITER_SIZE)) {
            *error = "scene " + std::to_string(i) + " does not unpack to 7808 bytes";
            return 0;
        }
        // A mismatch adds a warning and the scene is still returned. Without a warnings string the
        // second inflate is skipped.
        if (warnings && !member_crc_matches(archive + at, block - at, scene))
            *warnings += "scene " + std::to_string(i) +
                         ": the member's CRC-32 does not match its bytes (the battle does not "
                         "check it)\n";
        out->push_back(std::move(scene));
    }
    return 1;
}

namespace {

constexpr size_t NAME_SIZE = 32;

// A copy whose every name ends within its field, so that the name lines read back.
std::vector<uint8_t> names_ended(const std::vector<uint8_t> &scene) {
    // The caller's scene stays unchanged. scene_text compares against the original later, so a
    // last byte replaced here comes back as a "bytes" line.
    std::vector<uint8_t> b = scene;
    auto end_name = [&](size_t at) {
        // The search covers the first 31 bytes. Only if none is 0xFF is the last byte set to it,
        // which changes nothing if it was the end code already.
        if (std::find(b.begin() + long(at), b.begin() + long(at + NAME_SIZE - 1), 0xFF) ==
            b.begin() + long(at + NAME_SIZE - 1))
            b[at + NAME_SIZE - 1] = 0xFF;
    };
    for (size_t k = 0; k < 3; k++)
        end_name(AT_ENEMIES + ENEMY_SIZE * k);
    for (size_t a = 0; a < 32; a++)
        end_name(AT_NAMES + NAME_SIZE * a);
    return b;
}

// "bytes AT hex" lines for every run of bytes where `have` differs from `want`.
std::string bytes_lines(const std::vector<uint8_t> &have, const std::vector<uint8_t> &want) {
    // The values printed are those of `want`. `have` is indexed over the full length of `want` and
    // must be at least as long.
    std::string out;
    char hex[3];
    for (size_t at = 0; at < want.size();) {
        if (have[at] == want[at]) {
            at++;
            continue;
        }
        size_t end = at;
        // Runs a few equal bytes apart are one line.
        for (size_t same = 0; end < want.size() && same < 4; end++)
            same = have[end] == want[end] ? same + 1 : 0;
        // The scan stops after four equal bytes in a row, and these are taken off again here. With
        // differences at 10 and 13 only, it stops with end at 18, this brings it back to 14, and
        // the line holds bytes 10 to 13. The byte at `at` differs, so the loop cannot go below it.
        while (have[end - 1] == want[end - 1])
            end--;
        out += "bytes " + std::to_string(at) + " ";
        for (size_t i = at; i < end; i++) {
            snprintf(hex, sizeof hex, "%02x", want[i]);
            out += hex;
        }
        out += "\n";
        at = end;
    }
    return out;
}

// A run kept by split_bytes_lines lies wholly inside the scene, which lets fields_from_text copy
// it without another check.
struct byte_run {
    size_t at;
    std::vector<uint8_t> bytes;
};

// Splits the "bytes AT hex" lines off a scene's text; the other lines go to `rest`.
int split_bytes_lines(const std::string &text, std::string *rest, std::vector<byte_run> *runs,
                      std::string *error) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = tool_line_words(line);
        if (words.empty() || words[0] != "bytes") {
            *rest += line + "\n";
            continue;
        }
        char *end = nullptr;
        // With a wrong number of words `end` stays null, and the test below reports it together
        // with a bad offset.
        const unsigned long at = words.size() == 3 ? strtoul(words[1].c_str(), &end, 10) : 0;
        const std::string hex = words.size() == 3 ? words[2] : "";
        // The offset is compared with the scene size before it is subtracted, as the unsigned
        // difference would wrap otherwise. At offset 7806 two bytes are accepted and three are
        // refused.
        if (!end || *end || hex.empty() || hex.size() % 2 || at > SCENE_WRITER_SIZE ||
            hex.size() / 2 > SCENE_WRITER_SIZE - at) {
            *error = "bytes takes an offset and hex that lie inside the scene: " + line;
            return 0;
        }
        byte_run run = {at, {}};
        for (size_t i = 0; i < hex.size(); i += 2) {
            // Both digits are tested because strtoul alone would also take a sign or a space, as
            // in "+5".
            if (!isxdigit(uint8_t(hex[i])) || !isxdigit(uint8_t(hex[i + 1]))) {
                *error = "bad hex: " + line;
                return 0;
            }
            run.bytes.push_back(uint8_t(strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
        }
        runs->push_back(std::move(run));
    }
    return 1;
}

// Works on a copy of `base` brought to exactly 7808 bytes, so an error leaves *out alone. Raw runs
// are copied in the order of the text, so where two overlap the later one wins.
int fields_from_text(const std::string &text, const std::vector<uint8_t> &base,
                     std::vector<uint8_t> *out, std::string *error) {
    std::vector<uint8_t> b = base;
    b.resize(SCENE_WRITER_SIZE, 0);
    std::string fields_text;
    std::vector<byte_run> runs;
    if (!split_bytes_lines(text, &fields_text, &runs, error) ||
        !byte_fields_from_text(fields, sizeof fields / sizeof fields[0], fields_text, "scene", &b,
                               error))
        return 0;
    // The bytes lines go last, over what the fields wrote.
    for (const byte_run &run : runs)
        std::copy(run.bytes.begin(), run.bytes.end(), b.begin() + long(run.at));
    *out = std::move(b);
    return 1;
}

// This is the default scene_spec, not a block of zeros: unused ids, for example, are 0xFFFF.
// scene_text and scene_archive_from_text must start from the same bytes, because the dump leaves
// out unshown bytes that already equal this base. The error is dropped, as the default spec has
// empty names and no scripts.
std::vector<uint8_t> empty_scene() {
    std::vector<uint8_t> base;
    std::string error;
    scene_build(scene_spec(), &base, &error);
    return base;
}

} // namespace

std::string scene_text(const std::vector<uint8_t> &scene) {
    if (scene.size() < SCENE_WRITER_SIZE) return "";
    std::string text =
        byte_fields_text(fields, sizeof fields / sizeof fields[0], names_ended(scene));
    // What the fields leave out (spare and pad bytes, a name's bytes past its end or without
    // a readable character) follows as raw bytes, so that the text packs to the same scene.
    std::vector<uint8_t> back;
    std::string error;
    if (!fields_from_text(text, empty_scene(), &back, &error))
        return "# the fields do not read back (" + error + "): the scene as raw bytes\n" +
               bytes_lines(std::vector<uint8_t>(SCENE_WRITER_SIZE, 0), scene);
    // Comparing with the original scene, not with the copy from names_ended, is what brings back
    // bytes lost in a name. Reading the text over a base other than empty_scene leaves that base's
    // values in the bytes not mentioned.
    const std::string raw = bytes_lines(back, scene);
    if (!raw.empty()) text += "# bytes the fields above do not show\n" + raw;
    return text;
}

int scene_from_text(const std::string &text, const std::vector<uint8_t> &base,
                    std::vector<uint8_t> *out, std::string *error) {
    return fields_from_text(text, base, out, error);
}

std::string scene_archive_text(const std::vector<std::vector<uint8_t>> &scenes) {
    std::string text;
    // The number is only a label for the reader, since scene_archive_from_text goes by the order
    // of the "scene" lines. A scene shorter than 7808 bytes gives just its heading, which reads
    // back as the default scene.
    for (size_t i = 0; i < scenes.size(); i++)
        text += "scene " + std::to_string(i) + "\n" + scene_text(scenes[i]);
    return text;
}

// Lines are gathered in `current` and parsed as a whole once the next "scene" line or the end of
// the text closes them. If a scene fails, those before it are already in *out.
int scene_archive_from_text(const std::string &text, std::vector<std::vector<uint8_t>> *out,
                            std::string *error) {
    out->clear();
    const std::vector<uint8_t> base = empty_scene();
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
            // The scene before is finished here, ahead of the clear that would drop its lines. On
            // the first "scene" line there is none to finish.
            if (open && !finish()) return 0;
            open = true;
            current.clear();
            continue;
        }
        // Blank and comment lines may stand before the first scene; they are gathered too, but
        // thrown away when it opens.
        if (!words.empty() && !open) {
            *error = "a scene begins with a \"scene\" line";
            return 0;
        }
        current += line + "\n";
    }
    // No "scene" line follows the last scene, so it is parsed here. A text without any scene
    // succeeds and gives an empty list.
    return open ? finish() : 1;
}
