// Directory listings and folder changes.
#include "file/direct.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "dbg/dbg.h"
#include "file/file.h"
#include "file/lgp.h"
#include "host/host_file.h"
#include "mem/mem.h"

// Lists the folder entries that match a pattern into fixed-size rows, sorts them, and changes the
// current folder. dir_list searches twice, first through dir_count to size the rows and then to
// fill them, with the same filters both times. A listing owns its rows until dir_list_free;
// pointer arrays taken from it only borrow them and must not be used afterwards. Folder changes go
// to the disk or, for an archive mode, to the folder prefix kept by the archive code.
static const char SRC[] = "lib/src/file/direct";

namespace {

constexpr int DIR_FOLDER_MAX = 200;

// Anything without the subdirectory bit counts as a file, whatever its other attributes.
int kind_matches(int32_t kind, uint32_t attrib) {
    int folder = (attrib & HOST_ATTR_SUBDIR) != 0;
    return kind == DIR_KIND_BOTH || (kind == DIR_KIND_FILES && !folder) ||
           (kind == DIR_KIND_FOLDERS && folder);
}

// Names longer than a row's 31 characters are cut.
void copy_name(char *row, const char *name) {
    // Stopping at 31 leaves the row's last byte for the terminator: a 40-character name keeps its
    // first 31.
    size_t n = strnlen(name, DIR_NAME_SIZE - 1);
    memcpy(row, name, n);
    row[n] = 0;
}

int valid_kind(int32_t kind) {
    return kind >= DIR_KIND_FILES && kind <= DIR_KIND_BOTH;
}

int compare_rows(const void *a, const void *b) {
    return strcasecmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

// The elements here are pointers, so qsort passes the address of a pointer and one more
// dereference is needed than in compare_rows.
int compare_pointers(const void *a, const void *b) {
    return strcasecmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

} // namespace

int dir_name_is_entry(const char *name) {
    return name && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// Returns 0 alike for a bad kind, a null pattern and no match. The first search call already
// delivers an entry, hence the do loop.
int32_t dir_count(int32_t kind, const char *pattern) {
    if (!valid_kind(kind) || !pattern) return 0;
    host_finddata found;
    intptr_t search = host_findfirst(pattern, &found);
    if (search == -1) return 0;
    int32_t count = 0;
    do {
        if (dir_name_is_entry(found.name) && kind_matches(kind, found.attrib)) count++;
    } while (host_findnext(search, &found) == 0);
    host_findclose(search);
    return count;
}

// Null means that memory ran out; no match gives an empty listing, which still has to be freed.
dir_listing *dir_list(int32_t kind, const char *pattern) {
    int32_t count = dir_count(kind, pattern);
    dir_listing *listing = dir_list_alloc(count);
    if (!listing || count < 1) return listing;
    host_finddata found;
    intptr_t search = host_findfirst(pattern, &found);
    if (search == -1) {
        listing->count = 0;
        return listing;
    }
    // The folder may change between counting and filling: never more than counted.
    int32_t filled = 0;
    do {
        // If 3 entries were counted and a fourth has appeared since, the loop ends after the third
        // row without searching on.
        if (dir_name_is_entry(found.name) && kind_matches(kind, found.attrib))
            copy_name(listing->names[filled++], found.name);
    } while (filled < count && host_findnext(search, &found) == 0);
    host_findclose(search);
    // Lowered to the rows really filled, in case entries vanished after the count.
    listing->count = filled;
    return listing;
}

dir_listing *dir_list_alloc(int32_t count) {
    auto *listing = static_cast<dir_listing *>(mem_calloc(1, sizeof(dir_listing), SRC, __LINE__));
    if (!listing) return nullptr;
    if (count < 1) return listing;
    listing->names =
        static_cast<char(*)[DIR_NAME_SIZE]>(mem_calloc(count, DIR_NAME_SIZE, SRC, __LINE__));
    if (!listing->names) {
        mem_free(listing, SRC, __LINE__);
        return nullptr;
    }
    // Set only once the rows exist, so a listing with a positive count has rows behind it.
    listing->count = count;
    return listing;
}

void dir_list_free(dir_listing *listing) {
    if (!listing) return;
    if (listing->names) mem_free(listing->names, SRC, __LINE__);
    mem_free(listing, SRC, __LINE__);
}

// `out` needs room for listing->count pointers. They point at rows, not at particular names:
// sorting the listing later changes the text they show.
void dir_list_names(char **out, const dir_listing *listing) {
    if (!out || !listing) return;
    for (int32_t i = 0; i < listing->count; i++)
        out[i] = listing->names[i];
}

// The array is a block of its own, for the caller to free apart from the listing; null when there
// is nothing to list.
char **dir_list_name_array(const dir_listing *listing) {
    if (!listing || listing->count < 1) return nullptr;
    auto **array = static_cast<char **>(mem_calloc(listing->count, sizeof(char *), SRC, __LINE__));
    if (array) dir_list_names(array, listing);
    return array;
}

void dir_list_sort(dir_listing *listing) {
    if (listing && listing->count >= 2)
        qsort(listing->names, size_t(listing->count), DIR_NAME_SIZE, compare_rows);
}

// Reorders the pointers only; the rows they point at stay where they are.
void dir_sort_name_array(int32_t count, char **array) {
    if (array && count >= 2) qsort(array, size_t(count), sizeof(char *), compare_pointers);
}

void dir_dump(int32_t n) {
    static const struct {
        int32_t kind;
        const char *pattern;
    } dumps[] = {
        {DIR_KIND_FILES, "*.C"},   {DIR_KIND_FILES, "*.X"},  {DIR_KIND_FILES, "*.*"},
        {DIR_KIND_FOLDERS, "*.*"}, {DIR_KIND_FOLDERS, "*."}, {DIR_KIND_BOTH, "*.*"},
    };
    // `n` counts from 1: 4 picks dumps[3], the folders matching "*.*".
    if (n < 1 || n > 6) return;
    dir_listing *listing = dir_list(dumps[n - 1].kind, dumps[n - 1].pattern);
    if (!listing) return;
    dir_list_sort(listing);
    // Straight to the debugger, whatever the debug-output flags say.
    log_file_write("DIRECTORY START \n", nullptr);
    for (int32_t i = 0; i < listing->count; i++) {
        // The longest line is 2 spaces, 31 characters, a space, a line end and the terminator, 36
        // bytes of the 40.
        char line[DIR_NAME_SIZE + 8];
        snprintf(line, sizeof line, "  %s \n", listing->names[i]);
        log_file_write(line, nullptr);
    }
    dir_list_free(listing);
}

// The current folder is saved before the change, so the caller can pass it back later to return. A
// path of "." just fetches the current folder, as file_open_mode does for its log.
int dir_change(const char *path, char *saved) {
    if (saved) saved[0] = 0;
    if (!path || !path[0]) return 0;
    if (saved && !host_getcwd(saved, DIR_FOLDER_MAX)) {
        saved[0] = 0;
        debug_print("ERROR: COULD NOT GET CURRENT DIRECTORY \n");
        return 0;
    }
    if (host_chdir(path) != 0) {
        debug_printf("ERROR: COULD NOT CHANGE TO DIRECTORY %s \n", path);
        return 0;
    }
    return 1;
}

// For an archive mode, `saved` selects the action: given, `path` becomes the folder prefix; null,
// the prefix is cleared and `path` ignored. That branch returns 0 in either case, so only the disk
// branch reports success.
int dir_change_mode(const file_mode *mode, const char *path, char *saved) {
    if (!mode || !mode->in_archive) return dir_change(path, saved);
    if (saved) {
        saved[0] = 0;
        if (path) lgp_set_folder(path);
    } else {
        lgp_clear_folder();
    }
    return 0;
}
