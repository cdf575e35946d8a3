// RSD text writer: a header word, the polygon, attribute and group source names, the
// texture count and one numbered entry per texture, each a key=value word on its line.
#pragma once

#include <string>
#include <vector>

struct rsd_text {
    std::string header = "RSD";
    std::string polygon; // empty: the word has no '='
    std::string attribute;
    std::string group;
    std::vector<std::string> textures;
};

std::string rsd_text_build(const rsd_text &rsd);
// 1 on success.
int rsd_text_write(const rsd_text &rsd, const std::string &path);
