// Sound data writers and the MS-ADPCM encoder.
#include "audio_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bytes/bytes.h"
#include "sound/sound.h"
#include "tool_file.h"

namespace {

// Builds sound files from samples in memory: an effect directory with its data file, and RIFF
// music files. Formats are kept as raw header bytes made by the wave_format functions, and
// format_record reads them back when a field is needed. The ADPCM encoder tries each predictor on
// every block and keeps the best, and its block size must match the one in the format header,
// since both derive the samples per block from it. audio_write_sample runs all of these paths to
// produce a small set of files.
const int32_t COEF[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                            {240, 0}, {460, -208}, {392, -232}};
// Step multipliers in 256ths, indexed by the nibble as stored, so entries 8 to 15 stand for -8 to
// -1. Small codes shrink the step (230 / 256) and large ones widen it.
const int32_t ADAPT[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                           768, 614, 512, 409, 307, 230, 230, 230};

// The first 18 bytes of a format made by the functions below (zeros past its end).
host_wave_format format_record(const std::vector<uint8_t> &bytes) {
    std::vector<uint8_t> f = bytes;
    // Short formats are padded so that the reader below always has 18 bytes; longer ones are read
    // only that far.
    f.resize(std::max<size_t>(f.size(), 18), 0);
    host_wave_format format{};
    byte_reader r(f.data(), 18);
    io_fields(r, format);
    return format;
}

struct channel_state {
    int32_t coef1, coef2, delta, sample1, sample2;
};

// Encodes one channel's samples of a block after the two header samples; returns the
// squared error and the nibbles.
int64_t encode_channel(const int16_t *s, uint32_t count, int predictor, int32_t delta,
                       std::vector<uint8_t> *nibbles) {
    // sample1 is the newer of the two past samples, hence s[1] before s[0].
    channel_state c = {COEF[predictor][0], COEF[predictor][1], delta, s[1], s[0]};
    int64_t error = 0;
    nibbles->clear();
    for (uint32_t i = 2; i < count; i++) {
        // The coefficients are in 256ths, so {512, -256} continues a straight line: twice the last
        // sample minus the one before.
        int32_t predicted = (c.sample1 * c.coef1 + c.sample2 * c.coef2) >> 8;
        int32_t diff = s[i] - predicted;
        // With a prediction of 100, a sample of 150 and a step of 16, 50 / 16 rounds to 3 and the
        // decoded value is 148.
        int32_t q = int32_t(std::lround(double(diff) / c.delta));
        q = std::clamp(q, -8, 7);
        int32_t value = std::clamp(predicted + q * c.delta, -32768, 32767);
        int nibble = q & 15;
        error += int64_t(s[i] - value) * (s[i] - value);
        // The history takes the decoded value, not the source sample, because a decoder has
        // nothing else to predict from; otherwise the two would drift apart.
        c.sample2 = c.sample1;
        c.sample1 = value;
        // The floor of 16 keeps the step from shrinking to nothing: 16 * 230 >> 8 would be 14.
        c.delta = std::max((ADAPT[nibble] * c.delta) >> 8, 16);
        nibbles->push_back(uint8_t(nibble));
    }
    return error;
}

} // namespace

std::vector<uint8_t> wave_format_pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> f;
    byte_writer w(&f);
    uint16_t align = uint16_t(channels * bits / 8);
    const host_wave_format format = {
        HOST_WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
    io_fields(w, format);
    return f;
}

uint32_t adpcm_samples_per_block(uint16_t channels, uint16_t block_align) {
    // Each channel spends 7 bytes on its block header, which holds two samples itself; every other
    // byte holds two nibbles. Mono blocks of 512 bytes give 505 * 2 + 2 = 1012, as do stereo
    // blocks of 1024. The subtraction is unsigned, so block_align must not be below 7 * channels,
    // and channels must not be 0.
    return (block_align - 7u * channels) * 2 / channels + 2;
}

std::vector<uint8_t> wave_format_adpcm(uint16_t channels, uint32_t rate, uint16_t block_align) {
    std::vector<uint8_t> f;
    byte_writer w(&f);
    // Average bytes per second follow from this: 22050 * 512 / 1012 gives 11155. The product is
    // taken in 64 bits so that it cannot overflow.
    uint32_t spb = adpcm_samples_per_block(channels, block_align);
    const host_wave_format format = {HOST_WAVE_FORMAT_ADPCM,
                                     channels,
                                     rate,
                                     uint32_t(uint64_t(rate) * block_align / spb),
                                     block_align,
                                     4,
                                     32};
    io_fields(w, format);
    // The 32 extra bytes announced above: two 16-bit counts, then seven pairs of 16-bit
    // coefficients in the order that the predictor numbers index.
    w.u16(uint16_t(spb));
    w.u16(7);
    for (const auto &c : COEF) {
        w.i16(int16_t(c[0]));
        w.i16(int16_t(c[1]));
    }
    return f;
}

std::vector<uint8_t> adpcm_encode(const int16_t *samples, size_t frames, uint16_t channels,
                                  uint16_t block_align) {
    std::vector<uint8_t> out;
    // The starting step below reads lane[2], so a block must hold at least three samples. The
    // per-channel arrays have two places, which limits channels to 1 or 2.
    uint32_t spb = adpcm_samples_per_block(channels, block_align);
    std::vector<int16_t> lane(spb);
    std::vector<uint8_t> best, trial;
    for (size_t start = 0; start < frames; start += spb) {
        std::vector<std::vector<uint8_t>> nib(channels);
        uint8_t predictor[2] = {};
        int32_t delta[2] = {};
        int16_t first[2] = {}, second[2] = {};
        for (uint16_t ch = 0; ch < channels; ch++) {
            for (uint32_t i = 0; i < spb; i++) {
                size_t f = start + i;
                // Past the end of the input the block is filled with silence, so the decoded
                // length is a multiple of spb.
                lane[i] = f < frames ? samples[f * channels + ch] : 0;
            }
            int64_t best_error = -1;
            for (int p = 0; p < 7; p++) {
                // Start from the first step the predictor leaves.
                int32_t d0 =
                    std::abs(lane[2] - ((lane[1] * COEF[p][0] + lane[0] * COEF[p][1]) >> 8));
                // A quarter of the first miss puts the first code near 4, inside the range of -8
                // to 7: a miss of 400 gives a step of 100. The upper limit is what the header's
                // signed 16-bit field can hold.
                int32_t d = std::clamp(d0 / 4, 16, 32767);
                int64_t e = encode_channel(lane.data(), spb, p, d, &trial);
                // -1 marks that nothing has been tried yet, since a squared error is never
                // negative. On a tie the lower predictor stays, so a silent block uses predictor
                // 0.
                if (best_error < 0 || e < best_error) {
                    best_error = e;
                    best = trial;
                    predictor[ch] = uint8_t(p);
                    delta[ch] = d;
                }
            }
            nib[ch] = best;
            first[ch] = lane[0];
            second[ch] = lane[1];
        }
        size_t block_start = out.size();
        byte_writer w(&out);
        // The header is grouped by field, not by channel: all predictors, then all steps, then the
        // samples.
        for (uint16_t ch = 0; ch < channels; ch++)
            w.u8(predictor[ch]);
        for (uint16_t ch = 0; ch < channels; ch++)
            w.i16(int16_t(delta[ch]));
        // The newer sample goes before the older one, although it plays after it.
        for (uint16_t ch = 0; ch < channels; ch++)
            w.i16(second[ch]);
        for (uint16_t ch = 0; ch < channels; ch++)
            w.i16(first[ch]);
        // Nibbles interleave by channel, the high nibble first.
        std::vector<uint8_t> stream;
        for (uint32_t i = 0; i + 2 < spb; i++)
            for (uint16_t ch = 0; ch < channels; ch++)
                stream.push_back(nib[ch][i]);
        // In stereo the first channel takes the high nibble and the second the low one; in mono a
        // byte holds two successive samples.
        for (size_t i = 0; i < stream.size(); i += 2) {
            uint8_t lo = i + 1 < stream.size() ? stream[i + 1] : 0;
            w.u8(uint8_t(stream[i] << 4 | lo));
        }
        // Fixes every block at block_align bytes, so a block's position is its number times that
        // size.
        out.resize(block_start + block_align, 0);
    }
    return out;
}

std::vector<uint8_t> pcm_bytes(const std::vector<int16_t> &samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    byte_writer w(&out);
    for (int16_t s : samples)
        w.i16(s);
    return out;
}

std::vector<int16_t> tone_samples(size_t frames, uint16_t channels, uint32_t rate, double hz,
                                  int16_t amplitude) {
    std::vector<int16_t> out(frames * channels);
    for (size_t i = 0; i < frames; i++) {
        double v = amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate);
        for (uint16_t c = 0; c < channels; c++)
            out[i * channels + c] = int16_t(std::lrint(v));
    }
    return out;
}

void audio_build(const std::vector<audio_effect> &effects, std::vector<uint8_t> *fmt,
                 std::vector<uint8_t> *dat) {
    fmt->clear();
    dat->clear();
    // Indexed by id directly, with place 0 unused. The pointers refer into `effects`, which must
    // stay unchanged during the call.
    std::vector<const audio_effect *> by_id(AUDIO_EFFECT_COUNT + 1, nullptr);
    std::vector<uint32_t> offset(AUDIO_EFFECT_COUNT + 1, 0);
    for (const audio_effect &e : effects) {
        // An id out of range is dropped before its data is added. With a repeated id the last
        // effect gets the record, while the data of both stays in the data file.
        if (e.id < 1 || e.id > AUDIO_EFFECT_COUNT) continue;
        by_id[e.id] = &e;
        offset[e.id] = uint32_t(dat->size());
        dat->insert(dat->end(), e.data.begin(), e.data.end());
    }
    static const std::vector<uint8_t> empty_format = wave_format_pcm(1, 22050, 16);
    byte_writer w(fmt);
    for (int32_t id = 1; id <= AUDIO_EFFECT_COUNT; id++) {
        const audio_effect *e = by_id[id];
        if (!e) {
            // Records carry no id; their order gives it, so an absent effect still needs a record
            // with a format to hold its place.
            const sound_effect_entry none{};
            io_fields(w, none);
            w.bytes(empty_format.data(), empty_format.size());
            continue;
        }
        // The format tag is the first two bytes, little-endian, and 2 is MS-ADPCM.
        int adpcm = e->format.size() >= 2 && e->format[0] == 2 && e->format[1] == 0;
        // The restart point becomes an offset in the whole data file: data at 1000 with a restart
        // of 200 stores 1200. MS-ADPCM stores 0 and relies on the loop bounds.
        const sound_effect_entry entry = {uint32_t(e->data.size()),
                                          offset[id],
                                          e->loop,
                                          {0, 0, 0},
                                          adpcm ? 0 : offset[id] + e->loop_restart,
                                          e->loop_start,
                                          e->loop_end,
                                          nullptr};
        io_fields(w, entry);
        host_wave_format format = format_record(e->format);
        if (adpcm) {
            io_fields(w, format);
            // The extra bytes make these records longer than PCM ones, so a record cannot be found
            // by multiplying its index.
            if (e->format.size() > 18) w.bytes(e->format.data() + 18, e->format.size() - 18);
        } else {
            format.extra_size = e->pcm_extra_field;
            io_fields(w, format);
        }
    }
}

int audio_write_files(const std::string &folder, const std::vector<audio_effect> &effects) {
    std::vector<uint8_t> fmt, dat;
    audio_build(effects, &fmt, &dat);
    // The data file is not attempted if the directory fails, and a directory already written stays
    // when the data file fails.
    return tool_write_file((folder + "/audio.fmt").c_str(), fmt.data(), fmt.size()) &&
           tool_write_file((folder + "/audio.dat").c_str(), dat.data(), dat.size());
}

std::string music_idx_text(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &n : names)
        text += n + "\n";
    return text;
}

std::vector<uint8_t> riff_chunk(const char id[4], const std::vector<uint8_t> &content) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.id(id);
    w.u32(uint32_t(content.size()));
    w.bytes(content.data(), content.size());
    // The pad byte is not counted in the size field: 5 bytes of content store 5 but take 14 bytes
    // with the 8-byte head.
    if (content.size() % 2) w.u8(0);
    return out;
}

std::vector<uint8_t> wav_build(const wav_music &music) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    auto chunk = [&w](const char id[4], const std::vector<uint8_t> &content) {
        std::vector<uint8_t> bytes = riff_chunk(id, content);
        w.bytes(bytes.data(), bytes.size());
    };
    w.id("RIFF");
    // A placeholder, filled in at the end once the total is known.
    w.u32(0);
    w.id("WAVE");
    const host_wave_format format = format_record(music.format);
    if (format.format_tag == HOST_WAVE_FORMAT_ADPCM) {
        std::vector<uint8_t> f = music.format;
        f.resize(std::max<size_t>(f.size(), 18), 0);
        chunk("fmt ", f);
        uint32_t align = format.block_align;
        // Counts whole blocks, so the silence that pads the last one is included. block_align must
        // not be 0 here.
        uint32_t frames = uint32_t(music.data.size() / align) *
                          adpcm_samples_per_block(format.channels, uint16_t(align));
        std::vector<uint8_t> fact;
        byte_writer(&fact).u32(frames);
        chunk("fact", fact);
    } else {
        std::vector<uint8_t> pcm;
        byte_writer f(&pcm);
        // Leaves out the extra-size field, which gives the 16-byte form.
        wave_format_fields(f, format, false);
        chunk("fmt ", pcm);
    }
    chunk("data", music.data);
    if (music.loop) {
        std::vector<uint8_t> smpl;
        byte_writer s(&smpl);
        const wav_sample_loop loop = {1, music.loop_start, music.loop_end};
        io_fields(s, loop);
        s.u32(0); // fraction
        s.u32(0); // play count
        chunk("smpl", smpl);
    }
    // Copied as they are, so the caller supplies complete chunks with their padding, for instance
    // from riff_chunk.
    w.bytes(music.trailing.data(), music.trailing.size());
    // The RIFF size leaves out the identifier and the size field itself, hence 8 less. It must
    // come after the last write.
    w.u32_at(4, uint32_t(out.size() - 8));
    return out;
}

int audio_write_sample(const std::string &sound_folder, const std::string &music_folder) {
    std::vector<audio_effect> effects;
    auto pcm = [](int32_t id, double hz, size_t frames) {
        audio_effect e;
        e.id = id;
        e.format = wave_format_pcm(1, 22050, 16);
        e.data = pcm_bytes(tone_samples(frames, 1, 22050, hz, 8000));
        return e;
    };
    // Each tone lasts 4410 / 22050 = 0.2 seconds, at 220, 440, 660 and 880 Hz.
    for (int32_t id = 1; id <= 4; id++)
        effects.push_back(pcm(id, 220.0 * id, 4410));
    effects.push_back(pcm(43, 660.0, 11025));
    audio_effect stream;
    stream.id = 60;
    stream.format = wave_format_pcm(2, 44100, 16);
    stream.data = pcm_bytes(tone_samples(44100 * 3, 2, 44100, 330.0, 6000));
    effects.push_back(stream);
    audio_effect loop;
    loop.id = 61;
    loop.format = wave_format_adpcm(1, 22050, 512);
    std::vector<int16_t> tone = tone_samples(22050, 1, 22050, 440.0, 6000);
    loop.data = adpcm_encode(tone.data(), tone.size(), 1, 512);
    loop.loop = 1;
    // Loop bounds of an effect are bytes of decoded data: a mono block of 1012 samples decodes to
    // 2024 bytes. The loop runs from the start of block 2 to the start of block 20, counting from
    // 0, within the 22 blocks that 22050 samples fill.
    loop.loop_start = 2024 * 2;
    loop.loop_end = 2024 * 20;
    effects.push_back(loop);
    if (!audio_write_files(sound_folder, effects)) return 0;
    std::string idx = music_idx_text({"tone", "tonead"});
    if (!tool_write_file((music_folder + "/music.idx").c_str(),
                         reinterpret_cast<const uint8_t *>(idx.data()), idx.size()))
        return 0;
    wav_music music;
    music.format = wave_format_pcm(2, 44100, 16);
    music.data = pcm_bytes(tone_samples(44100 * 4, 2, 44100, 262.0, 5000));
    music.loop = 1;
    // Music loops count sample frames, not bytes, so this loop starts one second in and ends with
    // the data.
    music.loop_start = 44100;
    music.loop_end = 44100 * 4;
    std::vector<uint8_t> bytes = wav_build(music);
    if (!tool_write_file((music_folder + "/tone.wav").c_str(), bytes.data(), bytes.size()))
        return 0;
    wav_music adpcm;
    adpcm.format = wave_format_adpcm(2, 22050, 1024);
    std::vector<int16_t> stereo = tone_samples(22050 * 4, 2, 22050, 196.0, 5000);
    adpcm.data = adpcm_encode(stereo.data(), 22050 * 4, 2, 1024);
    adpcm.loop = 1;
    adpcm.loop_start = 0;
    // The end follows the encoded length, not the source: 88200 frames fill 88 blocks, which
    // decode to 89056.
    adpcm.loop_end = uint32_t(adpcm.data.size() / 1024 * adpcm_samples_per_block(2, 1024));
    bytes = wav_build(adpcm);
    return tool_write_file((music_folder + "/tonead.wav").c_str(), bytes.data(), bytes.size());
}
