// gzip members and LZSS blocks: round trips through our writers, members made by the
// system's gzip, the refusals, and outputs bounded by the caller's capacity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gzip_writer.h"
#include "lzss_writer.h"
#include "main/unpack.h"
#include "support/capture.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace {

// Packs generated data with the writers, unpacks it with gunzip and lzss_decompress, and checks
// the result, the error text and the bytes behind the output buffer. The generator is seeded from
// size and kind, so a failing case repeats exactly; its noise, 20-byte repeating text and
// 5000-byte runs exercise poor, good and extreme compression. The two run_ helpers pass a guarded
// buffer's capacity to the unpacker, which returns the unpacked size or -1. Damaged and random
// input goes through capture_debug, which collects the messages for checking or keeps them out of
// the test output.
std::vector<uint8_t> sample(size_t size, int kind) {
    std::mt19937 rng(unsigned(size * 7 + kind));
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; i++)
        data[i] = kind == 0   ? uint8_t(rng())                          // noise
                  : kind == 1 ? uint8_t("the quick brown fox "[i % 20]) // text
                              : uint8_t(i / 5000);                      // long runs, zeros first
    return data;
}

// Output with guard bytes after the capacity that must stay untouched.
struct guarded {
    // In the initialiser capacity means the parameter, so it doesn't matter that bytes is
    // declared, and so initialised, before the member capacity. The extra 64 bytes also give
    // data() a real address when the capacity is 0.
    explicit guarded(size_t capacity) : bytes(capacity + 64, 0xA5), capacity(capacity) {}
    uint8_t *data() { return bytes.data(); }
    int32_t cap() const { return int32_t(capacity); }
    // Looks only at the 64 bytes past the capacity; bytes inside the capacity that were never
    // written don't count as damage.
    bool guard_intact() const {
        for (size_t i = capacity; i < bytes.size(); i++)
            if (bytes[i] != 0xA5) return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t capacity;
};

int32_t run_gunzip(const std::vector<uint8_t> &member, guarded *out) {
    return gunzip(member.data(), int32_t(member.size()), out->data(), out->cap());
}

int32_t run_lzss(const std::vector<uint8_t> &block, guarded *out) {
    return lzss_decompress(block.data(), int32_t(block.size()), out->data(), out->cap());
}

TEST(gunzip, round_trips) {
    for (size_t size : {0u, 1u, 100u, 70000u})
        for (int kind = 0; kind < 3; kind++) {
            std::vector<uint8_t> data = sample(size, kind);
            std::vector<uint8_t> member = gzip_pack(data.data(), data.size());
            // The buffer has exactly the size of the data, so an unpacker that needs spare room
            // fails here. 70000 bytes is also more than deflate's 32 KiB window.
            guarded out(size);
            ASSERT_EQ(run_gunzip(member, &out), int32_t(size)) << size << " " << kind;
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.bytes.begin()));
            EXPECT_TRUE(out.guard_intact());
        }
}

TEST(gunzip, refusals_and_checks) {
    std::vector<uint8_t> data = sample(5000, 1);
    const std::vector<uint8_t> good = gzip_pack(data.data(), data.size());
    // One header or trailer byte to overwrite in a good member. The gzip header is 10 bytes and
    // the trailer 8: the CRC-32, then ISIZE, both low byte first. A wrong CRC-32 is accepted,
    // while a wrong ISIZE is refused.
    struct change {
        const char *what;
        size_t at;
        uint8_t value;
        bool accepted;
    } changes[] = {
        {"magic", 0, 0x1E, false},
        {"magic 2", 1, 0x8C, false},
        {"method", 2, 7, false},
        {"FNAME flag", 3, 0x08, false},
        {"FHCRC flag", 3, 0x02, false},
        {"time", 5, 0x44, true},
        {"operating system", 9, 0, true},
        {"CRC-32", good.size() - 8, uint8_t(good[good.size() - 8] ^ 0xFF), true},
        {"ISIZE one more", good.size() - 4, uint8_t(good[good.size() - 4] + 1), false},
    };
    for (const change &c : changes) {
        std::vector<uint8_t> member = good;
        member[c.at] = c.value;
        // One byte of spare room makes the ISIZE case meaningful: 5000 becomes 5001, which still
        // fits, so the refusal must come from the size mismatch and not from a full buffer.
        guarded out(data.size() + 1);
        int32_t result = 0;
        std::string text = capture_debug([&] { result = run_gunzip(member, &out); });
        if (c.accepted) {
            EXPECT_EQ(result, int32_t(data.size())) << c.what;
        } else {
            EXPECT_EQ(result, -1) << c.what;
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // rest of the message is left open.
            EXPECT_EQ(text.rfind("GUNZIP ERROR: ", 0), 0u) << c.what;
        }
        EXPECT_TRUE(out.guard_intact()) << c.what;
    }
    // A capacity one short of the data.
    guarded small(data.size() - 1);
    std::string text = capture_debug([&] { EXPECT_EQ(run_gunzip(good, &small), -1); });
    EXPECT_EQ(text, "GUNZIP ERROR: OUTPUT FULL \n");
    EXPECT_TRUE(small.guard_intact());
    // Every truncation, and a null member.
    for (size_t size = 0; size < good.size(); size++) {
        // The longest cut lacks only the last byte of ISIZE. Its deflate data is complete, yet it
        // must be refused too.
        std::vector<uint8_t> member(good.begin(), good.begin() + long(size));
        guarded out(data.size());
        capture_debug([&] { EXPECT_EQ(run_gunzip(member, &out), -1) << size; });
        EXPECT_TRUE(out.guard_intact());
    }
    capture_debug([] { EXPECT_EQ(gunzip(nullptr, 100, nullptr, 0), -1); });
}

TEST(gunzip, damaged_deflate_data_never_overruns) {
    std::vector<uint8_t> data = sample(20000, 2);
    const std::vector<uint8_t> good = gzip_pack(data.data(), data.size());
    std::mt19937 rng(7);
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> member = good;
        // Picks offsets from 10 to size - 9, which leaves the header and trailer whole so that the
        // damage reaches the inflater. The XOR value is 1 to 255, never 0, so each step does
        // change its byte.
        for (int k = 0; k < 3; k++)
            member[10 + rng() % (member.size() - 18)] ^= uint8_t(1 + rng() % 255);
        guarded out(data.size());
        int32_t result = 0;
        capture_debug([&] { result = run_gunzip(member, &out); });
        // A damaged stream may still yield the length that ISIZE states, and the CRC-32 doesn't
        // decide, so success is allowed and the contents aren't compared.
        EXPECT_TRUE(result == -1 || result == int32_t(data.size()));
        ASSERT_TRUE(out.guard_intact());
    }
}

TEST(gunzip, members_from_the_system_gzip) {
    // The shell returns non-zero when the command is missing; the test is then skipped, not
    // failed.
    if (system("gzip --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip command";
    std::string dir = test_folder();
    std::vector<uint8_t> data = sample(30000, 1);
    std::vector<uint8_t> noise = sample(3000, 0);
    // Text followed by noise puts well and badly compressible data into one member.
    data.insert(data.end(), noise.begin(), noise.end());
    ASSERT_TRUE(tool_write_file((dir + "/in.bin").c_str(), data.data(), data.size()));
    // Runs gzip on the file with the given options and returns the member. -n leaves out the file
    // name and time; without it gzip sets FNAME, which the last case relies on.
    auto member = [&](const char *options) {
        std::string command =
            "gzip -c " + std::string(options) + " '" + dir + "/in.bin' > '" + dir + "/in.gz'";
        EXPECT_EQ(system(command.c_str()), 0);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tool_read_file((dir + "/in.gz").c_str(), &bytes));
        return bytes;
    };
    for (const char *level : {"-n -1", "-n -6", "-n -9"}) {
        guarded out(data.size());
        EXPECT_EQ(run_gunzip(member(level), &out), int32_t(data.size())) << level;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.bytes.begin())) << level;
    }
    // With the file's name stored the member has FNAME set: refused.
    std::vector<uint8_t> named = member("");
    EXPECT_EQ(named[3] & 0x08, 0x08);
    guarded out(data.size());
    capture_debug([&] { EXPECT_EQ(run_gunzip(named, &out), -1); });
}

TEST(lzss, round_trips) {
    // The sizes sit around the format's limits: a back-reference copies 3 to 18 bytes, and the
    // window holds 4096.
    for (size_t size : {0u, 1u, 2u, 3u, 17u, 18u, 19u, 4096u, 4097u, 50000u})
        for (int kind = 0; kind < 3; kind++) {
            std::vector<uint8_t> data = sample(size, kind);
            std::vector<uint8_t> block = lzss_pack(data.data(), data.size());
            guarded out(size);
            ASSERT_EQ(run_lzss(block, &out), int32_t(size)) << size << " " << kind;
            EXPECT_TRUE(std::equal(data.begin(), data.end(), out.bytes.begin()))
                << size << " " << kind;
            EXPECT_TRUE(out.guard_intact());
            // Eight longest references take 17 bytes, one of them the flags, for 144 bytes of
            // output. 4096 bytes of runs therefore need about 500, well under the limit of 1024.
            if (kind == 2 && size >= 4096) { // runs compress
                EXPECT_LT(block.size(), size / 4);
            }
        }
}

TEST(lzss, window_rules) {
    // Stream bytes, then the length counted with one byte that is never read as an item.
    auto block = [](std::vector<uint8_t> stream) {
        // The length covers the stream and the trailing 0xEE, which puts that byte at offset L +
        // 3, the last one of the block. Only two length bytes are filled, enough for these short
        // streams.
        uint32_t length = uint32_t(stream.size() + 1);
        std::vector<uint8_t> b = {uint8_t(length), uint8_t(length >> 8), 0, 0};
        b.insert(b.end(), stream.begin(), stream.end());
        b.push_back(0xEE);
        return b;
    };
    // A back-reference into the zero-filled window before the start: three zeros.
    {
        // Output enters the window at 0xFEE, so 0xFEB names the three bytes before it. The
        // position is split into a low byte 0xEB and a high nibble 0xF0; the low nibble holds the
        // length minus 3, here 0. Flag byte 0x00 marks a reference.
        const int p = 0xFEE - 3;
        guarded out(16);
        ASSERT_EQ(run_lzss(block({0x00, uint8_t(p & 0xFF), uint8_t((p >> 4) & 0xF0)}), &out), 3);
        EXPECT_EQ(out.bytes[0] | out.bytes[1] | out.bytes[2], 0);
    }
    // A literal, then a reference to the byte just written, length 18.
    {
        // Flag bits are taken from the lowest: 1 is the literal, the next 0 the reference. The
        // copy reads bytes it has itself just written, so it must go byte by byte; one 'q' plus 15
        // + 3 copies makes 19.
        const int p = 0xFEE;
        guarded out(19);
        ASSERT_EQ(
            run_lzss(block({0x01, 'q', uint8_t(p & 0xFF), uint8_t(((p >> 4) & 0xF0) | 15)}), &out),
            19);
        EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.begin() + 19), std::string(19, 'q'));
    }
    // Byte L + 3 is never read as a flag or a literal.
    {
        // L is 3, so offset 6, the 'b', is out of reach although the flags announce a literal
        // there. Only 'a' comes out.
        std::vector<uint8_t> b = {3, 0, 0, 0, 0xFF, 'a', 'b'};
        guarded out(8);
        EXPECT_EQ(run_lzss(b, &out), 1);
        EXPECT_EQ(out.bytes[0], 'a');
        // ... but it is the second byte of a back-reference that starts before it.
        const int p = 0xFEE;
        // L is 4, so offset 7 is the limit. The reference starts at offset 6 and may take its
        // second byte from 7: one literal and three copies give four bytes.
        b = {4, 0, 0, 0, 0x01, 'z', uint8_t(p & 0xFF), uint8_t((p >> 4) & 0xF0)};
        EXPECT_EQ(run_lzss(b, &out), 4);
        EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.begin() + 4), "zzzz");
    }
}

TEST(lzss, refusals_and_bounds) {
    std::vector<uint8_t> data = sample(10000, 1);
    const std::vector<uint8_t> good = lzss_pack(data.data(), data.size());
    guarded small(data.size() - 1);
    std::string text = capture_debug([&] { EXPECT_EQ(run_lzss(good, &small), -1); });
    EXPECT_EQ(text, "LZSS ERROR: OUTPUT FULL \n");
    EXPECT_TRUE(small.guard_intact());
    // A length beyond the block: refused, not read past.
    for (size_t size = 0; size < good.size(); size += 7) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(size));
        // The buffer has room for the whole output, so a refusal can't be blamed on the capacity.
        // Cuts below 4 bytes don't even hold the full length field.
        guarded out(data.size());
        capture_debug([&] { EXPECT_EQ(run_lzss(cut, &out), -1) << size; });
    }
    // Any bytes at all, with a length that fits, unpack within the capacity.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> b(4 + rng() % 300);
        for (uint8_t &byte : b)
            byte = uint8_t(rng());
        // The length matches the bytes after the 4-byte field, so the block passes the length
        // check and its random contents are really unpacked.
        uint32_t length = uint32_t(b.size() - 4);
        memcpy(b.data(), &length, 4);
        // Up to 299 stream bytes can expand to more than 2000, while the capacity is 0 to 599, so
        // both full buffers and complete outputs can occur. The upper bound on the result also
        // lets -1 through.
        guarded out(rng() % 600);
        int32_t result = 0;
        capture_debug([&] { result = run_lzss(b, &out); });
        EXPECT_LE(result, out.cap());
        ASSERT_TRUE(out.guard_intact());
    }
}

} // namespace
