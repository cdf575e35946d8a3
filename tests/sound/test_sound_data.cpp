// Sound start-up, the data files, the channel tables and the transitions.
#include "sound_fixture.h"

#include "dbg/dbg.h"
#include "host/host_time.h"
#include "host/host_window.h"
#include "support/capture.h"

namespace {

using SoundData = sound_test;

// Three effects with neighbouring ids are written and read back. A wrong record length for the
// first would shift the fields of the two after it, so effect 7's rate also proves that the extra
// bytes of effect 6 were skipped correctly.
TEST_F(SoundData, ReadsTheDirectoryRecordByRecord) {
    // The count is of 16-bit samples over both channels, not of frames: 100 samples make the 200
    // bytes expected below.
    audio_effect pcm = pcm_effect(5, std::vector<int16_t>(100, 1), 2, 44100);
    pcm.pcm_extra_field = 32; // not read: the record stays 42 bytes long
    pcm.loop = 1;
    pcm.loop_restart = 40;
    audio_effect adpcm = adpcm_effect(6, std::vector<int16_t>(3000, 5), 1, 512);
    adpcm.loop = 1;
    adpcm.loop_start = 400;
    adpcm.loop_end = 4000;
    audio_effect after = pcm_effect(7, std::vector<int16_t>(10, 1), 1, 11025);
    write_effects({pcm, adpcm, after});
    ASSERT_EQ(start(), 1);
    const sound_effect_entry &e5 = g_sound.effects[5];
    EXPECT_EQ(e5.size, 200u);
    EXPECT_EQ(e5.loop, 1);
    // A PCM restart position is stored relative to the effect but kept as a position in the data
    // file, so the effect's offset is added while reading. The ADPCM loop points further down stay
    // as they were written.
    EXPECT_EQ(e5.loop_restart, e5.offset + 40);
    EXPECT_EQ(e5.format->channels, 2);
    EXPECT_EQ(e5.format->extra_size, 0);
    const sound_effect_entry &e6 = g_sound.effects[6];
    EXPECT_EQ(e6.format->format_tag, 2);
    EXPECT_EQ(e6.format->extra_size, 32);
    // The extra bytes follow directly after the 18-byte wave format header, so the format must be
    // held in one block with them.
    const uint8_t *extra = reinterpret_cast<const uint8_t *>(e6.format) + 18;
    // A mono block of 512 bytes has a 7-byte head that already holds 2 samples. The other 505
    // bytes hold two samples apiece, so 1010 + 2 = 1012.
    EXPECT_EQ(extra[0] | extra[1] << 8, 1012); // samples per block
    EXPECT_EQ(e6.loop_start, 400u);
    EXPECT_EQ(e6.loop_end, 4000u);
    // The sound data lies without gaps: effect 6 begins right after the 200 bytes of effect 5.
    EXPECT_EQ(e6.offset, e5.offset + 200);
    EXPECT_EQ(g_sound.effects[7].format->samples_per_sec, 11025u);
    // An id without a record keeps size 0, which is how an absent effect is told from a present
    // one.
    EXPECT_EQ(g_sound.effects[8].size, 0u);
    EXPECT_EQ(g_sound.effects[750].size, 0u);
}

TEST_F(SoundData, StartUpCachesTheFirstEffectsAndSetsTheChannels) {
    write_effects({pcm_effect(1, std::vector<int16_t>(100, 1), 1, 22050),
                   pcm_effect(2, std::vector<int16_t>(100, 1), 1, 32000),
                   pcm_effect(5, std::vector<int16_t>(100, 1), 1, 22050)});
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(g_sound.on, 1);
    EXPECT_NE(g_sound.cache[1], nullptr);
    EXPECT_NE(g_sound.cache[2], nullptr);
    EXPECT_EQ(g_sound.cache[3], nullptr); // absent
    EXPECT_EQ(g_sound.cache[5], nullptr); // not a static sound
    // Channels are counted from 1. They start at full volume, centre pan and no pitch change,
    // before a sound has been played on them.
    for (int ch = 1; ch <= 5; ch++) {
        const sound_channel &c = g_sound.channels[ch];
        EXPECT_EQ(c.volume.current, 127);
        EXPECT_EQ(c.pan.current, 64);
        EXPECT_EQ(c.pitch.current, 0);
        EXPECT_EQ(c.base_frequency, 32000);
    }
}

// An effect kept in a wave format the game cannot play is left out, and named.
TEST_F(SoundData, AStaticEffectOfAnUnknownWaveFormatIsNamed) {
    audio_effect odd = pcm_effect(1, std::vector<int16_t>(100, 1), 1, 22050);
    // The first two bytes of the format are its tag, low byte first, so both at 0xFF make 65535,
    // the number named in the message.
    odd.format[0] = 0xFF;
    odd.format[1] = 0xFF;
    write_effects({odd});
    write_music({"a"});
    const int attached = host_debugger_attached();
    // With the debugger detached the message comes as a single line that starts with the data's
    // name. The captured text is compared whole below, so a further message during start-up would
    // fail the case.
    host_set_debugger_attached(0);
    std::string text = capture_debug([&] { EXPECT_EQ(start(), 1); });
    host_set_debugger_attached(attached); // the later cases' captures read debugger lines
    EXPECT_EQ(g_sound.cache[1], nullptr);
    // Start-up goes on after the refused effect: effect 2 is cached and start() still returns 1.
    EXPECT_NE(g_sound.cache[2], nullptr);
    EXPECT_EQ(text, std::string(g_sound.audio_dat_path) +
                        " effect 1 (audio.fmt entry): ERROR: audio.fmt effect of wave format "
                        "65535, neither PCM nor MS-ADPCM\n");
}

TEST_F(SoundData, MusicNamesComeLineByLine) {
    write_effects({});
    // Written in binary mode so that the mix of CR LF and plain LF endings reaches the reader
    // unchanged. Both must end a name without leaving a CR in it.
    std::ofstream(root + "/music/music.idx", std::ios::binary)
        << "first\r\nsecond\nabcdefghijklmnopqrstuvwxyz\n";
    ASSERT_EQ(start(), 1);
    EXPECT_STREQ(g_sound.music_names[1], "first");
    EXPECT_STREQ(g_sound.music_names[2], "second");
    EXPECT_STREQ(g_sound.music_names[3], "abcdefghijklmnopqrs"); // 19 characters kept
    // The cut-off end of the long line is dropped and not taken for a fourth name.
    EXPECT_STREQ(g_sound.music_names[4], "");
    EXPECT_STREQ(g_sound.music_names[98], "");
}

TEST_F(SoundData, MusicNamesPastTheFirstBlockOfTheFile) {
    write_effects({});
    std::string text;
    // The 98 lines come to 824 bytes: 677 for the names and 147 for line ends of one or two bytes
    // in turn. Names from the start, the middle and the end are then checked, so one lost or split
    // where a new block is read would show.
    for (int i = 1; i <= 98; i++)
        text += "track" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    std::ofstream(root + "/music/music.idx", std::ios::binary) << text;
    ASSERT_EQ(start(), 1);
    EXPECT_STREQ(g_sound.music_names[1], "track1");
    EXPECT_STREQ(g_sound.music_names[57], "track57");
    EXPECT_STREQ(g_sound.music_names[98], "track98");
}

TEST_F(SoundData, MissingDataLeavesSoundOffAndEveryCallQuiet) {
    // Only the music list is written, so start-up fails for want of the effect files alone.
    write_music({"a"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start(), 0);
    // Said once, to the person as well: without it the game is silent for no seen reason.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("audio.fmt: the game plays without sound effects"), std::string::npos)
        << said;
    EXPECT_EQ(g_sound.on, 0);
    EXPECT_EQ(g_sound.primary, nullptr);
    // With start-up failed there is no primary buffer, so these calls must return before they
    // touch a buffer or a stream.
    EXPECT_EQ(sound_load(1, nullptr), 0);
    sound_play(64, 1, 1);
    sound_play_multi(64, 1, 0, 0, 0);
    sound_play_music(1);
    EXPECT_EQ(sound_music_playing(), 0);
    // The command entry still answers 1 for a valid music id while sound is off. Its result says
    // that the command was taken, not that something can be heard.
    EXPECT_EQ(SoundAccessSection(16, 1, 0, 0, 0, 0), 1);
    // Shutting down after a failed start, and then again, must be harmless.
    sound_shutdown();
    sound_shutdown();
}

// The effect tracer hears every effect asked for, on channels too, with sound on or off.
TEST(SoundObserver, TellsTheMultiAndTheChannelCommandsIds) {
    // Static, so that the lambda can reach it without a capture. It outlives the case, hence the
    // clear() before use.
    static std::vector<int32_t> heard;
    heard.clear();
    sound_play_observer = [](int32_t id) { heard.push_back(id); };
    // The first argument after the code is the pan, 64 for the centre. The effect ids come after
    // it, and the zeros that follow stand for no effect and are not reported.
    SoundAccessSection(SOUND_PLAY_MULTI2, 64, 5, 6, 0, 0);
    SoundAccessSection(sound_channel_code(SOUND_PLAY_CH, 2), 64, 577, 0, 0, 0);
    SoundAccessSection(SOUND_PLAY_CH, 64, 0, 0, 0, 0); // stops channel 1: no effect asked
    // The observer is global and must be taken off again, or later cases would go on filling the
    // list.
    sound_play_observer = nullptr;
    EXPECT_EQ(heard, (std::vector<int32_t>{5, 6, 577}));
}

// The settings take a data path of up to 247 characters: sound and music below one of 200
// start, cache and play as below a short one; only a longer folder than any data path
// gives is cut.
TEST_F(SoundData, FoldersOfEveryDataPathTheSettingsTakeServeSoundAndMusic) {
    const std::string deep = std::string(200, 'd');
    std::filesystem::create_directories(root + "/" + deep + "/sound");
    std::filesystem::create_directories(root + "/" + deep + "/music");
    ASSERT_TRUE(audio_write_files(root + "/" + deep + "/sound",
                                  {pcm_effect(2, std::vector<int16_t>(2205, 100), 1, 22050)}));
    std::ofstream(root + "/" + deep + "/music/music.idx", std::ios::binary)
        << music_idx_text({"a"});
    wav_music tune;
    tune.format = wave_format_pcm(2, 44100, 16);
    tune.data = pcm_bytes(pattern_samples(20000));
    std::vector<uint8_t> wav = wav_build(tune);
    ASSERT_TRUE(
        tool_write_file((root + "/" + deep + "/music/a.wav").c_str(), wav.data(), wav.size()));
    // The sound code takes folders with backslashes, which resolve below root, while the files
    // above were created through ordinary paths. Folder and file name together must fit the path
    // buffers, as the music path checked below shows.
    const std::string sound = "\\" + deep + "\\sound", music = "\\" + deep + "\\music";
    ASSERT_EQ(sound_init(sound.c_str(), music.c_str(), nullptr), 1);
    EXPECT_EQ(std::string(g_sound.effect_folder), sound);
    EXPECT_NE(g_sound.cache[2], nullptr);
    EXPECT_STREQ(g_sound.music_names[1], "a");
    sound_play_music(1);
    EXPECT_EQ(sound_music_playing(), 1);
    EXPECT_EQ(std::string(g_sound.music_path), music + "\\a.wav");
    sound_shutdown();

    // 300 characters do not fit, so both folders are cut to SOUND_FOLDER_SIZE - 1 with room for
    // the ending zero. Start-up then fails because the cut folder has no data.
    const std::string folder(300, 'x');
    EXPECT_EQ(sound_init(folder.c_str(), folder.c_str(), nullptr), 0);
    EXPECT_EQ(strlen(g_sound.effect_folder), size_t(SOUND_FOLDER_SIZE - 1));
    EXPECT_EQ(strlen(g_sound.music_folder), size_t(SOUND_FOLDER_SIZE - 1));
}

// Values 0 to 127 map to DirectSound's hundredths of a decibel. For volume, 127 is 0 (unchanged)
// and 0 is -10000 (silent). Pan has 64 steps on the left of the centre and 63 on the right, so the
// two sides are no exact mirror: 63 gives -7 but 65 gives 15.
TEST(SoundTables, VolumeAndPanValues) {
    struct {
        int32_t value, volume, pan;
    } cases[] = {{0, -10000, -10000}, {1, -9546, -9205}, {63, -936, -7}, {64, -900, 0},
                 {65, -864, 15},      {126, -7, 9205},   {127, 0, 10000}};
    for (const auto &c : cases) {
        EXPECT_EQ(sound_volume_value(c.value), c.volume) << c.value;
        EXPECT_EQ(sound_pan_value(c.value), c.pan) << c.value;
    }
}

// Raising goes up to double the base at 127, lowering down to half at -128, with fractions cut
// toward zero. For 64 that is 22050 + 22050 * 64 / 127 = 33161; for -64 it is 22050 - 11025 * 64 /
// 128, where 5512.5 is cut to 5512 and leaves 16538.
TEST(SoundTables, PitchToFrequency) {
    struct {
        int32_t pitch, base, frequency;
    } cases[] = {{0, 22050, 22050},
                 {64, 22050, 33161},
                 {-64, 22050, 16538},
                 {127, 22050, 44100},
                 {-128, 22050, 11025},
                 {1, 44100, 44447},
                 // Rates of a damaged audio.fmt stop at the ends of the range.
                 {127, INT32_MAX - 15, INT32_MAX},
                 {127, INT32_MIN + 1, INT32_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(sound_pitch_to_frequency(c.pitch, c.base), c.frequency) << c.pitch;
}

// Starts every case with effect 10, one second of mono sound, playing on channel 1. That channel
// therefore has a buffer to read settings back from, while the other channels have only their
// stored values.
class SoundChannels : public sound_test {
  protected:
    void SetUp() override {
        sound_test::SetUp();
        write_effects({pcm_effect(10, std::vector<int16_t>(22050, 1000), 1, 22050)});
        ASSERT_EQ(start(), 1);
        sound_play(64, 10, 1);
        ASSERT_NE(g_sound.channels[1].buffer, nullptr);
    }
    // One update as if ms milliseconds had passed since the last.
    void update_after(uint32_t ms) {
        // Moving the last tick back makes sound_update see the wanted time as elapsed, so no case
        // has to wait.
        g_sound_last_tick = host_time_ms() - ms;
        sound_update();
    }
    int32_t buffer_volume(int ch) {
        // Starts at 1, which no DirectSound volume can be, since they end at 0. A failed read
        // therefore cannot pass for a real value.
        int32_t v = 1;
        host_ds_buffer_get_volume(g_sound.channels[ch].buffer, &v);
        return v;
    }
};

TEST_F(SoundChannels, AFadeStartsOnTheNextUpdateThenMovesByElapsedTime) {
    // The duration is in sixtieths of a second and the rate in steps per second: (0 - 127) * 60 /
    // 60 = -127. The fade counts as pending until it has reached its target.
    sound_fade_volume(0, 1, 60);
    const sound_transition &t = g_sound.channels[1].volume;
    EXPECT_EQ(t.rate, -127);
    EXPECT_EQ(g_sound.pending, 1);
    // The first update only makes the fade active. Time that passed before it was asked for must
    // not move the volume.
    update_after(17);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.current, 127);
    // 127 * 17 / 1000 is 2.159, cut to 2, so 127 becomes 125. The elapsed time goes back to 0 and
    // the fraction is dropped.
    update_after(17);
    EXPECT_EQ(t.current, 125);
    EXPECT_EQ(t.elapsed, 0);
    EXPECT_EQ(buffer_volume(1), sound_volume_value(125));
    // A step too small to move keeps its elapsed time.
    update_after(5);
    EXPECT_EQ(t.current, 125);
    EXPECT_EQ(t.elapsed, 5);
    // The time would allow about 381 steps, far more than are left, so the volume must stop at the
    // target and the fade must end there.
    update_after(3000);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(g_sound.pending, 0);
    EXPECT_EQ(buffer_volume(1), -10000);
}

TEST_F(SoundChannels, FadeRatesAndIgnoredValues) {
    // Channel 2 has no buffer, yet the volume is stored, so the fade below starts from 0: 127 * 60
    // / 30 = 254 steps a second.
    sound_set_volume(0, 2);
    sound_fade_volume(127, 2, 30);
    EXPECT_EQ(g_sound.channels[2].volume.rate, 254);
    // Pitch fades use the same formula over their signed range: -128 * 60 / 120 = -64.
    sound_fade_pitch(-128, 3, 120);
    EXPECT_EQ(g_sound.channels[3].pitch.rate, -64);
    EXPECT_EQ(g_sound.channels[3].pitch.target, -128);
    // 200 lies outside 0 to 127 and is ignored, not limited to 127 or cut to a byte. The pan of
    // 130 below is ignored in the same way and leaves the target at 64.
    sound_set_volume(200, 1);
    EXPECT_EQ(g_sound.channels[1].volume.current, 127);
    // The volume setter does not reach channel 5: its value stays at 127 although 100 is a valid
    // volume.
    sound_set_volume(100, 5);
    EXPECT_EQ(g_sound.channels[5].volume.current, 127);
    sound_fade_pan(130, 1, 10);
    EXPECT_EQ(g_sound.channels[1].pan.target, 64);
}

TEST_F(SoundChannels, SettersApplyAtOnce) {
    sound_set_volume(64, 1);
    EXPECT_EQ(buffer_volume(1), -900);
    sound_set_pan(0, 1);
    int32_t pan = 0;
    host_ds_buffer_get_pan(g_sound.channels[1].buffer, &pan);
    EXPECT_EQ(pan, -10000);
    sound_set_pitch(0xC0, 1); // -64 as a signed byte
    uint32_t f = 0;
    host_ds_buffer_get_frequency(g_sound.channels[1].buffer, &f);
    // This is the pitch result for a base of 22050, so playing effect 10 has replaced the
    // channel's start-up base of 32000 with the effect's own rate.
    EXPECT_EQ(f, 16538u);
    // The setter for all channels changes channel 4 but leaves channel 5 as it was.
    sound_set_volume_all(10);
    EXPECT_EQ(g_sound.channels[4].volume.current, 10);
    EXPECT_EQ(g_sound.channels[5].volume.current, 127);
}

} // namespace
