// The arena blasts NETU and REIKI over the frame-log harness: every target struck at 35,
// the picture the same wherever the targets stand; NETU's red flash and REIKI's blue over
// its darkened stage; the levels set afresh by every load; the glow falling to 1; the
// shake giving the focus back; without the set every task still ends.
#include <array>
#include <memory>

#include "effects/enemy/netu.h"
#include "effects/enemy/reiki.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

struct twin {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    void (*load)(void);
    render_object **set;
    arena_kit *kit;
    const char *peak; // the fill's colour at the flash's top
    int dimmed;       // the stage level at frame 16
};

const twin TWINS[] = {
    {"NETU", start_fx_netu, load_fx_netu, &netu_set, &netu_kit, "f00000", 0},
    {"REIKI", start_fx_reiki, load_fx_reiki, &reiki_set, &reiki_kit, "0000f0", 4096},
};

class Netu : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 16> models;
    psx_svector focus{0, -900, 0, 0};
    const twin *given = nullptr;
    void SetUp() override {
        limit_fixture::SetUp();
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        if (given) *given->set = nullptr;
        given = nullptr;
        limit_fixture::TearDown();
    }
    void give(const twin &t) {
        std::vector<rsd_resource *> m;
        for (auto &p : models) {
            p = std::make_unique<fx_harness::fake_model>();
            m.push_back(&p->model);
        }
        given = &t;
        *t.set = set({table(1), table(6), table(1), table(1)}, m);
    }
    static std::string fill(const run_log &r, int f) {
        for (const std::string &l : r.draws[size_t(f)])
            if (l.rfind("packet 2", 0) == 0) return l.substr(l.find(' ', l.find('(')) + 1, 6);
        return std::string();
    }
};

TEST_F(Netu, EveryTargetIsStruckAtOnceWhereverTheyStand) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        std::vector<std::vector<std::string>> pictures;
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
            SetUp();
            give(t);
            if (mask != 0x10) fx_harness::actor(4).position.x = 2500;
            t.start(mask, 4);
            const run_log r = run(80);
            EXPECT_EQ(r.hits, hits_at(35, mask));
            EXPECT_EQ(r.end, 49);
            EXPECT_EQ(r.stage[16], t.dimmed);
            EXPECT_EQ(r.stage[44], 0);
            EXPECT_EQ(focus.y, -900) << "the shake gives the focus back";
            EXPECT_EQ(t.kit->glow, 1) << "from 16, down 1 a frame from the core's frame 15";
            // Added at 12, the flash draws its level before each step: 240 at its 16 and 17.
            EXPECT_EQ(fill(r, 28), t.peak);
            EXPECT_EQ(fill(r, 29), t.peak);
            EXPECT_EQ(fill(r, 12), "000000");
            std::vector<std::string> drawn;
            for (const std::vector<std::string> &f : r.draws)
                for (const std::string &l : f)
                    if (l.rfind("sound", 0) != 0) drawn.push_back(l);
            pictures.push_back(drawn);
            TearDown();
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
    SetUp();
}

TEST_F(Netu, EveryLoadSetsTheLevelsAfresh) {
    for (const twin &t : TWINS) {
        SCOPED_TRACE(t.name);
        t.kit->glow = 3;
        t.kit->flash = 30;
        t.load();
        EXPECT_EQ(t.kit->glow, 16);
        EXPECT_EQ(t.kit->flash, 0);
    }
}

TEST_F(Netu, WithoutItsSetEveryTaskStillEnds) {
    start_fx_netu(0x10, 4);
    const run_log r = run(80);
    EXPECT_EQ(r.hits, hits_at(35, 0x10));
    EXPECT_EQ(r.end, 49) << "the smoke, with no table to play, ends at once";
}

TEST_F(Netu, APauseHoldsEveryTask) {
    give(TWINS[0]);
    start_fx_netu(0x10, 4);
    const run_log r = run(70, [&](int f) { fx_harness::set_paused(f >= 5 && f < 15); });
    fx_harness::set_paused(false);
    EXPECT_EQ(r.hits, hits_at(45, 0x10)) << "ten frames late";
    EXPECT_EQ(r.total(r.per_frame("quad")) > 0, true);
    EXPECT_EQ(r.per_frame("model")[8], 0) << "nothing drawn while paused";
}

} // namespace
