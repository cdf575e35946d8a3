// Compression-manager wrappers over the host conversion streams.
#include "sound/acm.h"

#include <cstring>

#include "sound/snd_err.h"

// Each wrapper makes one host call and passes its result through snd_mm_check, which yields the
// success value returned to the caller. A conversion runs in the order open, size query, prepare,
// convert, unprepare, close. The caller owns the stream, the header and both buffers, as no state
// is kept here.
static const char SRC[] = "lib/src/sound/acm";

void acm_pcm_format(const host_wave_format *src, host_wave_format *out) {
    *out = *src;
    out->format_tag = HOST_WAVE_FORMAT_PCM;
    out->bits_per_sample = 16;
    out->block_align = uint16_t(src->channels * 2);
    // Uses the block_align just set, so the order matters: stereo at 44100 Hz gives 2 * 2 = 4
    // bytes a block and 176400 bytes a second.
    out->avg_bytes_per_sec = out->block_align * src->samples_per_sec;
    out->extra_size = 0;
}

uint32_t acm_output_size(host_acm_stream stream, uint32_t input) {
    uint32_t output = 0;
    if (!snd_mm_check(host_acm_size(stream, input, &output, HOST_ACM_STREAMSIZEF_SOURCE), SRC,
                      __LINE__))
        return 0;
    return output;
}

uint32_t acm_input_size(host_acm_stream stream, uint32_t output) {
    uint32_t input = 0;
    if (!snd_mm_check(host_acm_size(stream, output, &input, HOST_ACM_STREAMSIZEF_DESTINATION), SRC,
                      __LINE__))
        return 0;
    return input;
}

int acm_open(host_acm_stream *out, const host_wave_format *src, const host_wave_format *dst,
             int mode) {
    uint32_t flags;
    if (mode == 0) {
        flags = 0;
    } else if (mode == 1) {
        flags = HOST_ACM_STREAMOPENF_ASYNC;
    } else {
        // The host is not called here, so *out keeps its old value.
        return 0;
    }
    return snd_mm_check(host_acm_open(out, src, dst, flags), SRC, __LINE__);
}

int acm_prepare(host_acm_stream stream, host_acm_header *header, uint8_t *src, uint32_t src_bytes,
                uint8_t *dst, uint32_t dst_bytes) {
    // Clears leftovers of an earlier use, since the header goes to the host whole. It keeps the
    // two buffer pointers, so both buffers must outlive the conversion.
    memset(header, 0, sizeof *header);
    header->size = sizeof *header;
    header->src = src;
    header->src_length = src_bytes;
    header->dst = dst;
    header->dst_length = dst_bytes;
    return snd_mm_check(host_acm_prepare(stream, header), SRC, __LINE__);
}

// A failure is not returned to the caller; it shows only through snd_mm_check.
void acm_convert(host_acm_stream stream, host_acm_header *header, int mode) {
    uint32_t flags = mode == 1 ? uint32_t(HOST_ACM_STREAMCONVERTF_BLOCKALIGN) : 0u;
    snd_mm_check(host_acm_convert(stream, header, flags), SRC, __LINE__);
}

int acm_unprepare(host_acm_stream stream, host_acm_header *header) {
    return snd_mm_check(host_acm_unprepare(stream, header), SRC, __LINE__);
}

int acm_close(host_acm_stream stream) {
    return snd_mm_check(host_acm_close(stream), SRC, __LINE__);
}

uintptr_t acm_stream_callback(host_acm_stream stream, uint32_t message, uintptr_t instance,
                              uintptr_t param1, uintptr_t param2) {
    return message;
}
