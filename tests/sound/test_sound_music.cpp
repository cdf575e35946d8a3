// Streamed WAV music, its header reader, and the sound command entry point.
#include "sound_fixture.h"

#include "file/file.h"
#include "graphics/dx_dbg.h"
#include "mem/mem.h"
#include "sound/dx_snd.h"
#include "sound/midi1.h"
#include "support/capture.h"

namespace {

// Writes one effect, because start-up fails without effect data, but leaves start() to the cases.
// The music names are read at start-up, so a case must write its list before it starts.
class SoundMusic : public sound_test {
  protected:
    void SetUp() override {
        sound_test::SetUp();
        write_effects({pcm_effect(10, std::vector<int16_t>(4410, 1000), 1, 44100)});
    }
    // Opens the file as the music file and reads its header into the music entry.
    int read(const std::string &name) {
        snprintf(g_sound.music_path, sizeof g_sound.music_path, "\\music\\%s.wav", name.c_str());
        // The file stays open in g_sound.music_file, also when the header is refused. A caller has
        // to run sound_stop_music before reading the next file, and after a good read also free
        // the format block. The result -1 marks a file that did not open, apart from the reader's
        // own 0.
        g_sound.music_file = file_open(FILE_MODE_READ, g_sound.music_path);
        if (!g_sound.music_file) return -1;
        return sound_read_wav(&g_sound.music_entry);
    }
    // samples counts 16-bit values over both channels, so 1000 give 2000 bytes or 500 frames. The
    // loop points are in frames of 4 bytes.
    static wav_music pcm_music(size_t samples, int loop = 0, uint32_t start = 0, uint32_t end = 0) {
        wav_music m;
        m.format = wave_format_pcm(2, 44100, 16);
        m.data = pcm_bytes(pattern_samples(samples));
        m.loop = loop;
        m.loop_start = start;
        m.loop_end = end;
        return m;
    }
};

TEST_F(SoundMusic, ReadsLoopsFromPcmAndAdpcmFiles) {
    write_wav("pcm", pcm_music(1000, 1, 100, 400));
    wav_music adpcm;
    adpcm.format = wave_format_adpcm(2, 22050, 1024);
    std::vector<int16_t> tone = tone_samples(3000, 2, 22050, 200.0, 5000);
    adpcm.data = adpcm_encode(tone.data(), 3000, 2, 1024);
    adpcm.loop = 1;
    adpcm.loop_start = 1000;
    // This end lies far beyond the 3000 frames of sound. The reader converts it without comparing
    // it with the data.
    adpcm.loop_end = 50000;
    write_wav("adpcm", adpcm);
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(read("pcm"), 1);
    const sound_effect_entry &m = g_sound.music_entry;
    EXPECT_EQ(m.size, 2000u);
    EXPECT_EQ(m.offset, 44u);
    EXPECT_EQ(m.loop, 1);
    // The restart position comes from the loop start: frame 100 times 4 bytes is 400, after the 44
    // header bytes. That it equals the loop end given above is chance.
    EXPECT_EQ(m.loop_restart, 44u + 400);
    EXPECT_EQ(m.loop_start, 0u);
    // Reading looks past the data for the loop and then returns to the first data byte, where the
    // stream is going to read.
    EXPECT_EQ(file_tell(g_sound.music_file), 44);
    sound_stop_music();
    // Stopping the music closes the file but leaves the format block, which the next read would
    // replace. It is freed here through the memory module and the pointer cleared.
    mem_free(g_sound.music_entry.format, "test", 0);
    g_sound.music_entry.format = nullptr;
    ASSERT_EQ(read("adpcm"), 1);
    // ADPCM loop points are kept in decoded bytes: frame 1000 * 4 = 4000 and frame 50000 * 4 =
    // 200000. They serve in place of loop_restart, which stays 0.
    EXPECT_EQ(m.loop_start, 4000u);
    EXPECT_EQ(m.loop_end, 200000u);
    EXPECT_EQ(m.loop_restart, 0u);
    EXPECT_EQ(m.format->extra_size, 32);
    EXPECT_EQ(m.size, adpcm.data.size());
}

TEST_F(SoundMusic, RefusesWhatTheStrictLayoutDoesNotAllow) {
    // A PCM format chunk of 18 bytes: "data" does not follow the 16 header bytes.
    wav_music m = pcm_music(100);
    std::vector<uint8_t> bytes = wav_build(m);
    // The first 36 bytes are the 12-byte RIFF head, the 8-byte chunk head and the 16 format bytes.
    // The copy gets 2 more format bytes and a matching chunk length at byte 16.
    std::vector<uint8_t> fmt18(bytes.begin(), bytes.begin() + 36);
    fmt18[16] = 18;
    fmt18.push_back(0);
    fmt18.push_back(0);
    fmt18.insert(fmt18.end(), bytes.begin() + 36, bytes.end());
    tool_write_file((root + "/music/long.wav").c_str(), fmt18.data(), fmt18.size());
    std::vector<uint8_t> riff = bytes;
    riff[0] = 'X';
    tool_write_file((root + "/music/riff.wav").c_str(), riff.data(), riff.size());
    std::vector<uint8_t> tag = bytes;
    // Byte 20 is the low byte of the format tag. 3 is neither PCM (1) nor MS-ADPCM (2).
    tag[20] = 3;
    tool_write_file((root + "/music/tag.wav").c_str(), tag.data(), tag.size());
    ASSERT_EQ(start(), 1);
    for (const char *name : {"long", "riff", "tag"}) {
        EXPECT_EQ(read(name), 0) << name;
        // A refused file is still open at this point and must be closed before the next name is
        // tried.
        sound_stop_music();
    }
}

TEST_F(SoundMusic, OddChunksArePaddedAndShortSamplerChunksAreNoLoop) {
    wav_music odd = pcm_music(1000, 1, 10, 900);
    odd.data.pop_back(); // 1999 data bytes, then a pad byte
    // This chunk has an odd length as well. RIFF chunks start at even positions, so the reader has
    // to step over the pad bytes or it would miss the chunks that follow.
    odd.trailing = riff_chunk("LIST", std::vector<uint8_t>(5, 'x'));
    write_wav("odd", odd);
    wav_music short_smpl = pcm_music(1000);
    // A sampler chunk has 36 bytes before its first loop, and a loop takes 24 more. With 40 bytes
    // no loop is complete, though the 0xFF bytes claim a huge number of them, so the length must
    // decide and not the count.
    short_smpl.trailing = riff_chunk("smpl", std::vector<uint8_t>(40, 0xFF));
    write_wav("short", short_smpl);
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(read("odd"), 1);
    EXPECT_EQ(g_sound.music_entry.size, 1999u);
    EXPECT_EQ(g_sound.music_entry.loop, 1);
    // Loop start frame 10 * 4 bytes = 40, counted from the data at byte 44.
    EXPECT_EQ(g_sound.music_entry.loop_restart, 44u + 40);
    sound_stop_music();
    mem_free(g_sound.music_entry.format, "test", 0);
    g_sound.music_entry.format = nullptr;
    std::string text = capture_debug([&] { EXPECT_EQ(read("short"), 1); });
    EXPECT_EQ(g_sound.music_entry.loop, 0);
    EXPECT_NE(text.find("short smpl chunk"), std::string::npos) << text;
}

TEST_F(SoundMusic, TheSameMusicGoesOnAndAStoppedOneStartsOver) {
    write_music({"one", "two", ""});
    write_wav("one", pcm_music(100000));
    write_wav("two", pcm_music(100000));
    ASSERT_EQ(start(), 1);
    sound_play_music(1);
    ASSERT_EQ(sound_music_playing(), 1);
    EXPECT_EQ(g_music_timer.running, 1);
    // Kept to show that asking for the running music again does not build a new stream: the buffer
    // stays the same and its position is still 1000 frames * 4 = 4000 bytes.
    host_ds_buffer ring = g_sound.music_stream.buffer;
    host_sound_step(1000, nullptr);
    sound_play_music(1);
    EXPECT_EQ(g_sound.music_stream.buffer, ring);
    EXPECT_EQ(dx_sound_buffer_get_position(ring), 4000u);
    sound_stop_music();
    EXPECT_EQ(sound_music_playing(), 0);
    EXPECT_EQ(g_music_timer.running, 0);
    EXPECT_EQ(g_sound.music_file, nullptr);
    // The id is still 1 from before, but nothing is playing. A check of the id alone would wrongly
    // leave the music silent here.
    sound_play_music(1);
    EXPECT_EQ(dx_sound_buffer_get_position(g_sound.music_stream.buffer), 0u);
    sound_play_music(2);
    EXPECT_EQ(g_sound.music_id, 2);
    EXPECT_EQ(sound_music_playing(), 1);
    // A missing name and a missing file leave no music; the id is kept.
    sound_play_music(3);
    EXPECT_EQ(sound_music_playing(), 0);
    EXPECT_EQ(g_sound.music_id, 3);
    sound_play_music(4);
    EXPECT_EQ(sound_music_playing(), 0);
    EXPECT_EQ(g_music_timer.running, 0);
    // With no stream left, resuming must not bring one back, even though a music id is still
    // stored.
    sound_resume_music();
    EXPECT_EQ(g_sound.music_stream.buffer, nullptr);
}

TEST_F(SoundMusic, ALoopingMusicStreamRestartsAtItsLoop) {
    write_music({"loop"});
    // 120000 bytes, the loop from frame 5000 (byte 20000) to the end.
    write_wav("loop", pcm_music(60000, 1, 5000, 30000));
    std::vector<uint8_t> source = pcm_bytes(pattern_samples(60000));
    auto looped = [&](uint64_t k) {
        if (k < source.size()) return source[k];
        return source[20000 + (k - source.size()) % (source.size() - 20000)];
    };
    ASSERT_EQ(start(), 1);
    sound_play_music(1);
    sound_stream &s = g_sound.music_stream;
    // Taken from the stream after set-up, so the count begins with whatever was filled in advance.
    uint64_t written = s.write_position;
    for (int t = 0; t < 60; t++) {
        uint32_t before = s.write_position;
        host_sound_step(1764, nullptr);
        // Music is refilled by its timer and not by the effects' tick, so the case calls the timer
        // procedure itself after moving the mixer 40 ms.
        sound_music_timer_proc(0, 0);
        ASSERT_EQ(sound_music_playing(), 1);
        written += (s.write_position + s.ring_size - before) % s.ring_size;
    }
    EXPECT_GT(written, 300000u);
    std::vector<uint8_t> ring = ring_bytes(s.buffer, s.ring_size);
    // Compares the last three chunks written, which are still whole in the ring, with the looped
    // sequence above.
    for (uint64_t k = written - 3 * s.chunk_size; k < written; k++)
        ASSERT_EQ(ring[k % s.ring_size], looped(k)) << k;
}

TEST_F(SoundMusic, AMusicWithoutALoopEndsAndStopsItsTimer) {
    write_music({"end"});
    write_wav("end", pcm_music(100000)); // 200000 bytes
    ASSERT_EQ(start(), 1);
    sound_play_music(1);
    int ticks = 0;
    // The timer procedure finds the end of the music and stops its own timer, so the running flag
    // ends this loop. The limit of 200 guards against one that never stops.
    while (g_music_timer.running && ticks < 200) {
        host_sound_step(1764, nullptr);
        sound_music_timer_proc(0, 0);
        ticks++;
    }
    EXPECT_EQ(g_music_timer.running, 0);
    EXPECT_EQ(sound_music_playing(), 0);
    // 200000 bytes at 7056 a tick take a little over 28 ticks. Stopping sooner would cut off the
    // end of the music.
    EXPECT_GE(ticks, 28);
}

// --- the command entry point -----------------------------------------------------------

// The MIDI module's play entries start the same streamed music; the silent MIDI device
// is opened at start-up but gets no stream.
TEST_F(SoundMusic, TheMidiPlayEntriesStartTheStreamedMusic) {
    write_music({"one", "two"});
    write_wav("one", pcm_music(100000));
    write_wav("two", pcm_music(100000));
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(midi_init("\\midi", nullptr), 1);
    // The first argument is the music id. The calls below leave out or change the others and still
    // reach the same streamed music.
    midi_play_music(1, 7, 9);
    EXPECT_EQ(sound_music_playing(), 1);
    EXPECT_EQ(g_sound.music_id, 1);
    host_ds_buffer ring = g_sound.music_stream.buffer;
    ASSERT_NE(ring, nullptr);
    midi_play(1, 5); // the same music goes on
    EXPECT_EQ(g_sound.music_stream.buffer, ring);
    midi_play(2, 0);
    EXPECT_EQ(g_sound.music_id, 2);
    EXPECT_EQ(sound_music_playing(), 1);
    midi_play_music(99, 0, 0); // no such music: nothing changes
    EXPECT_EQ(g_sound.music_id, 2);
    // This tells of the MIDI device's own stream, which is never opened here, so it is 0 while the
    // streamed music plays.
    EXPECT_EQ(midi_is_playing(), 0);
    EXPECT_EQ(g_midi.stream, nullptr);
    // Stopping through the MIDI module ends the streamed music too, as it does for music started
    // by either play entry.
    midi_stop();
    EXPECT_EQ(sound_music_playing(), 0);
    midi_shutdown();
}

// Starts sound with a full list of 98 names, two of them with a file behind them, one for each
// music kind. The kind decides whether music commands go to the streamed music or to the MIDI
// module.
class SoundAccess : public SoundMusic {
  protected:
    void SetUp() override {
        SoundMusic::SetUp();
        std::vector<std::string> names(98, "");
        // Music ids count from 1 and the list from 0, so place 6 is music 7.
        names[6] = "seven"; // kind 0
        names[7] = "eight"; // kind 1
        write_music(names);
        write_wav("seven", pcm_music(100000));
        write_wav("eight", pcm_music(100000));
        ASSERT_EQ(start(), 1);
        // A global that keeps its value from one case to the next, so it is set before the
        // commands are tried.
        music_kind = 0;
    }
};

TEST_F(SoundAccess, MusicChangesByKind) {
    EXPECT_EQ(music_kind_of(7), 0);
    EXPECT_EQ(music_kind_of(8), 1);
    EXPECT_EQ(SoundAccessSection(16, 8, 0, 0, 0, 0), 1);
    EXPECT_EQ(music_kind, 1);
    host_sound_step(1000, nullptr);
    // For music of kind 1 the same id just goes on: the position shows the 1000 frames already
    // played, 4000 bytes.
    EXPECT_EQ(SoundAccessSection(20, 8, 0, 0, 0, 0), 1);
    EXPECT_EQ(dx_sound_buffer_get_position(g_sound.music_stream.buffer), 4000u);
    EXPECT_EQ(SoundAccessSection(24, 7, 0, 0, 0, 0), 1);
    EXPECT_EQ(music_kind, 0);
    host_sound_step(1000, nullptr);
    // Kind 0 stops the music first: the same music starts over.
    EXPECT_EQ(SoundAccessSection(25, 7, 0, 0, 0, 0), 1);
    EXPECT_EQ(dx_sound_buffer_get_position(g_sound.music_stream.buffer), 0u);
    // Ids outside 1 to 98 are refused before anything changes: kind and current music stay, and
    // the playing music is not lost.
    for (int32_t bad : {0, 99}) {
        EXPECT_EQ(SoundAccessSection(16, bad, 0, 0, 0, 0), 0);
        EXPECT_EQ(music_kind, 0);
        EXPECT_EQ(g_sound.music_id, 7);
    }
    // Pause and resume reach the streamed music with kind 0.
    EXPECT_EQ(SoundAccessSection(153, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.music_stream.paused, 1);
    EXPECT_FALSE(dx_sound_buffer_playing(g_sound.music_stream.buffer));
    EXPECT_EQ(SoundAccessSection(152, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.music_stream.paused, 0);
    EXPECT_TRUE(dx_sound_buffer_playing(g_sound.music_stream.buffer));
    EXPECT_EQ(SoundAccessSection(240, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(sound_music_playing(), 0);
}

TEST_F(SoundAccess, ChannelCodesTakeTheirArguments) {
    // Gives a code with two arguments, the expected result, and the values expected on one
    // channel. A fade takes duration first and target second: 165 with 30 and 20 sets the target
    // 20 on channel 2 and leaves the current volume at 127.
    struct {
        int32_t code, a, b;
        int result;
        int channel;
        int32_t volume, volume_target, pan, pitch;
    } cases[] = {
        {160, 50, 0, 1, 1, 50, 50, 64, 0},     {163, 0x133, 0, 1, 4, 0x33, 0x33, 64, 0},
        {165, 30, 20, 1, 2, 127, 20, 64, 0},   {166, 30, 200, 1, 3, 127, 127, 64, 0},
        {168, 10, 0, 1, 1, 127, 127, 10, 0},   {176, 0xF0, 0, 1, 1, 127, 127, 64, -16},
        {184, 90, 0, 1, 4, 90, 90, 64, 0},     {188, 5, 0, 1, 2, 127, 127, 64, 5},
        {194, 0, 0, 0, 1, 127, 127, 64, 0},    {208, 0, 0, 0, 1, 127, 127, 64, 0},
        {0, 50, 0, 0, 1, 127, 127, 64, 0},     {250, 50, 0, 0, 1, 127, 127, 64, 0},
        {0x100A0, 50, 0, 1, 1, 50, 50, 64, 0}, // taken as 16 bits: 160
    };
    // Arguments are cut to a byte before the range check: 0x133 becomes 0x33, while 200 stays 200
    // and is ignored as a volume. For pitch the byte is signed, so 0xF0 is -16. The codes with
    // result 0 must leave the channel untouched.
    for (const auto &c : cases) {
        // Back to neutral values before each code, so that a fade target or pitch from the row
        // before cannot pass for a result of this one.
        for (int ch = 1; ch <= 4; ch++) {
            sound_set_volume(127, ch);
            sound_set_pan(64, ch);
            sound_set_pitch(0, ch);
        }
        EXPECT_EQ(SoundAccessSection(c.code, c.a, c.b, 0, 0, 0), c.result) << c.code;
        const sound_channel &ch = g_sound.channels[c.channel];
        EXPECT_EQ(ch.volume.current, c.volume) << c.code;
        EXPECT_EQ(ch.volume.target, c.volume_target) << c.code;
        EXPECT_EQ(ch.pan.current, c.pan) << c.code;
        EXPECT_EQ(ch.pitch.current, c.pitch) << c.code;
    }
}

// The names callers use: each group of four reaches its channel, the all-channel codes
// every channel, and with a MIDI music the music codes reach the MIDI stream.
TEST_F(SoundAccess, NamedCodesReachTheirOperations) {
    EXPECT_EQ(SoundAccessSection(sound_channel_code(SOUND_PAN_CH, 3), 10, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.channels[3].pan.current, 10);
    // Duration 30, then target 20. The target is stored at once, while the current volume follows
    // only on later updates, so the target is what gets checked.
    EXPECT_EQ(SoundAccessSection(sound_channel_code(SOUND_VOLUME_FADE_CH, 2), 30, 20, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.channels[2].volume.target, 20);
    EXPECT_EQ(SoundAccessSection(SOUND_VOLUME_FADE_ALL, 30, 40, 0, 0, 0), 1);
    for (int ch = 1; ch <= 4; ch++)
        EXPECT_EQ(g_sound.channels[ch].volume.target, 40) << ch;
    // Music 8 is of kind 1, which sends the pause, resume and volume commands below to the MIDI
    // module and not to the stream.
    EXPECT_EQ(SoundAccessSection(SOUND_CHANGE_20, 8, 0, 0, 0, 0), 1);
    EXPECT_EQ(music_kind, 1);
    // Set by hand because no MIDI stream is open. The pause moves it from 1 to 2 and the resume
    // back to 1.
    g_midi.stream_state = 1;
    EXPECT_EQ(SoundAccessSection(SOUND_PAUSE_MUSIC, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_midi.stream_state, 2) << "the MIDI module's own pause";
    EXPECT_EQ(SoundAccessSection(SOUND_RESUME_MUSIC, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_midi.stream_state, 1);
    // Cleared first, so that the 90 can only come from the command.
    g_midi.volume = 0;
    EXPECT_EQ(SoundAccessSection(SOUND_MUSIC_VOLUME, 90, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_midi.volume, 90);
    EXPECT_EQ(SoundAccessSection(SOUND_BATTLE_REQUEST_START, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SoundAccessSection(SOUND_MUSIC_212, 1, 2, 3, 0, 0), 0);
}

TEST_F(SoundAccess, MultiCodesAndTheFailureText) {
    write_effects({pcm_effect(10, std::vector<int16_t>(4410, 1000), 1, 44100),
                   pcm_effect(11, std::vector<int16_t>(4410, 1000), 1, 44100)});
    // SetUp has already started sound with effect 10 alone. The effect files are read at start-up,
    // so the new ones count only after a shutdown and a fresh start.
    sound_shutdown();
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(SoundAccessSection(37, 20, 10, 11, 0, 0), 1);
    EXPECT_EQ(g_sound.channels[2].effect_id, 11);
    // The single id makes this a stream, unlike the pair above, which went to channels 1 and 2.
    // Code 241 then ends it.
    EXPECT_EQ(SoundAccessSection(36, 20, 10, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.playing_stream, 1);
    EXPECT_EQ(SoundAccessSection(241, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.playing_stream, 0);
    // This code plays on channel 3, taking the pan first and then the effect id.
    EXPECT_EQ(SoundAccessSection(42, 30, 11, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.channels[3].effect_id, 11);
    std::string text;
    // A refused command returns 0 and also leaves a line in the debug output. The search is for
    // part of the text, so other output around it does no harm.
    text = capture_debug([&] { EXPECT_EQ(SoundAccessSection(21, 0, 0, 0, 0, 0), 0); });
    EXPECT_NE(text.find("!!!!SADNESS!!!!  ACCESS.CPP::SOUND_SIDE_SWITCH"), std::string::npos);
}

} // namespace

namespace {

// The sample data's sounds: every effect and music plays, streamed ones through their
// loops.
TEST_F(SoundMusic, TheSampleSoundsPlay) {
    ASSERT_TRUE(audio_write_sample(root + "/sound", root + "/music"));
    sound_shutdown();
    ASSERT_EQ(start(), 1);
    for (int32_t id : {1, 2, 3, 4})
        EXPECT_NE(g_sound.cache[id], nullptr) << id;
    EXPECT_EQ(sound_play_cached(43, 64, 127, 0), 1);
    for (int32_t music : {1, 2}) {
        sound_play_music(music);
        ASSERT_EQ(sound_music_playing(), 1) << music;
        // 150 ticks of 40 ms are six seconds. Both pieces of music must still be playing after
        // that time.
        for (int t = 0; t < 150; t++) {
            host_sound_step(1764, nullptr);
            sound_music_timer_proc(0, 0);
        }
        EXPECT_EQ(sound_music_playing(), 1) << music;
    }
    // Effect 61 is started without stopping effect 60 first. Each gets 50 ticks, two seconds, with
    // refills along the way.
    for (int32_t effect : {60, 61}) {
        sound_play_multi(64, effect, 0, 0, 0);
        ASSERT_EQ(g_sound.playing_stream, 1) << effect;
        for (int t = 0; t < 50; t++)
            tick(1764);
    }
    EXPECT_EQ(g_sound.playing_stream, 1); // effect 61 loops
}

} // namespace
