// Directories: counting and listing the entries that match a pattern, sorting listings,
// dumping a listing to the debugger, and changing the current folder (on disk, or the
// archive folder prefix for an archive open mode).
#pragma once

#include <cstdint>

struct file_mode;

constexpr int DIR_NAME_SIZE = 32;

enum : int32_t { DIR_KIND_FILES = 0, DIR_KIND_FOLDERS = 1, DIR_KIND_BOTH = 2 };

struct dir_listing {
    int32_t count;
    char (*names)[DIR_NAME_SIZE];
};

int dir_name_is_entry(const char *name);
int32_t dir_count(int32_t kind, const char *pattern);
dir_listing *dir_list(int32_t kind, const char *pattern);
dir_listing *dir_list_alloc(int32_t count);
void dir_list_free(dir_listing *listing);
void dir_list_names(char **out, const dir_listing *listing);
char **dir_list_name_array(const dir_listing *listing);
void dir_list_sort(dir_listing *listing);
void dir_sort_name_array(int32_t count, char **array);
void dir_dump(int32_t n);

// `saved`, when given, holds at least 200 bytes.
int dir_change(const char *path, char *saved);
int dir_change_mode(const file_mode *mode, const char *path, char *saved);
