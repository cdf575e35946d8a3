// Registry values from a key=value text file. The file is parsed once into a hash map
// of lower-case names and kept: later opens of the same file share the parsed values
// until the file changes. Names compare without regard to case; a name given twice
// keeps its last value.
#include "host/host_registry.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/host_window.h"

namespace {

using reg_values = std::unordered_map<std::string, std::string>;

const char DEFAULT_REGISTRY_FILE[] = "harrowmere.reg";

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = ascii_lower(c);
    return out;
}

bool key_char_equal(char a, char b) {
    if (a == '/') a = '\\';
    if (b == '/') b = '\\';
    return ascii_lower(a) == ascii_lower(b);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// False for a line that is neither blank, a comment nor a name=value.
bool parse_line(std::string_view line, reg_values *values) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && is_blank(line[first]))
        first++;
    if (first == line.size() || line[first] == '#' || line[first] == ';') return true;
    size_t equal = line.find('=', first);
    if (equal == std::string_view::npos) return false;
    size_t name_end = equal;
    while (name_end > first && is_blank(line[name_end - 1]))
        name_end--;
    if (name_end == first) return false;
    (*values)[lower(line.substr(first, name_end - first))] = std::string(line.substr(equal + 1));
    return true;
}

// `bad_line`: the number of the first line that is not understood (0: none).
std::shared_ptr<const reg_values> parse_text(std::string_view text, long *bad_line = nullptr) {
    auto values = std::make_shared<reg_values>();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    long number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) end = text.size();
        number++;
        if (!parse_line(text.substr(0, end), values.get()) && bad_line && !*bad_line)
            *bad_line = number;
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    return values;
}

bool read_file(const char *path, std::string *text) {
    FILE *stream = fopen(path, "rb");
    if (stream == nullptr) return false;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, stream)) > 0)
        text->append(chunk, got);
    bool ok = ferror(stream) == 0;
    fclose(stream);
    return ok;
}

bool same_time(const timespec &a, const timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The file parsed last. A file whose identity, size and times are unchanged is taken
// as it was, unless it was modified within a second of being read: file times are
// coarse, so such a file is read again and compared by content.
struct reg_cache {
    std::mutex lock;
    std::string path;
    struct stat info {};
    timespec read_at{};
    size_t hash = 0;
    size_t size = 0;
    std::shared_ptr<const reg_values> values;
};

reg_cache &cache() {
    static reg_cache c;
    return c;
}

bool unchanged(const reg_cache &c, const struct stat &now) {
    return c.info.st_dev == now.st_dev && c.info.st_ino == now.st_ino &&
           c.info.st_size == now.st_size && same_time(c.info.st_mtim, now.st_mtim) &&
           same_time(c.info.st_ctim, now.st_ctim) && now.st_mtim.tv_sec + 1 < c.read_at.tv_sec;
}

std::shared_ptr<const reg_values> load_values(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) return nullptr;
    reg_cache &c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.values && c.path == path && unchanged(c, info)) return c.values;
    timespec read_at{};
    clock_gettime(CLOCK_REALTIME, &read_at);
    std::string text;
    if (!read_file(path, &text)) return nullptr;
    size_t hash = std::hash<std::string_view>{}(text);
    if (!(c.values && c.path == path && c.size == text.size() && c.hash == hash)) {
        long bad_line = 0;
        c.values = parse_text(text, &bad_line);
        // Said once a file and run: the values of a damaged line are not taken.
        static std::string told;
        if (bad_line && told != path) {
            told = path;
            char line[PATH_MAX + 96];
            snprintf(line, sizeof line, "settings file %s: line %ld is not a name=value, skipped\n",
                     path, bad_line);
            host_notice(line);
        }
        c.path = path;
        c.size = text.size();
        c.hash = hash;
    }
    c.info = info;
    c.read_at = read_at;
    return c.values;
}

} // namespace

struct host_reg_key_rec {
    std::shared_ptr<const reg_values> values;
};

const char *host_reg_file_path(void) {
    const char *path = getenv("HARROWMERE_REGISTRY");
    return (path != nullptr && path[0] != '\0') ? path : DEFAULT_REGISTRY_FILE;
}

host_reg_key host_reg_parse(const char *text, size_t size) {
    if (text == nullptr && size > 0) return nullptr;
    try {
        return new host_reg_key_rec{parse_text(std::string_view(text ? text : "", size))};
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

host_reg_key host_reg_open(const char *key_path) {
    if (key_path == nullptr) return nullptr;
    size_t n = strlen(key_path);
    if (n != strlen(HOST_REGISTRY_KEY)) return nullptr;
    for (size_t i = 0; i < n; i++)
        if (!key_char_equal(key_path[i], HOST_REGISTRY_KEY[i])) return nullptr;
    try {
        std::shared_ptr<const reg_values> values = load_values(host_reg_file_path());
        return values ? new host_reg_key_rec{std::move(values)} : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int host_reg_query(host_reg_key key, const char *name, char *out, size_t capacity, size_t *len) {
    if (key == nullptr || name == nullptr) return 0;
    try {
        auto found = key->values->find(lower(name));
        if (found == key->values->end()) return 0;
        const std::string &value = found->second;
        size_t needed = value.size() + 1;
        if (len != nullptr) *len = needed;
        if (out == nullptr || capacity < needed) return 0;
        memcpy(out, value.data(), value.size());
        out[value.size()] = '\0';
        return 1;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

void host_reg_close(host_reg_key key) {
    delete key;
}
