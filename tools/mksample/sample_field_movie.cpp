// The hall's field movie: a dusk sky under a camera that swings round the hall. The movie
// holds only the sky; the hall's figures are drawn over it through the camera track, one
// record a field frame, each in the layout of the map's camera section. The swing ends away
// from the map's camera, which comes back when the movie ends.
#include <cmath>

#include "avi_writer.h"
#include "bytes/bytes.h"
#include "map_info_writer.h"
#include "sample.h"
#include "sample_layout.h"

namespace {

constexpr int MOVIE_WIDTH = 160, MOVIE_HEIGHT = 120;
constexpr uint32_t MOVIE_FPS = 15;
// The field runs at 30 frames a second: two camera records a movie frame, and a few more
// at the swing's end in case the movie's last frame is shown late.
constexpr int CAMERA_RECORDS = 2 * SAMPLE_FIELD_MOVIE_FRAMES + 8;
// How far the camera swings round the hall's middle.
constexpr double SWING_DEGREES = 60.0;
constexpr double HALL_MIDDLE_X = 0.0, HALL_MIDDLE_Y = -256.0;

uint8_t channel(double v) {
    return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// A dusk sky: deep red above, amber toward the horizon, its glow brightening frame by frame.
std::vector<uint32_t> sky_frame(int frame) {
    std::vector<uint32_t> pixels(size_t(MOVIE_WIDTH) * MOVIE_HEIGHT);
    const double glow = double(frame) / SAMPLE_FIELD_MOVIE_FRAMES;
    for (int y = 0; y < MOVIE_HEIGHT; y++) {
        const double t = double(y) / (MOVIE_HEIGHT - 1);
        const uint32_t colour = uint32_t(channel(60 + 150 * t + 30 * glow)) << 16 |
                                uint32_t(channel(10 + 100 * t + 20 * glow)) << 8 |
                                channel(20 + 20 * t);
        for (int x = 0; x < MOVIE_WIDTH; x++)
            pixels[size_t(y) * MOVIE_WIDTH + x] = colour;
    }
    return pixels;
}

// The hall's camera turned by `degrees` round the upright through the hall's middle: the
// world is turned under the map's camera, R0 Rz (p - c) + c + t0.
camera_spec swung_camera(const sample_camera &map, double degrees) {
    const double a = degrees * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
    const double rz[3][3] = {{cs, -sn, 0}, {sn, cs, 0}, {0, 0, 1}};
    double r0[3][3];
    for (int i = 0; i < 9; i++)
        r0[i / 3][i % 3] = map.rotation[i] / 4096.0;
    // The middle c turned: c - Rz c is what the translation gains through R0.
    const double c[3] = {HALL_MIDDLE_X, HALL_MIDDLE_Y, 0};
    double shift[3];
    for (int i = 0; i < 3; i++)
        shift[i] = c[i] - (rz[i][0] * c[0] + rz[i][1] * c[1] + rz[i][2] * c[2]);
    camera_spec spec;
    for (int i = 0; i < 3; i++) {
        double moved = 0;
        for (int j = 0; j < 3; j++) {
            double element = 0;
            for (int k = 0; k < 3; k++)
                element += r0[i][k] * rz[k][j];
            spec.rotation[3 * i + j] = int16_t(std::lround(element * 4096.0));
            moved += r0[i][j] * shift[j];
        }
        spec.translation[i] = int32_t(std::lround(map.translation[i] + moved));
    }
    spec.offset_x = map.offset_x;
    spec.offset_y = map.offset_y;
    spec.distance = map.distance;
    return spec;
}

} // namespace

lgp_writer_file sample_field_movie_track(void) {
    const sample_camera &map = sample_map_layout(SAMPLE_HALL_MAP).camera;
    std::vector<uint8_t> track;
    const int swing_records = 2 * SAMPLE_FIELD_MOVIE_FRAMES;
    for (int k = 0; k < CAMERA_RECORDS; k++) {
        // Eased in and out: (1 - cos) / 2 runs from 0 to 1.
        const double t = k < swing_records ? double(k) / (swing_records - 1) : 1.0;
        const double swing = SWING_DEGREES * (1.0 - std::cos(M_PI * t)) / 2.0;
        std::vector<uint8_t> record = camera_build(swung_camera(map, swing));
        record.resize(40, 0); // ten words: the section's 38 bytes and a spare half-word
        track.insert(track.end(), record.begin(), record.end());
    }
    return {SAMPLE_FIELD_MOVIE_CAMERA, track};
}

int sample_write_field_movie(const std::string &folder, std::string *error) {
    avi_movie movie;
    movie.width = MOVIE_WIDTH;
    movie.height = MOVIE_HEIGHT;
    movie.fps = MOVIE_FPS;
    for (int frame = 0; frame < SAMPLE_FIELD_MOVIE_FRAMES; frame++)
        movie.frames.push_back(sky_frame(frame));
    const std::string path = folder + "/" + SAMPLE_FIELD_MOVIE_FILE;
    if (!avi_write_file(path.c_str(), movie)) {
        *error = path + ": cannot write";
        return 0;
    }
    return 1;
}
