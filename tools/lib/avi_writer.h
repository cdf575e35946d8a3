// Writer of uncompressed movie files: a RIFF 'AVI ' with one video stream of 24-bit
// bottom-up frames and, optionally, one 16-bit PCM sound stream, their chunks in one
// 'movi' list and an index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct avi_movie {
    int32_t width = 0, height = 0;
    uint32_t fps = 15;
    // Each frame is width * height pixels, top row first, as 0xRRGGBB.
    std::vector<std::vector<uint32_t>> frames;
    // Interleaved 16-bit samples; none: no sound stream.
    std::vector<int16_t> samples;
    uint16_t channels = 2;
    uint32_t rate = 22050;
};

// The whole file; empty when the movie has no frames or a bad size.
std::vector<uint8_t> avi_build(const avi_movie &movie);
// Writes the file to a host path; 1 or 0.
int avi_write_file(const char *host_path, const avi_movie &movie);
// A movie of `frames` frames, each filled with one colour of a cycle of primaries so
// that frames are told apart, with a quiet tone as its sound when `sound` is set.
avi_movie avi_colour_movie(int32_t width, int32_t height, int32_t frames, uint32_t fps, int sound);
// One sample movie: 160 x 120 coloured frames at 15 a second with a tone; 1 or 0.
int avi_write_sample_movie(const std::string &host_path, int32_t frames);
// The sample data's movies into a host folder: the closing movie "demo.avi" (one
// second) and the field movies with a camera track in the sample, one frame per camera
// record; 1, or 0 with the error.
int avi_write_sample_movies(const std::string &folder, std::string *error);
