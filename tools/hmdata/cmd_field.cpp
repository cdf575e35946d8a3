// hmdata field: field files of nine sections and the map list.
#include "hmdata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "field_writer.h"
#include "tool_file.h"

// Builds, lists and takes apart field files of nine sections, and converts the map list to and
// from text. run_field picks a handler by the verb and hands it the arguments shifted by one, so a
// handler finds its own verb at argv[0] and its first operand at argv[1]. Reading a field file
// goes through split and results leave through write_out, except for the listing, which prints
// directly. Handlers return the exit status, 0 for success, and failures are reported through
// fail.
static int run_field(int argc, char **argv);

HMDATA_COMMAND(field_command, "field",
               "field pack OUT SECTION0 ... SECTION8   (\"-\": an empty section)\n"
               "field list FILE   (each section's number, kind, offset and length)\n"
               "field dump FILE K [OUT]   (to standard output without OUT)\n"
               "field maplist NAMES.TXT MAPLIST   (one name a line)\n"
               "field maplist-dump MAPLIST [NAMES.TXT]\n",
               run_field);

namespace {

// An empty detail drops the colon as well, so a message without one does not end in a dangling
// separator.
int fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata field: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

// A null path means standard output, which is how the dump verbs pass on a missing OUT argument.
int write_out(const char *path, const std::vector<uint8_t> &bytes) {
    if (!path) {
        // An empty section counts as success and writes nothing; the check also keeps fwrite from
        // being given the null pointer an empty vector may hold.
        if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
            return fail("cannot write to standard output", "");
        return 0;
    }
    if (!tool_write_file(path, bytes.data(), bytes.size())) return fail("cannot write", path);
    return 0;
}

int pack(int argc, char **argv) {
    // The 2 covers the verb and OUT, so with nine sections argc must be 11.
    if (argc != 2 + FIELD_WRITER_SECTIONS)
        return hmdata_usage(&field_command, "pack takes an output and 9 sections");
    std::vector<std::vector<uint8_t>> sections(FIELD_WRITER_SECTIONS);
    for (int k = 0; k < FIELD_WRITER_SECTIONS; k++) {
        const char *path = argv[2 + k];
        // The entry stays the empty vector it was created as, so the later sections keep their
        // numbers.
        if (!strcmp(path, "-")) continue;
        if (!tool_read_file(path, &sections[size_t(k)])) return fail("cannot read", path);
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!field_file_build(sections, &file, &error)) return fail("cannot pack", error);
    return write_out(argv[1], file);
}

// Returns an exit status rather than a success flag: 0 means the sections were filled, and a
// nonzero value has already been reported, so callers just pass it on.
int split(const char *path, std::vector<field_file_section> *sections) {
    std::vector<uint8_t> file;
    if (!tool_read_file(path, &file)) return fail("cannot read", path);
    std::string error;
    if (!field_file_split(file.data(), file.size(), sections, &error)) return fail(path, error);
    return 0;
}

// The sections by number, named after the hmdata command that dumps each.
const char *const SECTION_NAMES[FIELD_WRITER_SECTIONS] = {
    "event",   "camera",    "modellist", "image",    "walkmesh",
    "tilemap", "encounter", "mapinfo",   "prebuilt",
};

int list(int argc, char **argv) {
    if (argc != 2) return hmdata_usage(&field_command, "list takes a file");
    std::vector<field_file_section> sections;
    if (int status = split(argv[1], &sections)) return status;
    printf("sections %d\n", FIELD_WRITER_SECTIONS);
    for (size_t k = 0; k < sections.size(); k++) {
        const field_file_section &s = sections[k];
        printf("%zu %s offset %u length %u", k, SECTION_NAMES[k], s.offset, s.length);
        // Shown only when the bytes held differ in number from the stated length: a length of 100
        // with 80 bytes held adds "(80 in the file)".
        if (s.data.size() != s.length) printf(" (%zu in the file)", s.data.size());
        printf("\n");
    }
    return 0;
}

int dump(int argc, char **argv) {
    if (argc != 3 && argc != 4) return hmdata_usage(&field_command, "dump takes a file and K");
    char *end = nullptr;
    long k = strtol(argv[2], &end, 10);
    // The whole argument must be a decimal number from 0 to 8. An empty string fails the first
    // test, "3x" leaves end at the x and fails the second, and "9" fails the range test, which
    // keeps the index into sections below nine.
    if (!*argv[2] || *end || k < 0 || k >= FIELD_WRITER_SECTIONS)
        return fail("no section", argv[2]);
    std::vector<field_file_section> sections;
    if (int status = split(argv[1], &sections)) return status;
    return write_out(argc == 4 ? argv[3] : nullptr, sections[size_t(k)].data);
}

int maplist_pack(int argc, char **argv) {
    if (argc != 3) return hmdata_usage(&field_command, "maplist takes a text and an output");
    std::vector<uint8_t> text;
    if (!tool_read_file(argv[1], &text)) return fail("cannot read", argv[1]);
    std::vector<uint8_t> member;
    std::string error;
    if (!maplist_build(maplist_text_names(std::string(text.begin(), text.end())), &member, &error))
        return fail("cannot pack", error);
    return write_out(argv[2], member);
}

int maplist_dump(int argc, char **argv) {
    if (argc != 2 && argc != 3) return hmdata_usage(&field_command, "maplist-dump takes a member");
    std::vector<uint8_t> member;
    if (!tool_read_file(argv[1], &member)) return fail("cannot read", argv[1]);
    std::vector<std::string> names;
    std::string error;
    if (!maplist_read(member.data(), member.size(), &names, &error)) return fail(argv[1], error);
    std::string text = maplist_dir_text(names, false);
    return write_out(argc == 3 ? argv[2] : nullptr, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

static int run_field(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&field_command, nullptr);
    const char *verb = argv[1];
    if (!strcmp(verb, "pack")) return pack(argc - 1, argv + 1);
    if (!strcmp(verb, "list")) return list(argc - 1, argv + 1);
    if (!strcmp(verb, "dump")) return dump(argc - 1, argv + 1);
    if (!strcmp(verb, "maplist")) return maplist_pack(argc - 1, argv + 1);
    if (!strcmp(verb, "maplist-dump")) return maplist_dump(argc - 1, argv + 1);
    return hmdata_usage(&field_command, "unknown action");
}
