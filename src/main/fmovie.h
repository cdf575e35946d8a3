// Field movies: the movie and camera-track names by movie number and disc, the camera
// track read from the movie-camera archive (one ten-word camera record per movie
// frame), and the field's per-frame movie step driven by the field request.
#pragma once

#include <cstdint>

struct movie_camera_record {
    uint32_t word[10];
};

void update_field_movie(void);
// Loads the camera track and opens the movie; always 1. A number or disc with no movie
// closes at once, as a movie that cannot be opened does.
int open_field_movie(int32_t unused, int32_t number);
int start_field_movie(void);
void close_field_movie(void);
movie_camera_record *update_movie_camera(void);
int32_t get_movie_camera_frame(void);
int32_t get_field_movie_count(int32_t number);

// The file names of a movie number on a disc (1-3); null when there is none.
const char *field_movie_name(int32_t number, int32_t disc);
const char *field_camera_name(int32_t number, int32_t disc);
// 1 while the field's movie plays (the playing flag).
int32_t field_movie_playing(void);
// A map start clears the flag: a movie left playing by the map before is not this map's.
void field_movie_clear_playing(void);
