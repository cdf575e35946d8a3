// LIMIT3/V_KORN over the frame-log harness: the sounds and the one strike of every target
// at run 80, the force burst, rings, spirals, dome and sparks by their counts and lives,
// the shatter's 176 spinning triangles and their bounce on the floor.
#include <gtest/gtest.h>

#include "effects/frame/mesh.h"
#include "effects/limit/v_korn.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class VKorn : public limit3::fixture {
  protected:
    fx_harness::fake_model models[8];
    void TearDown() override {
        v_korn_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        v_korn_handle = set.sprite(fx_harness::batch(8), effect_log::sprite_table(2))
                            .sprite(fx_harness::batch(9), effect_log::sprite_table(3))
                            .done();
    }
};

TEST_F(VKorn, EveryTargetIsStruckAtRun80AfterTheDomeBreaks) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        run_log r;
        start_fx_v_korn(mask, 0);
        run(110, &r);
        EXPECT_EQ(r.events, limit3::hits_at(80, mask));
        EXPECT_EQ(sounds, (std::vector<effect_log::frame_actor>{
                              {28, 48}, {54, 212}, {60, 152}, {79, 152}, {80, 250}}));
        EXPECT_EQ(r.end, 99);
        // 60 sparks of two frames, one flare of three.
        EXPECT_EQ(r.count("quad batch 8 "), 60 * 2);
        EXPECT_EQ(r.count("quad batch 9 "), 3);
        // The force 6 runs from 54; at run 60 the floor ring and the first raised ring,
        // eight spirals and the dome's three models.
        EXPECT_EQ(r.models[53], 0);
        EXPECT_EQ(r.models[54], 1);
        EXPECT_EQ(r.models[59], 1);
        EXPECT_EQ(r.models[60], 2 + 8 + 3);
        EXPECT_EQ(r.models[64], 4 + 8 + 3);
        // Rings live 20 runs, spirals 40, the dome 20: 4 x 20 + 8 x 40 + 3 x 20 + 6.
        EXPECT_EQ(r.sum(r.models), 80 + 320 + 60 + 6);
        EXPECT_EQ(v_korn_morph, 20);
        // The shatter, added by the dome in its last run: 176 triangles a run from 79 to 98.
        EXPECT_EQ(r.packets[78], 0);
        EXPECT_EQ(r.packets[79], 176);
        EXPECT_EQ(r.packets[98], 176);
        EXPECT_EQ(r.packets[99], 0);
        EXPECT_EQ(r.sum(r.packets), 176 * 20);
        EXPECT_EQ(r.count("packet 26 "), 176 * 20) << "textured, semi-transparent";
    }
}

TEST_F(VKorn, WithoutDataItStillStrikesAndEnds) {
    run_log r;
    start_fx_v_korn(0x20, 0);
    run(110, &r);
    EXPECT_EQ(r.events, limit3::hits_at(80, 0x20));
    EXPECT_EQ(r.end, 99);
    EXPECT_EQ(r.sum(r.quads) + r.sum(r.models), 0);
}

TEST_F(VKorn, ThePiecesFlyOutAndBounceOnTheFloor) {
    fx_v_korn_scatter_init();
    for (int i = 0; i < V_KORN_PIECES; i++) {
        EXPECT_EQ(v_korn_piece_offset[i].y, 0);
        EXPECT_LE(v_korn_piece_velocity[i].y, -100);
        EXPECT_GT(v_korn_piece_velocity[i].y, -200);
    }
    v_korn_piece_offset[0] = {0, -10, 0, 0};
    v_korn_piece_velocity[0] = {3, 5, -2, 0};
    fx_v_korn_scatter_step();
    EXPECT_EQ(v_korn_piece_offset[0].y, -5);
    EXPECT_EQ(v_korn_piece_velocity[0].y, 25);
    fx_v_korn_scatter_step();
    // -5 + 25 = 20 would lie under the floor: it stays on it and the speed turns up.
    EXPECT_EQ(v_korn_piece_offset[0].y, 0);
    EXPECT_EQ(v_korn_piece_velocity[0].y, -45);
    EXPECT_EQ(v_korn_piece_offset[0].x, 6);
    EXPECT_EQ(v_korn_piece_offset[0].z, -4);
}

TEST_F(VKorn, TheShatterMeshIsTheDomeAsLooseTriangles) {
    const mesh_blob *m = v_korn_shatter_mesh();
    ASSERT_NE(m->vertices, nullptr);
    EXPECT_EQ(m->vertex_bytes, 784);
    EXPECT_EQ(m->sections[0].count, 176);
    EXPECT_EQ(m->sections[0].word, 0x2f);
    for (int s = 1; s < 4; s++)
        EXPECT_EQ(m->sections[s].count, 0);
}

} // namespace
