// The media library opened by soname on first use. The sonames are built from the
// major versions of the headers compiled against, so that the layouts of the structures
// the host reads directly are the ones of the library loaded.
#include "host/host_media.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

#include "host/host_window.h"

namespace {

// In load order: each library after those it needs.
enum media_library { util, scale, codec, format, library_count };

const char *const library_names[library_count] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

std::once_flag g_once;
host_media_api g_table;
bool g_loaded = false;

// The one line said when the library cannot be had; every later use then fails as a
// file the library cannot read.
void tell(const char *what) {
    char line[512];
    snprintf(line, sizeof line, "host media: %.400s; movies and compressed sound cannot play\n",
             what);
    host_debugger_output(line);
}

void *open_library(media_library library) {
    void *handle = dlopen(library_names[library], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        char what[400];
        const char *error = dlerror();
        snprintf(what, sizeof what, "cannot open %s: %.300s", library_names[library],
                 error ? error : "not found");
        tell(what);
    }
    return handle;
}

void *function(void *handle, media_library library, const char *name) {
    void *found = dlsym(handle, name);
    if (!found) {
        char what[400];
        snprintf(what, sizeof what, "%s has no %.200s", library_names[library], name);
        tell(what);
    }
    return found;
}

// Opens the libraries and fills the table; false, said, at the first thing missing.
// What was opened stays open for the process whatever the outcome: the library's
// objects may be held until its end, and closing a half-opened set gains nothing.
bool load(host_media_api *table) {
    void *handles[library_count] = {};
    for (int i = 0; i < library_count; i++)
        if (!(handles[i] = open_library(media_library(i)))) return false;
    host_media_api found;
#define HOST_MEDIA_RESOLVE(library, name)                                                          \
    found.name =                                                                                   \
        reinterpret_cast<decltype(found.name)>(function(handles[library], library, #name));        \
    if (!found.name) return false;
    HOST_MEDIA_FUNCTIONS(HOST_MEDIA_RESOLVE)
#undef HOST_MEDIA_RESOLVE
    *table = found;
    return true;
}

} // namespace

const host_media_api *host_media(void) {
    std::call_once(g_once, [] { g_loaded = load(&g_table); });
    return g_loaded ? &g_table : nullptr;
}
