// Render objects and the render pool: loading rows into items, the free-slot stack and
// a full pool, ageing and expiry with the owner's handle cleared, removal by key, the
// passes each item is drawn in, and registration from a loading thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/render.h"
#include "polygon/rsd.h"
#include "graphics/render/render_fixture.h"

using namespace render_test;

namespace {

// Options for a pool that owns both a batch pool and an instance list. Fields not set here are
// zero through the memset.
render_pool_options test_options() {
    render_pool_options o;
    memset(&o, 0, sizeof o);
    o.create_batch_pool = 1;
    o.batch_sizes[0] = 50;
    o.batch_sizes[1] = 100;
    o.batch_sizes[2] = 100;
    o.batch_sizes[3] = 128;
    o.create_instances = 1;
    o.instance_size = 100;
    return o;
}

// A row that loads nothing.
const render_file_entry empty_row = {0x0004, 25, nullptr, nullptr, 0, 0};

// An object stores the address of the handle it was created through, and freeing the object writes
// null there. Tests whose handles are locals must therefore free the pool, or remove the objects,
// before those handles go out of scope; TearDown would be too late.
class RenderPool : public render_fixture {
  protected:
    render_pool *pool = nullptr;
    render_object_request request{};

    void SetUp() override {
        render_fixture::SetUp();
        render_pool_options o = test_options();
        // The capacity of 50 is what the full-pool test counts against.
        pool = render_pool_create(50, &o);
        ASSERT_NE(pool, nullptr);
        render_object_request_init(&request);
    }
    void TearDown() override {
        // May get a null pool, left by a test that has already freed it. The pool goes before the
        // base fixture takes away the record and driver table.
        render_pool_free(pool);
        render_fixture::TearDown();
    }
    // Frees the pool while the test's handles still exist: freeing clears them.
    void drop_pool() {
        render_pool_free(pool);
        // Stops TearDown from freeing the same pool a second time.
        pool = nullptr;
    }
    // The slot an object sits in, or -1.
    int slot_of(render_object *object) {
        for (int i = 0; i < pool->capacity; i++)
            if (pool->slots[i] == object) return i;
        return -1;
    }
};

// The cases follow a sum: start at 4, add 1 if bit 0x1000 is clear, 2 if bit 0x40 is set and 8 if
// bit 0x400 is clear. 0x0440 gives 4 + 1 + 2 = 7, and 0x2A39 gives 4 + 1 + 8 = 13. The last two
// rows show that other bits don't matter.
TEST(RenderRows, BatchKindOfASpriteRow) {
    struct {
        uint16_t flags;
        int32_t kind;
    } cases[] = {
        {0x1400, 4}, {0x1440, 6},  {0x1000, 12}, {0x1040, 14}, {0x0400, 5},
        {0x0440, 7}, {0x0000, 13}, {0x0040, 15}, {0x7839, 12}, {0x2A39, 13},
    };
    for (auto c : cases)
        EXPECT_EQ(render_row_batch_kind(c.flags), c.kind) << std::hex << c.flags;
}

TEST(RenderRows, RequestAndParameterDefaults) {
    render_object_request r;
    // The pattern makes a field that the init function skips show up as 0x55 bytes instead of a
    // lucky zero.
    memset(&r, 0x55, sizeof r);
    render_object_request_init(&r);
    EXPECT_EQ(r.key, 0);
    EXPECT_EQ(r.life, 1500);
    EXPECT_EQ(r.folder, nullptr);
    render_object_params p;
    memset(&p, 0x55, sizeof p);
    render_object_params_init(&p);
    EXPECT_EQ(p.pool, nullptr);
    EXPECT_EQ(p.instances, nullptr);
    EXPECT_EQ(p.default_color, 0xFF242424u);
    EXPECT_EQ(p.mode.slot, 0);
    // A null argument has to be accepted; there is nothing to check beyond returning.
    render_object_request_init(nullptr);
    render_object_params_init(nullptr);
}

// Options with only one of the two create flags are refused, and so is a capacity of 0. Passing no
// options at all is allowed and gives a pool with neither a batch pool nor an instance list.
TEST(RenderRows, PoolCreationNeedsBothFlagsOfItsOptions) {
    app_record app{};
    app_set(&app);
    render_pool_options o = test_options();
    o.create_instances = 0;
    EXPECT_EQ(render_pool_create(10, &o), nullptr);
    o = test_options();
    o.create_batch_pool = 0;
    EXPECT_EQ(render_pool_create(10, &o), nullptr);
    EXPECT_EQ(render_pool_create(0, nullptr), nullptr);
    render_pool *plain = render_pool_create(10, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pool, nullptr);
    EXPECT_EQ(plain->instances, nullptr);
    render_pool_free(plain);
    app_set(nullptr);
}

TEST_F(RenderPool, ASecondCreateWithTheSameHandleDoesNothing) {
    render_object *handle = nullptr;
    render_object_create(1, &empty_row, &request, &handle, pool);
    ASSERT_NE(handle, nullptr);
    render_object *first = handle;
    // The back pointer to the caller's variable is how later removal or expiry can clear it.
    EXPECT_EQ(first->handle, &handle);
    EXPECT_EQ(pool->used, 1);
    // Two rows are passed this time, so a row count still at 1 proves the second call changed
    // nothing. A handle that is not null counts as already loaded.
    const render_file_entry other[2] = {empty_row, empty_row};
    render_object_create(2, other, &request, &handle, pool);
    EXPECT_EQ(handle, first);
    EXPECT_EQ(first->row_count, 1);
    EXPECT_EQ(pool->used, 1);
    render_object *unused = nullptr;
    // Without a pool the call does nothing and the handle stays null.
    render_object_create(1, &empty_row, &request, &unused, nullptr);
    EXPECT_EQ(unused, nullptr);
    drop_pool();
}

TEST_F(RenderPool, AFullPoolRefusesAndAFreedSlotIsTakenAgain) {
    // Sized once and never grown: the objects keep the addresses of these elements, and a
    // reallocation would leave them dangling.
    std::vector<render_object *> handles(51, nullptr);
    for (int i = 0; i < 50; i++) {
        render_object_create(1, &empty_row, &request, &handles[i], pool);
        ASSERT_NE(handles[i], nullptr);
        // A new pool hands out its slots in rising order.
        EXPECT_EQ(slot_of(handles[i]), i);
    }
    render_object_create(1, &empty_row, &request, &handles[50], pool);
    // The 51st object finds no slot, and its handle stays null as the sign of refusal.
    EXPECT_EQ(handles[50], nullptr);
    EXPECT_EQ(pool->used, 50);

    // Freed slots come back last-freed first.
    render_pool_remove(7, handles[7], pool);
    render_pool_remove(3, handles[3], pool);
    EXPECT_EQ(handles[7], nullptr);
    EXPECT_EQ(handles[3], nullptr);
    EXPECT_EQ(pool->used, 48);
    render_object *a = nullptr, *b = nullptr;
    render_object_create(1, &empty_row, &request, &a, pool);
    render_object_create(1, &empty_row, &request, &b, pool);
    // Slot 3 was freed after slot 7, so it is on top of the stack and goes to the first new
    // object.
    EXPECT_EQ(slot_of(a), 3);
    EXPECT_EQ(slot_of(b), 7);
    EXPECT_EQ(pool->used, 50);

    // A slot that does not hold the object is left alone.
    render_pool_remove(3, b, pool);
    // Just outside the range at both ends: valid slots are 0 to 49. The call before names a valid
    // slot, but b sits in slot 7.
    render_pool_remove(-1, a, pool);
    render_pool_remove(50, a, pool);
    EXPECT_EQ(pool->used, 50);
    // Both returned slots were taken again, so the free stack is empty.
    EXPECT_EQ(pool->free_top, 0);
    drop_pool();
}

TEST_F(RenderPool, ReadObjectsAreDrawnThenIdleThenExpire) {
    render_object *handle = nullptr;
    render_object_create(1, &empty_row, &request, &handle, pool);
    render_object *o = handle;
    ASSERT_NE(o, nullptr);
    for (int frame = 0; frame < 20; frame++) {
        // Reading an item sets last_use to the current frame. The update then judges the age and
        // moves the frame on afterwards, so a read in the same frame is seen as age 0.
        render_object_get_batch(0, o);
        EXPECT_EQ(render_object_update(1, 0, o), RENDER_OBJECT_DRAWN);
    }
    // The frame of the last read is age 0; ages 1-5 after it are drawn too.
    for (int age = 1; age <= 5; age++)
        EXPECT_EQ(render_object_update(1, 0, o), RENDER_OBJECT_DRAWN) << age;
    // This update sees age 6, the first one that is no longer drawn.
    EXPECT_EQ(render_object_update(1, 0, o), RENDER_OBJECT_IDLE);
    // A paused frame does not age.
    for (int i = 0; i < 3000; i++)
        EXPECT_EQ(render_object_update(0, 0, o), RENDER_OBJECT_IDLE);
    // The update that saw age 6 moved the counter to 7, and the 3000 paused ones added nothing.
    EXPECT_EQ(o->current - o->last_use, 7);

    // The pool frees it once its age reaches 1506, clearing the handle.
    while (o->current - o->last_use < 1505)
        render_pool_update(1, 2, pool);
    EXPECT_EQ(handle, o);
    render_pool_update(1, 2, pool);
    EXPECT_EQ(handle, o); // age 1505 seen; now 1506
    // Now age 1506 is seen, 6 more than the default life of 1500, and the object is freed. From
    // here o dangles, so only the handle and the pool's counters are checked.
    render_pool_update(1, 2, pool);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(pool->used, 0);
    // One slot was given back. The 49 slots never handed out are not counted on this stack.
    EXPECT_EQ(pool->free_top, 1);
}

TEST_F(RenderPool, KeyedObjectsOnlyGoByKeyAndFreeingClearsHandles) {
    render_object *a = nullptr, *b = nullptr, *c = nullptr;
    request.key = 7;
    render_object_create(1, &empty_row, &request, &a, pool);
    render_object_create(1, &empty_row, &request, &b, pool);
    request.key = 0;
    render_object_create(1, &empty_row, &request, &c, pool);
    render_object *keyed = a;
    // 1600 unread frames are well past the 1506 at which an object with key 0 is freed. Only c
    // goes; a and b are held by their key.
    for (int i = 0; i < 1600; i++)
        render_pool_update(1, 2, pool);
    EXPECT_EQ(a, keyed);
    EXPECT_EQ(c, nullptr);
    // Removes each object with this key in one call, clearing both handles.
    render_pool_remove_key(7, pool);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(pool->used, 0);

    render_object_create(1, &empty_row, &request, &a, pool);
    ASSERT_NE(a, nullptr);
    render_pool_free(pool);
    // Freed directly here, so TearDown must find null.
    pool = nullptr;
    EXPECT_EQ(a, nullptr);
}

TEST_F(RenderPool, GettersOfEmptyObjectsAndRowsWithoutFiles) {
    EXPECT_EQ(render_object_get_model(0, nullptr), nullptr);
    EXPECT_EQ(render_object_get_sprite(0, nullptr), nullptr);
    render_object *none = nullptr;
    // Zero rows still give a valid object that takes a slot, only without items to read.
    render_object_create(0, nullptr, &request, &none, pool);
    ASSERT_NE(none, nullptr);
    // A frame number other than 0 makes a mark visible: had the read counted as a use, last_use
    // would be 40.
    none->current = 40;
    EXPECT_EQ(render_object_get_batch(0, none), nullptr);
    EXPECT_EQ(none->last_use, 0); // no items: not marked

    const render_file_entry sprite = {0x2A39, 25, nullptr, nullptr, 0, 0};
    render_object *o = nullptr;
    render_object_create(1, &sprite, &request, &o, pool);
    ASSERT_NE(o, nullptr);
    // The kind comes from the row's flags, so it is set even though the row names no file and has
    // no batch.
    EXPECT_EQ(o->items[0].kind, RENDER_ITEM_BATCH + RENDER_ITEM_BLENDED);
    o->current = 9;
    EXPECT_EQ(render_object_get_batch(0, o), nullptr);
    // Unlike the object without rows, this one has an item, so the read counts as a use although
    // it returns null.
    EXPECT_EQ(o->last_use, 9);
    // The latest created object is handed over once and then forgotten; the second call gives null
    // even though an earlier object also exists.
    EXPECT_EQ(render_object_take_last(), o);
    EXPECT_EQ(render_object_take_last(), nullptr);
    drop_pool();
}

// Models and sprite batches loaded from files, drawn in the pass of their blend mode.
TEST_F(RenderPool, ItemsAreDrawnInThePassOfTheirBlendMode) {
    put_model("FX/", "RING");
    put_tim("FX/SPARK.TIM");
    put_spt("FX/SPARK.SPT");
    // The lowest three bits of the flags are the blend mode: 0x2A39 & 7 is 1 and 0x1804 & 7 is 4.
    // Modes 4 and 6 are drawn in pass 0, mode 1 in pass 1.
    const render_file_entry rows[] = {
        {0x0014, 25, "RING.RSD", nullptr, 0, 0},      // model, mode 4: opaque
        {0x4011, 25, "RING.RSD", nullptr, 0, 0},      // model, mode 1, no culling
        {0x0016, 25, "RING.RSD", nullptr, 0, 0},      // model, mode 6: opaque
        {0x2A39, 25, "SPARK.TIM", "SPARK.SPT", 0, 0}, // clipped 3-D quads, mode 1
        {0x1804, 25, "SPARK.TIM", nullptr, 0, 0},     // screen quads, mode 4
        {0x0804, 25, "MISSING.TIM", nullptr, 0, 0},
    };
    // No trailing slash here, unlike the folder given to put_model.
    request.folder = "FX";
    render_object *o = nullptr;
    render_object_create(6, rows, &request, &o, pool);
    ASSERT_NE(o, nullptr);
    rsd_resource *m[3];
    for (int i = 0; i < 3; i++) {
        m[i] = render_object_get_model(i, o);
        ASSERT_NE(m[i], nullptr) << i;
        ASSERT_NE(m[i]->group, nullptr);
    }
    EXPECT_EQ(o->items[0].kind, RENDER_ITEM_MODEL);
    EXPECT_EQ(o->items[1].kind, RENDER_ITEM_MODEL + RENDER_ITEM_BLENDED);
    EXPECT_EQ(o->items[2].kind, RENDER_ITEM_MODEL);
    prim_batch *clipped = render_object_get_batch(3, o);
    prim_batch *screen = render_object_get_batch(4, o);
    ASSERT_NE(clipped, nullptr);
    ASSERT_NE(screen, nullptr);
    // A file that can't be loaded leaves only its own item empty; the other five rows still load.
    EXPECT_EQ(render_object_get_batch(5, o), nullptr);
    EXPECT_NE(render_object_get_sprite(3, o), nullptr);
    EXPECT_EQ(render_object_get_sprite(4, o), nullptr);
    EXPECT_EQ(clipped->kind, 13);
    EXPECT_EQ(clipped->group->clip, 1);
    EXPECT_EQ(clipped->instances, pool->instances);
    EXPECT_EQ(screen->kind, 12);
    EXPECT_EQ(screen->group->clip, 0);
    EXPECT_NE(screen->batch_flags & PRIM_FLAG_FORWARD, 0u);
    EXPECT_EQ(o->items[4].kind, RENDER_ITEM_SCREEN);

    render_pool_reset(pool);
    // The screen batch needs a begun quad to have something to flush in pass 0. It is begun after
    // the reset, so it belongs to the frame drawn next.
    ASSERT_EQ(prim_batch_begin(1, screen), 1);
    events().clear();
    // The first argument 0 draws without ageing; the second is the pass.
    render_pool_update(0, 0, pool);
    // The order follows the rows: models 0 and 2, then the screen batch. Its draw slot logs
    // nothing, so the setup is its only trace.
    const std::vector<event> opaque = {
        {DRAW_GROUP, m[0]->group}, {DRAW_GROUP, m[2]->group}, {BATCH_SETUP, screen->group}};
    EXPECT_EQ(events(), opaque);
    events().clear();
    render_pool_update(0, 1, pool);
    // Culling is switched off for model 1 alone and restored before the next item. The clipped
    // batch goes through draw_object instead of being flushed, so it logs no batch setup.
    const std::vector<event> blended = {
        {CULL_OFF, nullptr}, {DRAW_GROUP, m[1]->group}, {CULL_ON, nullptr}, {DRAW_OBJECT, clipped}};
    EXPECT_EQ(events(), blended);
    events().clear();
    render_pool_update(0, 2, pool);
    render_pool_update(0, 3, pool);
    // Passes 2 and 3 draw none of these items, which lets other tests use pass 2 just to age a
    // pool.
    EXPECT_TRUE(events().empty());
    // Key 0 works as a key too: it removes the objects created with the default request.
    render_pool_remove_key(0, pool);
    EXPECT_EQ(o, nullptr);
}

TEST_F(RenderPool, AModelRowKeepsItsTextureState) {
    put_model("FX/", "RING");
    put_tim("FX/SPARK.TIM");
    const render_file_entry rows[] = {
        {0x8114, 25, "RING.RSD", "SPARK.TIM", 0, 0},
        {0x0014, 25, "RING.RSD", "SPARK.TIM", 0, 0}, // no bit 8: no texture
        {0x0114, 25, "RING.RSD", "NONE.TIM", 0, 0},
    };
    request.folder = "FX";
    render_object *o = nullptr;
    render_object_create(3, rows, &request, &o, pool);
    ASSERT_NE(o, nullptr);
    // For a model row the sprite getter returns the render state made for its texture, hence the
    // cast.
    auto *state = static_cast<render_state *>(render_object_get_sprite(0, o));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->owner_tag, 1);
    ASSERT_NE(state->tex, nullptr);
    EXPECT_EQ(state->shade_mode, uint32_t(HOST_D3DSHADE_FLAT));
    EXPECT_EQ(state->blend_mode, 4);
    EXPECT_EQ(render_object_get_sprite(1, o), nullptr);
    // The missing texture leaves the state null, but the model of the same row is still loaded, as
    // the next check shows.
    EXPECT_EQ(render_object_get_sprite(2, o), nullptr);
    EXPECT_NE(render_object_get_model(2, o), nullptr);
    render_pool_remove_key(0, pool);
    EXPECT_EQ(o, nullptr);
}

// The loading thread registers objects while the main thread ages and draws the pool.
TEST_F(RenderPool, ObjectsRegisteredFromALoadingThread) {
    std::vector<render_object *> handles(40, nullptr);
    // Keyed objects never expire, however many frames the main thread runs meanwhile.
    request.key = 7;
    // The only variable the two threads share directly in this test, so it is atomic. It is set
    // after the last object has been registered.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (auto &h : handles)
            render_object_create(1, &empty_row, &request, &h, pool);
        done = true;
    });
    int frames = 0;
    // At least ten frames run even if the loader finishes at once. Each round draws pass 0 without
    // ageing and then ages the pool once through pass 2.
    while (!done || frames < 10) {
        render_pool_update(0, 0, pool);
        render_pool_update(1, 2, pool);
        frames++;
    }
    // Joined before the counters and slots are read, since slot_of walks the pool directly from
    // this thread.
    loader.join();
    EXPECT_EQ(pool->used, 40);
    // One counter per slot of the pool. With nothing freed in between, the 40 objects must fill
    // slots 0 to 39 exactly once each; a slot given out twice or lost would show as 2 or 0.
    std::vector<int> seen(50, 0);
    for (render_object *h : handles) {
        EXPECT_NE(h, nullptr);
        // EXPECT does not stop the test, so a null handle is turned into -1 and kept out of the
        // array below.
        int slot = h ? slot_of(h) : -1;
        EXPECT_GE(slot, 0);
        if (slot >= 0 && slot < 50) seen[size_t(slot)]++;
    }
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(seen[i], 1) << i;
    drop_pool();
}

} // namespace
