// hmdata fxprims: effect primitive lists packed from a text description and listed
// through the toolkit's reader. The text has one item a line ('#' starts a comment):
//   vertex X Y Z
//   page BITS
//   tri A B C SHADE UV0 UV1 UV2       (flat textured; UV0 holds the palette in its top half)
//   quad A B C D SHADE UV0 UV1 UV2 UV3
//   gtri A B C C0 C1 C2               (gouraud; colours 0xCCBBGGRR with the code on top)
//   gquad A B C D C0 C1 C2 C3
// Vertex numbers count from 0; numbers may be decimal or 0x hexadecimal.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "battle/fx/fx_prims.h"
#include "fx_prims_writer.h"
#include "tool_file.h"

static int run_fxprims(int argc, char **argv);

HMDATA_COMMAND(fxprims_command, "fxprims", "fxprims pack TEXT OUT\nfxprims dump FILE\n",
               run_fxprims);

namespace {

bool parse_line(const std::string &line, fx_prims_list *list) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string word;
    if (!(in >> word)) return true;
    std::vector<long> n;
    std::string v;
    while (in >> v)
        n.push_back(strtol(v.c_str(), nullptr, 0));
    auto refs = [&](fx_prims_entry &e, int count) {
        for (int i = 0; i < count; i++)
            e.refs[i] = int16_t(n[size_t(i)]);
    };
    fx_prims_entry e;
    if (word == "vertex" && n.size() == 3) {
        list->vertices.push_back({int16_t(n[0]), int16_t(n[1]), int16_t(n[2])});
    } else if (word == "page" && n.size() == 1) {
        list->page_bits = uint16_t(n[0]);
    } else if ((word == "tri" && n.size() == 7) || (word == "quad" && n.size() == 9)) {
        const int k = word == "tri" ? 3 : 4;
        refs(e, k);
        e.shade = uint8_t(n[size_t(k)]);
        for (int i = 0; i < k; i++)
            e.words[i] = uint32_t(n[size_t(k + 1 + i)]);
        list->groups[k == 3 ? 0 : 1].push_back(e);
    } else if ((word == "gtri" && n.size() == 6) || (word == "gquad" && n.size() == 8)) {
        const int k = word == "gtri" ? 3 : 4;
        refs(e, k);
        for (int i = 0; i < k; i++)
            e.words[i] = uint32_t(n[size_t(k + i)]);
        list->groups[k == 3 ? 2 : 3].push_back(e);
    } else {
        return false;
    }
    return true;
}

int pack(const char *text_path, const char *out) {
    std::vector<uint8_t> text;
    if (!tool_read_file(text_path, &text)) {
        fprintf(stderr, "hmdata fxprims: cannot read %s\n", text_path);
        return 1;
    }
    std::istringstream in(std::string(text.begin(), text.end()));
    fx_prims_list list;
    std::string line;
    for (int number = 1; std::getline(in, line); number++)
        if (!parse_line(line, &list)) {
            fprintf(stderr, "hmdata fxprims: %s line %d not understood\n", text_path, number);
            return 1;
        }
    const std::vector<uint8_t> bytes = fx_prims_bytes(list);
    if (!tool_write_file(out, bytes.data(), bytes.size())) {
        fprintf(stderr, "hmdata fxprims: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

const char *const GROUP_NAMES[4] = {"tri", "quad", "gtri", "gquad"};

void print_entry(const effect_prim_entry *e, void *) {
    printf("%s", GROUP_NAMES[e->group]);
    for (int i = 0; i < e->vertex_count; i++)
        printf(" %d", e->refs[i] / 8);
    if (e->group < 2) printf(" %u", e->shade);
    for (int i = 0; i < e->vertex_count; i++)
        printf(" 0x%X", e->words[i]);
    printf("\n");
}

int dump(const char *path) {
    std::vector<uint8_t> bytes;
    if (!tool_read_file(path, &bytes)) {
        fprintf(stderr, "hmdata fxprims: cannot read %s\n", path);
        return 1;
    }
    effect_prim_list list{};
    effect_prim_walk(bytes.data(), bytes.size(), &list, nullptr, nullptr);
    for (size_t at = 0; at + 8 <= list.vertex_bytes; at += 8) {
        psx_svector v;
        effect_prim_vertex(&list, int16_t(at), &v);
        printf("vertex %d %d %d\n", v.x, v.y, v.z);
    }
    printf("page 0x%X\n", list.group_words[0]);
    if (!effect_prim_walk(bytes.data(), bytes.size(), nullptr, print_entry, nullptr)) {
        fprintf(stderr, "hmdata fxprims: %s is cut short\n", path);
        return 1;
    }
    return 0;
}

} // namespace

static int run_fxprims(int argc, char **argv) {
    if (argc == 4 && std::string(argv[1]) == "pack") return pack(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "dump") return dump(argv[2]);
    return hmdata_usage(&fxprims_command, "unknown or incomplete fxprims command");
}
