// The tile map's four entry lists cut into the tile buffers: group markers and the
// groups they close, cover tiles grouped one by one, the plain lists' "first" words
// rewritten in place, and maps that would overflow a buffer or are cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bytes/bytes.h"
#include "field/bg_tiles.h"
#include "support/capture.h"

namespace {

constexpr int16_t RUN = 0, MARK = TILE_GROUP_MARKER;

struct entry {
    int16_t kind, first, count;
};

// A tile map of four lists over record arrays of back, cover and plain tiles (the plain
// array shared by lists 3 and 4). Back tile k is at (k, 2k), cover and plain tiles carry
// their index in u and the state byte 0x80 | k.
struct tile_map_bytes {
    std::vector<entry> lists[4];
    int back = 0, cover = 0, plain = 0;
    std::vector<uint16_t> page_words;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> l, b, p, c, pl;
        byte_writer wl(&l), wb(&b), wp(&p), wc(&c), wpl(&pl);
        for (const auto &list : lists) {
            for (const entry &e : list) {
                wl.i16(e.kind);
                wl.i16(e.first);
                wl.i16(e.count);
            }
            wl.u16(TILE_LIST_END);
        }
        for (int k = 0; k < back; k++) {
            wb.i16(int16_t(k));
            wb.i16(int16_t(2 * k));
            wb.u8(uint8_t(k));
            wb.u8(0);
            wb.u16(uint16_t(480 * 64));
        }
        for (uint16_t w : page_words)
            wp.u16(w);
        for (int k = 0; k < cover; k++) {
            wc.i16(int16_t(100 + k));
            wc.i16(0);
            wc.u8(uint8_t(k));
            wc.u8(0);
            wc.u16(uint16_t(481 * 64));
            wc.u16(uint16_t(0x80 + k));   // page word
            wc.u16(uint16_t(0x0234 + k)); // depth
            wc.u8(uint8_t(0x80 | k));
            wc.u8(0x0F);
        }
        for (int k = 0; k < plain; k++) {
            wpl.i16(int16_t(200 + k));
            wpl.i16(0);
            wpl.u8(uint8_t(k));
            wpl.u8(0);
            wpl.u16(uint16_t(482 * 64));
            wpl.u8(uint8_t(0x80 | k));
            wpl.u8(0x03);
        }
        std::vector<uint8_t> out;
        byte_writer w(&out);
        const uint32_t at_back = uint32_t(16 + l.size());
        const uint32_t at_pages = at_back + uint32_t(b.size());
        const uint32_t at_cover = at_pages + uint32_t(p.size());
        w.u32(at_back);
        w.u32(at_pages);
        w.u32(at_cover);
        w.u32(at_cover + uint32_t(c.size()));
        for (const auto *part : {&l, &b, &p, &c, &pl})
            w.bytes(part->data(), part->size());
        return out;
    }
};

class tile_map : public testing::Test {
  protected:
    void TearDown() override { tile_buffers_free(); }
    const tile_buffers &b = bg_tile_buffers;
};

TEST_F(tile_map, ListsFillTheBuffersAndTheirGroups) {
    tile_map_bytes m;
    m.back = 5;
    m.cover = 2;
    m.plain = 4;
    // Back: 3 tiles, marker, marker right after (an empty group), 2 tiles, marker.
    m.lists[0] = {{RUN, 9, 2}, {RUN, 9, 1}, {MARK, 0, 0}, {MARK, 0, 0}, {RUN, 9, 2}, {MARK, 0, 0}};
    // Cover: kinds are not looked at, a marker kind included.
    m.lists[1] = {{MARK, 0, 1}, {RUN, 0, 1}};
    m.lists[2] = {{RUN, 77, 3}, {MARK, 0, 0}};
    m.lists[3] = {{RUN, 77, 1}, {MARK, 0, 0}};
    m.page_words = {0x10, 0x11, 0x12, 0x13, 0x14};
    std::vector<uint8_t> bytes = m.bytes();
    ASSERT_EQ(parse_tile_map(bytes.data(), uint32_t(bytes.size())), 1);

    EXPECT_EQ(b.small_count, 7);
    EXPECT_EQ(b.back_count, 5);
    EXPECT_EQ(b.plain_count, 4);
    EXPECT_EQ(b.lower_count, 3);
    EXPECT_EQ(b.group_count, 7);
    EXPECT_EQ(b.cover_group_end, 5);

    // {page word, count, first} of every group, and the words nothing reads.
    const uint16_t want[7][3] = {{0x10, 3, 0}, {0x11, 0, 3}, {0x12, 2, 3}, {0x80, 1, 5},
                                 {0x81, 1, 6}, {0x13, 3, 0}, {0x14, 1, 3}};
    for (int g = 0; g < 7; g++) {
        SCOPED_TRACE(g);
        EXPECT_EQ(b.groups[g].tpage_word, want[g][0]);
        EXPECT_EQ(b.groups[g].count, want[g][1]);
        EXPECT_EQ(b.groups[g].first, want[g][2]);
        EXPECT_EQ(b.groups[g].w1, 0);
        EXPECT_EQ(b.groups[g].w2, 1);
        EXPECT_EQ(b.groups[g].w3, 0);
    }

    const map_tile &back4 = b.small_tiles[4];
    EXPECT_EQ(back4.x, 4);
    EXPECT_EQ(back4.y, 8);
    EXPECT_EQ(back4.u, 4);
    EXPECT_EQ(back4.r, 128);
    EXPECT_EQ(back4.g, 128);
    EXPECT_EQ(back4.clut, 480 * 64);
    // Cover tiles keep their depth word in r and g.
    const map_tile &cover1 = b.small_tiles[6];
    EXPECT_EQ(cover1.x, 101);
    EXPECT_EQ(cover1.r | cover1.g << 8, 0x0235);
    EXPECT_EQ(cover1.b, 128);
    const map_tile &upper = b.plain_tiles[3];
    EXPECT_EQ(upper.x, 203);
    EXPECT_EQ(upper.width, 32);
    EXPECT_EQ(upper.height, 32);

    // States by running tile number: back tiles leave 0-4 unwritten.
    EXPECT_EQ(b.states[5].state, 0x80);
    EXPECT_EQ(b.states[6].state, 0x81);
    EXPECT_EQ(b.states[6].mask, 0x0F);
    EXPECT_EQ(b.states[7 + 3].state, 0x83);
    EXPECT_EQ(b.states[7 + 3].mask, 0x03);

    // The plain lists' run entries now carry the plain count reached before them.
    const uint32_t lists_at = 16;
    size_t list3 = lists_at + 6 * 6 + 2 + 6 * 2 + 2;
    EXPECT_EQ(le16(&bytes[list3 + 2]), 0);
    size_t list4 = list3 + 6 * 2 + 2;
    EXPECT_EQ(le16(&bytes[list4 + 2]), 3);
    // The back list's first words stay as they were.
    EXPECT_EQ(le16(&bytes[lists_at + 2]), 9);
}

TEST_F(tile_map, EmptyListsGiveNoTilesAndNoGroups) {
    tile_map_bytes m;
    std::vector<uint8_t> bytes = m.bytes();
    ASSERT_EQ(parse_tile_map(bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(b.small_count, 0);
    EXPECT_EQ(b.plain_count, 0);
    EXPECT_EQ(b.group_count, 0);
}

TEST_F(tile_map, BadMapsFailWithOneLineAndNoTiles) {
    struct bad {
        const char *name;
        tile_map_bytes map;
        size_t cut; // bytes taken off the end
    };
    std::vector<bad> cases;
    {
        tile_map_bytes m; // more back tiles than the buffer holds
        m.back = TILE_SMALL_CAPACITY + 1;
        m.lists[0] = {{RUN, 0, int16_t(m.back)}, {MARK, 0, 0}};
        m.page_words = {0};
        cases.push_back({"small buffer", m, 0});
    }
    {
        tile_map_bytes m; // more plain tiles than the buffer holds, over lists 3 and 4
        m.plain = TILE_PLAIN_CAPACITY + 1;
        m.lists[2] = {{RUN, 0, 2000}, {MARK, 0, 0}};
        m.lists[3] = {{RUN, 0, int16_t(m.plain - 2000)}, {MARK, 0, 0}};
        m.page_words = {0, 0};
        cases.push_back({"plain buffer", m, 0});
    }
    {
        tile_map_bytes m; // 1500 small and 1501 plain tiles: the state buffer is full
        m.back = 1500;
        m.plain = 1501;
        m.lists[0] = {{RUN, 0, 1500}, {MARK, 0, 0}};
        m.lists[2] = {{RUN, 0, 1501}, {MARK, 0, 0}};
        m.page_words = {0, 0};
        cases.push_back({"state buffer", m, 0});
    }
    {
        tile_map_bytes m; // a run of more records than the array has
        m.plain = 2;
        m.lists[2] = {{RUN, 0, 3}, {MARK, 0, 0}};
        m.page_words = {0};
        cases.push_back({"records", m, 0});
    }
    {
        tile_map_bytes m; // a marker without its page word
        m.back = 1;
        m.lists[0] = {{RUN, 0, 1}, {MARK, 0, 0}};
        cases.push_back({"page words", m, 0});
    }
    {
        tile_map_bytes m; // the last list without its end word
        cases.push_back({"end word", m, 2});
    }
    for (const bad &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.map.bytes();
        bytes.resize(bytes.size() - c.cut);
        int result = -1;
        const std::string log =
            capture_debug([&] { result = parse_tile_map(bytes.data(), uint32_t(bytes.size())); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(b.small_count, 0);
        EXPECT_EQ(b.plain_count, 0);
        EXPECT_EQ(b.group_count, 0);
    }
    // Offsets outside the section.
    std::vector<uint8_t> bytes = tile_map_bytes{}.bytes();
    put_le32(bytes.data() + 8, 0x7FFFFFF0);
    EXPECT_EQ(parse_tile_map(bytes.data(), uint32_t(bytes.size())), 0);
    EXPECT_EQ(parse_tile_map(nullptr, 0), 0);
}

TEST_F(tile_map, GroupsPastTheBufferAreNotRecorded) {
    tile_buffers_alloc();
    EXPECT_EQ(set_tile_group(b.groups, TILE_GROUP_CAPACITY - 1, 1, 2, 0, 1, 3, 0), 1);
    EXPECT_EQ(b.groups[TILE_GROUP_CAPACITY - 1].first, 2);
    EXPECT_EQ(set_tile_group(b.groups, TILE_GROUP_CAPACITY, 1, 2, 0, 1, 3, 0), 0);
    EXPECT_EQ(set_tile_group(nullptr, 0, 1, 2, 0, 1, 3, 0), 0);

    // 2501 markers: the parse goes on, the last group is dropped.
    tile_map_bytes m;
    m.lists[0].assign(TILE_GROUP_CAPACITY + 1, {MARK, 0, 0});
    m.page_words.assign(TILE_GROUP_CAPACITY + 1, 7);
    std::vector<uint8_t> bytes = m.bytes();
    EXPECT_EQ(parse_tile_map(bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(b.group_count, TILE_GROUP_CAPACITY);
    EXPECT_EQ(b.cover_group_end, TILE_GROUP_CAPACITY + 1);
}

} // namespace
