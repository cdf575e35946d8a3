// The bounded byte cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bytes/bytes.h"

namespace {

// Checks the cursor pair byte_reader and byte_writer against literal byte arrays, so the expected
// layout is fixed independently of the code that produces it. A cursor carries its position and a
// failure state from call to call, which makes the order of calls within a test significant. The
// io_fields templates take either cursor, so one list of fields both writes a record and reads it
// back. The remaining tests probe the limits: ends of buffers, huge offsets, null data, seeks and
// sub-cursors.
struct sample_record {
    uint8_t kind;
    int16_t x;
    uint32_t flags;
    float scale;
    uint16_t pair[2];
};

// The order of these calls is the byte order of the stored record, so reordering them changes the
// format in both directions at once.
template <class Io, class Record> void io_fields(Io &io, Record &r) {
    io.field(r.kind);
    io.field(r.x);
    io.field(r.flags);
    io.field(r.scale);
    io.field(r.pair);
}

TEST(ByteCursor, ReadsLittleEndianWordsInOrder) {
    // The values take 1 + 2 + 4 + 2 + 4 = 13 bytes, the whole array. The last four bytes form
    // 0x3F800000, which is 1.0f.
    const uint8_t data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12,
                            0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    byte_reader r(data, sizeof data);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.i16(), -1);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.left(), 0u);
}

TEST(ByteCursor, ReadPastTheEndFailsForGoodAndYieldsZero) {
    const uint8_t data[] = {0xAA, 0xBB, 0xCC};
    byte_reader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0xBBAA);
    EXPECT_EQ(r.u16(), 0); // one byte left: refused, position kept
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.pos, 2u);
    EXPECT_EQ(r.u8(), 0); // stays failed even though a byte is there
    // Filled with nonzero values so that the zero found afterwards must come from the refused read
    // clearing its destination.
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.bytes(out, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(r.span(1), nullptr);
}

TEST(ByteCursor, SeekSkipAndPositionalReadsAreBounded) {
    const uint8_t data[] = {1, 2, 3, 4, 5, 6};
    byte_reader r(data, sizeof data);
    // The end itself is a valid position with nothing left to read; one further, 7, is refused.
    EXPECT_TRUE(r.seek(6));
    EXPECT_EQ(r.left(), 0u);
    // Offset 2 is the last that fits four bytes in six; offset 3 would need a seventh.
    EXPECT_EQ(r.u32_at(2), 0x06050403u);
    EXPECT_EQ(r.u32_at(3), 0u);
    // Adding the two-byte width to this offset would wrap round to 1, so the bound has to hold
    // without such a sum.
    EXPECT_EQ(r.u16_at(SIZE_MAX), 0u);
    EXPECT_TRUE(r.ok()); // positional reads never fail the cursor
    EXPECT_FALSE(r.seek(7));
    EXPECT_FALSE(r.ok());

    // A fresh reader is needed because r has already failed and would hide the result of the skip.
    byte_reader s(data, sizeof data);
    EXPECT_FALSE(s.skip(SIZE_MAX));
    EXPECT_FALSE(s.ok());

    byte_reader empty(nullptr, 100); // a null buffer has no bytes, whatever its length
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.u8(), 0);
    EXPECT_FALSE(empty.ok());
}

TEST(ByteCursor, FixedWriterRefusesToPassItsEnd) {
    uint8_t buf[5] = {};
    byte_writer w(buf, sizeof buf);
    w.u32(0x11223344);
    EXPECT_TRUE(w.ok());
    w.u16(0xAAAA); // one byte of room: refused whole
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buf[4], 0);
    const uint8_t expect[] = {0x44, 0x33, 0x22, 0x11, 0};
    EXPECT_EQ(std::memcmp(buf, expect, 5), 0);
}

TEST(ByteCursor, GrowingWriterAppendsAndPatches) {
    // Positions count from the vector's start, existing byte included: the tag fills 1-4, the
    // patched word 5-8, the -2 9-10, the zero fill 11, and the 7 lands at 12.
    std::vector<uint8_t> out = {0xEE};
    byte_writer w(&out);
    w.id("RIFF");
    w.u32(0);
    w.i16(-2);
    EXPECT_TRUE(w.u32_at(5, 0xCAFEBABE));
    EXPECT_TRUE(w.seek(12)); // past the end: zero-filled
    w.u8(7);
    const std::vector<uint8_t> expect = {0xEE, 'R',  'I',  'F',  'F', 0xBE, 0xBA,
                                         0xFE, 0xCA, 0xFE, 0xFF, 0,   7};
    EXPECT_EQ(out, expect);
    EXPECT_TRUE(w.ok());
}

TEST(ByteCursor, OneFieldListDrivesBothDirections) {
    sample_record in{7, -300, 0xDEADBEEF, 2.5f, {1, 65535}};
    std::vector<uint8_t> out;
    byte_writer w(&out);
    io_fields(w, in);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(out.size(), 1u + 2 + 4 + 4 + 4);

    sample_record back{};
    byte_reader r(out.data(), out.size());
    io_fields(r, back);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(back.kind, 7);
    EXPECT_EQ(back.x, -300);
    EXPECT_EQ(back.flags, 0xDEADBEEFu);
    EXPECT_EQ(back.scale, 2.5f);
    EXPECT_EQ(back.pair[1], 65535);

    // The first four fields use 11 of these 14 bytes, leaving three for the four-byte pair.
    byte_reader short_read(out.data(), out.size() - 1);
    io_fields(short_read, back);
    EXPECT_FALSE(short_read.ok());
}

struct named_record {
    char name[6];
    uint8_t raw[3];
    uint16_t count;
};

// Constrained to its record, as the format headers write their lists.
template <class Io, record_of<named_record> R> void io_fields(Io &io, R &r) {
    // For a named_record this more constrained overload wins over the general template above.
    io.field(r.name);
    io.skip(1); // padding: written as zero
    io.field(r.raw);
    io.field(r.count);
}

TEST(ByteCursor, TextAndByteArraysTravelWholeAndPaddingIsZero) {
    named_record in = {{'a', 'b', 'c', 0, 0, 0}, {7, 8, 9}, 0x0102};
    std::vector<uint8_t> out = {0xEE};
    byte_writer w(&out);
    io_fields(w, in);
    const std::vector<uint8_t> expect = {0xEE, 'a', 'b', 'c', 0, 0, 0, 0, 7, 8, 9, 2, 1};
    EXPECT_EQ(out, expect);

    named_record back{};
    byte_reader r(out.data() + 1, out.size() - 1);
    io_fields(r, back);
    ASSERT_TRUE(r.ok());
    EXPECT_STREQ(back.name, "abc");
    EXPECT_EQ(back.raw[2], 9);
    EXPECT_EQ(back.count, 0x0102);
}

TEST(ByteCursor, SubCursorCoversAChunkAndMovesPastIt) {
    const uint8_t data[] = {3, 0, 0xAA, 0xBB, 0xCC, 0x44};
    byte_reader r(data, sizeof data);
    uint16_t n = r.u16();
    byte_reader chunk = r.sub(n);
    EXPECT_EQ(chunk.size, 3u);
    EXPECT_EQ(chunk.u16(), 0xBBAA);
    EXPECT_EQ(chunk.u16(), 0); // the chunk ends before the parent does
    EXPECT_FALSE(chunk.ok());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u8(), 0x44);

    byte_reader empty = r.sub(0); // nothing left, nothing asked: still sound
    EXPECT_TRUE(empty.ok());
    // Asking for more than is left fails the parent as well as the returned cursor, whereas
    // overrunning chunk left the parent usable.
    byte_reader past = r.sub(1);
    EXPECT_FALSE(past.ok());
    EXPECT_EQ(past.size, 0u);
    EXPECT_FALSE(r.ok());
}

TEST(ByteCursor, SeekOverBytesLeavesAFixedWritersBytesAsTheyAre) {
    uint8_t buf[4] = {1, 2, 3, 4};
    byte_writer w(buf, sizeof buf);
    w.u8(9);
    // From position 1 this moves to 3, so the 2 and 3 between must survive.
    EXPECT_TRUE(w.seek(w.pos + 2));
    w.u8(8);
    const uint8_t expect[] = {9, 2, 3, 8};
    EXPECT_EQ(std::memcmp(buf, expect, 4), 0);
    EXPECT_TRUE(w.ok());
}

} // namespace
