// Animated models: the frame clock with injected time (catch-up, resynchronising,
// loop, repeats, hold, hide, pause), selecting and loading animations, placement, and
// model lists with their viewer operations.
#include <gtest/gtest.h>

#include "anim_writer.h"
#include "polygon/anm/anm_fixture.h"
#include "file/file_fixture.h"
#include "graphics/cycles.h"
#include "graphics/group_flags.h"
#include "hrc_writer.h"
#include "model_list_writer.h"
#include "graphics/g_drv.h"
#include "polygon/anm_model.h"
#include "support/test_folder.h"

using namespace anm_test;

namespace {

// Splits a 64-bit time into the unsigned low word and signed high word of a cycle_count, so tests
// can write plain numbers.
cycle_count at(uint64_t t) {
    return {uint32_t(t), int32_t(uint32_t(t >> 32))};
}

// 3000 cycles a second: at 30 frames per second a frame period is 100 cycles.
class clock_test : public anm_app_test {
  protected:
    skeleton *s = nullptr;
    anim_model *model = nullptr;
    rsd_resource *r = nullptr;

    void SetUp() override {
        anm_app_test::SetUp();
        s = make_skeleton({{"A", "root", 0}});
        skeleton_load_models(nullptr, s, nullptr, app);
        r = bare_model();
        attach(0, r, s);
        model = anim_model_create(30, nullptr, s, app);
        ASSERT_NE(model, nullptr);
        anim_model_set_anim(0, anim_create(10, 1, nullptr), model);
        // Fixing the first due time at 1000 makes each tick's effect depend only on the time
        // passed in, not on when the model was created.
        model->next_frame_time = 1000;
    }
    void TearDown() override {
        // Only the model is released here: the skeleton and the animation were handed to it in
        // SetUp and have no release of their own in this fixture.
        anim_model_free(model);
        anm_app_test::TearDown();
    }
    void tick(uint64_t t) {
        cycle_count c = at(t);
        anim_model_tick(&c, model);
    }
};

TEST_F(clock_test, Defaults) {
    EXPECT_EQ(model->active, 1);
    EXPECT_EQ(model->frame_step, 1);
    EXPECT_EQ(model->loop, 1);
    EXPECT_EQ(model->catch_up, 1);
    EXPECT_EQ(model->frame_period, 100u);
    EXPECT_EQ(model->end_frame, 10);
    EXPECT_EQ(model->transform.scale, 1.0f);
    // A rate of 0 is raised to 1, which keeps the period division valid: 3000 / 1 = 3000 cycles.
    anim_model *slow = anim_model_create(0, nullptr, nullptr, app);
    EXPECT_EQ(slow->fps, 1);
    EXPECT_EQ(slow->frame_period, 3000u);
    anim_model_free(slow);
}

TEST_F(clock_test, LateTicksCatchUpOrNot) {
    tick(999); // early: poses the current frame only
    EXPECT_EQ(model->current_frame, 0);
    EXPECT_EQ(log().matrices.size(), 1u);
    // Frames fall due at 1000, 1100 and 1200, so one tick at 1250 advances three frames and leaves
    // the next at 1300.
    tick(1250);
    EXPECT_EQ(model->current_frame, 3);
    EXPECT_EQ(model->next_frame_time, 1300u);

    model->catch_up = 0;
    model->current_frame = 0;
    model->next_frame_time = 1000;
    // Without catch-up, a late tick advances one frame and the next is due a full period after
    // now: 1250 + 100 = 1350.
    tick(1250);
    EXPECT_EQ(model->current_frame, 1);
    EXPECT_EQ(model->next_frame_time, 1350u);

    // More than a second late: one frame, and the clock starts again from now.
    model->catch_up = 1;
    model->current_frame = 0;
    model->next_frame_time = 1000;
    // The tick is at 4101. After one frame the next due time would be 1100, which is 3001 cycles
    // back and just over the 3000 of one second, so the due time becomes 4101 + 100 = 4201.
    tick(1000 + 100 + 3001);
    EXPECT_EQ(model->current_frame, 1);
    EXPECT_EQ(model->next_frame_time, 4201u);

    // Paused: the clock runs, the frame does not.
    model->paused = 1;
    tick(4201 + 250);
    EXPECT_EQ(model->current_frame, 1);
    // Pause is cleared as well, so that being inactive is the only thing left that can hold the
    // frame at 1.
    model->active = 0;
    model->paused = 0;
    tick(9000);
    EXPECT_EQ(model->current_frame, 1);
}

TEST_F(clock_test, RepeatsThenHides) {
    model->loop = 0;
    // Two repeats after the first pass give three passes of 10 frames, or 30 ticks. The loop below
    // makes 29 of them, each exactly on its due time, and the group must stay enabled throughout.
    model->repeats_left = 2;
    uint64_t t = 1000;
    for (int i = 1; i < 30; i++, t += 100) {
        tick(t);
        ASSERT_EQ(r->group->enabled, 1) << "tick " << i;
    }
    EXPECT_EQ(model->current_frame, 9);
    size_t posed = log().matrices.size();
    // The 30th tick ends the last pass: it disables the group, rewinds to frame 0 and poses
    // nothing, which is why the matrix count is taken just before it.
    tick(t);
    EXPECT_EQ(r->group->enabled, 0);
    EXPECT_EQ(model->current_frame, 0);
    EXPECT_EQ(log().matrices.size(), posed);
}

TEST_F(clock_test, LoopHoldAndEndFunction) {
    uint64_t t = 1000;
    for (int i = 0; i < 10; i++, t += 100)
        tick(t);
    EXPECT_EQ(model->current_frame, 0); // looped
    model->hold_at_end = 1;
    // Holding stops at frame 9, the last of the 10; without it, 15 ticks from frame 0 would wrap
    // round to frame 5.
    for (int i = 0; i < 15; i++, t += 100)
        tick(t);
    EXPECT_EQ(model->current_frame, 9);

    model->hold_at_end = 0;
    model->loop = 0;
    model->repeats_left = 0;
    static int calls;
    // The counter is static so that the captureless callback can reach it, and it is reset because
    // a static keeps its value if the test runs again in the same process.
    calls = 0;
    model->end_function = [](anim_model *) { return ++calls, 1; };
    // With no loop and no repeats left, this tick reaches the end. The callback runs once and
    // returns 1; the model rewinds, but the group stays enabled, unlike in the hiding case above.
    tick(t);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(model->current_frame, 0);
    EXPECT_EQ(r->group->enabled, 1);
}

TEST_F(clock_test, PlacementAndGroupFlags) {
    float_vector3 v = {1, 2, 3};
    EXPECT_EQ(anim_model_move(&v, model), model);
    // Moves accumulate: a second move by z = 3 gives 6.
    anim_model_move(&v, model);
    EXPECT_EQ(model->transform.position.z, 6.0f);
    anim_model_set_rot(1, 45.0f, model);
    anim_model_set_rot_z(10.0f, model);
    EXPECT_EQ(anim_model_get_rot_y(model), 45.0f);
    EXPECT_EQ(anim_model_get_rot(2, model), 10.0f);
    // Axis indices run from 0 to 2; another index reads as 0, and a null model reads as rotation 0
    // and scale 1.
    EXPECT_EQ(anim_model_get_rot(3, model), 0.0f);
    EXPECT_EQ(anim_model_get_rot_x(nullptr), 0.0f);
    EXPECT_EQ(anim_model_get_scale(nullptr), 1.0f);
    anim_model_set_scale(0.5f, model);
    // The flag follows the value: any scale set here other than 1 raises it, and going back to 1
    // clears it.
    EXPECT_EQ(model->transform.flags & ANM_TRANSFORM_SCALED, ANM_TRANSFORM_SCALED);
    EXPECT_EQ(anim_model_get_scale(model), 0.5f);
    anim_model_set_scale(1.0f, model);
    EXPECT_EQ(model->transform.flags & ANM_TRANSFORM_SCALED, 0u);

    r->group->raster_options = 0x11;
    // The word goes 0x11 | 0x100 = 0x111, then 0x111 & 0x101 = 0x101. The last call has no
    // expectation: it only has to return with a null model.
    anm_group_flags_or(0x100, model);
    EXPECT_EQ(r->group->raster_options, 0x111u);
    anm_group_flags_and(0x101, model);
    EXPECT_EQ(r->group->raster_options, 0x101u);
    anm_group_flags_or(1, nullptr);
}

// Both file and clock set-ups: a data root and a bare app record.
class anim_model_file_test : public anm_app_test {
  protected:
    void SetUp() override {
        anm_app_test::SetUp();
        root = test_folder();
        host_set_data_root(root.c_str());
        // The convert mode is shared by the whole process, so the old value is kept and put back
        // in TearDown.
        saved_mode = rsd_get_convert_mode();
        rsd_set_convert_mode(1);
    }
    void TearDown() override {
        rsd_set_convert_mode(saved_mode);
        host_set_data_root(nullptr);
        anm_app_test::TearDown();
    }
    void put(const std::string &name, const std::string &text) const {
        std::string path = root + "/" + name;
        // Names may contain folders, as in chr/anim/run.txt, and these must exist before the file
        // is written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(tool_write_file(path.c_str(), reinterpret_cast<const uint8_t *>(text.data()),
                                    text.size()));
    }
    void put_anim(const std::string &name, int frames, float move_x) const {
        anim_writer_text t;
        t.frames = frames;
        t.bones = 1;
        // The channel needs one value per frame, so the same move is repeated for the whole
        // animation.
        t.root_channels = {
            {":TX", std::vector<std::string>(size_t(frames), std::to_string(move_x))}};
        t.bone_names = {"hip"};
        put(name, anim_write_text(t));
    }
    std::string root;
    int32_t saved_mode = 1;
};

TEST_F(anim_model_file_test, LoadSelectsConvertsAndScales) {
    put("chr/body.hrc", hrc_write_text("BODY", {{"hip", "root", 2.0f, {}}}));
    put_anim("chr/anim/run.txt", 4, 1.5f);
    put_anim("chr/anim/walk.txt", 6, 1.0f);
    // The list uses backslashes while the files were written with forward slashes, so loading also
    // covers path conversion. The words after the second entry must not add a third.
    put("list.txt", model_list_write_text({{"chr\\body.hrc", "chr", "chr\\anim", "txt", 15},
                                           {"none.hrc", "chr", "nothing", "txt", 30}}) +
                        "spare words");
    model_list *list = model_list_read("list.txt");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    anim_model_desc *desc = list->entries[0];
    EXPECT_STREQ(desc->skeleton_path, "chr\\body.hrc");
    EXPECT_EQ(desc->fps, 15);
    ASSERT_EQ(desc->anim_count, 2);
    EXPECT_STRCASEEQ(desc->anim_names[0], "run.txt");
    EXPECT_EQ(list->entries[1]->anim_count, 0);
    EXPECT_EQ(list->entries[1]->anim_names, nullptr);

    render_setup setup;
    render_setup_init(&setup);
    setup.load_models = 0;
    // The scale reaches both the skeleton and the animations: the bone length 2 is held as -2 and
    // becomes -4, and the root moves 1.0 and 1.5 become 2.0 and 3.0.
    setup.vertex_scale = 2.0f;
    // Index 1 picks walk.txt with its 6 frames, and 15 frames per second give a period of 3000 /
    // 15 = 200 cycles.
    anim_model *model = anim_model_load(desc->fps, 1, desc, &setup, app);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(desc->model, model);
    EXPECT_FLOAT_EQ(model->skel->bones[0].length, -4.0f);
    ASSERT_NE(model->current, nullptr);
    EXPECT_EQ(model->anim_index, 1);
    EXPECT_EQ(model->end_frame, 6);
    EXPECT_EQ(model->frame_period, 200u);
    EXPECT_FLOAT_EQ(model->current->frame_index[0].root->move_x, 2.0f);

    // Step -1 from 1 wraps within the two; the cache is built on request.
    anim_model_select(0, -1, 1, model);
    EXPECT_EQ(model->anim_index, 0);
    ASSERT_NE(model->current, nullptr);
    EXPECT_EQ(model->end_frame, 4);
    EXPECT_EQ(model->current->cache_flag, 1);
    EXPECT_FLOAT_EQ(model->current->frame_index[0].root->move_x, 3.0f);
    // A nonzero step counts from the current animation, so -1 from 0 wraps to 1.
    anim_model_select(0, -1, 0, model);
    EXPECT_EQ(model->anim_index, 1);
    // With step 0 the first argument is the index itself. One outside the list selects 0; it is
    // not wrapped, as 7 modulo 2 would give 1.
    anim_model_select(7, 0, 0, model);
    EXPECT_EQ(model->anim_index, 0);

    // Viewer operations on the current entry.
    static std::string line;
    auto out = [](int32_t a, int32_t b, const char *text, void *) {
        line = std::to_string(a) + "," + std::to_string(b) + ":" + text;
    };
    model->current_frame = 3;
    model_list_status(1, 4, 5, nullptr, out, list);
    // The two numbers 4 and 5 are passed through to the callback, and the text shows current frame
    // 3, end frame 4 and rate 15.
    EXPECT_EQ(line, "4,5:C 003 004 15 0 chr\\body.hrc  ANM: " + std::string(desc->anim_names[0]));
    model_list_toggle_pause(list);
    EXPECT_EQ(model->paused, 1);
    model_list_set_rot_y(30.0f, list);
    EXPECT_EQ(model_list_get_rot_y(list), 30.0f);
    model_list_set_scale(2.0f, list);
    EXPECT_EQ(model_list_get_scale(list), 2.0f);
    model_list_rewind_all(list);
    EXPECT_EQ(model->current_frame, 0);
    model_list_tick(list);

    model_list_step(1, list);
    EXPECT_EQ(model_list_current(list), list->entries[1]);
    model_list_status(0, 0, 0, nullptr, out, list);
    // This entry was never loaded, so its frame figures and rate print as zeros although the list
    // gives 30 frames per second. Its scale below likewise falls back to 1.
    EXPECT_EQ(line, "0,0:O 000 000 00 1 none.hrc  ANM: ");
    EXPECT_EQ(model_list_get_scale(list), 1.0f);
    // Stepping wraps at both ends of the two entries: 1 + 1 gives 0, and 0 - 1 gives 1.
    model_list_step(1, list);
    EXPECT_EQ(list->current, 0);
    model_list_step(-1, list);
    EXPECT_EQ(list->current, 1);
    model_list_free(list);

    EXPECT_EQ(model_list_read("missing.txt"), nullptr);
    EXPECT_EQ(model_list_current(nullptr), nullptr);
}

TEST_F(anim_model_file_test, FailedLoads) {
    anim_model_desc *desc = anim_model_desc_alloc();
    desc->skeleton_path = mem_strdup("missing.hrc");
    EXPECT_EQ(anim_model_load(30, 0, desc, nullptr, app), nullptr);
    anim_model_desc_free(desc);

    // An animation that does not load leaves the model without one; ticks pose nothing.
    put("one.hrc", hrc_write_text("ONE", {{"hip", "root", 1.0f, {}}}));
    put("bad.txt", "not an animation");
    desc = anim_model_desc_alloc();
    desc->skeleton_path = mem_strdup("one.hrc");
    desc->anim_count = 1;
    // The array comes from the allocator but the name is a static buffer, so freeing the
    // descriptor must not free the names one by one.
    desc->anim_names = static_cast<char **>(mem_calloc(1, sizeof(char *), "test", 0));
    static char name[] = "bad.txt";
    desc->anim_names[0] = name;
    render_setup setup;
    render_setup_init(&setup);
    setup.load_models = 0;
    anim_model *model = anim_model_load(30, 0, desc, &setup, app);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->current, nullptr);
    // Ten cycles past the due time makes the tick try to advance, not merely pose, while there is
    // no animation.
    cycle_count c = at(model->next_frame_time + 10);
    anim_model_tick(&c, model);
    anim_model_desc_free(desc);
}

} // namespace

namespace {

TEST_F(clock_test, ANewAnimationReplacesTheOwnedOne) {
    anim *next = anim_create(3, 1, nullptr);
    anim_model_set_anim(0, next, model); // the first one is freed (the sanitizer build checks)
    EXPECT_EQ(model->current, next);
    EXPECT_EQ(model->end_frame, 3);
    // Setting the animation already in use must not free it, or current would point at released
    // memory. A null animation is ignored and the present one stays.
    anim_model_set_anim(0, next, model);
    EXPECT_EQ(model->current, next);
    anim_model_set_anim(0, nullptr, model);
    EXPECT_EQ(model->current, next);
}

} // namespace
