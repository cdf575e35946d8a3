// Host threads over std::thread.
#include "host/host_thread.h"

#include <atomic>
#include <exception>
#include <thread>

// Starts detached threads and returns counter values as handles, which serve only to show success.
static std::atomic<host_thread_handle> last_handle{0};

host_thread_handle host_thread_begin(void (*entry)(void *), unsigned stack_size, void *arg) {
    if (!entry) return 0;
    try {
        std::thread thread(entry, arg);
        thread.detach();
    } catch (const std::exception &) {
        return 0;
    }
    host_thread_handle handle = ++last_handle;
    // If the counter wraps to 0, the failure value, the next one is taken.
    return handle ? handle : ++last_handle;
}

void host_thread_end(void) {}
