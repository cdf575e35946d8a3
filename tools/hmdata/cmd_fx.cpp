// hmdata fx: the effect modules of the registry, one line a module (its folder, its
// entries, its start-table and other rows, its preload rows, built or not), and the trace
// of one entry run on the battle scene over a data set: its hits, sounds and end by frame.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/fx/dispatch.h"
#include "dbg/dbg.h"
#include "effects/registry.h"
#include "fx_trace.h"

static int run_fx(int argc, char **argv);

HMDATA_COMMAND(fx_command, "fx",
               "fx list\n"
               "fx trace FOLDER[:ENTRY] [--targets MASK] [--actor N] [--frames F] [--seed S]"
               " [--root DIR]\n",
               run_fx);

namespace {

const char *kind_name(uint8_t kind) {
    switch (kind) {
    case MAGIC_TYPE:
        return "MAGIC";
    case SUMMON_TYPE:
        return "SUMMON";
    case ITEM_TYPE:
        return "ITEM";
    case FIXED_THROW_TYPE:
        return "THROW";
    case WEAPON_THROW_TYPE:
        return "WEAPON";
    case BLUE_TYPE:
        return "ENEMYSKILL";
    case LIMIT_TYPE:
        return "LIMIT";
    case MONSTERMAG_TYPE:
        return "MONSTERMAG";
    default:
        return "KIND";
    }
}

std::string reach_text(const fx_reach &r) {
    char t[64];
    switch (r.how) {
    case FX_AT_START:
        snprintf(t, sizeof t, "%s %u", kind_name(r.kind), unsigned(r.id));
        break;
    case FX_AT_ALL_TARGET:
        snprintf(t, sizeof t, "all-target MAGIC %u", unsigned(r.id));
        break;
    case FX_AT_SUMMON:
        snprintf(t, sizeof t, "summon %u", unsigned(r.id));
        break;
    case FX_AT_EXTRA_MODEL:
        snprintf(t, sizeof t, "extra-model %s %u", kind_name(r.kind), unsigned(r.id));
        break;
    case FX_AT_EXTRA_START:
        snprintf(t, sizeof t, "extra %u", unsigned(r.id));
        break;
    case FX_AT_LIMIT_HIT:
        snprintf(t, sizeof t, "limit-hit %u", unsigned(r.id));
        break;
    case FX_AT_BOSS_DEATH:
        snprintf(t, sizeof t, "boss-death");
        break;
    default:
        return "";
    }
    return t;
}

int list_modules(void) {
    const int32_t n = fx_module_total();
    for (int32_t i = 0; i < n; i++) {
        const fx_module *m = fx_module_at(i);
        std::string line = m->folder ? m->folder : "?";
        line += " entries";
        for (int32_t e = 0; e < m->entry_count; e++)
            line += std::string(e ? "," : " ") + (m->entries[e].name ? m->entries[e].name : "?");
        std::string rows;
        for (int32_t r = 0; r < m->reach_count; r++) {
            const std::string t = reach_text(m->reach[r]);
            if (!t.empty()) rows += (rows.empty() ? "" : ", ") + t;
        }
        line += " rows " + (rows.empty() ? std::string("none") : rows);
        line += " preload";
        if (!m->preload_count) line += " none";
        for (int32_t p = 0; p < m->preload_count; p++)
            line += std::string(p ? "," : " ") + std::to_string(m->preload_rows[p]);
        line += fx_module_built(m) ? " built" : " not built";
        printf("%s\n", line.c_str());
    }
    return 0;
}

// The sample folder scripts/play builds, unless the environment names a data root.
std::string default_root(void) {
    const char *env = getenv("HARROWMERE_ROOT");
    if (env && env[0]) return env;
    return std::string(HM_SOURCE_DIR) + "/sample";
}

int trace(int argc, char **argv) {
    if (argc < 3) return hmdata_usage(&fx_command, "trace needs a module");
    fx_trace_request request;
    request.root = default_root();
    for (int i = 3; i < argc; i++) {
        const std::string word = argv[i];
        if (i + 1 >= argc) return hmdata_usage(&fx_command, (word + " needs a value").c_str());
        const char *value = argv[++i];
        if (word == "--targets")
            request.targets = uint16_t(strtoul(value, nullptr, 16));
        else if (word == "--actor")
            request.actor = int32_t(strtol(value, nullptr, 10));
        else if (word == "--frames")
            request.frames = int32_t(strtol(value, nullptr, 10));
        else if (word == "--seed")
            request.seed = uint32_t(strtoul(value, nullptr, 10));
        else if (word == "--root")
            request.root = value;
        else
            return hmdata_usage(&fx_command, ("unknown option " + word).c_str());
    }
    if (request.actor < 0 || request.actor > 9 || request.frames < 0)
        return hmdata_usage(&fx_command, "the actor is 0-9 and the frames not negative");
    // The engine's debug lines go to standard error: standard output is the trace.
    static log_file to_stderr{};
    to_stderr.on = 1;
    to_stderr.stream = stderr;
    static log_file *const log = &to_stderr;
    static const int32_t on = 1, off = 0;
    const debug_routing routing = {&on, &off, &log};
    debug_set_routing(&routing);
    std::string error;
    fx_trace_entry entry = fx_trace_find(argv[2], &error);
    fx_trace_result result;
    if (!entry || !fx_trace_run(entry, request, &result, &error)) {
        fprintf(stderr, "hmdata fx: %s\n", error.c_str());
        return 1;
    }
    for (const std::string &line : result.lines)
        printf("%s\n", line.c_str());
    return 0;
}

} // namespace

static int run_fx(int argc, char **argv) {
    if (argc >= 2 && !strcmp(argv[1], "list")) return list_modules();
    if (argc >= 2 && !strcmp(argv[1], "trace")) return trace(argc, argv);
    return hmdata_usage(&fx_command, "list or trace");
}
