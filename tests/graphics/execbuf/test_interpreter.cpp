// The interpreter's check of execute-buffer bytes: every truncation and corruption of a
// compiled buffer is refused, and nothing is read outside the bytes given (each case
// runs on a heap copy of exactly the size handed in).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "bytes/bytes.h"
#include "graphics/execbuf/execbuf_fixture.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rendx.h"
#include "host/host_exec.h"

using namespace execbuf_test;

namespace {
// A compiled execute buffer together with the execute data that describes it. The data holds
// counts and byte offsets into the bytes, so a test can spoil either half independently of the
// other.
struct compiled {
    std::vector<uint8_t> bytes;
    host_d3d_execute_data data = {};
};

// Mode 2 triangle with FILLMODE, ZENABLE, ZFUNC and a world binding: vertices at 0,
// STATERENDER at 96, STATETRANSFORM at 124, PROCESSVERTICES at 136, the alignment
// triangle at 156, TRIANGLE at 160, EXIT at 172.
compiled make_buffer() {
    tri_model m(2);
    render_state s = plain_state(ids({RS_WIREFRAME, RS_Z_TEST}), 0);
    matrix_set set = {};
    // A non-zero world handle adds a 12-byte STATETRANSFORM. It brings the instructions before the
    // triangles to 28 + 12 + 20 = 60 bytes, which is what makes the layout insert the alignment
    // triangle that the offsets below count on.
    set.world_handle = 1;
    compiled c;
    exec_layout l;
    // The first call has no output and only measures; the second writes into a buffer of that
    // size. Both must get the same set, state and model, or the size would not fit what is
    // written.
    int32_t n = d3d1_buffer_layout(&set, &s, &m.group, &m.data, nullptr, &l, nullptr);
    c.bytes.resize(size_t(n));
    d3d1_buffer_layout(&set, &s, &m.group, &m.data, c.bytes.data(), &l, nullptr);
    // The vertex offset stays 0 from the initialiser because the vertices come first. Any other
    // size than 48 would spoil the accepted baseline; the corruption cases use 44 to be refused.
    c.data.size = 48;
    c.data.vertex_count = 3;
    c.data.instruction_offset = l.vertex_bytes;
    c.data.instruction_length = l.instruction_bytes;
    return c;
}

// Runs the check on the first size bytes; size must not exceed bytes.size(), since that many are
// copied. The vector still owns the bytes past a cut, so validating it directly would hide a read
// beyond the end.
uint32_t validate_exact(const std::vector<uint8_t> &bytes, size_t size,
                        const host_d3d_execute_data &d) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    memcpy(copy.get(), bytes.data(), size);
    return host_exec_validate(copy.get(), uint32_t(size), &d);
}

// Overwrites in place, so the buffer keeps its length and the other offsets stay valid.
void put16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    byte_writer(b.data(), b.size()).u16_at(at, v);
}

void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    byte_writer(b.data(), b.size()).u32_at(at, v);
}
} // namespace

// Pins the offsets that the corruption cases write to and proves the untouched buffer is accepted.
// Without that, a refusal below could come from the fixture and not from the corruption.
TEST(Interpreter, LayoutOfTheFixtureIsAsExpected) {
    compiled c = make_buffer();
    ASSERT_EQ(c.bytes.size(), 176u);
    EXPECT_EQ(c.bytes[124], HOST_D3DOP_STATETRANSFORM);
    EXPECT_EQ(c.bytes[136], HOST_D3DOP_PROCESSVERTICES);
    EXPECT_EQ(c.bytes[156], HOST_D3DOP_TRIANGLE);
    EXPECT_EQ(c.bytes[160], HOST_D3DOP_TRIANGLE);
    EXPECT_EQ(c.bytes[172], HOST_D3DOP_EXIT);
    EXPECT_EQ(validate_exact(c.bytes, c.bytes.size(), c.data), HOST_DD_OK);
}

TEST(Interpreter, EveryTruncationIsRefused) {
    compiled c = make_buffer();
    // The full length is 80. At 76 the instructions are whole and only the closing EXIT is gone,
    // so that length shows that running out of bytes does not count as an end.
    for (uint32_t length = 0; length < c.data.instruction_length; length++) {
        host_d3d_execute_data d = c.data;
        d.instruction_length = length;
        // The bytes end where the instructions are cut.
        EXPECT_EQ(validate_exact(c.bytes, 96 + length, d), HOST_D3DERR_EXECUTE_FAILED)
            << "length " << length;
    }
    // Execute data that claim more than the buffer holds.
    EXPECT_EQ(validate_exact(c.bytes, c.bytes.size() - 1, c.data), HOST_D3DERR_EXECUTE_FAILED);
}

TEST(Interpreter, CorruptedBuffersAreRefused) {
    struct corruption {
        const char *name;
        std::function<void(std::vector<uint8_t> &, host_d3d_execute_data &)> apply;
    };
    // Offsets follow the layout above make_buffer. Corner index 3 fails since 3 vertices allow 0
    // to 2; processing only 2 leaves vertex 2 unprocessed; a start or destination of 1 plus 3
    // vertices reaches 4. Two triangles need 16 bytes from 164, ending at 180 of 176. The last two
    // cases target 32-bit arithmetic: 0x40000000 vertices of 32 bytes wrap to 0, and 0xFFFFFFF0 +
    // 80 wraps to 64, both of which would look in range.
    const std::vector<corruption> cases = {
        {"unknown opcode", [](auto &b, auto &) { b[136] = HOST_D3DOP_SPAN; }},
        {"exit replaced", [](auto &b, auto &) { b[172] = 0; }},
        {"triangle names a vertex past the buffer's", [](auto &b, auto &) { put16(b, 168, 3); }},
        {"triangle names an unprocessed vertex", [](auto &b, auto &) { put32(b, 148, 2); }},
        {"process range past the vertices", [](auto &b, auto &) { put16(b, 144, 1); }},
        {"process destination past the pool", [](auto &b, auto &) { put16(b, 146, 1); }},
        {"process operation unknown", [](auto &b, auto &) { put32(b, 140, 3); }},
        {"state entry size", [](auto &b, auto &) { b[97] = 7; }},
        {"state count past the instructions", [](auto &b, auto &) { put16(b, 98, 200); }},
        {"triangle count past the instructions", [](auto &b, auto &) { put16(b, 162, 2); }},
        {"render state 0", [](auto &b, auto &) { put32(b, 100, 0); }},
        {"render state out of range", [](auto &b, auto &) { put32(b, 100, HOST_D3DRS_COUNT); }},
        {"transform kind", [](auto &b, auto &) { put32(b, 128, 4); }},
        {"transform without a handle", [](auto &b, auto &) { put32(b, 132, 0); }},
        {"execute data size", [](auto &, auto &d) { d.size = 44; }},
        {"vertices past the buffer",
         [](auto &b, auto &d) { d.vertex_offset = uint32_t(b.size()) - 64; }},
        {"instructions past the buffer", [](auto &, auto &d) { d.instruction_offset += 8; }},
        {"huge vertex count", [](auto &, auto &d) { d.vertex_count = 0x40000000u; }},
        {"offset wrap", [](auto &, auto &d) { d.instruction_offset = 0xFFFFFFF0u; }},
    };
    for (const corruption &k : cases) {
        // Built anew for each case, so that one corruption cannot cause the refusal expected of
        // the next.
        compiled c = make_buffer();
        k.apply(c.bytes, c.data);
        EXPECT_EQ(validate_exact(c.bytes, c.bytes.size(), c.data), HOST_D3DERR_EXECUTE_FAILED)
            << k.name;
    }
    EXPECT_EQ(host_exec_validate(nullptr, 0, nullptr), HOST_D3DERR_EXECUTE_FAILED);
}
