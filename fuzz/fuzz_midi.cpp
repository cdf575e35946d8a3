// A MIDI file made of any bytes, read without a device: its header and track table,
// then stream buffers filled from its events (loops repeat, so at most 64 buffers),
// each buffer's events checked to lie inside it.
#include <cstddef>
#include <cstdint>

#include "sound/midi1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (!midi_use_file(data, int32_t(size)) || !midi_read_tracks()) {
        midi_use_file(nullptr, 0);
        return 0;
    }
    static midi_stream_buffer buffer;
    for (int32_t i = 0; i < 64 && midi_fill_buffer(&buffer); i++)
        if (buffer.used < 0 || buffer.used > MIDI_BUFFER_SIZE) __builtin_trap();
    midi_use_file(nullptr, 0);
    return 0;
}
