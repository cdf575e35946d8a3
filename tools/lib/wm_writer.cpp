// World-map file writers.
#include "wm_writer.h"

#include <cmath>
#include <cstdio>

#include "bytes/bytes.h"
#include "lzss_writer.h"

namespace {

// Builds the world map's data files in memory, as byte vectors handed back to the caller. Terrain
// goes through three steps: a height function is sampled into blocks, sixteen blocks are packed
// into a section, and 63 sections make the map. The start-up file is copied together from the
// finished map, so the map must be built first. The small tables stand alone, and a dump prints
// the block offsets and lengths of either terrain file.
constexpr int CELLS = 8;
// Eight cells of 1,024 units make the 8,192 units a block spans; wm_block_build has that product
// as a literal, so they must change together.
constexpr int CELL = 1024;
// A fixed size, so that section s starts at byte s * 47104 without a table.
constexpr size_t SECTION_BYTES = 47104;
constexpr int SECTIONS = 63;

} // namespace

// A record takes 8 bytes, the first six zero, after a 4-byte count.
std::vector<uint8_t> wm_ta_build(const std::vector<wm_ta_record> &records) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u32(uint32_t(records.size()));
    for (const wm_ta_record &r : records) {
        for (int i = 0; i < 6; i++)
            w.u8(0);
        w.u8(r.frame_count);
        w.u8(r.ticks_per_frame);
    }
    return out;
}

std::vector<uint8_t> wm_mes_build(const std::vector<std::vector<uint8_t>> &texts) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u16(uint16_t(texts.size()));
    // Offsets count from the file's start and allow for the 0xFF after a text: texts of 3 and 5
    // bytes start at 6 and 10, and the file ends at 16. They are stored in 16 bits, so the last
    // text must start below 65,536.
    size_t at = 2 + 2 * texts.size();
    for (const std::vector<uint8_t> &t : texts) {
        w.u16(uint16_t(at));
        at += t.size() + 1;
    }
    for (const std::vector<uint8_t> &t : texts) {
        for (uint8_t c : t)
            w.u8(c);
        w.u8(0xFF);
    }
    return out;
}

std::vector<uint8_t> wm_field_table_build(const std::vector<wm_field_entry_spec> &entries) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // The table has 128 entries of 12 bytes, 1,536 in all; entries past the 128th are ignored.
    for (size_t i = 0; i < 128; i++) {
        const wm_field_entry_spec e = i < entries.size() ? entries[i] : wm_field_entry_spec{};
        w.u16(uint16_t(e.x));
        w.u16(uint16_t(e.y));
        w.u16(e.triangle);
        w.u16(e.map_id);
        w.u8(e.direction);
        w.u8(0);
        w.u8(0);
        w.u8(0);
    }
    return out;
}

std::vector<uint8_t> wm_atn_build(void) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // Slope 1, at r = 256, is an eighth of a turn and gives 512.
    for (int r = 0; r < 512; r++)
        w.u16(uint16_t(int16_t(std::lround(std::atan(r / 256.0) * 4096.0 / (2.0 * M_PI)))));
    return out;
}

std::vector<uint8_t> wm_encounter_build(const std::vector<std::pair<int, uint16_t>> &rates) {
    // Records start at byte 160 and take 32 bytes: 160 + 64 * 32 = 2,208. The rate is a record's
    // first word, so record 2 writes at byte 224. Record numbers outside 0-63 are skipped.
    std::vector<uint8_t> out(2208, 0);
    for (const auto &[record, rate] : rates)
        if (record >= 0 && record < 64) put_le16(&out[160 + size_t(record) * 32], rate);
    return out;
}

// The result is 4 + 128 * 12 + 81 * 8 + 81 * 8 = 2,836 bytes. Heights and slopes are sampled at
// world points, so neighbouring blocks agree along a shared edge. The function must also answer 64
// units outside the block, where the edge normals sample.
std::vector<uint8_t> wm_block_build(const wm_height_map &ground, int column, int row) {
    const int32_t x0 = column * 8192, z0 = row * 8192;
    const int n = CELLS + 1;
    std::vector<wm_ground_point> at(size_t(n * n));
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            at[size_t(j * n + i)] = ground(x0 + i * CELL, z0 + j * CELL);
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.u16(uint16_t(2 * CELLS * CELLS));
    w.u16(uint16_t(n * n));
    for (int j = 0; j < CELLS; j++)
        for (int i = 0; i < CELLS; i++) {
            // Corner numbers run row by row over 9 x 9 points, up to 80, and so fit a byte; the
            // first cell has 0, 1, 9 and 10.
            const uint8_t a = uint8_t(j * n + i), b = uint8_t(j * n + i + 1),
                          c = uint8_t((j + 1) * n + i), d = uint8_t((j + 1) * n + i + 1);
            // The cell's ground: its centre's.
            const wm_ground_point g = ground(x0 + i * CELL + CELL / 2, z0 + j * CELL + CELL / 2);
            // Counter-clockwise seen from above (x right, z up): a b c, then b d c.
            const uint8_t tris[2][3] = {{a, b, c}, {b, d, c}};
            // Pairs follow the corner order above, so b and c carry the same texture point in both
            // triangles.
            const uint8_t uvs[2][6] = {{0, 0, 127, 0, 0, 127}, {127, 0, 127, 127, 0, 127}};
            for (int t = 0; t < 2; t++) {
                for (uint8_t v : tris[t])
                    w.u8(v);
                w.u8(g.attribute);
                for (uint8_t v : uvs[t])
                    w.u8(v);
                w.u16(g.texture); // bits 9-15: region and back attack
            }
        }
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            // Positions count from the block's own corner, not the world's.
            w.u16(uint16_t(i * CELL));
            w.u16(uint16_t(at[size_t(j * n + i)].height));
            w.u16(uint16_t(j * CELL));
            w.u16(0);
        }
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const int32_t x = x0 + i * CELL, z = z0 + j * CELL;
            // The normal is (-dx, 1, -dz) scaled to length 4096: flat ground gives 0, 4096, 0, and
            // a slope of 1 along x gives -2896, 2896, 0.
            const double dx = double(ground(x + 64, z).height - ground(x - 64, z).height) / 128.0;
            const double dz = double(ground(x, z + 64).height - ground(x, z - 64).height) / 128.0;
            const double len = std::sqrt(dx * dx + 1.0 + dz * dz);
            w.u16(uint16_t(int16_t(std::lround(-dx / len * 4096.0))));
            w.u16(uint16_t(int16_t(std::lround(1.0 / len * 4096.0))));
            w.u16(uint16_t(int16_t(std::lround(-dz / len * 4096.0))));
            w.u16(0);
        }
    return out;
}

std::vector<uint8_t> wm_section_build(const std::vector<std::vector<uint8_t>> &blocks) {
    std::vector<uint8_t> out(64, 0);
    // Missing blocks keep offset 0, and blocks past the sixteenth are left out.
    for (size_t i = 0; i < 16 && i < blocks.size(); i++) {
        // Offsets keep their low two bits clear.
        while (out.size() % 4)
            out.push_back(0);
        put_le32(&out[4 * i], uint32_t(out.size()));
        const std::vector<uint8_t> packed = lzss_pack(blocks[i].data(), blocks[i].size());
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // A longer section is returned as it is, so that wm_map_build can see that it does not fit.
    if (out.size() < SECTION_BYTES) out.resize(SECTION_BYTES, 0);
    return out;
}

std::vector<uint8_t> wm_map_build(const wm_height_map &ground) {
    std::vector<uint8_t> out;
    for (int s = 0; s < SECTIONS; s++) {
        std::vector<std::vector<uint8_t>> blocks;
        // Section 11 is column 2, row 1; its block 6 adds 2 and 1, giving block column 10, row 5.
        for (int e = 0; e < 16; e++)
            blocks.push_back(wm_block_build(ground, (s % 9) * 4 + e % 4, (s / 9) * 4 + e / 4));
        std::vector<uint8_t> section = wm_section_build(blocks);
        // A section that does not fit its 47,104 bytes makes no map.
        if (section.size() > SECTION_BYTES) return {};
        out.insert(out.end(), section.begin(), section.end());
    }
    return out;
}

std::vector<uint8_t> wm_bot_build(const std::vector<uint8_t> &map) {
    std::vector<uint8_t> out;
    for (int g = 0; g < SECTIONS; g++) {
        const int col = g % 9, row = g / 9;
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++) {
                // A group is a section with its neighbours in the next column, the next row and
                // both, wrapping at the map's edges: group 62 holds 62, 54, 8 and 0.
                const size_t s = size_t(((row + i) % 7) * 9 + (col + j) % 9);
                const size_t from = s * SECTION_BYTES;
                // Sections the map lacks are filled with zeros, so the file keeps its full size
                // even for an empty map.
                if (from + SECTION_BYTES <= map.size())
                    out.insert(out.end(), map.begin() + long(from),
                               map.begin() + long(from + SECTION_BYTES));
                else
                    out.resize(out.size() + SECTION_BYTES, 0);
            }
    }
    return out;
}

std::string wm_map_dump(const std::vector<uint8_t> &file) {
    std::string text;
    char line[128];
    // A part section at the end is not shown.
    const size_t sections = file.size() / SECTION_BYTES;
    for (size_t s = 0; s < sections; s++) {
        const uint8_t *section = file.data() + s * SECTION_BYTES;
        snprintf(line, sizeof line, "section %zu:", s);
        text += line;
        for (int e = 0; e < 16; e++) {
            const uint32_t offset = le32(section + 4 * e) & ~3u;
            const uint32_t length = offset + 4 <= SECTION_BYTES ? le32(section + offset) : 0;
            snprintf(line, sizeof line, " %u+%u", offset, length);
            text += line;
        }
        text += "\n";
    }
    return text;
}
