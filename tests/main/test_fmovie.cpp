// Field movies: names by number and disc (bounded), the camera track from the
// movie-camera archive, the per-frame step driven by the field request, and the
// disc-change module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/directx.h"
#include "avi_writer.h"
#include "lgp_writer.h"
#include "field/field.h"
#include "main/discchg.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "main/initpath.h"
#include "menu/game_state.h"
#include "support/capture.h"
#include "boot_fixture.h"

namespace {

// Builds a track of little-endian 32-bit words counting up from 1000, so a value read back tells
// its position: word 80 holds 1080. The first word, 0x3E8, is stored as E8 03 00 00.
lgp_writer_file track(const char *name, int words) {
    std::vector<uint8_t> data;
    for (int i = 0; i < words; i++)
        for (int b = 0; b < 4; b++)
            data.push_back(uint8_t((1000 + i) >> (8 * b)));
    return {name, data};
}

class FieldMovie : public boot_root_test {
  protected:
    void SetUp() override {
        // Has to come first: it creates the root folder that host() builds its paths on.
        boot_root_test::SetUp();
        std::string error;
        // Only these two movies get a track; fm1_00, for one, is left without so that a missing
        // camera file can be tested.
        ASSERT_TRUE(lgp_write_file(host("moviecam.lgp").c_str(),
                                   {track("fmc00.cam", 95), track("fm3_01.cam", 40)}, &error))
            << error;
        ASSERT_TRUE(lgp_open("/moviecam.lgp", 14));
        give_movie_display(&app);
        // Each movie has its own width, so that its dimensions say which one opened.
        const char *movies[] = {"fmc00", "fm1_00", "fm3_00", "fm3_01", "fm3_02"};
        // The widths come out as 32, 40, 48, 56 and 64, in the order of the names.
        for (int i = 0; i < 5; i++)
            ASSERT_TRUE(avi_write_file(
                movie_file(movies[i]).c_str(),
                avi_colour_movie(32 + 8 * i, 24, BOOT_MOVIE_FRAMES, BOOT_MOVIE_FPS, 0)));
        init_paths();
        game_state_clear();
        gs_set_disc(1);
        field_request = {};
        prev_module = 0;
        boot_trace().clear();
    }
    // Undoes SetUp in reverse: the movie closes before the base class releases the surfaces it
    // plays on.
    void TearDown() override {
        close_field_movie();
        free_paths();
        boot_root_test::TearDown();
    }
    std::string movie_file(const char *name) {
        std::filesystem::create_directories(host("kv3/data/movies"));
        return host("kv3/data/movies/") + name + ".avi";
    }
    // Bounded at 10 x 12 = 120 updates, so a movie that does not end fails the test instead of
    // hanging it.
    static void end_the_movie() {
        for (int i = 0; i < 10 * BOOT_MOVIE_FRAMES && !movie_has_ended(); i++)
            movie_update(nullptr);
        ASSERT_TRUE(movie_has_ended());
    }
    // Searches the whole trace, so a test that opens several movies must clear it between them or
    // an earlier one could match.
    static int opened(int width) {
        std::string text = "movie_log Movie dimensions: " + std::to_string(width) + "x24\n";
        return boot_trace_find(text) >= 0;
    }
    app_record app{};
};

struct name_case {
    int32_t number, disc;
    const char *movie; // null: no movie
};

TEST_F(FieldMovie, NamesComeFromTheCommonOrTheDiscTableAndOutsideThemThereIsNone) {
    // The cases sit on the table edges. Numbers 0 to 19 are common and work even with disc 0; from
    // 20 on, the number less 20 picks from the disc's own table. On disc 1, 53 gives entry 33, the
    // last, and 54 has none; the last numbers are 60 on disc 2 and 29 on disc 3.
    const name_case cases[] = {
        {0, 1, "fmc00.avi"}, {19, 0, "fmc19.avi"},  {20, 1, "fm1_00.avi"}, {53, 1, "fm1_33.avi"},
        {54, 1, nullptr},    {60, 2, "fm2_40.avi"}, {61, 2, nullptr},      {29, 3, "fm3_09.avi"},
        {30, 3, nullptr},    {20, 0, nullptr},      {20, 4, nullptr},      {-1, 1, nullptr},
        {40000, 2, nullptr},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " on disc " + std::to_string(c.disc));
        const char *movie = field_movie_name(c.number, c.disc);
        const char *camera = field_camera_name(c.number, c.disc);
        if (!c.movie) {
            EXPECT_EQ(movie, nullptr);
            EXPECT_EQ(camera, nullptr);
            continue;
        }
        ASSERT_NE(movie, nullptr);
        EXPECT_STREQ(movie, c.movie);
        // A camera file shares its movie's stem, so only the last three letters change: fm1_33.avi
        // becomes fm1_33.cam.
        std::string cam = c.movie;
        cam.replace(cam.size() - 3, 3, "cam");
        EXPECT_STREQ(camera, cam.c_str());
    }
}

TEST_F(FieldMovie, ATrackOf95WordsGivesNineCameraRecords) {
    EXPECT_EQ(open_field_movie(0, 0), 1);
    EXPECT_TRUE(movie_is_open());
    EXPECT_TRUE(opened(32));
    EXPECT_EQ(movie_get_player()->loop, 0);
    start_field_movie();
    movie_camera_record *camera = nullptr;
    // A record is ten words, so 95 words hold nine records with five words left over. Calls 10 to
    // 12 find no whole record and leave the ninth, words 80 to 89, in place.
    for (int i = 0; i < 12; i++)
        camera = update_movie_camera();
    EXPECT_EQ(get_movie_camera_frame(), 90);
    EXPECT_EQ(camera->word[0], 1080u);
    EXPECT_EQ(camera->word[9], 1089u);
}

TEST_F(FieldMovie, KeepCameraAndAStoppedMovieLeaveTheRecord) {
    open_field_movie(0, 0);
    update_movie_camera(); // not started: no record
    EXPECT_EQ(get_movie_camera_frame(), 0);
    start_field_movie();
    update_movie_camera();
    // The first update read one record and moved the position to 10. With this set, the next call
    // returns the same record: word 0 stays 1000 instead of becoming 1010.
    field_request.movie_camera_off = 1;
    movie_camera_record *camera = update_movie_camera();
    EXPECT_EQ(get_movie_camera_frame(), 10);
    EXPECT_EQ(camera->word[0], 1000u);
}

TEST_F(FieldMovie, WithoutItsCameraFileTheMoviePlaysAndTheCameraStays) {
    // Copied by value, so that a later update cannot change what the result is compared with.
    movie_camera_record before = *update_movie_camera();
    open_field_movie(0, 20); // disc 1, movie 20: no track in the archive
    EXPECT_TRUE(opened(40));
    start_field_movie();
    EXPECT_FALSE(movie_is_stopped());
    movie_camera_record *camera = update_movie_camera();
    EXPECT_EQ(get_movie_camera_frame(), 0);
    EXPECT_EQ(camera->word[0], before.word[0]);
}

TEST_F(FieldMovie, NoMovieForTheNumberClosesAtOnce) {
    // Something must be open first, or the closing below would prove nothing.
    ASSERT_EQ(open_field_movie(0, 0), 1);
    ASSERT_TRUE(movie_is_open());
    boot_trace().clear();
    gs_set_disc(0); // a damaged save
    // 25 lies beyond the common names and disc 0 has no table, so there is no file to open. The
    // call still returns 1, and prev_module becomes 13 just as when a movie has played out.
    std::string text = capture_debug([] { EXPECT_EQ(open_field_movie(0, 25), 1); });
    EXPECT_NE(text.find("No movie 25 on disc 0\n"), std::string::npos) << text;
    EXPECT_LT(boot_trace_find("movie_log Movie dimensions"), 0);
    EXPECT_FALSE(movie_is_open());
    EXPECT_EQ(prev_module, 13);
}

TEST_F(FieldMovie, OnDiscThreeMovies20And21Loop) {
    gs_set_disc(3);
    for (int number : {20, 21, 22}) {
        SCOPED_TRACE(number);
        boot_trace().clear();
        // The movie from the previous round is still open here, so opening also has to replace it.
        open_field_movie(0, number);
        EXPECT_TRUE(movie_is_open());
        EXPECT_TRUE(opened(48 + 8 * (number - 20))); // fm3_00 .. fm3_02
        EXPECT_EQ(movie_get_player()->loop, number < 22 ? 1 : 0);
    }
}

TEST_F(FieldMovie, SetUpCompletesAtOncePlayWaitsForTheEnd) {
    // Reason 3 opens the movie and is finished within one update, which status 2 shows.
    field_request.reason = 3;
    field_request.parameter = 0;
    update_field_movie();
    EXPECT_TRUE(movie_is_open());
    EXPECT_EQ(field_request.status, 2);

    // Reason 4 plays the movie. Its status stays 1, still busy, on every update until the movie
    // has ended.
    field_request.reason = 4;
    for (int i = 0; i < 3; i++) {
        update_field_movie();
        EXPECT_EQ(field_request.status, 1);
        EXPECT_EQ(field_movie_playing(), 1);
    }
    EXPECT_EQ(get_field_movie_count(0), get_field_movie_count(20));
    EXPECT_GT(get_field_movie_count(0), 0);
    EXPECT_EQ(get_field_movie_count(40), 0);
    end_the_movie();
    // The end takes effect in the next update, which closes the movie and completes the request.
    update_field_movie();
    EXPECT_EQ(field_request.status, 2);
    EXPECT_EQ(field_movie_playing(), 0);
    EXPECT_FALSE(movie_is_open());
    EXPECT_EQ(prev_module, 13);
    EXPECT_EQ(get_field_movie_count(0), 0);
}

TEST_F(FieldMovie, ReasonTwentyClosesEvenWhilePlaying) {
    open_field_movie(0, 0);
    start_field_movie();
    // Unlike reason 4, this does not wait: the movie has not been run to its end, yet one update
    // closes it and reports 2.
    field_request.reason = 20;
    update_field_movie();
    EXPECT_FALSE(movie_is_open());
    EXPECT_EQ(field_request.status, 2);
}

TEST(DiscChange, TheRightDiscHandsBackToTheHub) {
    app_record app{};
    game_state_clear();
    gs_set_disc(2);
    disc_change_enter(&app);
    EXPECT_EQ(get_typed_disc(), 0);
    // None of these three counts as a choice: a key-down is not a character message, '4' is out of
    // range and 'x' is no digit.
    disc_change_keys(HOST_MSG_KEYDOWN, '2', 0, &app);
    disc_change_keys(HOST_MSG_CHAR, '4', 0, &app);
    disc_change_keys(HOST_MSG_CHAR, 'x', 0, &app);
    EXPECT_EQ(get_typed_disc(), 0);
    // 3 is accepted as typed but is not the wanted disc 2, so no switch is requested.
    disc_change_keys(HOST_MSG_CHAR, '3', 0, &app);
    disc_change_main(&app);
    EXPECT_EQ(app.switch_pending, 0);
    disc_change_keys(HOST_MSG_CHAR, '2', 0, &app);
    disc_change_main(&app);
    EXPECT_EQ(app.switch_pending, 1);
    EXPECT_EQ(app.callbacks.pending_module.on_frame, hub_main);
    // Cleared so that the 1 checked below must come from disc_change_exit.
    main_state = 0;
    disc_change_exit(&app);
    EXPECT_EQ(prev_module, 12);
    EXPECT_EQ(main_state, 1);
}

} // namespace
