// RSD text writer.
#include "rsd_writer.h"

#include <cstdio>

// An empty value drops the '=' as well, so a missing group comes out as the bare word GROUPS.
static std::string entry(const char *key, const std::string &value) {
    return value.empty() ? std::string(key) + "\n" : std::string(key) + "=" + value + "\n";
}

std::string rsd_text_build(const rsd_text &rsd) {
    std::string out = rsd.header + "\n";
    out += entry("POLYGONS", rsd.polygon);
    out += entry("ATTRIBUTES", rsd.attribute);
    out += entry("GROUPS", rsd.group);
    out += "TEXTURES=" + std::to_string(rsd.textures.size()) + "\n";
    for (size_t i = 0; i < rsd.textures.size(); i++)
        out += "TEXTURE[" + std::to_string(i) + "]=" + rsd.textures[i] + "\n";
    return out;
}

int rsd_text_write(const rsd_text &rsd, const std::string &path) {
    std::string text = rsd_text_build(rsd);
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    size_t put = fwrite(text.data(), 1, text.size(), out);
    // The file is closed whatever fwrite returned, and buffered bytes may reach the disk only
    // then, so both results decide success. A failed write leaves a partial file behind.
    return fclose(out) == 0 && put == text.size() ? 1 : 0;
}
