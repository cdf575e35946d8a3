// Animation writers: binary files and animation text.
#include "anim_writer.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "polygon/anm.h"

// Converts animations between memory and their file forms. The binary writer and reader pass the
// same header record through io_fields and then handle frames as six root floats followed by three
// per bone, so a change to the layout has to be made in both. anim_dump_binary prints what the
// reader returns, one line per root and bone. The text writer stands apart, with its own
// structures and values already held as strings.
std::vector<uint8_t> anim_write_binary(const anim_writer_binary &a) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    anim_file_header h = {a.version, a.frame_count, a.bone_count, {}, 0};
    memcpy(h.rotation_order, a.order, 4);
    io_fields(w, h);
    // A negative bone count gives no bone values here, though the header still carries it as is.
    size_t per_frame = a.bone_count > 0 ? size_t(a.bone_count) * 3 : 0;
    for (const anim_writer_frame &f : a.frames) {
        for (float v : f.root)
            w.f32(v);
        for (size_t i = 0; i < per_frame; i++)
            w.f32(i < f.bones.size() ? f.bones[i] : 0.0f);
    }
    return out;
}

int anim_read_binary(const uint8_t *data, size_t size, anim_writer_binary *out) {
    if (size < 36) return 0;
    byte_reader r(data, size);
    anim_file_header h{};
    io_fields(r, h);
    anim_writer_binary a;
    a.version = h.version;
    a.frame_count = h.frame_count;
    a.bone_count = h.bone_count;
    memcpy(a.order, h.rotation_order, 4);
    if (a.frame_count < 0 || a.bone_count < 0) return 0;
    // Divided, not multiplied: the product of two file counts can pass 64 bits.
    uint64_t frame = 24 + uint64_t(a.bone_count) * 12;
    // With 2 bones a frame takes 48 bytes; if 143 bytes are left for 3 frames, 143 / 3 is 47 and
    // the file is refused. Checking before the loop also keeps a false count from growing the
    // vectors. Bytes beyond the last frame are accepted.
    if (a.frame_count > 0 && frame > r.left() / uint64_t(a.frame_count)) return 0;
    for (int32_t f = 0; f < a.frame_count; f++) {
        anim_writer_frame fr;
        for (float &v : fr.root)
            v = r.f32();
        for (int32_t i = 0; i < a.bone_count * 3; i++)
            fr.bones.push_back(r.f32());
        a.frames.push_back(fr);
    }
    // `out` is assigned only after every read succeeded, so a failure leaves the caller's value
    // alone.
    if (!r.ok()) return 0;
    *out = a;
    return 1;
}

std::string anim_dump_binary(const anim_writer_binary &a) {
    char line[160];
    snprintf(line, sizeof line, "version %d frames %d bones %d order %d %d %d\n", a.version,
             a.frame_count, a.bone_count, a.order[0], a.order[1], a.order[2]);
    std::string out = line;
    for (size_t f = 0; f < a.frames.size(); f++) {
        const float *r = a.frames[f].root;
        snprintf(line, sizeof line, "frame %zu root rot %g %g %g move %g %g %g\n", f, double(r[0]),
                 double(r[1]), double(r[2]), double(r[3]), double(r[4]), double(r[5]));
        out += line;
        const std::vector<float> &b = a.frames[f].bones;
        // Stops before an incomplete group of three, so leftover values are not printed.
        for (size_t i = 0; i + 2 < b.size(); i += 3) {
            snprintf(line, sizeof line, "  bone %zu rot %g %g %g\n", i / 3, double(b[i]),
                     double(b[i + 1]), double(b[i + 2]));
            out += line;
        }
    }
    return out;
}

static void write_channels(const std::vector<anim_writer_channel> &channels, std::string *out) {
    for (const anim_writer_channel &c : channels) {
        *out += c.key;
        for (const std::string &v : c.values)
            *out += " " + v;
        *out += "\n";
    }
}

std::string anim_write_text(const anim_writer_text &t) {
    // The number of header lines that follow: frames, channels and rotation order, plus the
    // resolution when given. A new header line must be counted here too.
    int entries = t.resolution.empty() ? 3 : 4;
    std::string out = ":HEADER_BLOCK " + std::to_string(entries) + "\n";
    out += ":FRAMES " + std::to_string(t.frames) + "\n";
    // Comes from the `bones` field, not from the length of bone_names; the caller keeps the two in
    // step.
    out += ":CHANNELS " + std::to_string(t.bones) + "\n";
    out += ":ROTATION_ORDER " + t.order + "\n";
    if (!t.resolution.empty()) out += ":ROTATE_RESOLUTION " + t.resolution + "\n";
    if (t.root) {
        out += "root_coordinate\n";
        write_channels(t.root_channels, &out);
    }
    // A bone with no entry in bone_channels still gets its name line, with no channels under it.
    for (size_t b = 0; b < t.bone_names.size(); b++) {
        out += t.bone_names[b] + "\n";
        if (b < t.bone_channels.size()) write_channels(t.bone_channels[b], &out);
    }
    return out;
}
