// Uncompressed movie files: headers, the interleaved 'movi' chunks and the index.
#include "avi_writer.h"

#include <algorithm>
#include <cmath>

#include "byte_writer.h"
#include "tool_file.h"

namespace {

void set32(std::vector<uint8_t> *out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        (*out)[at + i] = uint8_t(v >> (8 * i));
}

// Opens a chunk (or, with a list type, a list); returns where its size goes.
size_t open_chunk(std::vector<uint8_t> *out, const char id[4], const char *list_type = nullptr) {
    put_id(out, id);
    size_t at = out->size();
    put32(out, 0);
    if (list_type) put_id(out, list_type);
    return at;
}

void close_chunk(std::vector<uint8_t> *out, size_t at) {
    set32(out, at, uint32_t(out->size() - at - 4));
    if (out->size() & 1) out->push_back(0);
}

void put_stream_header(std::vector<uint8_t> *out, const char type[4], const char handler[4],
                       uint32_t scale, uint32_t rate, uint32_t length, uint32_t buffer,
                       uint32_t sample_size, int32_t width, int32_t height) {
    size_t at = open_chunk(out, "strh");
    put_id(out, type);
    put_id(out, handler);
    put32(out, 0); // flags
    put32(out, 0); // priority, language
    put32(out, 0); // initial frames
    put32(out, scale);
    put32(out, rate);
    put32(out, 0); // start
    put32(out, length);
    put32(out, buffer);
    put32(out, 0xFFFFFFFFu); // quality
    put32(out, sample_size);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(width));
    put16(out, uint32_t(height));
    close_chunk(out, at);
}

struct index_entry {
    char id[4];
    uint32_t offset, size;
};

} // namespace

std::vector<uint8_t> avi_build(const avi_movie &m) {
    std::vector<uint8_t> out;
    if (m.frames.empty() || m.width < 1 || m.height < 1 || m.width > 4096 || m.height > 4096 ||
        m.fps < 1)
        return out;
    const size_t pixels = size_t(m.width) * size_t(m.height);
    for (const std::vector<uint32_t> &f : m.frames)
        if (f.size() != pixels) return out;
    const int sound = !m.samples.empty() && m.channels > 0;
    const uint32_t row_bytes = (uint32_t(m.width) * 3 + 3) & ~3u;
    const uint32_t frame_bytes = row_bytes * uint32_t(m.height);
    const uint32_t block = 2u * m.channels;
    const uint32_t sound_frames = sound ? uint32_t(m.samples.size() / m.channels) : 0;
    const uint32_t per_video_frame = (m.rate + m.fps - 1) / m.fps;
    const uint32_t frames = uint32_t(m.frames.size());

    size_t riff = open_chunk(&out, "RIFF", "AVI ");
    size_t hdrl = open_chunk(&out, "LIST", "hdrl");
    size_t avih = open_chunk(&out, "avih");
    put32(&out, 1000000u / m.fps);
    put32(&out, frame_bytes * m.fps + (sound ? m.rate * block : 0));
    put32(&out, 0);
    put32(&out, 0x10); // has an index
    put32(&out, frames);
    put32(&out, 0);
    put32(&out, sound ? 2 : 1);
    put32(&out, frame_bytes);
    put32(&out, uint32_t(m.width));
    put32(&out, uint32_t(m.height));
    for (int i = 0; i < 4; i++)
        put32(&out, 0);
    close_chunk(&out, avih);

    size_t strl = open_chunk(&out, "LIST", "strl");
    put_stream_header(&out, "vids", "DIB ", 1, m.fps, frames, frame_bytes, 0, m.width, m.height);
    size_t strf = open_chunk(&out, "strf");
    put32(&out, 40);
    put32(&out, uint32_t(m.width));
    put32(&out, uint32_t(m.height)); // positive: bottom row first
    put16(&out, 1);
    put16(&out, 24);
    put32(&out, 0); // uncompressed RGB
    put32(&out, frame_bytes);
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, 0);
    close_chunk(&out, strf);
    close_chunk(&out, strl);

    if (sound) {
        strl = open_chunk(&out, "LIST", "strl");
        put_stream_header(&out, "auds", "\0\0\0\0", block, m.rate * block, sound_frames,
                          per_video_frame * block, block, 0, 0);
        strf = open_chunk(&out, "strf");
        put16(&out, 1); // PCM
        put16(&out, m.channels);
        put32(&out, m.rate);
        put32(&out, m.rate * block);
        put16(&out, block);
        put16(&out, 16);
        close_chunk(&out, strf);
        close_chunk(&out, strl);
    }
    close_chunk(&out, hdrl);

    std::vector<index_entry> index;
    size_t movi = open_chunk(&out, "LIST", "movi");
    const size_t movi_base = movi + 4; // offsets count from the list type
    uint32_t sound_done = 0;
    for (uint32_t n = 0; n < frames; n++) {
        if (sound && sound_done < sound_frames) {
            uint32_t count = std::min(per_video_frame, sound_frames - sound_done);
            index.push_back(
                {{'0', '1', 'w', 'b'}, uint32_t(out.size() - movi_base), count * block});
            size_t at = open_chunk(&out, "01wb");
            for (uint32_t i = 0; i < count * m.channels; i++)
                put16(&out, uint16_t(m.samples[size_t(sound_done) * m.channels + i]));
            close_chunk(&out, at);
            sound_done += count;
        }
        index.push_back({{'0', '0', 'd', 'b'}, uint32_t(out.size() - movi_base), frame_bytes});
        size_t at = open_chunk(&out, "00db");
        const std::vector<uint32_t> &f = m.frames[n];
        for (int32_t y = m.height - 1; y >= 0; y--) {
            for (int32_t x = 0; x < m.width; x++) {
                uint32_t c = f[size_t(y) * size_t(m.width) + size_t(x)];
                out.push_back(uint8_t(c));       // blue
                out.push_back(uint8_t(c >> 8));  // green
                out.push_back(uint8_t(c >> 16)); // red
            }
            for (uint32_t pad = uint32_t(m.width) * 3; pad < row_bytes; pad++)
                out.push_back(0);
        }
        close_chunk(&out, at);
    }
    close_chunk(&out, movi);

    size_t idx1 = open_chunk(&out, "idx1");
    for (const index_entry &e : index) {
        put_id(&out, e.id);
        put32(&out, 0x10); // key frame
        put32(&out, e.offset);
        put32(&out, e.size);
    }
    close_chunk(&out, idx1);
    close_chunk(&out, riff);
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
    if (width < 1 || height < 1 || frames < 1) return m;
    for (int32_t n = 0; n < frames; n++)
        m.frames.emplace_back(size_t(width) * size_t(height), COLOURS[n % 6]);
    if (sound && fps > 0) {
        uint32_t count = uint32_t((uint64_t(m.rate) * uint32_t(frames)) / fps);
        m.samples.resize(size_t(count) * m.channels);
        for (uint32_t i = 0; i < count; i++) {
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
    for (const sample &m : movies) {
        std::string path = folder + "/" + m.name;
        if (!avi_write_sample_movie(path, m.frames)) {
            if (error) *error = path + ": cannot write";
            return 0;
        }
    }
    return 1;
}
