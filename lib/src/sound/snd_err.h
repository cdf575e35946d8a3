// Readable texts for sound results: the DirectSound and multimedia checkers (one line
// for any result other than 0, then the program goes on) and the SoundFont manager's
// code texts.
#pragma once

#include <cstdint>

const char *snd_ds_error_text(uint32_t result);
const char *snd_mm_error_text(uint32_t result);
// 1 when the result is 0; otherwise writes the result's text, the file and the line.
int snd_ds_check(uint32_t result, const char *file, int line);
int snd_mm_check(uint32_t result, const char *file, int line);
// The text of a SoundFont manager code. Codes outside the tables come back in one
// shared buffer that the next such call overwrites (main thread only).
const char *snd_sf_error_text(int32_t code);
// 1 for codes -99 to 99.
int snd_sf_succeeded(int32_t code);
