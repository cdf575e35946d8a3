// Every span member against its pixel-by-pixel form on random triangle parts: lines
// longer and shorter than a chunk, empty and reversed lines, steep and shallow colour
// steps, one texel per pixel, two pixels per texel and any other texel step, wrapping
// rows and columns, depth values on both sides of the stored ones, colour keys, channel
// tables as display formats build them and of random contents, and blend tables of random
// contents. The frame, the depth buffer and the TRIANGLE must come out byte for byte the
// same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/pixfmt.h"
#include "graphics/sw/sw_span.h"
#include "span_reference.h"

namespace {

const int W = 200, H = 12, PITCH = 2 * W + 24;

struct member {
    std::string name;
    sw_span_proc fast, reference;
    bool textured, palettised;
};

std::vector<member> members() {
    namespace ref = span_reference;
    std::vector<member> all;
    auto add = [&](const char *table, int count, const sw_span_proc *fast,
                   const sw_span_proc *reference, bool textured, int direct_bit) {
        for (int i = 0; i < count; i++)
            if (fast[i] != sw_span_empty)
                all.push_back({std::string(table) + "[" + std::to_string(i) + "]", fast[i],
                               reference[i], textured, !textured || !(i & direct_bit)});
    };
    add("opaque", 4, sw_span_opaque, ref::opaque, false, 0);
    add("opaque_no_z", 4, sw_span_opaque_no_z, ref::opaque_no_z, false, 0);
    add("average", 4, sw_span_average, ref::average, false, 0);
    add("average_no_z", 4, sw_span_average_no_z, ref::average_no_z, false, 0);
    add("additive", 4, sw_span_additive, ref::additive, false, 0);
    add("additive_no_z", 4, sw_span_additive_no_z, ref::additive_no_z, false, 0);
    add("tex_opaque", 16, sw_span_tex_opaque, ref::tex_opaque, true, 2);
    add("tex_average", 8, sw_span_tex_average, ref::tex_average, true, 2);
    add("tex_additive", 8, sw_span_tex_additive, ref::tex_additive, true, 2);
    return all;
}

class SpanExact : public ::testing::Test {
  protected:
    std::mt19937_64 random{58};
    std::vector<uint32_t> half = std::vector<uint32_t>(65536),
                          saturation = std::vector<uint32_t>(65536);
    std::vector<int32_t> red = std::vector<int32_t>(256), green = std::vector<int32_t>(256),
                         blue = std::vector<int32_t>(256);
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    std::vector<uint8_t> texels;
    std::vector<int32_t> dx_table = std::vector<int32_t>(W + 1);

    uint64_t bits() { return random(); }
    int below(int n) { return int(random() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

    void SetUp() override {
        for (auto *table : {&half, &saturation})
            for (uint32_t &e : *table)
                e = uint32_t(bits());
        for (uint32_t &e : palette)
            e = uint32_t(bits());
    }
    // Channel tables as display formats build them (565, 555 with alpha, 32-bit, whose
    // colours are cut to 16 bits), or of random contents.
    void channel_tables(int kind) {
        std::vector<int32_t> tables[3];
        for (auto &table : tables)
            table.resize(PIXFMT_TABLE_ENTRIES);
        pixel_format format{};
        if (kind == 0) pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &format);
        if (kind == 1) pixfmt_set(16, 0x7C00, 0x03E0, 0x001F, 0x8000, &format);
        if (kind == 2) pixfmt_set(32, 0xFF0000, 0xFF00, 0xFF, 0, &format);
        pixfmt_build_channel_tables(tables[0].data(), tables[1].data(), tables[2].data(), &format);
        for (int c = 0; c < 3; c++) {
            std::vector<int32_t> &table = c == 0 ? red : c == 1 ? green : blue;
            for (size_t i = 0; i < 256; i++)
                table[i] = kind == 3 ? int32_t(bits() & 0xFFFF) : tables[c][i + 2];
        }
    }

    // A fixed-point step of one of the kinds the set-up makes, from flat to every pixel.
    uint64_t step() {
        switch (below(7)) {
        case 0:
            return 0;
        case 1:
            return bits() >> 44; // well under one per hundred pixels
        case 2:
            return 0 - (bits() >> 38);
        case 3:
            return bits() >> 34;
        case 4:
            return 0 - (bits() >> 30);
        case 5:
            return (bits() >> 28) - (uint64_t(1) << 35);
        default:
            return bits();
        }
    }
    uint64_t texel_step() {
        if (chance(30)) return uint64_t(1) << 32;
        if (chance(20)) return uint64_t(1) << 31;
        if (chance(20)) return (uint64_t(1) << 32) - (bits() >> 54);
        return step();
    }
    FP_32 fp(uint64_t v) { return fp32_from_bits(v); }
    FP_32 whole(int32_t i, bool fraction = true) { return {fraction ? uint32_t(bits()) : 0u, i}; }

    // A random part of a triangle with its texture, over a frame and depth buffer.
    TRIANGLE part(const member &m, uint8_t *frame, uint8_t *depth) {
        TRIANGLE t{};
        t.pitch = PITCH;
        t.z_pitch = PITCH;
        t.screen_start = frame;
        t.z_start = depth;
        t.pixel_total = below(1000);
        t.y_start = below(H);
        t.height = chance(5) ? -below(2) : 1 + below(H - t.y_start);
        // Edges stay inside the frame on every line: at most 8 pixels of slope per line.
        const int32_t lines = t.height > 0 ? t.height : 1;
        const int32_t margin = 8 * lines + 1;
        const int32_t lx = margin + below(W / 2 - margin), rx = lx + below(W - margin - lx);
        t.left_x = whole(lx);
        t.right_x = chance(10) ? whole(lx - below(3)) : whole(rx);
        const int64_t one = int64_t(1) << 32;
        t.left_x_inc = fp(uint64_t(int64_t(bits() % uint64_t(16 * one)) - 8 * one));
        t.right_x_inc = fp(uint64_t(int64_t(bits() % uint64_t(16 * one)) - 8 * one));
        t.color = uint32_t(bits());
        t.left_z = t.z = whole(int32_t(bits() & 0xFFFF));
        t.left_z_inc = fp(step());
        t.dz_dx = fp(step());
        auto channel = [&](FP_32 &now, FP_32 &left, FP_32 &left_inc, FP_32 &dx) {
            left = now = whole(-40 + below(340));
            left_inc = fp(step());
            dx = fp(step());
        };
        channel(t.r, t.left_r, t.left_r_inc, t.dr_dx);
        channel(t.g, t.left_g, t.left_g_inc, t.dg_dx);
        channel(t.b, t.left_b, t.left_b_inc, t.db_dx);
        t.red_table = red.data();
        t.green_table = green.data();
        t.blue_table = blue.data();
        t.half_color_table = half.data();
        t.saturation_table = saturation.data();
        if (m.textured) {
            t.texture_bit_width = below(9);
            const uint32_t w = 1u << t.texture_bit_width, h = 1u << below(7);
            t.texture_width_mask = w - 1;
            t.texture_height_mask = h - 1;
            texels.resize(size_t(w * h * (m.palettised ? 1 : 2)));
            // Runs of keyed and of other texels, as glyphs and sprites have them.
            for (size_t i = 0; i < texels.size();) {
                const bool keyed = chance(40);
                for (int run = 1 + below(20); run > 0 && i < texels.size(); run--, i++)
                    texels[i] = keyed || chance(5) ? 0 : uint8_t(bits());
            }
            if (!m.palettised) // a direct texel is keyed only when both of its bytes are 0
                for (size_t i = 0; i + 1 < texels.size(); i += 2)
                    if (texels[i] == 0) texels[i + 1] = 0;
            t.texture_address = texels.data();
            t.palette_address = palette.data();
            // Texel coordinates often start on a texel's edge or its middle.
            auto fraction = [&] {
                return chance(30) ? 0u : chance(30) ? 0x80000000u : uint32_t(bits());
            };
            t.left_u = t.u = {fraction(), int32_t(bits())};
            t.left_v = t.v = {fraction(), int32_t(bits())};
            t.left_u_inc = fp(step());
            t.left_v_inc = fp(chance(30) ? 0 : step());
            t.du_dx = fp(texel_step());
            t.dv_dx = fp(chance(50) ? 0 : texel_step());
            const int32_t texel_count = int32_t(w * h);
            for (int32_t &e : dx_table)
                e = chance(80) ? below(2 * texel_count) : -below(texel_count + 1);
            t.dx_table_start = dx_table.data();
            t.dx_table = dx_table.data() + below(4);
        }
        return t;
    }
};

TEST_F(SpanExact, EveryMemberLeavesWhatItsPixelByPixelFormLeaves) {
    const size_t bytes = size_t(PITCH) * H;
    std::vector<uint8_t> frame(bytes), depth(bytes);
    for (const member &m : members()) {
        SCOPED_TRACE(m.name);
        int changed = 0;
        for (int round = 0; round < 400; round++) {
            for (size_t i = 0; i < bytes; i++) {
                frame[i] = uint8_t(bits());
                depth[i] = uint8_t(bits());
            }
            channel_tables(round % 4);
            TRIANGLE t = part(m, frame.data(), depth.data());
            // Some stored depths equal the first line's own.
            for (int k = 0; k < 16; k++) {
                const uint16_t z = uint16_t(t.z.integer);
                memcpy(depth.data() + t.y_start * PITCH + 2 * below(W), &z, 2);
            }
            const std::vector<uint8_t> before = frame;
            std::vector<uint8_t> frame_ref = frame, depth_ref = depth;
            TRIANGLE t_ref = t;
            t_ref.screen_start = frame_ref.data();
            t_ref.z_start = depth_ref.data();
            m.reference(&t_ref);
            m.fast(&t);
            ASSERT_EQ(frame, frame_ref) << "round " << round;
            ASSERT_EQ(depth, depth_ref) << "round " << round;
            // Rebase the pointers the routines leave, then the whole record must agree.
            auto rebase = [&](uint8_t *&p, const uint8_t *from, const uint8_t *to) {
                if (p) p = const_cast<uint8_t *>(to) + (p - from);
            };
            rebase(t_ref.screen_start, frame_ref.data(), frame.data());
            rebase(t_ref.line_address, frame_ref.data(), frame.data());
            rebase(t_ref.z_start, depth_ref.data(), depth.data());
            rebase(t_ref.z_line_start, depth_ref.data(), depth.data());
            ASSERT_EQ(memcmp(&t, &t_ref, sizeof t), 0) << "round " << round;
            changed += frame != before;
        }
        // Most parts draw something, or the comparison says little.
        EXPECT_GT(changed, 200);
    }
}

} // namespace
