// LMD parts from text.
#include "lmd_text.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Sorts the words left on a line into two lists: those that strtol reads whole go to `out`, the
// others to `rest`. Each list keeps its order, but where a word stood among the others is lost, so
// "semi" may come before or after the numbers. Base 0 also makes a leading zero octal: 010 is 8.
bool numbers(std::istringstream &words, std::vector<long> *out, std::vector<std::string> *rest) {
    std::string w;
    while (words >> w) {
        char *end = nullptr;
        const long v = strtol(w.c_str(), &end, 0);
        // The whole word has to be a number; 12x stops at the x and goes to `rest`.
        if (end && *end == 0)
            out->push_back(v);
        else
            rest->push_back(w);
    }
    return true;
}

} // namespace

// Clears `out` first and then adds items line by line, so after a failure it holds the items above
// the bad line. `error` is written without a null test and must point to a string. Face vertex
// numbers are stored as given, so a face may stand above the vertices it names.
int lmd_part_from_text(const std::string &text, lmd_part *out, std::string *error) {
    std::istringstream in(text);
    std::string line;
    *out = lmd_part{};
    for (int number = 1; std::getline(in, line); number++) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        std::vector<long> n;
        std::vector<std::string> rest;
        numbers(words, &n, &rest);
        const std::string where = "line " + std::to_string(number) + ": ";
        const bool semi = !rest.empty() && rest[0] == "semi";
        if (word == "vertex" && n.size() == 3) {
            out->vertices.push_back({int16_t(n[0]), int16_t(n[1]), int16_t(n[2])});
        } else if (word == "tpage" && n.size() == 1) {
            out->tpage = uint16_t(n[0]);
        } else if ((word == "textri" || word == "texquad")) {
            const size_t c = word == "textri" ? 3 : 4;
            // With c vertex numbers, 2c texture coordinates and the palette word, textri takes 10
            // to 12 numbers and texquad 13 to 15.
            if (n.size() < 3 * c + 1 || n.size() > 3 * c + 3) {
                *error = where + word + " takes " + std::to_string(c) +
                         " vertices, their u and v, a palette word and an optional shade and "
                         "semi byte";
                return 0;
            }
            lmd_textured t{};
            for (size_t k = 0; k < c; k++) {
                t.vertex[k] = uint16_t(n[k]);
                // For textri the pairs start at n[3], so corner 1 reads n[5] and n[6]; the palette
                // word is then n[9], the shade n[10] and the semi byte n[11].
                t.uv[k] = {uint8_t(n[c + 2 * k]), uint8_t(n[c + 2 * k + 1])};
            }
            t.clut = uint16_t(n[3 * c]);
            // A shade or semi byte left out keeps the record's default, 64 and 0.
            if (n.size() > 3 * c + 1) t.shade = uint8_t(n[3 * c + 1]);
            if (n.size() > 3 * c + 2) t.semi = uint8_t(n[3 * c + 2]);
            (c == 3 ? out->textured_triangles : out->textured_quads).push_back(t);
        } else if (word == "tri" || word == "quad") {
            const size_t c = word == "tri" ? 3 : 4;
            if (n.size() != 4 * c) {
                *error = where + word + " takes " + std::to_string(c) +
                         " vertices and their red, green and blue";
                return 0;
            }
            lmd_gouraud g{};
            for (size_t k = 0; k < c; k++) {
                g.vertex[k] = uint16_t(n[k]);
                g.rgb[k] = {uint8_t(n[c + 3 * k]), uint8_t(n[c + 3 * k + 1]),
                            uint8_t(n[c + 3 * k + 2])};
            }
            g.semi = semi;
            (c == 3 ? out->triangles : out->quads).push_back(g);
        } else {
            *error = where + "cannot use this line";
            return 0;
        }
    }
    return 1;
}
