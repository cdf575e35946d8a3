// hmdata amp: animation packs (N.A00) of packed battle animations, built from text and
// dumped as the same text with each animation's counts.
//
// Text: "anim shift S" starts an animation; each "frame TX TY TZ RX RY RZ ..." line is one
// frame (the translation, then x, y, z of the root and of every bone, in 4096ths of a
// turn); '#' starts a comment.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "amp_writer.h"
#include "battle/models/amp.h"
#include "bytes/bytes.h"
#include "tool_file.h"

// Encodes animation text into a pack file, and decodes a pack back into text that the packer
// accepts. Packing gathers the whole text into animations first, then encodes each into an entry,
// and writes the file only when all have succeeded. Dumping walks the pack entry by entry and
// decodes each stream frame by frame, printing as it goes, so a damaged entry ends the output
// after the ones before it.
static int run_amp(int argc, char **argv);

HMDATA_COMMAND(amp_command, "amp", "amp pack TEXT OUT.A00\namp dump FILE.A00\n", run_amp);

namespace {

int fail(const std::string &text) {
    fprintf(stderr, "hmdata amp: %s\n", text.c_str());
    return 1;
}

int amp_pack(const char *text_path, const char *out_path) {
    std::vector<uint8_t> text;
    if (!tool_read_file(text_path, &text)) return fail(std::string(text_path) + ": cannot read");
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<amp_writer_anim> anims;
    std::string line;
    // The number is advanced in the loop header, so lines skipped with continue still count and
    // messages point at the right line.
    for (int number = 1; std::getline(in, line); number++) {
        // Without a '#' find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        const std::string where = std::string(text_path) + ":" + std::to_string(number) + ": ";
        if (word == "anim") {
            amp_writer_anim a;
            if (!(words >> word) || word != "shift" || !(words >> a.shift))
                return fail(where + "expected \"anim shift S\"");
            // From here on "frame" lines belong to this animation, until the next "anim" line; the
            // order in the text is the order in the pack.
            anims.push_back(a);
        } else if (word == "frame") {
            if (anims.empty()) return fail(where + "a frame before its \"anim\" line");
            std::vector<long> v;
            long x;
            // Reading stops at the first word that is no number. Only the end of the line sets
            // eof, so the test below tells a finished line from one with a stray word in it.
            while (words >> x)
                v.push_back(x);
            // Six values are the least: a translation and the root's rotation. Nine add one bone,
            // giving two rotations; eight are refused as not divisible by three.
            if (!words.eof() || v.size() < 6 || v.size() % 3)
                return fail(where + "a frame is three translations and three values a rotation");
            amp_writer_frame f;
            for (int c = 0; c < 3; c++)
                f.translation[c] = int16_t(v[size_t(c)]);
            for (size_t i = 3; i < v.size(); i += 3)
                f.rotations.push_back({int16_t(v[i]), int16_t(v[i + 1]), int16_t(v[i + 2])});
            anims.back().frames.push_back(f);
        } else {
            return fail(where + "unknown word " + word);
        }
    }
    std::vector<amp_pack_entry> entries(anims.size());
    for (size_t i = 0; i < anims.size(); i++) {
        std::string error;
        if (!amp_pack_entry_of(anims[i], &entries[i], &error))
            return fail("animation " + std::to_string(i) + ": " + error);
    }
    const std::vector<uint8_t> pack = amp_pack_bytes(entries);
    if (!tool_write_file(out_path, pack.data(), pack.size()))
        return fail(std::string(out_path) + ": cannot write");
    return 0;
}

int amp_dump(const char *path) {
    std::vector<uint8_t> data;
    if (!tool_read_file(path, &data)) return fail(std::string(path) + ": cannot read");
    byte_reader r(data.data(), data.size());
    const uint32_t count = r.u32();
    if (!r.ok()) return fail(std::string(path) + ": not an animation pack");
    printf("# %u animations\n", count);
    for (uint32_t i = 0; i < count; i++) {
        const int32_t rotations = r.i32(), frames = r.i32();
        const uint32_t bytes = r.u32();
        // The length is checked against the bytes left before the stream is used, so a false
        // length cannot lead the decoder past the buffer.
        if (!r.ok() || bytes > r.left())
            return fail(std::string(path) + ": animation " + std::to_string(i) + " is cut short");
        // Taken before skip moves the position on. It points into data, which therefore has to
        // outlive the decoding.
        const uint8_t *stream = r.data + r.pos;
        r.skip(bytes);
        amp_state s;
        if (!amp_state_init(rotations, bytes, stream, &s))
            return fail("animation " + std::to_string(i) + ": its head is damaged");
        const int32_t held = amp_count_frames(rotations, bytes, stream);
        // The header's frame count and the count found in the stream are shown side by side, so a
        // difference between them is visible. The '#' makes the packer pass over this line.
        printf("# animation %u: %d rotation entries, %d frames (%d in its data), %u bytes\n", i,
               rotations, frames, held, bytes);
        printf("anim shift %d\n", s.shift);
        // The decoder returns zero along with the last frame, so that frame still has to be
        // printed before the loop ends. A failure is tested first, because the frame is then not
        // to be shown.
        for (int more = 1; more;) {
            more = amp_decode_frame(&s);
            if (s.failed) return fail("animation " + std::to_string(i) + ": its stream is damaged");
            printf("frame %d %d %d", s.frame.translation[0], s.frame.translation[1],
                   s.frame.translation[2]);
            for (int32_t j = 0; j < rotations; j++)
                printf("  %d %d %d", s.frame.rotation[j][0], s.frame.rotation[j][1],
                       s.frame.rotation[j][2]);
            printf("\n");
        }
    }
    return 0;
}

} // namespace

static int run_amp(int argc, char **argv) {
    // The counts include argv[0] and the action word: "pack TEXT OUT" arrives as 4.
    if (argc == 4 && !strcmp(argv[1], "pack")) return amp_pack(argv[2], argv[3]);
    if (argc == 3 && !strcmp(argv[1], "dump")) return amp_dump(argv[2]);
    return hmdata_usage(&amp_command, nullptr);
}
