// Host files. Program paths are Windows paths (backslashes or slashes, optional drive
// letter, any letter case); they resolve against the data root, case-insensitively,
// and may never leave it. A path that starts with a separator is taken from the data
// root, any other from the current folder, which starts at the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The data root: HARROWMERE_ROOT, else the folder holding the registry file.
void host_set_data_root(const char *host_dir);
const char *host_data_root(void);

// Resolves a program path to a host path. Existing components are matched without
// regard to case; the first missing one and those after it keep their spelling.
// Returns 0 when the path leaves the root or does not fit.
int host_resolve_path(const char *path, char *out, size_t capacity);

// The current folder, in program form ("\" for the root, else "\kv3\data" ...).
int host_getcwd(char *out, size_t capacity);
// 0 on success, -1 when the folder does not exist or lies outside the root.
int host_chdir(const char *path);
int host_mkdir(const char *path);
int host_remove(const char *path);
// 0 when the path names an existing folder.
int host_folder_exists(const char *path);

// Replaces the file at a host path (not a program path) with `size` bytes: they go to a
// new file beside it (path + ".new"; one left by a killed run is removed, never opened
// through a link), every write checked and flushed to disk, which is then renamed over
// the old one, so that a failure at any point leaves the old file whole. Returns 1, or 0
// with the system's reason in `why`.
int host_replace_file(const char *host_path, const void *data, size_t size, char *why,
                      size_t why_size);
// Its steps alone, through the new file `temp`, with nothing that allocates or formats,
// so that a signal handler may run them: REPLACE_DONE, or the step that failed with the
// system's errno kept.
enum : int {
    REPLACE_DONE,
    REPLACE_CREATE,
    REPLACE_WRITE,
    REPLACE_FLUSH,
    REPLACE_CLOSE,
    REPLACE_RENAME
};
int host_replace_file_steps(const char *path, const char *temp, const void *data, size_t size);

// Low-level descriptors, as the run-time's _open flags.
enum : int {
    HOST_O_RDONLY = 0x0000,
    HOST_O_WRONLY = 0x0001,
    HOST_O_RDWR = 0x0002,
    HOST_O_APPEND = 0x0008,
    HOST_O_CREAT = 0x0100,
    HOST_O_TRUNC = 0x0200,
    HOST_O_EXCL = 0x0400,
    HOST_O_TEXT = 0x4000,
    HOST_O_BINARY = 0x8000,
};
enum : int { HOST_SEEK_SET = 0, HOST_SEEK_CUR = 1, HOST_SEEK_END = 2 };

// -1 on failure. Without HOST_O_BINARY a descriptor is in text mode: reads drop the CR
// of each CR LF pair and writes turn LF into CR LF.
int host_open(const char *path, int flags);
int host_read(int fd, void *buffer, unsigned count);
int host_write(int fd, const void *buffer, unsigned count);
// Reads at an offset without moving the descriptor's position (binary descriptors).
int host_pread(int fd, void *buffer, unsigned count, int64_t offset);
int64_t host_lseek(int fd, int64_t offset, int whence);
int64_t host_filelength(int fd);
int host_close(int fd);

// Buffered streams, as fopen. A mode without 'b' is text mode: CR LF reads as LF.
FILE *host_fopen(const char *path, const char *mode);

// Directory search, as _findfirst with its attribute word.
enum : uint32_t { HOST_ATTR_NORMAL = 0x00, HOST_ATTR_SUBDIR = 0x10 };
struct host_finddata {
    uint32_t attrib;
    int64_t size;
    char name[260];
};
// Pattern: a folder and a file pattern with '*' and '?', matched without regard to case
// ("*.*" matches every name, "*." names without a dot). Returns a handle, -1 when
// nothing matches.
intptr_t host_findfirst(const char *pattern, host_finddata *out);
int host_findnext(intptr_t handle, host_finddata *out); // 0, or -1 at the end
int host_findclose(intptr_t handle);
