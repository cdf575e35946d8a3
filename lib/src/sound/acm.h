// The compression-manager wrappers of the sound module: MS-ADPCM to 16-bit PCM
// conversion streams, their size queries and the conversion header. Failures print
// their text with this file and line.
#pragma once

#include <cstdint>

#include "host/host_sound.h"

// Makes the 18-byte PCM form of a format: 16 bits, block alignment channels x 2.
void acm_pcm_format(const host_wave_format *src, host_wave_format *out);
// 0 on failure.
uint32_t acm_output_size(host_acm_stream stream, uint32_t input);
uint32_t acm_input_size(host_acm_stream stream, uint32_t output);
// Mode 0 plain, 1 asynchronous; other modes do nothing and return 0.
int acm_open(host_acm_stream *out, const host_wave_format *src, const host_wave_format *dst,
             int mode);
int acm_prepare(host_acm_stream stream, host_acm_header *header, uint8_t *src, uint32_t src_bytes,
                uint8_t *dst, uint32_t dst_bytes);
// Mode 0 plain, 1 whole blocks only. The header's dst_length_used tells the bytes made.
void acm_convert(host_acm_stream stream, host_acm_header *header, int mode);
int acm_unprepare(host_acm_stream stream, host_acm_header *header);
int acm_close(host_acm_stream stream);
// A stream callback of the manager's shape; nothing installs it.
uintptr_t acm_stream_callback(host_acm_stream stream, uint32_t message, uintptr_t instance,
                              uintptr_t param1, uintptr_t param2);
