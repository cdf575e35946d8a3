// The event section writer: where it puts the names, the block table, the script tables,
// the code, the text part and the blocks, and what it refuses.
#include <gtest/gtest.h>

#include "bytes/bytes.h"
#include "event_writer.h"

namespace {

TEST(event_writer, lays_out_tables_code_texts_and_blocks) {
    event_writer_input in;
    in.model_count = 3;
    in.map_scale = -512;
    in.entities.resize(2);
    in.entities[0].name = "dir";
    in.entities[0].scripts[0] = {0x5F, 0x00};
    in.entities[0].scripts[2] = {0x10, 0x00};
    in.entities[1].name = "eightchr";
    in.entities[1].scripts[31] = {0x12, 0x00};
    in.texts = {{0x21, 0x22}, {}, {0x30}};
    in.blocks = {event_music_block(7), {1, 2, 3}, {}};

    std::vector<uint8_t> s;
    std::string error;
    ASSERT_TRUE(event_section_build(in, &s, &error)) << error;
    byte_reader r(s.data(), s.size());

    // Header.
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(s[1], 5);
    EXPECT_EQ(s[2], 2);
    EXPECT_EQ(s[3], 3);
    EXPECT_EQ(r.u16_at(6), 3);
    EXPECT_EQ(r.i16_at(8), -512);
    for (int i = 10; i < 32; i++)
        EXPECT_EQ(s[i], 0) << i;

    // Names at 32, 8 bytes each, zero-padded.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&s[32]), 8),
              std::string("dir\0\0\0\0\0", 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&s[40]), 8), "eightchr");

    // Block table at 32 + 8N, script tables at 32 + 8N + 4B, code after 64N.
    const size_t blocks = 48, scripts = 60, code = scripts + 128;
    EXPECT_EQ(event_code_start(2, 3), code);
    // Entity 0: script 0 (2 bytes), script 1 empty (one 00), script 2 (2 bytes), then 29
    // empty scripts; entity 1: 31 empty scripts, then script 31.
    EXPECT_EQ(r.u16_at(scripts + 0), code);
    EXPECT_EQ(r.u16_at(scripts + 2), code + 2);
    EXPECT_EQ(s[code + 2], 0x00);
    EXPECT_EQ(r.u16_at(scripts + 4), code + 3);
    EXPECT_EQ(r.u16_at(scripts + 6), code + 5);
    EXPECT_EQ(r.u16_at(scripts + 62), code + 5 + 28);
    const size_t entity1 = code + 5 + 29;
    EXPECT_EQ(r.u16_at(scripts + 64), entity1);
    EXPECT_EQ(r.u16_at(scripts + 64 + 62), entity1 + 31);
    EXPECT_EQ(s[entity1 + 31], 0x12);
    const size_t code_end = entity1 + 33;

    // The text part: the count (a word nothing reads), offsets from the part's start, the
    // texts each ended by 0xFF.
    EXPECT_EQ(r.u16_at(4), code_end);
    EXPECT_EQ(r.u16_at(code_end), 3);
    EXPECT_EQ(r.u16_at(code_end + 2), 8);
    EXPECT_EQ(r.u16_at(code_end + 4), 11);
    EXPECT_EQ(r.u16_at(code_end + 6), 12);
    const std::vector<uint8_t> texts(s.begin() + long(code_end) + 8,
                                     s.begin() + long(code_end) + 14);
    EXPECT_EQ(texts, (std::vector<uint8_t>{0x21, 0x22, 0xFF, 0xFF, 0x30, 0xFF}));

    // Blocks last, in number order; an empty block ends the section.
    const size_t block0 = code_end + 14;
    EXPECT_EQ(r.u32_at(blocks), block0);
    EXPECT_EQ(r.u32_at(blocks + 4), block0 + 5);
    EXPECT_EQ(r.u32_at(blocks + 8), block0 + 8);
    EXPECT_EQ(s.size(), block0 + 8);
    EXPECT_EQ(s[block0 + 4], 8); // music 7 + 1
    EXPECT_EQ(event_music_of_block(&s[block0], 5), 7);
    EXPECT_EQ(s[block0 + 5], 1);
}

TEST(event_writer, no_texts_leave_the_text_offset_zero) {
    event_writer_input in;
    in.entities.resize(1);
    std::vector<uint8_t> s;
    std::string error;
    ASSERT_TRUE(event_section_build(in, &s, &error)) << error;
    EXPECT_EQ(le16(&s[4]), 0);
    EXPECT_EQ(s.size(), event_code_start(1, 0) + 32); // 32 empty scripts
}

TEST(event_writer, refuses_what_the_section_cannot_hold) {
    struct {
        void (*make)(event_writer_input &);
        const char *why;
    } cases[] = {
        {[](event_writer_input &in) { in.entities.resize(49); }, "more than 48"},
        {[](event_writer_input &in) { in.model_count = 17; }, "more than 16"},
        {[](event_writer_input &in) {
             in.entities = {{"ninechars", {}}};
         },
         "longer than 8"},
        {[](event_writer_input &in) {
             in.texts = {{1, 0xFF, 2}};
         },
         "end byte"},
        {[](event_writer_input &in) { in.texts.resize(257); }, "more than 256"},
        {[](event_writer_input &in) {
             in.entities.resize(1);
             in.entities[0].scripts[0].assign(0x10000, 0x5F);
         },
         "past 64 KiB"},
        {[](event_writer_input &in) {
             in.entities.resize(1);
             // The code ends at 64 KiB, where no text part can start.
             in.entities[0].scripts[0].assign(0x10000 - event_code_start(1, 0) - 31, 0x5F);
             in.texts = {{1}};
         },
         "64 KiB"},
    };
    for (const auto &c : cases) {
        event_writer_input in;
        c.make(in);
        std::vector<uint8_t> s;
        std::string error;
        EXPECT_FALSE(event_section_build(in, &s, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

} // namespace
