// DirectSound wrappers over the host mixer.
#include "sound/dx_snd.h"

#include "sound/snd_err.h"

// One DirectSound object is held in g_dsound, and dx_sound_create must succeed before buffers are
// created or duplicated from it. Sound data then goes in through lock, a write by the caller and
// unlock, after which the buffer can be played and adjusted. The functions that take an existing
// buffer return 0 for a null one without calling the host. Lost buffer memory is handled in lock
// and play, each in its own way.
static const char SRC[] = "lib/src/sound/dx_snd";

static host_dsound g_dsound;

int dx_sound_create(host_window window, const uint8_t *guid) {
    host_dsound ds = nullptr;
    if (!snd_ds_check(host_ds_create(guid, &ds), SRC, __LINE__)) return 0;
    if (!snd_ds_check(host_ds_set_cooperative_level(ds, window, HOST_DSSCL_EXCLUSIVE), SRC,
                      __LINE__)) {
        host_ds_release(ds);
        return 0;
    }
    // Stored only once both steps have worked, so a failed call leaves g_dsound as it was and its
    // new object released.
    g_dsound = ds;
    return 1;
}

void dx_sound_release(void) {
    if (!g_dsound) return;
    host_ds_release(g_dsound);
    g_dsound = nullptr;
}

host_dsound dx_sound_object(void) {
    return g_dsound;
}

host_ds_buffer dx_sound_primary_buffer(const host_wave_format *format) {
    // DirectSound wants size 0 and no format in the description of a primary buffer, which is why
    // the format is set by a separate call below.
    host_ds_buffer_desc desc = {sizeof(host_ds_buffer_desc), HOST_DSBCAPS_PRIMARYBUFFER, 0, 0,
                                nullptr};
    host_ds_buffer buffer = nullptr;
    if (!snd_ds_check(host_ds_create_buffer(g_dsound, &desc, &buffer), SRC, __LINE__))
        return nullptr;
    // A failure of this call or of the play call is reported but does not stop the function: the
    // caller still gets the buffer.
    if (format) snd_ds_check(host_ds_buffer_set_format(buffer, format), SRC, __LINE__);
    snd_ds_check(host_ds_buffer_play(buffer, HOST_DSBPLAY_LOOPING), SRC, __LINE__);
    return buffer;
}

host_ds_buffer dx_sound_buffer_create(uint32_t size, const host_wave_format *format) {
    // The three CTRL flags must be asked for at creation, or DirectSound refuses the later
    // frequency, pan and volume calls on the buffer.
    const uint32_t flags = HOST_DSBCAPS_STATIC | HOST_DSBCAPS_LOCSOFTWARE |
                           HOST_DSBCAPS_CTRLFREQUENCY | HOST_DSBCAPS_CTRLPAN |
                           HOST_DSBCAPS_CTRLVOLUME | HOST_DSBCAPS_GETCURRENTPOSITION2;
    static_assert(flags == 0x100EA);
    host_ds_buffer_desc desc = {sizeof(host_ds_buffer_desc), flags, size, 0, format};
    host_ds_buffer buffer = nullptr;
    if (!snd_ds_check(host_ds_create_buffer(g_dsound, &desc, &buffer), SRC, __LINE__))
        return nullptr;
    return buffer;
}

// In DirectSound the copy shares the original's sample memory but plays on its own, so one sound
// can overlap itself; writing to either changes both.
host_ds_buffer dx_sound_buffer_duplicate(host_ds_buffer buffer) {
    if (!buffer) return nullptr;
    host_ds_buffer copy = nullptr;
    if (!snd_ds_check(host_ds_duplicate(g_dsound, buffer, &copy), SRC, __LINE__)) return nullptr;
    return copy;
}

int dx_sound_buffer_release(host_ds_buffer buffer) {
    if (!buffer) return 0;
    return snd_ds_check(host_ds_buffer_release(buffer), SRC, __LINE__);
}

int dx_sound_buffer_lock(host_ds_buffer buffer, uint32_t bytes, void **part1, uint32_t *bytes1,
                         void **part2, uint32_t *bytes2, uint32_t offset) {
    if (!buffer) return 0;
    // The buffer is circular, so a range past its end comes back in two parts: 300 bytes at offset
    // 900 of a 1000-byte buffer give 100 in part 1 and 200 from the start in part 2.
    uint32_t result = host_ds_buffer_lock(buffer, offset, bytes, part1, bytes1, part2, bytes2, 0);
    // Restoring gives the memory back but not its contents. One retry follows, and its result
    // alone is reported, which also covers a failed restore.
    if (result == HOST_DSERR_BUFFERLOST) {
        host_ds_buffer_restore(buffer);
        result = host_ds_buffer_lock(buffer, offset, bytes, part1, bytes1, part2, bytes2, 0);
    }
    return snd_ds_check(result, SRC, __LINE__);
}

int dx_sound_buffer_unlock(host_ds_buffer buffer, void *part1, uint32_t bytes1, void *part2,
                           uint32_t bytes2) {
    if (!buffer) return 0;
    return snd_ds_check(host_ds_buffer_unlock(buffer, part1, bytes1, part2, bytes2), SRC, __LINE__);
}

int dx_sound_buffer_set_position(host_ds_buffer buffer, uint32_t offset) {
    if (!buffer) return 0;
    return snd_ds_check(host_ds_buffer_set_position(buffer, offset), SRC, __LINE__);
}

uint32_t dx_sound_buffer_get_position(host_ds_buffer buffer) {
    if (!buffer) return 0;
    uint32_t play = 0, write = 0;
    if (!snd_ds_check(host_ds_buffer_get_position(buffer, &play, &write), SRC, __LINE__)) return 0;
    // An offset of 0 can mean the start of the buffer, a null buffer or a failed query.
    return play;
}

int dx_sound_buffer_play(host_ds_buffer buffer, uint32_t flags) {
    if (!buffer) return 0;
    uint32_t result = host_ds_buffer_play(buffer, flags);
    if (result == HOST_DSERR_BUFFERLOST) {
        // Unlike lock, this does not retry, because the restored memory no longer holds the sound:
        // the caller has to refill it and play again. The -1 is nonzero, so a plain truth test
        // takes it for success; compare with 1 instead.
        host_ds_buffer_restore(buffer);
        return -1;
    }
    return result == HOST_DS_OK;
}

int dx_sound_buffer_stop(host_ds_buffer buffer) {
    if (!buffer) return 0;
    return snd_ds_check(host_ds_buffer_stop(buffer), SRC, __LINE__);
}

int dx_sound_buffer_playing(host_ds_buffer buffer) {
    uint32_t status = 0;
    if (!buffer || !snd_ds_check(host_ds_buffer_get_status(buffer, &status), SRC, __LINE__))
        return 0;
    return (status & HOST_DSBSTATUS_PLAYING) != 0;
}

int dx_sound_buffer_set_pan(host_ds_buffer buffer, int32_t pan) {
    // Values outside the limits are refused before the host call and without a report, here and in
    // the volume and frequency setters; they are not clamped, so the old setting stays.
    if (!buffer || pan < HOST_DSBPAN_LEFT || pan > HOST_DSBPAN_RIGHT) return 0;
    return snd_ds_check(host_ds_buffer_set_pan(buffer, pan), SRC, __LINE__);
}

int dx_sound_buffer_set_volume(host_ds_buffer buffer, int32_t volume) {
    if (!buffer || volume < HOST_DSBVOLUME_MIN || volume > HOST_DSBVOLUME_MAX) return 0;
    return snd_ds_check(host_ds_buffer_set_volume(buffer, volume), SRC, __LINE__);
}

int dx_sound_buffer_set_frequency(host_ds_buffer buffer, uint32_t frequency) {
    if (!buffer || frequency < HOST_DSBFREQUENCY_MIN || frequency > HOST_DSBFREQUENCY_MAX) return 0;
    return snd_ds_check(host_ds_buffer_set_frequency(buffer, frequency), SRC, __LINE__);
}
