// Nothing here is locked: what the worker leaves is handed over through the thread state
// word, which the worker stores last with release order and the main thread reads with
// acquire order before it touches anything the worker wrote.
#include "battle/fx/effect_thread.h"

#include <cstring>
#include <list>
#include <string>

#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "graphics/render.h"
#include "host/host_time.h"
#include "thread/thread.h"

thread_desc *magic_thread_record;
uint8_t magic_thread_busy;

const magic_thread_backend magic_thread_real_ops = {thread_copy_desc, thread_start};
magic_thread_backend magic_thread_ops = magic_thread_real_ops;

namespace {

constexpr int32_t EFFECT_SET_LIFE = 1500;
constexpr int32_t MAX_WANTED = 16;

// The loader the worker runs; written before the worker starts.
effect_loader g_loader;
thread_local bool t_on_worker;

// The file sets the worker asked for. Building a set registers its render groups and
// textures with the application and changes folders, which only the main thread may do:
// the worker names them, the main thread builds them once it sees the worker done.
struct wanted_set {
    render_object **handle;
    const char *folder;
    int32_t row_count;
    const render_file_entry *rows;
    int32_t key;
};
wanted_set g_wanted[MAX_WANTED];
int32_t g_wanted_count;

void magic_thread_main(void) {
    t_on_worker = true;
    if (g_loader) g_loader();
    t_on_worker = false;
}

// The joined folder of a module, kept for as long as the program runs: a render object
// keeps the folder's pointer.
const char *module_folder(const char *folder) {
    static std::list<std::pair<std::string, std::string>> joined;
    for (const auto &j : joined)
        if (j.first == folder) return j.second.c_str();
    const char *path = fx_world.fx_path(folder);
    joined.emplace_back(folder, path ? path : folder);
    return joined.back().second.c_str();
}

void build_set(const wanted_set &w) {
    render_pool *pool = fx_world.effect_pool();
    if (!pool || !w.handle || *w.handle) return;
    render_object_request request;
    render_object_request_init(&request);
    request.key = w.key;
    request.life = EFFECT_SET_LIFE;
    request.folder = module_folder(w.folder ? w.folder : "");
    render_object_create(w.row_count, w.rows, &request, w.handle, pool);
}

void build_wanted_sets(void) {
    for (int32_t i = 0; i < g_wanted_count; i++) {
        build_set(g_wanted[i]);
        g_wanted[i] = {};
    }
    g_wanted_count = 0;
}

// Without a thread the loader runs here, on the main thread.
void run_loader_now(effect_loader loader) {
    if (loader) loader();
}

} // namespace

void start_magic_thread(effect_loader loader) {
    if (magic_thread_record) {
        debug_print("ERROR: MAGIC THREAD ALREADY IN USE \n");
        return;
    }
    thread_template templ;
    thread_desc_init(magic_thread_main, &templ);
    templ.name = "MAGIC THREAD";
    if (fx_played.flush_packages) fx_played.flush_packages();
    thread_desc *desc = magic_thread_ops.copy_desc(&templ);
    if (!desc) {
        debug_print("ERROR: COULD NOT START MAGIC THREAD \n");
        run_loader_now(loader);
        return;
    }
    g_loader = loader;
    magic_thread_record = desc;
    magic_thread_busy = 1;
    if (!magic_thread_ops.start(desc)) {
        // No worker will ever finish this record: drop it and load here instead.
        debug_print("ERROR: COULD NOT START MAGIC THREAD \n");
        thread_free_desc(desc);
        magic_thread_record = nullptr;
        magic_thread_busy = 0;
        g_loader = nullptr;
        run_loader_now(loader);
    }
}

int32_t poll_magic_thread(void) {
    if (!magic_thread_record) return 0;
    // Under the fixed clock a run repeats exactly only if the load's end does not hang on
    // the worker's speed: the first poll after the start waits for it to finish.
    if (host_time_fixed_step())
        while (thread_get_state(magic_thread_record) != THREAD_STATE_DONE)
            host_sleep_ms(1);
    const int32_t state = thread_get_state(magic_thread_record);
    if (state == THREAD_STATE_DONE) {
        close_magic_thread();
        magic_thread_busy = 0;
    }
    return state;
}

void wait_magic_thread(void) {
    while (poll_magic_thread() != 0)
        if (magic_thread_record) host_sleep_ms(1);
}

void close_magic_thread(void) {
    if (!magic_thread_record) return;
    // The descriptor is the worker's until it says it is done.
    while (thread_get_state(magic_thread_record) != THREAD_STATE_DONE)
        host_sleep_ms(1);
    build_wanted_sets();
    thread_free_desc(magic_thread_record);
    magic_thread_record = nullptr;
    g_loader = nullptr;
}

void preload_in_magic_thread(effect_loader loader) {
    if (!loader) return;
    start_magic_thread(loader);
    poll_magic_thread();
}

void load_effect_module(render_object **handle, const char *folder, int32_t row_count,
                        const render_file_entry *rows) {
    load_effect_set(handle, folder, row_count, rows, 0);
}

void load_effect_set(render_object **handle, const char *folder, int32_t row_count,
                     const render_file_entry *rows, int32_t key) {
    const wanted_set w = {handle, folder, row_count, rows, key};
    if (!t_on_worker) {
        build_set(w);
        return;
    }
    if (g_wanted_count >= MAX_WANTED) {
        debug_print("ERROR: TOO MANY EFFECT SETS IN ONE LOAD \n");
        return;
    }
    g_wanted[g_wanted_count++] = w;
}
