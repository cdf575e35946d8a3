// The field camera: its matrices, scrolls, shakes and the movie camera feed. The map's
// camera so far is the matrix of its camera section, which the section loader sets.
#include "field/field_parts.h"

#include "main/fmovie.h"
#include "movie/movie.h"

field_camera_state field_camera;

void build_camera_matrices(void) {}

void field_camera_fresh_start(void) {
    field_camera.scripted = 0;
    field_camera.scripted_x = 0;
    field_camera.scripted_y = 0;
    field_camera.centre_x = 160;
    field_camera.centre_y = 120;
}

void start_scroll_request(void) {}

void run_scroll(void) {}

void update_shake(field_shake_axis *axis) {}

void update_camera(void) {}

void field_feed_movie_camera(void) {
    // The movie's camera track advances with the movie, whether or not it drives ours.
    if (!movie_is_stopped()) update_movie_camera();
}

int32_t project_point(const int16_t point[3], int32_t *out_x, int32_t *out_y) {
    *out_x = 0;
    *out_y = 0;
    return 0;
}
