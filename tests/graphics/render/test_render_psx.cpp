// The console-style object loader: empty lists, the getters, sprite rows of an SPT file
// and a batch clipped by bit 10, model rows with a second model by bit 12.
#include <gtest/gtest.h>

#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/render_psx.h"
#include "graphics/shp.h"
#include "mem/mem.h"
#include "polygon/rsd.h"
#include "graphics/render/render_fixture.h"

using namespace render_test;

namespace {

// Loads objects from small row tables and reads back what the getters return for sprite rows,
// model rows and rows whose file was never written. The fixture builds a batch pool on the base
// fixture's app and hangs it on that app, where sprite loading can find it. Teardown runs in the
// opposite order, so the app has no pointer to the pool by the time the pool is freed.
class PsxObject : public render_fixture {
  protected:
    prim_batch_pool *pool = nullptr;
    void SetUp() override {
        render_fixture::SetUp();
        // The pool is created from the app, so the base SetUp has to run first.
        pool = prim_batch_pool_create(8, 8, 4, 8, app.get());
        ASSERT_NE(pool, nullptr);
        app->prim_batch_pool = pool;
    }
    void TearDown() override {
        app->prim_batch_pool = nullptr;
        prim_batch_pool_free(pool);
        render_fixture::TearDown();
    }
};

TEST_F(PsxObject, EmptyListsAndNullObjects) {
    psx_object *o = psx_object_load("FX", 0, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->row_count, 0);
    EXPECT_EQ(psx_object_get_primary(0, o), nullptr);
    EXPECT_EQ(psx_object_get_secondary2(0, o), nullptr);
    // Release takes the address of the pointer and nulls it, whereas psx_object_free takes the
    // pointer itself.
    psx_object_release(&o);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(psx_object_get_primary(0, nullptr), nullptr);
    EXPECT_EQ(psx_object_get_secondary(0, nullptr), nullptr);
    EXPECT_EQ(psx_object_get_primary2(0, nullptr), nullptr);
    psx_object_free(nullptr);
    psx_object_release(nullptr);
    // A count of zero gives an empty object, but a negative count gives no object.
    EXPECT_EQ(psx_object_load("FX", -1, nullptr), nullptr);
}

TEST_F(PsxObject, SpriteAndModelRows) {
    put_model("FX/", "RING");
    put_model("FX/", "CORE");
    put_tim("FX/SPARK.TIM");
    put_spt("FX/SPARK.SPT");
    const render_file_entry rows[] = {
        {0x0200, 25, "SPARK.SPT", "SPARK.TIM", 0, 0}, // unclipped
        {0x0604, 25, "SPARK.SPT", "SPARK.TIM", 0, 0}, // clipped
        {0x1014, 25, "RING.RSD", "CORE.RSD", 0, 0},   // two models
        {0x0014, 25, "RING.RSD", "CORE.RSD", 0, 0},   // the second is not read
        {0x0200, 25, "NONE.SPT", nullptr, 0, 0},
    };
    psx_object *o = psx_object_load("FX", 5, rows);
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        auto *sprite = static_cast<spt_record *>(psx_object_get_primary(i, o));
        auto *batch = static_cast<prim_batch *>(psx_object_get_secondary(i, o));
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(shp_frame_count(sprite->header), 1u);
        EXPECT_EQ(batch->kind, 13);
        // The loop index doubles as the expected clip value: row 0 (0x0200) has bit 10 clear and
        // row 1 (0x0604 = 0x0400 + 0x0200 + 0x0004) has it set.
        EXPECT_EQ(batch->group->clip, i);
        EXPECT_EQ(psx_object_get_primary2(i, o), sprite);
        EXPECT_EQ(psx_object_get_secondary2(i, o), batch);
    }
    auto *first = static_cast<rsd_resource *>(psx_object_get_primary(2, o));
    auto *second = static_cast<rsd_resource *>(psx_object_get_secondary(2, o));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(psx_object_get_primary(3, o), nullptr);
    EXPECT_EQ(psx_object_get_secondary(3, o), nullptr);
    // NONE.SPT was never put in place. The load as a whole still succeeds, and just this row stays
    // empty.
    EXPECT_EQ(psx_object_get_primary(4, o), nullptr);
    EXPECT_EQ(psx_object_get_secondary(4, o), nullptr);
    psx_object_free(o);
}

} // namespace
