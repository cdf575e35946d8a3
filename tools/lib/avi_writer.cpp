// Uncompressed movie files: headers, the interleaved 'movi' chunks and the index.
#include "avi_writer.h"

#include <algorithm>
#include <cmath>

#include "bytes/bytes.h"
#include "sound/sound.h"
#include "tool_file.h"

namespace {

// Opens a chunk (or, with a list type, a list); returns where its size goes.
size_t open_chunk(byte_writer &w, const char id[4], const char *list_type = nullptr) {
    w.id(id);
    // The size field's position is kept rather than its value. Whatever follows it, including a
    // list type, is counted when close_chunk fills the field in.
    size_t at = w.pos;
    w.u32(0);
    if (list_type) w.id(list_type);
    return at;
}

// Patches the size that open_chunk left at zero. Chunks nest, so an inner one must be closed
// before its parent, or the parent's size would miss bytes.
void close_chunk(byte_writer &w, size_t at) {
    // The 4 takes off the size field itself: with at = 4 and five payload bytes, pos is 13 and the
    // size is 13 - 4 - 4 = 5. It is computed before the pad byte, because RIFF sizes leave padding
    // out while the next chunk must start on an even position.
    w.u32_at(at, uint32_t(w.pos - at - 4));
    if (w.pos & 1) w.u8(0);
}

// Rate divided by scale gives the units per second, and length counts those units. Video passes 1
// and the frame rate, so its unit is one frame.
void put_stream_header(byte_writer &w, const char type[4], const char handler[4], uint32_t scale,
                       uint32_t rate, uint32_t length, uint32_t buffer, uint32_t sample_size,
                       int32_t width, int32_t height) {
    size_t at = open_chunk(w, "strh");
    w.id(type);
    w.id(handler);
    w.u32(0); // flags
    w.u32(0); // priority, language
    w.u32(0); // initial frames
    w.u32(scale);
    w.u32(rate);
    w.u32(0); // start
    w.u32(length);
    w.u32(buffer);
    w.u32(0xFFFFFFFFu); // quality
    w.u32(sample_size);
    w.u16(0);
    w.u16(0);
    w.u16(uint16_t(width));
    w.u16(uint16_t(height));
    close_chunk(w, at);
}

// One record of the index, collected while the 'movi' chunks are written. The size is the payload
// alone, without the eight header bytes or a pad byte.
struct index_entry {
    char id[4];
    uint32_t offset, size;
};

} // namespace

// Checks the movie first, then writes the headers, the chunks and the index in one pass. Sizes are
// patched as each chunk closes.
std::vector<uint8_t> avi_build(const avi_movie &m) {
    std::vector<uint8_t> out;
    // An empty result is the failure signal that avi_write_file tests. The 4096 limit keeps a
    // frame within 50331648 bytes, well inside 32 bits, and the fps test guards the divisions
    // below.
    if (m.frames.empty() || m.width < 1 || m.height < 1 || m.width > 4096 || m.height > 4096 ||
        m.fps < 1)
        return out;
    const size_t pixels = size_t(m.width) * size_t(m.height);
    for (const std::vector<uint32_t> &f : m.frames)
        if (f.size() != pixels) return out;
    const int sound = !m.samples.empty() && m.channels > 0;
    // Rows of a bitmap are padded to four bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
    // ~3 = 16.
    const uint32_t row_bytes = (uint32_t(m.width) * 3 + 3) & ~3u;
    const uint32_t frame_bytes = row_bytes * uint32_t(m.height);
    const uint32_t block = 2u * m.channels;
    // Counts samples per channel. A trailing group with too few samples for all channels is
    // dropped: five samples in stereo give two.
    const uint32_t sound_frames = sound ? uint32_t(m.samples.size() / m.channels) : 0;
    // Rounded up so that the sound does not fall behind the pictures: 22050 at 24 frames a second
    // gives 919 rather than 918.75. The last sound chunk may be shorter.
    const uint32_t per_video_frame = (m.rate + m.fps - 1) / m.fps;
    const uint32_t frames = uint32_t(m.frames.size());

    byte_writer w(&out);
    size_t riff = open_chunk(w, "RIFF", "AVI ");
    size_t hdrl = open_chunk(w, "LIST", "hdrl");
    size_t avih = open_chunk(w, "avih");
    // Microseconds per frame, rounded down: 66666 at 15 frames a second.
    w.u32(1000000u / m.fps);
    w.u32(frame_bytes * m.fps + (sound ? m.rate * block : 0));
    w.u32(0);
    w.u32(0x10); // has an index
    w.u32(frames);
    w.u32(0);
    w.u32(sound ? 2 : 1);
    w.u32(frame_bytes);
    w.u32(uint32_t(m.width));
    w.u32(uint32_t(m.height));
    // Four reserved fields that bring the main header to its 56 bytes.
    w.skip(16);
    close_chunk(w, avih);

    size_t strl = open_chunk(w, "LIST", "strl");
    put_stream_header(w, "vids", "DIB ", 1, m.fps, frames, frame_bytes, 0, m.width, m.height);
    size_t strf = open_chunk(w, "strf");
    // The bitmap header's own size: the fields from here to the skip add up to 40 bytes.
    w.u32(40);
    w.u32(uint32_t(m.width));
    w.u32(uint32_t(m.height)); // positive: bottom row first
    w.u16(1);
    w.u16(24);
    w.u32(0); // uncompressed RGB
    w.u32(frame_bytes);
    w.skip(16);
    close_chunk(w, strf);
    close_chunk(w, strl);

    if (sound) {
        strl = open_chunk(w, "LIST", "strl");
        // For PCM the unit is one sample for all channels. In stereo at 22050, block is 4 and
        // 88200 / 4 gives 22050 units a second.
        put_stream_header(w, "auds", "\0\0\0\0", block, m.rate * block, sound_frames,
                          per_video_frame * block, block, 0, 0);
        strf = open_chunk(w, "strf");
        const host_wave_format format = {HOST_WAVE_FORMAT_PCM, m.channels, m.rate, m.rate * block,
                                         uint16_t(block),      16,         0};
        wave_format_fields(w, format, false);
        close_chunk(w, strf);
        close_chunk(w, strl);
    }
    close_chunk(w, hdrl);

    std::vector<index_entry> index;
    size_t movi = open_chunk(w, "LIST", "movi");
    const size_t movi_base = movi + 4; // offsets count from the list type
    uint32_t sound_done = 0;
    for (uint32_t n = 0; n < frames; n++) {
        // A frame's sound goes before its picture. Once the samples run out, the remaining frames
        // have a picture chunk only.
        if (sound && sound_done < sound_frames) {
            uint32_t count = std::min(per_video_frame, sound_frames - sound_done);
            // Recorded before the chunk is opened, while pos still stands at its id. The first
            // chunk follows the four-byte list type, so its offset is 4.
            index.push_back({{'0', '1', 'w', 'b'}, uint32_t(w.pos - movi_base), count * block});
            size_t at = open_chunk(w, "01wb");
            for (uint32_t i = 0; i < count * m.channels; i++)
                w.i16(m.samples[size_t(sound_done) * m.channels + i]);
            close_chunk(w, at);
            sound_done += count;
        }
        index.push_back({{'0', '0', 'd', 'b'}, uint32_t(w.pos - movi_base), frame_bytes});
        size_t at = open_chunk(w, "00db");
        const std::vector<uint32_t> &f = m.frames[n];
        for (int32_t y = m.height - 1; y >= 0; y--) {
            for (int32_t x = 0; x < m.width; x++) {
                uint32_t c = f[size_t(y) * size_t(m.width) + size_t(x)];
                w.u8(uint8_t(c));       // blue
                w.u8(uint8_t(c >> 8));  // green
                w.u8(uint8_t(c >> 16)); // red
            }
            // Fills the row up to row_bytes, one byte for a width of 5.
            w.skip(row_bytes - uint32_t(m.width) * 3);
        }
        close_chunk(w, at);
    }
    close_chunk(w, movi);

    size_t idx1 = open_chunk(w, "idx1");
    for (const index_entry &e : index) {
        w.id(e.id);
        w.u32(0x10); // key frame
        w.u32(e.offset);
        w.u32(e.size);
    }
    close_chunk(w, idx1);
    close_chunk(w, riff);
    return out;
}

int avi_write_file(const char *host_path, const avi_movie &movie) {
    std::vector<uint8_t> data = avi_build(movie);
    if (data.empty()) return 0;
    return tool_write_file(host_path, data.data(), data.size());
}

avi_movie avi_colour_movie(int32_t width, int32_t height, int32_t frames, uint32_t fps, int sound) {
    static const uint32_t COLOURS[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    avi_movie m;
    m.width = width;
    m.height = height;
    m.fps = fps;
    // Returns a movie without frames, which avi_build turns into an empty result.
    if (width < 1 || height < 1 || frames < 1) return m;
    for (int32_t n = 0; n < frames; n++)
        m.frames.emplace_back(size_t(width) * size_t(height), COLOURS[n % 6]);
    if (sound && fps > 0) {
        // Multiplied in 64 bits, since the rate times a long frame count can pass 32 bits. 30
        // frames at 15 a second give 44100 samples per channel.
        uint32_t count = uint32_t((uint64_t(m.rate) * uint32_t(frames)) / fps);
        m.samples.resize(size_t(count) * m.channels);
        for (uint32_t i = 0; i < count; i++) {
            // A 440 Hz sine whose peak of 2000 is far below the 16-bit limit of 32767. The same
            // value goes to each channel.
            int16_t v = int16_t(2000.0 * std::sin(6.283185307179586 * 440.0 * i / m.rate));
            for (uint16_t c = 0; c < m.channels; c++)
                m.samples[size_t(i) * m.channels + c] = v;
        }
    }
    return m;
}

int avi_write_sample_movie(const std::string &host_path, int32_t frames) {
    return avi_write_file(host_path.c_str(), avi_colour_movie(160, 120, frames, 15, 1));
}

int avi_write_sample_movies(const std::string &folder, std::string *error) {
    struct sample {
        const char *name;
        int32_t frames;
    };
    const sample movies[] = {
        {"demo.avi", 15}, {"fmc00.avi", 30}, {"fmc01.avi", 9}, {"fm1_00.avi", 20}};
    // Stops at the first file that fails; those written before it stay in the folder.
    for (const sample &m : movies) {
        std::string path = folder + "/" + m.name;
        if (!avi_write_sample_movie(path, m.frames)) {
            if (error) *error = path + ": cannot write";
            return 0;
        }
    }
    return 1;
}
