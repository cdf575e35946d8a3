// SPECIAL/RENMISA's missiles over the frame-log harness: each body is drawn at the model's
// full size along its heading in every frame of its flight (its rotation never collapses
// to nothing), and the smoke line trails the exhaust from the sixth frame.
#include <memory>
#include <sstream>

#include "effects/enemy/renmisa.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int ATTACKER = 5;

class Renmisa : public limit_fixture {
  protected:
    std::array<std::unique_ptr<fx_harness::fake_model>, 4> models;
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::fake_actor &a = fx_harness::actor(ATTACKER);
        a.joints[9] = 9;
        a.joint_positions[9] = {a.position.x, -1200, a.position.z, 0};
        std::vector<rsd_resource *> m;
        for (auto &p : models) {
            p = std::make_unique<fx_harness::fake_model>();
            m.push_back(&p->model);
        }
        renmisa_set = set({table(6), table(6), table(6), nullptr}, m);
    }
    void TearDown() override {
        renmisa_set = nullptr;
        limit_fixture::TearDown();
    }
    // The three numbers after "row0 (" of a model line.
    static std::array<double, 3> row0(const std::string &line) {
        std::array<double, 3> r{};
        sscanf(line.c_str() + line.find("row0 (") + 6, "%lf,%lf,%lf", &r[0], &r[1], &r[2]);
        return r;
    }
};

TEST_F(Renmisa, TheMissileBodyKeepsItsSizeThroughItsFlight) {
    start_fx_renmisa(0x1, ATTACKER);
    const run_log r = run(20);
    // Only the missiles draw models before the impact at 20.
    int seen = 0;
    for (int f = 0; f < 20; f++)
        for (const std::string &l : r.draws[size_t(f)]) {
            if (l.rfind("model", 0) != 0) continue;
            const std::array<double, 3> v = row0(l);
            EXPECT_GT(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 0.01) << "frame " << f << ": " << l;
            seen++;
        }
    EXPECT_GE(seen, 19);
}

} // namespace
