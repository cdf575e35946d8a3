// The file layer: files on disk or inside an archive slot, opened through an open-mode
// record; reads, writes, sizes and positions with one error line per failure; whole-file
// loads; file-name helpers and the name records of registries; the file-open log.
#pragma once

#include <cstdint>

struct log_file;

enum : int32_t {
    FILE_MODE_READ = 0,
    FILE_MODE_READ_TEXT = 1,
    FILE_MODE_WRITE = 2,
    FILE_MODE_CREATE = 3,
};

// Longest path the layer builds (mapped names, numbered and replaced names).
constexpr int FILE_PATH_MAX = 260;

// Called with the requested path; writes the path to open or look up into `out`, which
// holds FILE_PATH_MAX bytes.
using file_name_map = void (*)(const char *path, char *out);

struct file_mode {
    int32_t mode;
    int32_t in_archive;
    int32_t slot;
    file_name_map map_name;
};

struct file_handle {
    const char *path;
    int32_t descriptor; // disk: the descriptor, -1 when not open; archive: the data offset
    int32_t mode;
    int32_t in_archive;
    int32_t slot;
    file_name_map map_name;
    // Archive handles read at their own position within the entry, bounded by its size,
    // so that readers of one slot on different threads never move each other.
    uint32_t archive_position;
    uint32_t archive_size;
};

struct file_name_use {
    int32_t count;
    void *object;
};

struct file_name_record {
    int32_t kind;
    char *name;
    char *folder;
    file_name_use uses[2]; // 0 the texture data, 1 the device texture
};

void file_mode_init(int32_t mode, file_mode *record);

// Opening and closing.
file_handle *file_open_mode(const file_mode *mode, const char *path);
file_handle *file_open(int32_t mode, const char *path);
void file_close(file_handle *handle);

// Transfers.
int file_read(int32_t size, void *buffer, file_handle *handle);
int32_t file_read_some(int32_t size, void *buffer, file_handle *handle);
int file_write(int32_t size, const void *buffer, file_handle *handle);
void *file_read_alloc(int32_t spare, int32_t size, int32_t count, file_handle *handle);
void *file_read_new(int32_t size, int32_t count, file_handle *handle);
int32_t file_size(file_handle *handle);
int32_t file_tell(file_handle *handle);
int file_seek(file_handle *handle, int32_t position);

// Whole-file loads.
void *file_load_mode_extra(const file_mode *mode, int32_t spare, int32_t *out_size,
                           const char *path);
void *file_load_extra(int32_t spare, int32_t *out_size, const char *path);
void *file_load_mode(const file_mode *mode, int32_t *out_size, const char *path);
void *file_load(int32_t *out_size, const char *path);
int file_save(int32_t size, const char *path, const void *data);

// Names; `out` holds FILE_PATH_MAX bytes.
void file_strip_ext(const char *path, char *out);
void file_name_numbered(char letter, int32_t number, const char *path, char *out);
void file_replace_ext(const char *ext, const char *path, char *out);
file_name_record *file_name_create(int32_t kind, const char *name, const char *folder);
void file_name_free(file_name_record *record);
int file_name_equal(const file_name_record *a, const file_name_record *b);
// The registry's match callback for lookups by object: `record` is a file_name_record.
int file_name_match_object(int32_t pair, void *object, void *record);

// The file-open log.
void file_log_start(const char *path);
void file_log_stop(void);
int file_log_active(void);
void file_log_set_active(int flag);
