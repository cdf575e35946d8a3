// LGP archive builder.
#include "lgp_writer.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "bytes/bytes.h"
#include "file/lgp.h"
#include "tool_file.h"

namespace {

constexpr size_t ENTRY = LGP_ENTRY_RECORD;
constexpr size_t TABLE = LGP_KEY_COUNT * LGP_KEY_COUNT * 4;
constexpr size_t FOLDER_RECORD = LGP_FOLDER_SIZE + 2;
// One byte of the name field is kept for the terminating zero.
constexpr size_t NAME_MAX = sizeof(lgp_entry::name) - 1;

// The data pointer borrows from the caller's file list, so sorting moves no file contents. A
// conflict of 0 means the name occurs once; otherwise it is the number of its folder group,
// counted from 1.
struct item {
    std::string folder;
    std::string name;
    const std::vector<uint8_t> *data;
    int cell;
    uint16_t conflict;
};

// A text into a fixed-size field: cut to it, the rest zeros.
template <size_t N> void set_text(char (&field)[N], const std::string &text) {
    // A text that fills the whole field gets no terminating zero, which is why lgp_build limits
    // the lengths of names and folders first.
    memset(field, 0, N);
    memcpy(field, text.data(), std::min(text.size(), N));
}

// The error pointer may be null. The 0 it returns lets callers report and leave in one statement.
int fail(std::string *error, const std::string &why) {
    if (error) *error = why;
    return 0;
}

// Splits "a\b/c.tim" into folder "a/b" and name "c.tim".
void split(const std::string &path, std::string *folder, std::string *name) {
    // "/a//c.tim" gives folder "a" and name "c.tim". A path ending in a separator gives an empty
    // name, which lgp_build refuses.
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && p.front() == '/')
        p.erase(p.begin());
    size_t cut = p.rfind('/');
    *folder = cut == std::string::npos ? std::string() : p.substr(0, cut);
    *name = cut == std::string::npos ? p : p.substr(cut + 1);
    while (!folder->empty() && folder->back() == '/')
        folder->pop_back();
}

} // namespace

int lgp_build(const std::vector<lgp_writer_file> &files, std::vector<uint8_t> *out,
              std::string *error) {
    std::vector<item> items;
    for (const lgp_writer_file &f : files) {
        item it;
        split(f.path, &it.folder, &it.name);
        int k0, k1;
        if (it.name.empty() || it.name.size() > NAME_MAX)
            return fail(error, "name longer than 15 characters: " + f.path);
        if (!lgp_name_keys(it.name.c_str(), &k0, &k1))
            return fail(error, "name has no lookup key: " + f.path);
        if (it.folder.size() > LGP_FOLDER_SIZE - 1)
            return fail(error, "folder longer than 127 characters: " + f.path);
        it.data = &f.data;
        it.cell = k0 * LGP_KEY_COUNT + k1;
        it.conflict = 0;
        items.push_back(it);
    }
    // Names with one key are contiguous; copies of a name sit together.
    std::stable_sort(items.begin(), items.end(), [](const item &a, const item &b) {
        // A lookup cell stores just a first entry and a count, so its entries must be neighbours.
        // Within a cell, ordering by name and then folder, without regard to case, lets the
        // duplicate search below compare neighbours only.
        if (a.cell != b.cell) return a.cell < b.cell;
        int order = strcasecmp(a.name.c_str(), b.name.c_str());
        if (order != 0) return order < 0;
        return strcasecmp(a.folder.c_str(), b.folder.c_str()) < 0;
    });
    // Entry numbers are stored in 16 bits, in the cells as index + 1 and in the folder records as
    // the index.
    if (items.size() > 0xFFFF) return fail(error, "too many files");

    // Folder groups for the names that occur more than once.
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && strcasecmp(items[j].name.c_str(), items[i].name.c_str()) == 0)
            j++;
        if (j - i > 1) {
            std::vector<size_t> group;
            for (size_t k = i; k < j; k++) {
                // Folders are sorted within a run of one name, so a repeated folder can only be
                // next to its twin.
                if (k > i && strcasecmp(items[k].folder.c_str(), items[k - 1].folder.c_str()) == 0)
                    return fail(error,
                                "the same file twice: " + items[k].folder + "/" + items[k].name);
                items[k].conflict = uint16_t(groups.size() + 1);
                group.push_back(k);
            }
            groups.push_back(group);
        }
        i = j;
    }
    if (groups.size() > size_t(LGP_MAX_CONFLICTS))
        return fail(error, "more than 1000 names occur more than once");

    // The table of entries holds absolute offsets and comes before the data, so every size is
    // added up first. The sum must follow the writing order below: header, entries, cells, the
    // group count, then for each group its count and its records.
    size_t data_at = LGP_HEADER_RECORD + ENTRY * items.size() + TABLE + 2;
    for (const auto &group : groups)
        data_at += 2 + FOLDER_RECORD * group.size();
    std::vector<uint32_t> offsets;
    for (const item &it : items) {
        if (data_at + LGP_DATA_HEADER + it.data->size() > 0xFFFFFFFFu)
            return fail(error, "archive larger than 4 GB");
        offsets.push_back(uint32_t(data_at));
        data_at += LGP_DATA_HEADER + it.data->size();
    }

    // The checks above return before this point, so a refused list leaves *out unchanged.
    out->clear();
    out->reserve(data_at);
    byte_writer w(out);
    lgp_header header = {0, {}, uint32_t(items.size())};
    memcpy(header.maker, "HARROWMERE", sizeof header.maker);
    io_fields(w, header);
    for (size_t i = 0; i < items.size(); i++) {
        lgp_entry_record entry = {{}, offsets[i], 0, items[i].conflict};
        set_text(entry.name, items[i].name);
        io_fields(w, entry);
    }
    for (int cell = 0; cell < LGP_KEY_COUNT * LGP_KEY_COUNT; cell++) {
        lgp_cell c = {0, 0};
        for (size_t i = 0; i < items.size(); i++)
            if (items[i].cell == cell) {
                // The first entry is counted from 1, so 0 marks an empty cell: entries 2 to 4 by
                // index give first 3 and count 3.
                if (!c.count) c.first = uint16_t(i + 1);
                c.count++;
            }
        io_fields(w, c);
    }
    w.u16(uint16_t(groups.size()));
    for (const auto &group : groups) {
        w.u16(uint16_t(group.size()));
        for (size_t k : group) {
            // Unlike the cells, a folder record counts its entry from 0.
            lgp_folder folder = {{}, uint16_t(k)};
            set_text(folder.folder, items[k].folder);
            io_fields(w, folder);
        }
    }
    // The data must follow in the order of the items, since the offsets were worked out in that
    // order.
    for (const item &it : items) {
        lgp_data_header head = {{}, uint32_t(it.data->size())};
        set_text(head.name, it.name);
        io_fields(w, head);
        w.bytes(it.data->data(), it.data->size());
    }
    return w.ok() ? 1 : 0;
}

int lgp_write_file(const char *host_path, const std::vector<lgp_writer_file> &files,
                   std::string *error) {
    std::vector<uint8_t> image;
    // The host file is not touched unless the whole image could be built.
    if (!lgp_build(files, &image, error)) return 0;
    if (!tool_write_file(host_path, image.data(), image.size()))
        return fail(error, std::string("cannot write ") + host_path);
    return 1;
}
