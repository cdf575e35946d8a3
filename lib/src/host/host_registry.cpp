// Registry values from a key=value text file, read whole when the key is opened.
// Names compare without regard to case; a name given twice keeps its last value.
#include "host/host_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct host_reg_key_rec {
    std::vector<std::string> names;
    std::vector<std::string> values;
};

namespace {

const char DEFAULT_REGISTRY_FILE[] = "harrowmere.reg";

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool key_char_equal(char a, char b) {
    if (a == '/') a = '\\';
    if (b == '/') b = '\\';
    return ascii_lower(a) == ascii_lower(b);
}

bool name_equal(const std::string &a, const char *b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

void parse_line(const std::string &text, size_t begin, size_t end, host_reg_key_rec *key) {
    if (end > begin && text[end - 1] == '\r') end--;
    size_t first = begin;
    while (first < end && is_blank(text[first]))
        first++;
    if (first == end || text[first] == '#' || text[first] == ';') return;
    size_t equal = text.find('=', first);
    if (equal == std::string::npos || equal >= end) return;
    size_t name_end = equal;
    while (name_end > first && is_blank(text[name_end - 1]))
        name_end--;
    if (name_end == first) return;
    std::string name = text.substr(first, name_end - first);
    std::string value = text.substr(equal + 1, end - equal - 1);
    for (size_t i = 0; i < key->names.size(); i++) {
        if (name_equal(key->names[i], name.c_str())) {
            key->values[i] = value;
            return;
        }
    }
    key->names.push_back(name);
    key->values.push_back(value);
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

} // namespace

const char *host_reg_file_path(void) {
    const char *path = getenv("HARROWMERE_REGISTRY");
    return (path != nullptr && path[0] != '\0') ? path : DEFAULT_REGISTRY_FILE;
}

host_reg_key host_reg_open(const char *key_path) {
    if (key_path == nullptr) return nullptr;
    size_t n = strlen(key_path);
    if (n != strlen(HOST_REGISTRY_KEY)) return nullptr;
    for (size_t i = 0; i < n; i++)
        if (!key_char_equal(key_path[i], HOST_REGISTRY_KEY[i])) return nullptr;
    try {
        std::string text;
        if (!read_file(host_reg_file_path(), &text)) return nullptr;
        size_t begin = 0;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) begin = 3;
        auto *key = new host_reg_key_rec;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            parse_line(text, begin, end, key);
            begin = end + 1;
        }
        return key;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

int host_reg_query(host_reg_key key, const char *name, char *out, size_t capacity, size_t *len) {
    if (key == nullptr || name == nullptr) return 0;
    for (size_t i = 0; i < key->names.size(); i++) {
        if (!name_equal(key->names[i], name)) continue;
        const std::string &value = key->values[i];
        size_t needed = value.size() + 1;
        if (len != nullptr) *len = needed;
        if (out == nullptr || capacity < needed) return 0;
        memcpy(out, value.data(), value.size());
        out[value.size()] = '\0';
        return 1;
    }
    return 0;
}

void host_reg_close(host_reg_key key) {
    delete key;
}
