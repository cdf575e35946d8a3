// Effects on channels and from the cache, and streamed effects run tick by tick
// against the hand-driven mixer.
#include "sound_fixture.h"

#include "sound/dx_snd.h"

namespace {

using SoundEffects = sound_test;

// Covers who may use a channel: a cached effect plays through a copy, a running stream keeps new
// effects off the channels, and stopping the effects frees them again.
TEST_F(SoundEffects, ChannelsPlayDuplicatesOfCachedEffectsAndRestartTheSameEffect) {
    write_effects({pcm_effect(10, std::vector<int16_t>(4410, 1000), 1, 44100),
                   pcm_effect(11, std::vector<int16_t>(4410, 2000), 1, 44100),
                   pcm_effect(20, std::vector<int16_t>(300000, 0), 2, 44100)});
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(sound_load(10, nullptr), 1);
    sound_play(64, 10, 1);
    host_ds_buffer b = g_sound.channels[1].buffer;
    ASSERT_NE(b, nullptr);
    // The channel has a buffer of its own and not the cached one, so its volume, pan and position
    // do not disturb other plays of effect 10.
    EXPECT_NE(b, g_sound.cache[10]);
    EXPECT_EQ(g_sound.channels[1].effect_id, 10);
    EXPECT_TRUE(dx_sound_buffer_playing(b));
    // The mixer is moved by hand in frames. 100 frames of 16-bit mono at 44100 are 200 bytes.
    host_sound_step(100, nullptr);
    EXPECT_EQ(dx_sound_buffer_get_position(b), 200u);
    // A streamed effect plays: the same effect restarts, a new one is refused.
    sound_play_multi(64, 20, 0, 0, 0);
    EXPECT_EQ(g_sound.playing_stream, 1);
    sound_play(64, 10, 1);
    EXPECT_EQ(g_sound.channels[1].buffer, nullptr); // the stream took channel 1
    // Channel 2 was free, yet it gets no buffer, because playing_stream is still set.
    sound_play(64, 10, 2);
    EXPECT_EQ(g_sound.channels[2].buffer, nullptr);
    sound_stop_effects();
    EXPECT_EQ(g_sound.playing_stream, 0);
    sound_play(64, 11, 2);
    // Moves the sound off its start, so that position 0 after the second play proves a rewind and
    // not just a buffer that never ran.
    host_sound_step(50, nullptr);
    sound_play(64, 11, 2);
    EXPECT_EQ(dx_sound_buffer_get_position(g_sound.channels[2].buffer), 0u);
    sound_play(64, 0, 2); // id 0 stops the channel
    // The channel keeps its buffer after the stop; the check reads the playing state from it.
    EXPECT_FALSE(dx_sound_buffer_playing(g_sound.channels[2].buffer));
}

TEST_F(SoundEffects, PlayMultiWithSeveralIdsUsesTheChannels) {
    write_effects({pcm_effect(10, std::vector<int16_t>(4410, 1000), 1, 44100),
                   pcm_effect(11, std::vector<int16_t>(4410, 2000), 1, 44100),
                   pcm_effect(12, std::vector<int16_t>(4410, 2000), 1, 44100)});
    ASSERT_EQ(start(), 1);
    // Channel 3 is in use before the multi call, which lets the case show that a zero id leaves
    // its channel alone and does not stop it.
    sound_play(64, 12, 3);
    host_ds_buffer third = g_sound.channels[3].buffer;
    // With more than one id the effects go to channels 1 and 2 by their order, all at the given
    // pan of 20, and no stream is started. A single id would be streamed.
    sound_play_multi(20, 10, 11, 0, 0);
    EXPECT_EQ(g_sound.channels[1].effect_id, 10);
    EXPECT_EQ(g_sound.channels[2].effect_id, 11);
    EXPECT_EQ(g_sound.channels[3].buffer, third);
    EXPECT_EQ(g_sound.channels[1].pan.current, 20);
    EXPECT_EQ(g_sound.playing_stream, 0);
}


// What the effect tracer counts: every id a multi call or a channel command plays, not
// the id 0 that only stops a channel.
TEST_F(SoundEffects, TheObserverIsToldOfMultiAndChannelSounds) {
    write_effects({pcm_effect(10, std::vector<int16_t>(4410, 1000), 1, 44100),
                   pcm_effect(11, std::vector<int16_t>(4410, 2000), 1, 44100)});
    ASSERT_EQ(start(), 1);
    static std::vector<int32_t> seen;
    seen.clear();
    sound_play_observer = [](int32_t id) { seen.push_back(id); };
    EXPECT_EQ(SoundAccessSection(SOUND_PLAY_MULTI2, 64, 10, 11, 0, 0), 1);
    EXPECT_EQ(SoundAccessSection(sound_channel_code(SOUND_PLAY_CH, 2), 64, 11, 0, 0, 0), 1);
    EXPECT_EQ(g_sound.channels[2].effect_id, 11);
    EXPECT_EQ(SoundAccessSection(SOUND_PLAY_CH, 64, 0, 0, 0, 0), 1);
    sound_play_observer = nullptr;
    // Effect 11 appears twice: the multi call puts it on channel 2, and the channel command then
    // starts it there again.
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 11}));
}
TEST_F(SoundEffects, PcmStreamsUseAtLeast22050ByteChunksAndSmallOnesPlayOnce) {
    write_effects({pcm_effect(20, std::vector<int16_t>(20000, 0), 2, 44100),
                   pcm_effect(21, pattern_samples(200000), 2, 44100)});
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 20, 0, 0, 0);
    // Stream 1 is used again by the next play, so this reference will then show the new stream.
    // Its values have to be checked before that.
    const sound_stream &small = g_sound.streams[1];
    EXPECT_EQ(small.one_shot, 1);
    // 20000 samples are 40000 bytes, less than a full ring of 88200, so the ring is made just as
    // large as the sound and needs no refill.
    EXPECT_EQ(small.ring_size, 40000u);
    sound_play_multi(64, 21, 0, 0, 0);
    const sound_stream &s = g_sound.streams[1];
    // The ring is four chunks long. Three are filled before playing starts, 3 * 22050 = 66150, and
    // the writer stays ahead of the play position by refilling chunks already heard.
    EXPECT_EQ(s.chunk_size, 22050u);
    EXPECT_EQ(s.ring_size, 88200u);
    EXPECT_EQ(s.write_position, 66150u);
    EXPECT_EQ(g_sound.queued[1], 21);
}

// Plays a streamed effect to its end; checks after every refill that the ring holds
// the source byte by byte behind the write position.
TEST_F(SoundEffects, APcmStreamRunsThroughTheRingToItsEnd) {
    std::vector<uint8_t> source = pcm_bytes(pattern_samples(150000)); // 300000 bytes
    write_effects({pcm_effect(21, pattern_samples(150000), 2, 44100)});
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 21, 0, 0, 0);
    sound_stream &s = g_sound.streams[1];
    // Counts source bytes written since the start, beginning with the three chunks filled at
    // set-up. Unlike the write position, it does not wrap.
    uint64_t written = 66150;
    int ticks = 0;
    // The limit of 200 ticks turns a stream that never ends into a failure and not a hang.
    while (g_sound.playing_stream && ticks < 200) {
        uint32_t before = s.write_position;
        tick(1764); // 40 ms
        ticks++;
        // The stream releases its buffer when it ends, so the ring must not be read after that
        // tick.
        if (!s.buffer) break;
        // Adding ring_size before the modulo gives the advance even when the write position has
        // wrapped. It works because one tick plays 1764 * 4 = 7056 bytes, so much less than a
        // whole ring is refilled.
        written += (s.write_position + s.ring_size - before) % s.ring_size;
        std::vector<uint8_t> ring = ring_bytes(s.buffer, s.ring_size);
        // Only the last three chunks written are compared; older places in the ring may already
        // hold newer data. The check also stops at the end of the source, since silence follows
        // there.
        uint64_t from = written > 66150 ? written - 66150 : 0;
        for (uint64_t k = from; k < written && k < source.size(); k++)
            ASSERT_EQ(ring[k % s.ring_size], source[k]) << "byte " << k << " tick " << ticks;
    }
    EXPECT_EQ(g_sound.playing_stream, 0);
    EXPECT_EQ(s.buffer, nullptr);
    // 300000 bytes at 176400 a second: about 43 ticks, plus the tail of silence.
    EXPECT_GE(ticks, 40);
    EXPECT_LE(ticks, 50);
}

TEST_F(SoundEffects, ALoopingPcmStreamContinuesFromItsRestartPosition) {
    audio_effect e = pcm_effect(21, pattern_samples(60000), 2, 44100); // 120000 bytes
    e.loop = 1;
    // In bytes from the start of the effect. The first pass plays all 120000 bytes and later
    // passes only the 100000 from here on.
    e.loop_restart = 20000;
    write_effects({e});
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 21, 0, 0, 0);
    sound_stream &s = g_sound.streams[1];
    std::vector<uint8_t> source = pcm_bytes(pattern_samples(60000));
    // The looped sequence: the whole sound, then the part from the restart, again.
    auto looped = [&](uint64_t k) {
        if (k < source.size()) return source[k];
        // With 120000 source bytes, position 120000 maps to byte 20000, and so does position
        // 220000, one loop later.
        return source[20000 + (k - source.size()) % (source.size() - 20000)];
    };
    uint64_t written = 66150;
    // 60 ticks play about 423000 bytes, enough to pass the loop point several times. The looping
    // stream must never release its buffer meanwhile.
    for (int t = 0; t < 60; t++) {
        uint32_t before = s.write_position;
        tick(1764);
        ASSERT_NE(s.buffer, nullptr);
        written += (s.write_position + s.ring_size - before) % s.ring_size;
    }
    EXPECT_GT(written, 300000u);
    std::vector<uint8_t> ring = ring_bytes(s.buffer, s.ring_size);
    for (uint64_t k = written - 66150; k < written; k++)
        ASSERT_EQ(ring[k % s.ring_size], looped(k)) << k;
}

// Decodes a whole effect in one call to give the expected samples for the streaming cases, which
// convert it piece by piece. The output format is fixed to 16-bit mono at 22050, so it suits only
// effects of that rate and channel count.
std::vector<int16_t> decode(const audio_effect &e) {
    host_wave_format pcm = {1, 1, 22050, 44100, 2, 16, 0};
    host_acm_stream s = nullptr;
    EXPECT_EQ(
        host_acm_open(&s, reinterpret_cast<const host_wave_format *>(e.format.data()), &pcm, 0),
        0u);
    // An ADPCM byte yields about two samples, so four samples a byte leave ample room. The result
    // is cut below to what the converter reports as used.
    std::vector<int16_t> out(e.data.size() * 4);
    host_acm_header h = {};
    h.size = sizeof h;
    h.src = const_cast<uint8_t *>(e.data.data());
    h.src_length = uint32_t(e.data.size());
    h.dst = reinterpret_cast<uint8_t *>(out.data());
    h.dst_length = uint32_t(out.size() * 2);
    host_acm_prepare(s, &h);
    host_acm_convert(s, &h, 0);
    host_acm_close(s);
    out.resize(h.dst_length_used / 2);
    return out;
}

TEST_F(SoundEffects, AnAdpcmStreamIsConvertedChunkByChunk) {
    std::vector<int16_t> tone = tone_samples(200000, 1, 22050, 300.0, 9000);
    audio_effect e = adpcm_effect(30, tone, 1, 512);
    write_effects({e});
    std::vector<uint8_t> decoded = pcm_bytes(decode(e));
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 30, 0, 0, 0);
    sound_stream &s = g_sound.streams[1];
    ASSERT_NE(s.buffer, nullptr);
    EXPECT_EQ(s.chunk_size, 22528u); // 22050 rounded up to whole 512-byte blocks
    EXPECT_EQ(s.ring_size, 4u * 22528);
    // ADPCM takes a quarter of the space of 16-bit sound, so a chunk of 22528 bytes needs 22528 /
    // 4 = 5632 source bytes, or 11 blocks.
    EXPECT_EQ(s.source_chunk, 11u * 512);
    // A block decodes to 1012 samples, 2024 bytes, and not to the full 2048. Eleven blocks give
    // 22264 bytes, and the write position moves by that amount and not by the chunk size;
    // otherwise gaps would be heard between chunks.
    EXPECT_EQ(s.write_position, 3u * 11 * 2024);
    uint64_t written = s.write_position;
    int ticks = 0;
    while (g_sound.playing_stream && ticks < 400) {
        uint32_t before = s.write_position;
        tick(1764);
        ticks++;
        if (!s.buffer) break;
        written += (s.write_position + s.ring_size - before) % s.ring_size;
        // The ring is compared at every tenth tick, but written is brought up to date before this
        // line at each one, so the positions still match.
        if (ticks % 10) continue;
        std::vector<uint8_t> ring = ring_bytes(s.buffer, s.ring_size);
        // The window is three converted chunks. The count started at that size, so the subtraction
        // cannot go below zero.
        for (uint64_t k = written - 3 * 11 * 2024; k < written && k < decoded.size(); k++)
            ASSERT_EQ(ring[k % s.ring_size], decoded[k]) << "byte " << k << " tick " << ticks;
    }
    EXPECT_EQ(g_sound.playing_stream, 0);
    EXPECT_GT(ticks, 150); // 400000 bytes at 88200 bytes a second: 4.5 seconds
}

TEST_F(SoundEffects, ALoopingAdpcmEffectRepeatsItsBodyInTheRing) {
    std::vector<int16_t> tone = tone_samples(20000, 1, 22050, 300.0, 9000);
    audio_effect e = adpcm_effect(31, tone, 1, 512);
    e.loop = 1;
    e.loop_start = 10000;
    e.loop_end = 30000; // body of 20000 bytes
    write_effects({e});
    std::vector<uint8_t> decoded = pcm_bytes(decode(e));
    // Gives the decoded byte due at play position k: straight through to loop_end, then the
    // 20000-byte body over and over. Position 30000, for example, maps back to byte 10000.
    auto sequence = [&](uint64_t k) {
        if (k < e.loop_end) return decoded[k];
        return decoded[e.loop_start + (k - e.loop_start) % (e.loop_end - e.loop_start)];
    };
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 31, 0, 0, 0);
    sound_stream &s = g_sound.streams[1];
    ASSERT_NE(s.buffer, nullptr);
    // The chunk is as long as the loop body and the ring holds two of them, so one turn of the
    // ring is a whole number of loops.
    EXPECT_EQ(s.chunk_size, 20000u);
    EXPECT_EQ(s.ring_size, 40000u);
    std::vector<uint8_t> ring = ring_bytes(s.buffer, s.ring_size);
    for (uint32_t p = 0; p < s.ring_size; p++)
        ASSERT_EQ(ring[p], sequence(p)) << p;
    // Before the loop start is played nothing changes; then the start is rewritten
    // to carry on from the ring's end.
    tick(2000); // 2000 bytes played: 1000 source frames
    EXPECT_EQ(s.source_finished, 0);
    // Now 11000 bytes have been played and the lead-in is used up. Once it is rewritten the ring
    // can repeat by itself, so no more source is needed.
    tick(9000);
    EXPECT_EQ(s.source_finished, 1);
    ring = ring_bytes(s.buffer, s.ring_size);
    // The old lead-in now holds what follows the ring's end: place 0 stands for position 40000,
    // which is decoded byte 20000, and place 9999 for byte 29999. Place 10000 already holds byte
    // 10000, so the loop joins up.
    for (uint32_t p = 0; p < e.loop_start; p++)
        ASSERT_EQ(ring[p], sequence(s.ring_size + p)) << p;
    tick(40000);
    EXPECT_TRUE(dx_sound_buffer_playing(s.buffer));
}

TEST_F(SoundEffects, ALoopingAdpcmEffectBuiltWholeStopsAtWhatWasDecoded) {
    std::vector<int16_t> tone = tone_samples(3000, 1, 22050, 300.0, 9000);
    audio_effect e = adpcm_effect(32, tone, 1, 512); // 3 blocks: 6072 bytes decoded
    e.loop = 1;
    e.loop_start = 0;
    e.loop_end = 100000; // past the decoded data
    // A copy of the same sound whose loop end lies inside the decoded data, to compare with the
    // one whose loop end lies beyond it.
    audio_effect f = e;
    f.id = 33;
    f.loop_end = 4000;
    write_effects({e, f});
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(sound_load(32, nullptr), 1);
    ASSERT_EQ(sound_load(33, nullptr), 1);
    void *p1, *p2;
    uint32_t n1, n2;
    // The buffer's size is found by locking: the full length succeeds and one byte more is
    // refused. For effect 32 the loop end of 100000 must give way to the 6072 bytes there are.
    EXPECT_EQ(host_ds_buffer_lock(g_sound.cache[32], 0, 6072, &p1, &n1, &p2, &n2, 0), 0u);
    EXPECT_EQ(host_ds_buffer_lock(g_sound.cache[32], 0, 6073, &p1, &n1, &p2, &n2, 0),
              HOST_DSERR_INVALIDPARAM);
    // Here the loop end is the limit: the cached buffer stops at 4000 so that playing it in a loop
    // repeats at the right place.
    EXPECT_EQ(host_ds_buffer_lock(g_sound.cache[33], 0, 4000, &p1, &n1, &p2, &n2, 0), 0u);
    EXPECT_EQ(host_ds_buffer_lock(g_sound.cache[33], 0, 4001, &p1, &n1, &p2, &n2, 0),
              HOST_DSERR_INVALIDPARAM);
}

TEST_F(SoundEffects, AFailedStreamSetUpLetsChannelsPlayAgain) {
    audio_effect bad = adpcm_effect(40, std::vector<int16_t>(50000, 0), 1, 512);
    // Bytes 18 and 19 come right after the format header and hold the samples per block, low byte
    // first. They now say 32767, where a 512-byte mono block holds 1012.
    bad.format[18] = 0xFF; // more samples a block than a block holds
    bad.format[19] = 0x7F;
    write_effects({bad, pcm_effect(10, std::vector<int16_t>(100, 1), 1, 22050)});
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 40, 0, 0, 0);
    // The flag must be cleared when set-up fails. If it stayed set, channels would refuse new
    // effects although no stream is running.
    EXPECT_EQ(g_sound.playing_stream, 0);
    EXPECT_EQ(g_sound.streams[1].buffer, nullptr);
    sound_play(64, 10, 1);
    EXPECT_NE(g_sound.channels[1].buffer, nullptr);
}

TEST_F(SoundEffects, PauseAndResume) {
    audio_effect looping = pcm_effect(10, std::vector<int16_t>(1000, 1), 1, 44100);
    looping.loop = 1;
    write_effects({looping, pcm_effect(11, std::vector<int16_t>(100, 1), 1, 44100),
                   pcm_effect(12, std::vector<int16_t>(1000, 1), 1, 44100)});
    ASSERT_EQ(start(), 1);
    sound_play(64, 10, 1);
    sound_play(64, 11, 2);
    sound_play(64, 12, 3);
    host_sound_step(200, nullptr); // 11 has ended, 12 is half-way
    sound_pause_effects();
    EXPECT_FALSE(dx_sound_buffer_playing(g_sound.channels[1].buffer));
    EXPECT_FALSE(dx_sound_buffer_playing(g_sound.channels[3].buffer));
    // Resume restarts what the pause stopped. Effect 11 had already ended by itself, so its
    // channel must stay silent and not play a second time.
    sound_resume_effects();
    EXPECT_TRUE(dx_sound_buffer_playing(g_sound.channels[1].buffer));
    EXPECT_FALSE(dx_sound_buffer_playing(g_sound.channels[2].buffer));
    EXPECT_TRUE(dx_sound_buffer_playing(g_sound.channels[3].buffer));
}

TEST_F(SoundEffects, APausedStreamIsNotRefilled) {
    write_effects({pcm_effect(21, pattern_samples(200000), 2, 44100)});
    ASSERT_EQ(start(), 1);
    sound_play_multi(64, 21, 0, 0, 0);
    sound_stream &s = g_sound.streams[1];
    sound_pause_effects();
    EXPECT_EQ(s.paused, 1);
    uint32_t at = s.write_position;
    // Time goes on and the update runs, but a paused stream must neither take more source nor move
    // its write position, or resuming would skip part of the sound.
    tick(5000);
    EXPECT_EQ(s.write_position, at);
    sound_resume_effects();
    EXPECT_TRUE(dx_sound_buffer_playing(s.buffer));
}

TEST_F(SoundEffects, PlayCachedReloadsALostBuffer) {
    write_effects({pcm_effect(43, std::vector<int16_t>(1000, 1), 1, 22050)});
    ASSERT_EQ(start(), 1);
    // The arguments after the id are pan, volume and pitch. Pan 0 becomes -10000, volume 64
    // becomes -900, and pitch 64 raises 22050 to 33161.
    EXPECT_EQ(sound_play_cached(43, 0, 64, 64), 1);
    host_ds_buffer first = g_sound.cache[43];
    int32_t pan = 0, volume = 0;
    uint32_t f = 0;
    host_ds_buffer_get_pan(first, &pan);
    host_ds_buffer_get_volume(first, &volume);
    host_ds_buffer_get_frequency(first, &f);
    EXPECT_EQ(pan, -10000);
    EXPECT_EQ(volume, -900);
    EXPECT_EQ(f, 33161u);
    // A lost DirectSound buffer no longer holds its samples, so the next play has to fill it again
    // before starting it. The cache slot is read afresh afterwards, because the buffer in it may
    // be another one.
    host_ds_buffer_lose(first);
    EXPECT_EQ(sound_play_cached(43, 64, 127, 0), 1);
    EXPECT_TRUE(dx_sound_buffer_playing(g_sound.cache[43]));
    EXPECT_EQ(sound_play_cached(44, 64, 127, 0), 0); // absent
    sound_free(43);
    EXPECT_EQ(g_sound.cache[43], nullptr);
}

} // namespace
