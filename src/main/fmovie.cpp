// Field movies. Movie numbers 0-19 use the common tables, 20 and above the tables of
// the game state's disc; numbers and discs outside the tables have no movie.
#include "main/fmovie.h"

#include <cstring>

#include "bytes/bytes.h"
#include "field/field.h"
#include "file/lgp.h"
#include "graphics/dx_dbg.h"
#include "main/hub.h"
#include "main/initpath.h"
#include "mem/mem.h"
#include "menu/game_state.h"
#include "movie/movie.h"

// Turns the field request's movie reasons into calls on the movie player and hands out camera
// records to go with the picture. A number and the current disc pick a movie name and a camera
// name; opening loads the whole camera track into memory, and update_movie_camera then moves
// through it one record a call. update_field_movie works as a small state machine over the
// request's reason and status and the playing flag. Closing frees the track along with the movie,
// so the two share one lifetime.
static const char SRC[] = "src/main/fmovie";

// The archive slot that each camera-track lookup, size query and read must name.
static const int MOVIECAM_SLOT = 14;
// One camera record is ten 32-bit words, 40 bytes of the track.
static const int32_t CAMERA_WORDS = 10;

static const char *const COMMON_MOVIES[20] = {
    "fmc00.avi", "fmc01.avi", "fmc02.avi", "fmc03.avi", "fmc04.avi", "fmc05.avi", "fmc06.avi",
    "fmc07.avi", "fmc08.avi", "fmc09.avi", "fmc10.avi", "fmc11.avi", "fmc12.avi", "fmc13.avi",
    "fmc14.avi", "fmc15.avi", "fmc16.avi", "fmc17.avi", "fmc18.avi", "fmc19.avi",
};
static const char *const DISC1_MOVIES[34] = {
    "fm1_00.avi", "fm1_01.avi", "fm1_02.avi", "fm1_03.avi", "fm1_04.avi", "fm1_05.avi",
    "fm1_06.avi", "fm1_07.avi", "fm1_08.avi", "fm1_09.avi", "fm1_10.avi", "fm1_11.avi",
    "fm1_12.avi", "fm1_13.avi", "fm1_14.avi", "fm1_15.avi", "fm1_16.avi", "fm1_17.avi",
    "fm1_18.avi", "fm1_19.avi", "fm1_20.avi", "fm1_21.avi", "fm1_22.avi", "fm1_23.avi",
    "fm1_24.avi", "fm1_25.avi", "fm1_26.avi", "fm1_27.avi", "fm1_28.avi", "fm1_29.avi",
    "fm1_30.avi", "fm1_31.avi", "fm1_32.avi", "fm1_33.avi",
};
static const char *const DISC2_MOVIES[42] = {
    "fm2_00.avi", "fm2_01.avi", "fm2_02.avi", "fm2_03.avi", "fm2_04.avi", "fm2_05.avi",
    "fm2_06.avi", "fm2_07.avi", "fm2_08.avi", "fm2_09.avi", "fm2_10.avi", "fm2_11.avi",
    "fm2_12.avi", "fm2_13.avi", "fm2_14.avi", "fm2_15.avi", "fm2_16.avi", "fm2_17.avi",
    "fm2_18.avi", "fm2_19.avi", "fm2_20.avi", "fm2_21.avi", "fm2_22.avi", "fm2_23.avi",
    "fm2_24.avi", "fm2_25.avi", "fm2_26.avi", "fm2_27.avi", "fm2_28.avi", "fm2_29.avi",
    "fm2_30.avi", "fm2_31.avi", "fm2_32.avi", "fm2_33.avi", "fm2_34.avi", "fm2_35.avi",
    "fm2_36.avi", "fm2_37.avi", "fm2_38.avi", "fm2_39.avi", "fm2_40.avi", "",
};
static const char *const DISC3_MOVIES[10] = {
    "fm3_00.avi", "fm3_01.avi", "fm3_02.avi", "fm3_03.avi", "fm3_04.avi",
    "fm3_05.avi", "fm3_06.avi", "fm3_07.avi", "fm3_08.avi", "fm3_09.avi",
};
static const char *const COMMON_CAMERAS[20] = {
    "fmc00.cam", "fmc01.cam", "fmc02.cam", "fmc03.cam", "fmc04.cam", "fmc05.cam", "fmc06.cam",
    "fmc07.cam", "fmc08.cam", "fmc09.cam", "fmc10.cam", "fmc11.cam", "fmc12.cam", "fmc13.cam",
    "fmc14.cam", "fmc15.cam", "fmc16.cam", "fmc17.cam", "fmc18.cam", "fmc19.cam",
};
static const char *const DISC1_CAMERAS[34] = {
    "fm1_00.cam", "fm1_01.cam", "fm1_02.cam", "fm1_03.cam", "fm1_04.cam", "fm1_05.cam",
    "fm1_06.cam", "fm1_07.cam", "fm1_08.cam", "fm1_09.cam", "fm1_10.cam", "fm1_11.cam",
    "fm1_12.cam", "fm1_13.cam", "fm1_14.cam", "fm1_15.cam", "fm1_16.cam", "fm1_17.cam",
    "fm1_18.cam", "fm1_19.cam", "fm1_20.cam", "fm1_21.cam", "fm1_22.cam", "fm1_23.cam",
    "fm1_24.cam", "fm1_25.cam", "fm1_26.cam", "fm1_27.cam", "fm1_28.cam", "fm1_29.cam",
    "fm1_30.cam", "fm1_31.cam", "fm1_32.cam", "fm1_33.cam",
};
static const char *const DISC2_CAMERAS[42] = {
    "fm2_00.cam", "fm2_01.cam", "fm2_02.cam", "fm2_03.cam", "fm2_04.cam", "fm2_05.cam",
    "fm2_06.cam", "fm2_07.cam", "fm2_08.cam", "fm2_09.cam", "fm2_10.cam", "fm2_11.cam",
    "fm2_12.cam", "fm2_13.cam", "fm2_14.cam", "fm2_15.cam", "fm2_16.cam", "fm2_17.cam",
    "fm2_18.cam", "fm2_19.cam", "fm2_20.cam", "fm2_21.cam", "fm2_22.cam", "fm2_23.cam",
    "fm2_24.cam", "fm2_25.cam", "fm2_26.cam", "fm2_27.cam", "fm2_28.cam", "fm2_29.cam",
    "fm2_30.cam", "fm2_31.cam", "fm2_32.cam", "fm2_33.cam", "fm2_34.cam", "fm2_35.cam",
    "fm2_36.cam", "fm2_37.cam", "fm2_38.cam", "fm2_39.cam", "fm2_40.cam", "",
};
static const char *const DISC3_CAMERAS[10] = {
    "fm3_00.cam", "fm3_01.cam", "fm3_02.cam", "fm3_03.cam", "fm3_04.cam",
    "fm3_05.cam", "fm3_06.cam", "fm3_07.cam", "fm3_08.cam", "fm3_09.cam",
};

// The movie and camera names share this shape, so one lookup serves both.
struct movie_table_set {
    const char *const *common;
    const char *const *disc[3];
    // Must match the lengths of the arrays in disc, since table_name has no other bound for them.
    int32_t disc_count[3];
};
static const movie_table_set MOVIE_TABLES = {
    COMMON_MOVIES, {DISC1_MOVIES, DISC2_MOVIES, DISC3_MOVIES}, {34, 42, 10}};
static const movie_table_set CAMERA_TABLES = {
    COMMON_CAMERAS, {DISC1_CAMERAS, DISC2_CAMERAS, DISC3_CAMERAS}, {34, 42, 10}};

// Per-movie numbers of movies 0-19 (read for numbers 0-39).
static const int32_t MOVIE_COUNTS[40] = {
    120, 240, 180, 300, 150, 90, 210, 360, 120, 60, 270, 180, 240, 300, 90, 150, 330, 120, 200, 480,
    0,   0,   0,   0,   0,   0,  0,   0,   0,   0,  0,   0,   0,   0,   0,  0,   0,   0,   0,   0,
};

static uint8_t *g_track;
// Whole words in the track, 0 when none is loaded.
static int32_t g_track_words;
// Position in the track in words, not records; opening a movie sets it back to 0.
static int32_t g_consumed;
// Set by a play request and cleared at the next update, at the movie's end or by a map start.
static int16_t g_playing;
// The last record read; it outlives the track, so callers always get a valid pointer.
static movie_camera_record g_camera;

// Numbers below 20 ignore the disc. Above that the index starts again at 0: number 25 on disc 1 is
// entry 5, fm1_05.avi, and 53 is the last one there, as 54 gives index 34 of 34. An empty name
// counts as no entry.
static const char *table_name(const movie_table_set &tables, int32_t number, int32_t disc) {
    const char *name = nullptr;
    if (number >= 0 && number < 20)
        name = tables.common[number];
    else if (number >= 20 && disc >= 1 && disc <= 3 && number - 20 < tables.disc_count[disc - 1])
        name = tables.disc[disc - 1][number - 20];
    return name && name[0] ? name : nullptr;
}

const char *field_movie_name(int32_t number, int32_t disc) {
    return table_name(MOVIE_TABLES, number, disc);
}

const char *field_camera_name(int32_t number, int32_t disc) {
    return table_name(CAMERA_TABLES, number, disc);
}

// Can be called with no track loaded; the cleared pointer and count make update_movie_camera hold
// its last record.
static void free_track(void) {
    if (g_track) mem_free(g_track, SRC, __LINE__);
    g_track = nullptr;
    g_track_words = 0;
}

// The old track goes first, so a name not found, a refused size or a failed read all end with no
// track instead of the previous movie's.
static void load_track(const char *name) {
    free_track();
    uint32_t offset = lgp_find(name, MOVIECAM_SLOT);
    if (!offset) return;
    uint32_t size = lgp_entry_size(offset, MOVIECAM_SLOT);
    // Keeps size + 2 within the signed 32-bit size given to the allocator.
    if (size > 0x7FFFFFF0u) return;
    auto *track = static_cast<uint8_t *>(mem_calloc(1, int32_t(size + 2), SRC, __LINE__));
    if (!track) return;
    if (size && !lgp_read(offset, MOVIECAM_SLOT, track, size)) {
        mem_free(track, SRC, __LINE__);
        return;
    }
    track[size] = 0;
    g_track = track;
    // Bytes after the last whole word are ignored: 402 bytes make 100 words, ten records.
    g_track_words = int32_t(size / 4);
}

// The result is 1 on failure too, so a caller learns nothing from it. Each failure goes through
// close_field_movie, which also frees a camera track loaded just before.
int open_field_movie(int32_t unused, int32_t number) {
    g_consumed = 0;
    int32_t disc = gs_disc();
    const char *camera = field_camera_name(number, disc);
    const char *movie = field_movie_name(number, disc);
    if (!movie) {
        debug_printf("No movie %d on disc %d\n", number, disc);
        close_field_movie();
        return 1;
    }
    // A movie without a camera name must drop the old track, or the earlier movie's camera would
    // run over it.
    if (camera)
        load_track(camera);
    else
        free_track();
    // Only entries 0 and 1 of the disc 3 table are opened to loop.
    int32_t loop = (disc == 3 && (number == 20 || number == 21)) ? 1 : 0;
    char path[GAME_PATH_SIZE + 32];
    if (!game_path_join(path, sizeof path, get_movie_path(), movie)) {
        close_field_movie();
        return 1;
    }
    debug_printf("Opening movie: %s\n", path);
    if (!movie_open(path, loop)) close_field_movie();
    return 1;
}

int start_field_movie(void) {
    AMStart();
    return 1;
}

// Used for a normal end as well as for a failed opening. Besides freeing the track it sets
// prev_module and resets the field's counter when that callback is there.
void close_field_movie(void) {
    free_track();
    movie_close();
    prev_module = MAIN_STATE_MENU_OPERATION;
    if (field_module.reset_counter) field_module.reset_counter();
}

// A set request opens the movie and is done within the same call. A play request stays at work for
// as long as its reason stands, and is done when the movie ends or, if the reason has changed, at
// the next call.
void update_field_movie(void) {
    uint8_t reason = field_request.reason;
    // Tested first, so an ended or stopped movie is closed before a request could act on it.
    if ((movie_has_ended() && !movie_is_stopped()) || reason == REASON_MOVIE_STOP) {
        close_field_movie();
        g_playing = 0;
        field_request.status = REQUEST_DONE;
        return;
    }
    if (reason == REASON_MOVIE_SET && field_request.status == REQUEST_PENDING) {
        // A movie already open is kept, not opened again.
        if (!movie_is_open()) open_field_movie(0, field_request.parameter);
        field_request.status = REQUEST_AT_WORK;
    }
    // While the reason is still play, the block at the end sets the flag and the at-work status
    // again in this same call.
    if (g_playing == 1) {
        g_playing = 0;
        field_request.status = REQUEST_DONE;
    }
    if (reason == REASON_MOVIE_SET) field_request.status = REQUEST_DONE;
    if (reason == REASON_MOVIE_PLAY) {
        field_request.status = REQUEST_AT_WORK;
        start_field_movie();
        g_playing = 1;
    }
}

// Each call that finds a full record uses it up, so this is meant to run once per movie frame.
// With the camera off, the movie stopped or the track at its end, the position stands still and
// the last record is given again: a track of 25 words gives two records and then repeats the
// second.
movie_camera_record *update_movie_camera(void) {
    if (field_request.movie_camera_off == 1) return &g_camera;
    if (!g_track || g_track_words - g_consumed < CAMERA_WORDS || movie_is_stopped())
        return &g_camera;
    const uint8_t *p = g_track + 4 * g_consumed;
    for (int32_t i = 0; i < CAMERA_WORDS; i++)
        g_camera.word[i] = le32(p + 4 * i);
    g_consumed += CAMERA_WORDS;
    return &g_camera;
}

// Part of the movie interface; no module asks how far the camera track has run.
int32_t get_movie_camera_frame(void) {
    // Counted in words, so three records read give 30.
    return g_consumed;
}

// Nothing in the game asks for these per-movie numbers; the table stands with the movies.
int32_t get_field_movie_count(int32_t number) {
    // No number is given while the movie is stopped.
    if (movie_is_stopped() || number < 0 || number >= 40) return 0;
    return MOVIE_COUNTS[number % 20];
}

int32_t field_movie_playing(void) {
    return g_playing;
}

void field_movie_clear_playing(void) {
    g_playing = 0;
}
