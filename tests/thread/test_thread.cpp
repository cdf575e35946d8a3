// Thread descriptors and the pooled thread system.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "host/host_time.h"
#include "mem/mem.h"
#include "support/capture.h"
#include "thread/thread.h"

namespace {

// Atomic because started threads write these while the test thread polls them. They outlive a
// case, so a test that reads the run count sets it to zero before it starts a thread.
std::atomic<int> runs{0};
std::atomic<int> release{0};
std::atomic<int32_t> state_seen_inside{-1};
// The entry function takes no argument, so held_run finds its descriptor here. Set it before
// thread_start, or the new thread may read the previous test's pointer.
thread_desc *current = nullptr;

void count_run() {
    runs++;
}

// Holds its thread until the test lets it go, noting the state it ran in.
void held_run() {
    state_seen_inside = thread_get_state(current);
    // The release flag must be back at 0 before the start; a 1 left by an earlier test would let
    // the thread straight through.
    while (!release.load())
        host_sleep_ms(1);
    // Counted before the entry returns, so a test that has seen the done state can rely on the
    // number.
    runs++;
}

// Polls up to 10000 times with a 1 ms sleep, so a stuck thread fails the test after ten seconds or
// more instead of hanging it. Wait for the running state only with held_run: a short entry could
// pass through it between two polls.
void wait_for_state(thread_desc *desc, int32_t state) {
    for (int i = 0; i < 10000 && thread_get_state(desc) != state; i++)
        host_sleep_ms(1);
    ASSERT_EQ(thread_get_state(desc), state);
}

} // namespace

TEST(ThreadDesc, InitAndCopy) {
    thread_template templ;
    // Fills the template with garbage, so the zero and null fields checked below must have been
    // written by thread_desc_init.
    std::memset(&templ, 0xCD, sizeof templ);
    EXPECT_EQ(thread_desc_init(count_run, &templ), &templ);
    EXPECT_EQ(templ.reserved, 0);
    EXPECT_EQ(templ.stack_size, 8192);
    EXPECT_EQ(templ.entry, count_run);
    EXPECT_EQ(templ.name, nullptr);
    templ.name = "WORKER";
    thread_desc *desc = thread_copy_desc(&templ);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->stack_size, 8192);
    EXPECT_EQ(desc->entry, count_run);
    EXPECT_STREQ(desc->name, "WORKER");
    EXPECT_EQ(desc->state, 0);
    // 1 marks a descriptor made by thread_copy_desc; one from a thread system's pool has 0 here.
    EXPECT_EQ(desc->copy, 1);
    EXPECT_EQ(desc->handle, 0u);
    EXPECT_EQ(thread_copy_desc(nullptr), nullptr);
    thread_free_desc(desc);
    thread_free_desc(nullptr);
    EXPECT_EQ(thread_get_state(nullptr), 0);
}

TEST(ThreadDesc, StatesGoStartingRunningDone) {
    thread_template templ;
    thread_desc_init(held_run, &templ);
    thread_desc *desc = thread_copy_desc(&templ);
    current = desc;
    release = 0;
    runs = 0;
    ASSERT_EQ(thread_start(desc), 1);
    EXPECT_NE(desc->handle, 0u);
    int32_t first = thread_get_state(desc);
    // The new thread may or may not have got going by now, so both states are right. Done is
    // impossible while the release flag is 0.
    EXPECT_TRUE(first == THREAD_STATE_STARTING || first == THREAD_STATE_RUNNING) << first;
    wait_for_state(desc, THREAD_STATE_RUNNING);
    release = 1;
    wait_for_state(desc, THREAD_STATE_DONE);
    EXPECT_EQ(state_seen_inside.load(), THREAD_STATE_RUNNING);
    EXPECT_EQ(runs.load(), 1);
    // The state stays done; the starter frees the descriptor.
    host_sleep_ms(5);
    EXPECT_EQ(thread_get_state(desc), THREAD_STATE_DONE);
    thread_free_desc(desc);
}

TEST(ThreadDesc, NoEntryGoesStraightToDone) {
    thread_template templ;
    thread_desc_init(nullptr, &templ);
    thread_desc *desc = thread_copy_desc(&templ);
    ASSERT_EQ(thread_start(desc), 1);
    wait_for_state(desc, THREAD_STATE_DONE);
    thread_free_desc(desc);

    // Run on the calling thread, the state never passes through running.
    thread_desc direct{};
    thread_set_state(THREAD_STATE_STARTING, &direct);
    // Called directly, the entry routine finishes before it returns, so the state can be checked
    // without waiting.
    thread_entry(&direct);
    EXPECT_EQ(thread_get_state(&direct), THREAD_STATE_DONE);
}

TEST(ThreadDesc, ReservedWordBlocksTheStart) {
    thread_template templ;
    thread_desc_init(count_run, &templ);
    templ.reserved = 1;
    thread_desc *desc = thread_copy_desc(&templ);
    runs = 0;
    EXPECT_EQ(capture_debug([&] { EXPECT_EQ(thread_start(desc), 0); }), "");
    // The refused start prints nothing and returns 0, yet it leaves the descriptor in the starting
    // state.
    EXPECT_EQ(thread_get_state(desc), THREAD_STATE_STARTING);
    // Gives a thread started by mistake time to show up in the run count.
    host_sleep_ms(5);
    EXPECT_EQ(runs.load(), 0);
    thread_free_desc(desc);
}

TEST(ThreadSystem, FreeRefusesRunningAndUnknownThreads) {
    thread_system *system = thread_system_create(2);
    ASSERT_NE(system, nullptr);
    thread_template templ;
    thread_desc_init(count_run, &templ);
    templ.name = "LOADER";
    thread_desc *desc = thread_alloc(&templ, system);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->copy, 0);
    EXPECT_EQ(desc->entry, count_run);
    EXPECT_EQ(system->in_use, 1);

    // The states are set by hand and no thread is started, so the refusals do not depend on
    // timing. A refused free must leave both the count and the table slot as they were.
    for (int32_t state : {THREAD_STATE_STARTING, THREAD_STATE_RUNNING}) {
        thread_set_state(state, desc);
        EXPECT_EQ(capture_debug([&] { thread_free(desc, system); }),
                  "THREAD SYSTEM WARNING: ATTEMPTED TO FREE RUNNING THREAD LOADER \n");
        EXPECT_EQ(system->in_use, 1);
        EXPECT_EQ(system->table[0], desc);
    }
    // A null name prints as empty text, which leaves two spaces before the line end.
    desc->name = nullptr;
    EXPECT_EQ(capture_debug([&] { thread_free(desc, system); }),
              "THREAD SYSTEM WARNING: ATTEMPTED TO FREE RUNNING THREAD  \n");

    // This has to come while a descriptor is still in use: the same call on an empty system prints
    // nothing, as the end of the test shows.
    thread_desc stranger{};
    EXPECT_EQ(capture_debug([&] { thread_free(&stranger, system); }),
              "THREAD SYSTEM ERROR: ATTEMPTED TO FREE THREAD NOT IN THREAD SYSTEM \n");

    thread_set_state(THREAD_STATE_DONE, desc);
    EXPECT_EQ(capture_debug([&] { thread_free(desc, system); }), "");
    EXPECT_EQ(system->in_use, 0);
    EXPECT_EQ(system->table[0], nullptr);
    // With nothing in use, freeing is silently ignored.
    EXPECT_EQ(capture_debug([&] { thread_free(&stranger, system); }), "");
    thread_system_destroy(system);
}

TEST(ThreadSystem, OutOfThreadsAndSlotReuse) {
    thread_system *system = thread_system_create(2);
    thread_template templ;
    thread_desc_init(count_run, &templ);
    thread_desc *a = thread_alloc(&templ, system);
    thread_desc *b = thread_alloc(&templ, system);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Starts as a valid pointer, so the null check below proves that the failed allocation
    // returned null.
    thread_desc *c = a;
    EXPECT_EQ(capture_debug([&] { c = thread_alloc(&templ, system); }),
              "THREAD SYSTEM ERROR: OUT OF THREADS \n");
    EXPECT_EQ(c, nullptr);

    thread_free(a, system); // state 0: never started
    EXPECT_EQ(system->table[0], nullptr);
    c = thread_alloc(&templ, system);
    // Slot 0 was emptied while b kept its own, and the new descriptor fills that gap, bringing the
    // count from 1 back to 2.
    EXPECT_EQ(system->table[0], c);
    EXPECT_EQ(c, a); // the pool hands the freed block back
    EXPECT_EQ(system->in_use, 2);
    thread_free(b, system);
    thread_free(c, system);
    thread_system_destroy(system);
}

TEST(ThreadSystem, StartedThreadsFreeOnceDoneAndDestroyWaits) {
    thread_system *system = thread_system_create(3);
    thread_template templ;
    thread_desc_init(count_run, &templ);
    runs = 0;
    thread_desc *quick = thread_alloc(&templ, system);
    ASSERT_EQ(thread_start(quick), 1);
    wait_for_state(quick, THREAD_STATE_DONE);
    thread_free(quick, system);
    EXPECT_EQ(system->in_use, 0);

    thread_desc_init(held_run, &templ);
    templ.name = "HELD";
    thread_desc *held = thread_alloc(&templ, system);
    current = held;
    release = 0;
    ASSERT_EQ(thread_start(held), 1);
    wait_for_state(held, THREAD_STATE_RUNNING);
    // The releaser must be running before the destroy call, which blocks until the held thread is
    // done. The 20 ms delay lets destroy find that thread still running and print its warning
    // first.
    std::string out = capture_debug([&] {
        std::thread releaser([] {
            host_sleep_ms(20);
            release = 1;
        });
        thread_system_destroy(system);
        releaser.join();
    });
    // One run from the quick thread and one from the held thread: destroy did not return before
    // the held one had finished.
    EXPECT_EQ(runs.load(), 2);
    // Checks only how the output begins, so further lines printed during the wait do not matter.
    EXPECT_EQ(out.rfind("THREAD SYSTEM WARNING: ATTEMPTED TO FREE RUNNING THREAD HELD \n", 0), 0u);
}

// A size of zero gives a message and a null system. Allocating from a null system returns null,
// and destroying one must do no harm, so callers can pass on a failed creation.
TEST(ThreadSystem, CreationFailure) {
    thread_system *system = nullptr;
    EXPECT_EQ(capture_debug([&] { system = thread_system_create(0); }),
              "THREAD SYSTEM ERROR: THREAD SYSTEM COULD NOT BE CREATED \n");
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(thread_alloc(nullptr, nullptr), nullptr);
    thread_system_destroy(nullptr);
}
