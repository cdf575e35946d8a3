// Tracked memory. This program switches tracking on before anything allocates, so
// every test here runs against the tracked heap.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "list/list.h"
#include "mem/mem.h"
#include "support/capture.h"

// Turns tracking on during static initialisation, before main runs a test, and then checks what
// the tracked heap records and prints. Each tracked block has a 16-byte marker on both sides of
// the user bytes and a list entry with file, line, count and size; freeing checks the markers and
// removes the entry. The tests share this one heap, so they look for their own lines in a dump or
// compare usage before and after, and they free what they allocate. Messages are read through
// capture_debug and compared as text.
static mem_heap *const tracked_heap = mem_set_tracking(1);

// Gives 16 upper-case hex digits padded with zeros and no prefix. Dump lines put 0x in front of
// the pointer, error messages don't, so the callers add it where needed.
static std::string ptr_text(const void *ptr) {
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(ptr));
    return text;
}

// The markers hold the values 0 to 15 in order. The footer starts directly after the last user
// byte without padding, so bytes must be the exact requested size: with 5 it begins at user[5].
// Call this only while the block is allocated, since it reads outside the user bytes.
static bool markers_intact(const unsigned char *user, size_t bytes) {
    for (int i = 0; i < 16; i++)
        if (user[i - 16] != i || user[bytes + i] != i) return false;
    return true;
}

TEST(TrackedMemory, TrackingIsOnAndCannotBeSwitchedOffLate) {
    ASSERT_NE(tracked_heap, nullptr);
    // With a tracked block in existence the switch must stay on: the user pointer lies behind a
    // marker, so it isn't the start of the underlying allocation.
    void *block = mem_malloc(4, "t", 1);
    EXPECT_EQ(mem_set_tracking(0), tracked_heap);
    EXPECT_NE(tracked_heap->tracking, 0);
    EXPECT_EQ(capture_debug([&] { mem_free(block, "t", 2); }), "");
}

TEST(TrackedMemory, FreeNullDoesNothing) {
    EXPECT_EQ(capture_debug([] { mem_free(nullptr, "t", 1); }), "");
}

TEST(TrackedMemory, CallocLayoutAndDumpLine) {
    auto *user = static_cast<unsigned char *>(mem_calloc(3, 4, "tests/mem/x", 77));
    ASSERT_NE(user, nullptr);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(user[i], 0) << i;
    EXPECT_TRUE(markers_intact(user, 12));

    std::string dump = capture_debug([] { mem_dump(); });
    // Count and size are listed separately, 3 * 4 and not 12. The line is searched for, not
    // compared with the whole dump, since other blocks may be listed.
    std::string line =
        "  MEMORY BLOCK: FILE tests/mem/x LINE 77 PTR 0x" + ptr_text(user) + " SIZE 3 * 4 \n";
    EXPECT_NE(dump.find(line), std::string::npos) << dump;
    EXPECT_EQ(dump.rfind("HEAP START \n", 0), 0u);
    EXPECT_NE(dump.find("  HEAP USAGE "), std::string::npos);
    // The closing line is 10 characters long, counting the space before the line feed.
    EXPECT_EQ(dump.substr(dump.size() - 10), "HEAP END \n");

    EXPECT_EQ(capture_debug([&] { mem_free(user, "t", 1); }), "");
    EXPECT_EQ(capture_debug([] { mem_dump(); }).find(line), std::string::npos);
}

TEST(TrackedMemory, MallocMarkersAndBlocksListedOldestFirst) {
    auto *a = static_cast<unsigned char *>(mem_malloc(5, "first", 1));
    auto *b = static_cast<unsigned char *>(mem_malloc(7, "second", 2));
    EXPECT_TRUE(markers_intact(a, 5));
    EXPECT_TRUE(markers_intact(b, 7));
    std::string dump = capture_debug([] { mem_dump(); });
    size_t at_a = dump.find("FILE first LINE 1 PTR 0x" + ptr_text(a) + " SIZE 1 * 5 \n");
    size_t at_b = dump.find("FILE second LINE 2 PTR 0x" + ptr_text(b) + " SIZE 1 * 7 \n");
    ASSERT_NE(at_a, std::string::npos);
    ASSERT_NE(at_b, std::string::npos);
    EXPECT_LT(at_a, at_b);
    // Frees in reverse order, so the newer entry leaves the list while the older one is still in
    // it.
    mem_free(b, "t", 1);
    mem_free(a, "t", 1);
}

struct marker_case {
    const char *what;
    // Pairs of an index within the 16-byte marker and the value to write there.
    std::vector<std::pair<int, unsigned char>> header, footer;
    // Holds only the middle part of the message; the test adds the prefix, the pointer and the
    // place. Empty means that the free must print nothing.
    std::string expected; // "%s" stands for the pointer
};

TEST(TrackedMemory, MarkerDamageReportsFirstIndexOnly) {
    // The check goes index by index, header before footer, and stops at the first difference.
    // Damage at header 3 and footer 1 therefore reports the footer, while damage at index 0 of
    // both reports the header. The value found is printed in decimal: 0xAB is 171, 0x77 is 119.
    const marker_case cases[] = {
        {"overrun by one byte", {}, {{0, 0xAB}}, "MEMORY FOOTER CORRUPTED 0 171"},
        {"header 3 and footer 1", {{3, 0x55}}, {{1, 0x77}}, "MEMORY FOOTER CORRUPTED 1 119"},
        {"header 0 and footer 0", {{0, 9}}, {{0, 8}}, "MEMORY HEADER CORRUPTED 0 9"},
        {"last header byte", {{15, 0}}, {}, "MEMORY HEADER CORRUPTED 15 0"},
        {"intact", {}, {}, ""},
    };
    for (const marker_case &c : cases) {
        auto *user = static_cast<unsigned char *>(mem_malloc(10, "t", 1));
        ASSERT_NE(user, nullptr);
        for (auto [i, v] : c.header)
            user[i - 16] = v;
        for (auto [i, v] : c.footer)
            user[10 + i] = v;
        std::string out = capture_debug([&] { mem_free(user, "tests/mem/free", 42); });
        std::string expected = c.expected.empty()
                                   ? ""
                                   : "MEMORY ERROR: " + c.expected + " :MEMORY POINTER " +
                                         ptr_text(user) + " IN FILE tests/mem/free LINE 42 \n";
        EXPECT_EQ(out, expected) << c.what;
        // The block was freed anyway: it is no longer listed.
        std::string again = capture_debug([&] { mem_free(user, "t", 9); });
        EXPECT_NE(again.find("TRIED TO FREE UNALLOCATED"), std::string::npos) << c.what;
    }
}

TEST(TrackedMemory, UnallocatedPointersAreReportedAndKept) {
    void *block = mem_malloc(16, "t", 1);
    mem_free(block, "t", 2);
    std::string out = capture_debug([&] { mem_free(block, "tests/mem/twice", 5); });
    EXPECT_EQ(out, "MEMORY ERROR: TRIED TO FREE UNALLOCATED MEMORY POINTER " + ptr_text(block) +
                       " IN FILE tests/mem/twice LINE 5 \n");

    // A stack address was never in the list, and it gets the same message as a block freed twice.
    int local = 0;
    out = capture_debug([&] { mem_free(&local, "t", 6); });
    EXPECT_NE(out.find("UNALLOCATED MEMORY POINTER " + ptr_text(&local)), std::string::npos);
}

TEST(TrackedMemory, AllocationFailureMessage) {
    // Starts as a non-null value, so the null check can pass only if the call's result was
    // assigned.
    void *result = &result;
    std::string out = capture_debug([&] { result = mem_malloc(-1, "tests/mem/fail", 7); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(
        out,
        "MEMORY ERROR: COULD NOT ALLOCATE MEMORY IN FILE tests/mem/fail LINE 7 SIZE 1 * -1 \n");

    // A product beyond 32 bits is refused, not wrapped.
    out = capture_debug([&] { result = mem_calloc(65536, 65536, "f", 8); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(out,
              "MEMORY ERROR: COULD NOT ALLOCATE MEMORY IN FILE f LINE 8 SIZE 65536 * 65536 \n");
}

// Reads the total from the printed line. If the line is missing or has another form, the parse
// check fails and -1 is returned.
static int32_t usage_now() {
    std::string out = capture_debug([] { mem_print_usage(); });
    int32_t total = -1;
    EXPECT_EQ(std::sscanf(out.c_str(), "  HEAP USAGE %d \n", &total), 1) << out;
    return total;
}

TEST(TrackedMemory, UsageLineSumsCountTimesSize) {
    void *first = mem_malloc(1, "t", 0); // the list exists from the first tracked block
    int32_t before = usage_now();
    void *a = mem_calloc(5, 20, "t", 1);
    void *b = mem_malloc(3, "t", 2);
    // 5 * 20 + 1 * 3 = 103: the total counts the requested bytes only, without markers or other
    // overhead.
    EXPECT_EQ(usage_now(), before + 103);
    mem_free(a, "t", 3);
    mem_free(b, "t", 4);
    EXPECT_EQ(usage_now(), before);
    mem_free(first, "t", 5);
}

TEST(TrackedMemory, DumpNeedsTrackingAndAList) {
    void *block = mem_malloc(1, "t", 1);
    // A heap record with the global list but tracking off prints nothing.
    mem_heap off = {0, tracked_heap->blocks};
    EXPECT_EQ(capture_debug([&] {
                  mem_heap_dump(&off);
                  mem_heap_usage(&off);
              }),
              "");
    mem_heap on = {1, tracked_heap->blocks};
    // With tracking on, the borrowed list prints exactly what mem_dump prints, so mem_dump shows
    // this same list.
    EXPECT_EQ(capture_debug([&] { mem_heap_dump(&on); }), capture_debug([] { mem_dump(); }));

    // A created heap has tracking on but no list of its own.
    mem_heap *created = mem_heap_create();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->tracking, 0);
    EXPECT_EQ(capture_debug([&] {
                  mem_heap_dump(created);
                  mem_heap_usage(created);
                  mem_heap_dump(nullptr);
              }),
              "");
    // Here tracking can be switched off, unlike on the global heap, because this heap has no
    // blocks.
    mem_heap_set_tracking(0, created);
    EXPECT_EQ(created->tracking, 0);
    mem_heap_destroy(created);
    mem_free(block, "t", 2);
}

TEST(TrackedMemory, DupAndStrdupCopyIntoTrackedBlocks) {
    const char text[] = "harrow";
    char *copy = mem_strdup(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, text);
    // sizeof text is 7, the six letters and the terminator, so the footer begins after the copied
    // terminator.
    EXPECT_TRUE(markers_intact(reinterpret_cast<unsigned char *>(copy), sizeof text));
    std::string dump = capture_debug([] { mem_dump(); });
    // mem_strdup takes no file or line, so the block is listed under the memory module's own path.
    EXPECT_NE(dump.find("FILE lib/src/mem/mem LINE "), std::string::npos);
    EXPECT_NE(dump.find(ptr_text(copy) + " SIZE 1 * 7 \n"), std::string::npos);
    EXPECT_EQ(mem_strdup(nullptr), nullptr);

    // The size comes first, then the pointer. Clearing six of the seven bytes stays inside the
    // block, so the free below finds both markers whole.
    mem_zero(6, copy);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(copy[i], 0);
    EXPECT_EQ(capture_debug([&] { mem_free(copy, "t", 1); }), "");
}

TEST(TrackedMemory, ConcurrentAllocationKeepsTheListSound) {
    std::string out = capture_debug([] {
        // Each thread holds two blocks at a time and frees them in allocation order, so entries of
        // both threads mix in the list and are removed from different places. An unguarded list
        // could lose entries or break its links, which would show as an error message or a
        // leftover line.
        auto work = [] {
            for (int i = 0; i < 2000; i++) {
                void *a = mem_malloc(i % 64 + 1, "thread", i);
                void *b = mem_calloc(2, i % 32 + 1, "thread", i);
                mem_free(a, "thread", i);
                mem_free(b, "thread", i);
            }
        };
        std::thread other(work);
        work();
        // The join comes before the capture ends, so messages from the second thread are still
        // collected and the later dump runs alone.
        other.join();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(capture_debug([] { mem_dump(); }).find("FILE thread "), std::string::npos);
}
