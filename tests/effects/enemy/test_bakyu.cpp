// SPECIAL/BAKYU over the frame-log harness: the strike at 20 of each timeline; the line
// pool drawn as gouraud quads (0x3a) with their dark and light edges, every segment drawn
// eight times however many timelines age the pool; the timeline held until the last
// segment has faded, then the stage undimmed; the camera trembling without drifting; the
// shared beam fade set afresh at each start; a full pool skipping segments.
#include "effects/enemy/bakyu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Bakyu : public limit_fixture {
  protected:
    fx_harness::fake_model beam;
    psx_svector focus{0, -1000, 0, 0};
    void SetUp() override {
        limit_fixture::SetUp();
        bakyu_set = set({table(2)}, {&beam.model});
        focus = {0, -1000, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        bakyu_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Bakyu, StrikesAtTwentyAndHoldsUntilTheLastSegmentHasFaded) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int targets, last_line, end;
    } cases[] = {
        // The last ribbon's last segment is taken at frame 32 and drawn at 33-40; the
        // timeline ends at 41 and the stage is back ten frames later.
        {0x10, {{20, 4}}, 1, 40, 50},
        // Taken at 40, aged three times a frame; the first timeline to find the pool empty
        // undims.
        {0x70, {{20, 4}, {24, 5}, {28, 6}}, 3, 43, 52},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_bakyu(c.mask, 0);
        // The end of the effect pool (the hit marks run on in the sequence pool).
        int end = -1;
        const run_log r = run(80, [&](int at) {
            if (end < 0 && at > 0 && effect_tasks.live == 0) end = at - 1;
        });
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds.front(), (at{0, 97}));
        const std::vector<int> quads = r.per_frame("packet 3a");
        // 23 ribbons a timeline, ten segments each, each drawn at ages 0-7: with several
        // timelines the pool ages faster but every segment is still drawn eight times.
        EXPECT_EQ(r.total(quads), c.targets * 23 * 10 * 8);
        const int last_line = r.last(quads);
        EXPECT_EQ(last_line, c.last_line);
        EXPECT_GE(r.stage[8], 3071);
        // Dim while the lines last: a timeline that runs before the last ribbon may see the
        // pool empty one frame early.
        EXPECT_EQ(r.stage[size_t(last_line - 1)], r.stage[8]);
        EXPECT_EQ(end, c.end) << "then the stage comes back over 10 frames";
        EXPECT_EQ(r.stage[size_t(end)], 0);
        EXPECT_EQ(focus.y, -1000) << "the tremble leaves the focus where it was";
        TearDown();
    }
}

TEST_F(Bakyu, ASegmentsEdgesAreDarkOnTheMinusSideAndFadeWithAge) {
    start_fx_bakyu(0x10, 0);
    const run_log r = run(4);
    const std::vector<int> quads = r.per_frame("packet 3a");
    ASSERT_EQ(r.first(quads), 2) << "the first segment is taken at frame 1, drawn from 2";
    auto colours = [&](int frame) {
        std::vector<std::string> out;
        for (const std::string &line : r.draws[size_t(frame)])
            if (line.rfind("packet 3a", 0) == 0) {
                size_t at = 0;
                std::vector<std::string> c;
                while ((at = line.find(' ', line.find(',', at) + 1)) != std::string::npos &&
                       c.size() < 4) {
                    c.push_back(line.substr(at + 1, 6));
                    at = line.find(')', at);
                }
                return c;
            }
        return out;
    };
    EXPECT_EQ(colours(2), (std::vector<std::string>{"707070", "808080", "707070", "808080"}));
    // The same segment a frame older is listed first again at frame 3.
    EXPECT_EQ(colours(3), (std::vector<std::string>{"606060", "707070", "606060", "707070"}));
}

TEST_F(Bakyu, TheBeamTremblesTheCameraAndItsFadeStartsAfreshEachStart) {
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        start_fx_bakyu(0x10, 0);
        std::vector<int> focus_y;
        const run_log r = run(60, [&](int) { focus_y.push_back(focus.y); });
        EXPECT_EQ(focus_y[1], -1032);
        EXPECT_EQ(focus_y[2], -1000);
        // The beam's first draw: level 0, full intensity.
        const std::vector<int> models = r.per_frame("model");
        ASSERT_EQ(r.first(models), 0);
        std::string beam_line;
        for (const std::string &line : r.draws[0])
            if (line.rfind("model", 0) == 0) beam_line = line;
        EXPECT_NE(beam_line.find("intensity 255"), std::string::npos) << beam_line;
        EXPECT_EQ(bakyu_fade_level, 1) << "six steps up, five down";
    }
}

TEST_F(Bakyu, AFullLinePoolSkipsSegments) {
    fx_line_record pool[3] = {};
    ASSERT_EQ(take_line_record(pool, 3), &pool[0]);
    pool[1].live = 1;
    pool[2].age = 5;
    fx_line_record *r = take_line_record(pool, 3);
    ASSERT_EQ(r, &pool[2]);
    EXPECT_EQ(r->age, 0) << "a taken record starts young";
    EXPECT_EQ(take_line_record(pool, 3), nullptr);
    for (int i = 0; i < FX_LINE_LIFE; i++)
        age_line_record(pool[0]);
    EXPECT_EQ(pool[0].live, 0) << "freed after age 7";
    // The module's ribbons with every record held by something else: nothing drawn, the
    // strike still lands.
    start_fx_bakyu(0x10, 0);
    const run_log held = run(30, [&](int) {
        for (fx_line_record &l : bakyu_lines)
            l = {1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
    });
    EXPECT_EQ(held.hits, (std::vector<at>{{20, 4}}));
}

} // namespace
