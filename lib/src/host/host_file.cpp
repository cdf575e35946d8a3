// Host files: program paths (Windows form) resolved against the data root without regard
// to case, descriptors and streams with the run-time's text mode, and directory search.
// The root, the current folder and the descriptor and search tables are shared by all
// threads and guarded by one lock; a resolution walks the disk outside it.
#include "host/host_file.h"

#include "host/host_registry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Longest program path and longest host path accepted.
constexpr size_t HOST_PATH_LIMIT = 4096;

// Kept only for descriptors opened through this layer. A descriptor without a record is read and
// written as binary.
struct fd_info {
    bool text = false;
    // A byte read ahead after a CR on a descriptor that cannot seek back.
    int pending = -1;
};

// A search is a snapshot: the matches are gathered and sorted once, and `next` is the index of the
// entry the following call hands out.
struct find_search {
    std::vector<host_finddata> found;
    size_t next = 0;
};

// Everything here is read and written with `lock` held. The mutex is not recursive, so a function
// that holds it must not call resolve() or fd_is_text(), which take it themselves.
struct file_state {
    std::mutex lock;
    bool root_set = false;
    char root[HOST_PATH_LIMIT] = {0}; // as host_data_root returns it
    std::string root_real;            // its realpath, for the containment check
    std::vector<std::string> cwd;     // host names of the folders below the root
    std::map<int, fd_info> fds;
    std::map<intptr_t, find_search> searches;
    // Handles count up and are not reused, so a closed handle cannot reach a later search, and -1
    // stays free to mean failure.
    intptr_t next_search = 1;
};

// Never destroyed, so that threads still working at exit do not meet a dead table.
file_state &state() {
    static file_state *s = new file_state;
    return *s;
}

bool is_sep(char c) {
    return c == '\\' || c == '/';
}

// Folds only A to Z whatever the locale; other bytes compare as they are.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A path that realpath cannot resolve, such as a folder that does not exist yet, comes back
// unchanged.
std::string real_or_same(const std::string &path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) != nullptr) return buffer;
    return path;
}

// Caller holds the lock.
void set_root_locked(file_state &s, const char *dir) {
    std::string root = (dir != nullptr && dir[0] != '\0') ? dir : ".";
    root = real_or_same(root);
    // Matters when realpath failed and the caller's spelling was kept: "/data/" becomes "/data",
    // while "/" alone stays.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // The fixed array must hold the text and its final null, so a longer root is replaced before
    // the copy.
    if (root.size() >= HOST_PATH_LIMIT) root = ".";
    memcpy(s.root, root.c_str(), root.size() + 1);
    s.root_real = root;
    // The current folder is a list of names below the old root and means nothing under a new one.
    s.cwd.clear();
    s.root_set = true;
}

// Caller holds the lock.
void ensure_root_locked(file_state &s) {
    // The choice is made once and then kept until host_set_data_root changes or clears it. The
    // order is the environment variable, the folder of the registry file if that file exists, then
    // the process's working folder.
    if (s.root_set) return;
    const char *env = getenv("HARROWMERE_ROOT");
    if (env != nullptr && env[0] != '\0') {
        set_root_locked(s, env);
        return;
    }
    const char *reg = host_reg_file_path();
    struct stat st;
    if (stat(reg, &st) == 0) {
        std::string dir(reg);
        size_t slash = dir.rfind('/');
        // "/a/b.reg" gives "/a", "/b.reg" gives "/" and a bare "b.reg" gives ".".
        dir = slash == std::string::npos ? std::string(".")
              : slash == 0               ? std::string("/")
                                         : dir.substr(0, slash);
        set_root_locked(s, dir.c_str()); // takes the folder's realpath
        return;
    }
    char cwd[PATH_MAX];
    set_root_locked(s, getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".");
}

std::string join(const std::string &dir, const std::string &name) {
    // Avoids a double slash when the folder is "/" itself.
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The entry of `dir` named `name` without regard to case: the exact name when it
// exists, else the first case-insensitive match in byte order; empty when none.
std::string match_entry(const std::string &dir, const std::string &name) {
    struct stat st;
    // lstat rather than stat, so a link whose target is missing still counts as an entry. The
    // exact name also wins here without reading the folder.
    if (lstat(join(dir, name).c_str(), &st) == 0) return name;
    DIR *listing = opendir(dir.c_str());
    // A folder that cannot be read looks the same to the caller as one without a match.
    if (listing == nullptr) return std::string();
    std::string best;
    while (dirent *entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        // readdir has no fixed order; taking the lowest name in byte order makes the choice
        // repeatable. With "README" and "Readme" on disk, "readme" finds "README".
        if (best.empty() || strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
    }
    closedir(listing);
    return best;
}

// `existing` counts from the front, so the path exists in full exactly when it equals
// parts.size().
struct resolved {
    std::string host;               // the host path
    std::vector<std::string> parts; // components below the root, host spelling where found
    size_t existing = 0;            // how many leading components exist
};

// Both paths must be real paths without a trailing slash. The character after the prefix has to be
// '/': root "/data" takes "/data/x" but not "/data2".
bool under_root(const std::string &real, const std::string &root_real) {
    if (real == root_real) return true;
    // The prefix test below would look for a second slash after "/", which "/x" does not have.
    if (root_real == "/") return true;
    return real.size() > root_real.size() && real.compare(0, root_real.size(), root_real) == 0 &&
           real[root_real.size()] == '/';
}

// Resolves a program path; false (errno set) when it leaves the root or is too long.
bool resolve_parts(const char *path, resolved *out) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    // Bounds the scan as well as the length, so a string without an early null is not read past
    // the limit.
    size_t n = strnlen(path, HOST_PATH_LIMIT);
    if (n >= HOST_PATH_LIMIT) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::string root;
    std::string root_real;
    std::vector<std::string> parts;
    {
        // Copies the shared state and lets the lock go before any folder is read. A change of
        // folder by another thread during the walk does not affect this resolution.
        file_state &s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        ensure_root_locked(s);
        root = s.root;
        root_real = s.root_real;
        parts = s.cwd;
    }
    const char *p = path;
    // The drive letter is dropped, since every drive maps to the one root. "C:a" therefore stays
    // relative to the current folder, while "C:\a" starts at the root through the next test.
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    if (is_sep(p[0])) parts.clear();
    while (*p != '\0') {
        // Runs of separators count as one. A trailing separator leaves an empty part, which is
        // skipped below.
        while (is_sep(*p))
            p++;
        const char *start = p;
        while (*p != '\0' && !is_sep(*p))
            p++;
        std::string part(start, static_cast<size_t>(p - start));
        if (part.empty() || part == ".") continue;
        // ".." is worked out on the names before the disk is looked at. With the current folder at
        // {"a"}, "..\b" gives {"b"}, but "..\..\b" would climb above the root and fails.
        if (part == "..") {
            if (parts.empty()) {
                errno = EACCES;
                return false;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // Match existing components; the first missing one and the rest keep their spelling.
    std::string host = root;
    size_t existing = 0;
    for (size_t i = 0; i < parts.size(); i++) {
        // True only while every earlier component was found, so the first miss ends the lookups.
        // If "Save" exists and "new" does not, "SAVE\new\x" becomes "Save/new/x" with `existing`
        // at 1.
        if (existing == i) {
            std::string found = match_entry(host, parts[i]);
            if (!found.empty()) {
                parts[i] = found;
                existing++;
            }
        }
        host = join(host, parts[i]);
    }
    if (host.size() >= HOST_PATH_LIMIT) {
        errno = ENAMETOOLONG;
        return false;
    }
    // The deepest existing component, symlinks followed, must stay inside the root.
    if (existing > 0) {
        // A link on the way may point outside the root even though the names do not. For a file
        // yet to be created this checks its nearest existing folder; a link with no target fails
        // in realpath and is refused too.
        std::string deepest = root;
        for (size_t i = 0; i < existing; i++)
            deepest = join(deepest, parts[i]);
        char real[PATH_MAX];
        if (realpath(deepest.c_str(), real) == nullptr || !under_root(real, root_real)) {
            errno = EACCES;
            return false;
        }
    }
    // `out` is written only on success.
    out->host = host;
    out->parts = std::move(parts);
    out->existing = existing;
    return true;
}

// Turns running out of memory into an ordinary failure with errno set, so callers need only test
// the result.
bool resolve(const char *path, resolved *out) {
    try {
        return resolve_parts(path, out);
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return false;
    }
}

// Success does not mean that the file exists; callers learn that from the system call they make
// next.
bool resolve_host(const char *path, std::string *host) {
    resolved r;
    if (!resolve(path, &r)) return false;
    *host = std::move(r.host);
    return true;
}

// Passing `pending` takes the read-ahead byte and clears it in the same locked step, so it is
// delivered once. Callers that only want the mode pass null and leave the byte in place.
bool fd_is_text(int fd, int *pending) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto found = s.fds.find(fd);
    if (found == s.fds.end()) return false;
    if (pending != nullptr) {
        *pending = found->second.pending;
        found->second.pending = -1;
    }
    return found->second.text;
}

void fd_set_pending(int fd, int byte) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto found = s.fds.find(fd);
    if (found != s.fds.end()) found->second.pending = byte;
}

ssize_t read_retry(int fd, void *buffer, size_t count) {
    ssize_t got;
    do {
        got = read(fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Carries on after short writes and interruptions. On failure part of the data may already be in
// the file.
bool write_all(int fd, const char *data, size_t count) {
    while (count > 0) {
        ssize_t put = write(fd, data, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Text-mode read: CR LF becomes LF, also when the pair straddles two reads.
int text_read(int fd, char *buffer, size_t count) {
    int pending = -1;
    // Called for the pending byte; the mode is already known. The caller has ruled out a count of
    // 0, so the byte has room.
    fd_is_text(fd, &pending);
    size_t have = 0;
    if (pending >= 0) buffer[have++] = static_cast<char>(pending);
    if (have < count) {
        ssize_t got = read_retry(fd, buffer + have, count - have);
        // A byte carried over from the last read is delivered before the error is reported.
        if (got < 0) return have > 0 ? static_cast<int>(have) : -1;
        have += static_cast<size_t>(got);
    }
    // Translates in place: `put` never passes `i`, because each byte read yields at most one byte
    // written.
    size_t put = 0;
    for (size_t i = 0; i < have; i++) {
        char c = buffer[i];
        if (c == '\r') {
            if (i + 1 < have) {
                // The CR is dropped and the LF is copied on the next turn.
                if (buffer[i + 1] == '\n') continue;
            } else {
                // A CR ends the chunk: look at the next byte.
                char next;
                // At the end of the file, or on an error, there is no next byte and the CR is kept
                // as it is.
                ssize_t peek = read_retry(fd, &next, 1);
                if (peek == 1) {
                    if (next == '\n') {
                        // Reading 4 bytes of "abc\r\nd" gets "abc\r"; the extra byte is the LF,
                        // which replaces the CR, and the caller receives "abc\n".
                        buffer[put++] = '\n';
                        break;
                    }
                    // The byte belongs to the next read. A file steps back by one; a pipe cannot,
                    // so the byte is stored on the descriptor.
                    if (lseek(fd, -1, SEEK_CUR) < 0)
                        fd_set_pending(fd, static_cast<unsigned char>(next));
                }
            }
        }
        buffer[put++] = c;
    }
    // The last byte of a chunk always produces output, so a result of 0 still means the end of the
    // file.
    return static_cast<int>(put);
}

// Text-mode write: LF becomes CR LF. Returns the count of the caller's bytes written.
int text_write(int fd, const char *data, size_t count) {
    char chunk[2048];
    size_t done = 0;
    while (done < count) {
        size_t fill = 0;
        size_t taken = 0;
        // Two free bytes are needed for each turn, because an LF takes two.
        while (done + taken < count && fill + 2 <= sizeof chunk) {
            char c = data[done + taken++];
            if (c == '\n') chunk[fill++] = '\r';
            chunk[fill++] = c;
        }
        // Reports only whole chunks already written, so after a failure the file may hold more
        // than the count says.
        if (!write_all(fd, chunk, fill)) return done > 0 ? static_cast<int>(done) : -1;
        // Counts source bytes, not file bytes: "a\nb" puts 4 bytes in the file and returns 3.
        done += taken;
    }
    return static_cast<int>(done);
}

int open_flags(int flags) {
    // The low two bits select the access; a value that is neither write-only nor read-write opens
    // for reading. The text or binary choice has no counterpart here and is kept in the descriptor
    // table instead.
    int access = flags & 3;
    int result = access == HOST_O_WRONLY ? O_WRONLY : access == HOST_O_RDWR ? O_RDWR : O_RDONLY;
    if (flags & HOST_O_APPEND) result |= O_APPEND;
    if (flags & HOST_O_CREAT) result |= O_CREAT;
    if (flags & HOST_O_TRUNC) result |= O_TRUNC;
    if (flags & HOST_O_EXCL) result |= O_EXCL;
    return result | O_CLOEXEC;
}

// Stream cookies for text mode: a text-mode host descriptor does the translation. The
// stream's position is the file's; while translated bytes sit in the stream's buffer,
// ftell counts each of them as one file byte.
ssize_t cookie_read(void *cookie, char *buffer, size_t size) {
    int got = host_read(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer,
                        static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
    return got;
}

ssize_t cookie_write(void *cookie, const char *buffer, size_t size) {
    int put = host_write(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer,
                         static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
    // A stream's write hook reports an error as 0 and must not return a negative number.
    return put < 0 ? 0 : put;
}

int cookie_seek(void *cookie, off64_t *position, int whence) {
    int64_t at =
        host_lseek(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

int cookie_close(void *cookie) {
    // Goes through host_close so that fclose also removes the descriptor's record.
    return host_close(static_cast<int>(reinterpret_cast<intptr_t>(cookie)));
}

// Wildcard match without regard to case: '*' any run, '?' one character.
bool wild_match(const char *pattern, const char *name) {
    // `star` is the last '*' seen and `resume` the place in the name where its run ends. On a
    // mismatch the run grows by one character and matching restarts after the star. "*ab" on "aab"
    // fails at the second 'a', moves `resume` to 1 and then matches. Going back to earlier stars
    // is not needed.
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern != '\0' &&
                   (*pattern == '?' || ascii_lower(*pattern) == ascii_lower(*name))) {
            pattern++;
            name++;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain.
    while (*pattern == '*')
        pattern++;
    return *pattern == '\0';
}

// "*.*" takes every name; a pattern ending in '.' takes names without a dot.
bool find_match(const std::string &pattern, const char *name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // "*." takes "readme" but not "readme.txt". The dot is removed before matching, since a name
    // without a dot could not match it.
    if (pattern.size() > 1 && pattern.back() == '.') {
        if (strchr(name, '.') != nullptr) return false;
        return wild_match(pattern.substr(0, pattern.size() - 1).c_str(), name);
    }
    return wild_match(pattern.c_str(), name);
}

// The exact comparison breaks ties between names that differ only in case, which keeps the order
// fixed from run to run.
bool name_less(const host_finddata &a, const host_finddata &b) {
    int order = strcasecmp(a.name, b.name);
    return order != 0 ? order < 0 : strcmp(a.name, b.name) < 0;
}

} // namespace

// A null folder goes back to the default choice, made at the next use.
void host_set_data_root(const char *host_dir) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    if (host_dir == nullptr) {
        // The old text stays in place until the next use picks a root again.
        s.root_set = false;
        s.cwd.clear();
        return;
    }
    set_root_locked(s, host_dir);
}

// The pointer refers to the shared state and stays valid until the process ends, but its text is
// overwritten when the root changes.
const char *host_data_root(void) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    ensure_root_locked(s);
    return s.root;
}

int host_resolve_path(const char *path, char *out, size_t capacity) {
    std::string host;
    if (!resolve_host(path, &host)) return 0;
    // The capacity includes the final null. Nothing is written to `out` when the path does not
    // fit.
    if (out == nullptr || host.size() + 1 > capacity) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(out, host.c_str(), host.size() + 1);
    return 1;
}

// Builds the Windows form without a drive: {"Save", "Slot1"} gives "\Save\Slot1", and the root
// itself gives "\".
int host_getcwd(char *out, size_t capacity) {
    std::string text;
    {
        file_state &s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        ensure_root_locked(s);
        for (const std::string &part : s.cwd)
            text += "\\" + part;
    }
    if (text.empty()) text = "\\";
    if (out == nullptr || text.size() + 1 > capacity) return 0;
    memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}

int host_chdir(const char *path) {
    resolved r;
    if (!resolve(path, &r)) return -1;
    struct stat st;
    // Each component must exist, so the stored folder has the spelling found on disk and later
    // resolutions start from names that matched.
    if (r.existing != r.parts.size() || stat(r.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.cwd = std::move(r.parts);
    return 0;
}

// Creates the last component only; its parent must exist. A folder that differs only in case is
// found by the resolution, so mkdir then fails as for an exact duplicate.
int host_mkdir(const char *path) {
    std::string host;
    if (!resolve_host(path, &host)) return -1;
    return mkdir(host.c_str(), 0755) == 0 ? 0 : -1;
}

int host_remove(const char *path) {
    std::string host;
    if (!resolve_host(path, &host)) return -1;
    return unlink(host.c_str()) == 0 ? 0 : -1;
}

int host_folder_exists(const char *path) {
    std::string host;
    struct stat st;
    if (!resolve_host(path, &host) || stat(host.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : -1;
}

// Takes host paths and does not resolve them. Until the final rename succeeds `path` keeps its old
// content, and each failure after the new file is created removes it. The result names the step
// that failed and errno gives the reason.
int host_replace_file_steps(const char *path, const char *temp, const void *data, size_t size) {
    // A new file left by a killed run goes first. Unlinking a link removes the link, and the
    // file is then made afresh: nothing is written through a link or into a file that some
    // other program holds open.
    if (unlink(temp) != 0 && errno != ENOENT) return REPLACE_CREATE;
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return REPLACE_CREATE;
    const char *bytes = static_cast<const char *>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no errno, so it is reported as a full disk. The value is
            // saved because close and unlink may change errno.
            int error = n < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temp);
            errno = error;
            return REPLACE_WRITE;
        }
        done += size_t(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on a file with missing content.
    if (fsync(fd) != 0) {
        int error = errno;
        close(fd);
        unlink(temp);
        errno = error;
        return REPLACE_FLUSH;
    }
    if (close(fd) != 0) {
        int error = errno;
        unlink(temp);
        errno = error;
        return REPLACE_CLOSE;
    }
    // Replaces the old file in one step, so another reader sees either the whole old file or the
    // whole new one.
    if (rename(temp, path) != 0) {
        int error = errno;
        unlink(temp);
        errno = error;
        return REPLACE_RENAME;
    }
    return REPLACE_DONE;
}

int host_replace_file(const char *host_path, const void *data, size_t size, char *why,
                      size_t why_size) {
    auto fail = [&](const char *step, int error) {
        if (why && why_size) snprintf(why, why_size, "%s: %s", step, strerror(error));
        return 0;
    };
    if (!host_path || !*host_path) return fail("no file name", EINVAL);
    // Indexed by the step code, so the order must follow the REPLACE_ values, with success as 0.
    static const char *const step_names[] = {"",
                                             "cannot create the new file",
                                             "cannot write the new file",
                                             "cannot flush the new file",
                                             "cannot close the new file",
                                             "cannot rename the new file over the old"};
    // The new file sits beside the old one because rename cannot cross file systems.
    std::string temp = std::string(host_path) + ".new";
    if (int step = host_replace_file_steps(host_path, temp.c_str(), data, size))
        return fail(step_names[step], errno);
    // The rename itself reaches the disk with its folder.
    std::string folder = host_path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    // A failure here does not change the result, since the file has already been replaced.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return 1;
}

int host_open(const char *path, int flags) {
    std::string host;
    if (!resolve_host(path, &host)) return -1;
    int fd = open(host.c_str(), open_flags(flags), 0644);
    if (fd < 0) return -1;
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    fd_info info;
    info.text = (flags & HOST_O_BINARY) == 0;
    // Replaces any record left under the same number, together with its pending byte.
    s.fds[fd] = info;
    return fd;
}

int host_read(int fd, void *buffer, unsigned count) {
    if (buffer == nullptr && count > 0) return -1;
    // The result is an int, so a larger request is cut to what it can express.
    size_t n = std::min<size_t>(count, INT_MAX);
    if (n == 0) return 0;
    if (fd_is_text(fd, nullptr)) return text_read(fd, static_cast<char *>(buffer), n);
    ssize_t got = read_retry(fd, buffer, n);
    return got < 0 ? -1 : static_cast<int>(got);
}

int host_write(int fd, const void *buffer, unsigned count) {
    if (buffer == nullptr && count > 0) return -1;
    size_t n = std::min<size_t>(count, INT_MAX);
    if (n == 0) return 0;
    if (fd_is_text(fd, nullptr)) return text_write(fd, static_cast<const char *>(buffer), n);
    const char *data = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t put = write(fd, data + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        // Bytes already written are reported before the error; a caller notices a short count.
        if (put <= 0) return done > 0 ? static_cast<int>(done) : -1;
        done += static_cast<size_t>(put);
    }
    return static_cast<int>(done);
}

int host_pread(int fd, void *buffer, unsigned count, int64_t offset) {
    if ((buffer == nullptr && count > 0) || offset < 0) return -1;
    // Text mode is refused because translated bytes do not line up with file offsets.
    if (fd_is_text(fd, nullptr)) {
        errno = EINVAL;
        return -1;
    }
    size_t n = std::min<size_t>(count, INT_MAX);
    ssize_t got;
    do {
        got = pread(fd, buffer, n, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int>(got);
}

int64_t host_lseek(int fd, int64_t offset, int whence) {
    int how = whence == HOST_SEEK_SET   ? SEEK_SET
              : whence == HOST_SEEK_CUR ? SEEK_CUR
              : whence == HOST_SEEK_END ? SEEK_END
                                        : -1;
    if (how < 0) {
        errno = EINVAL;
        return -1;
    }
    // Positions are raw file bytes even in text mode, where a CR LF pair counts as two.
    off_t at = lseek(fd, static_cast<off_t>(offset), how);
    return at < 0 ? -1 : static_cast<int64_t>(at);
}

int64_t host_filelength(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int host_close(int fd) {
    {
        file_state &s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        // The record goes before the descriptor is closed. Once closed, the number may be given to
        // another thread's host_open, and a later erase would remove that thread's record.
        s.fds.erase(fd);
    }
    return close(fd) == 0 ? 0 : -1;
}

FILE *host_fopen(const char *path, const char *mode) {
    if (mode == nullptr) return nullptr;
    std::string plain;
    bool binary = false;
    // 'b' and 't' may stand anywhere in the mode and are removed: "r+b" and "rb+" both leave "r+".
    // Without 'b' the stream is text.
    for (const char *m = mode; *m != '\0'; m++) {
        if (*m == 'b')
            binary = true;
        else if (*m != 't')
            plain += *m;
    }
    if (plain.empty() || (plain[0] != 'r' && plain[0] != 'w' && plain[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (!resolve_host(path, &host)) return nullptr;
    // Binary needs no translation, so the C library's own stream is used; "e" closes it when
    // another program is executed.
    if (binary) return fopen(host.c_str(), (plain + "e").c_str());
    bool update = plain.find('+') != std::string::npos;
    int flags = update ? HOST_O_RDWR : (plain[0] == 'r' ? HOST_O_RDONLY : HOST_O_WRONLY);
    if (plain[0] == 'w') flags |= HOST_O_CREAT | HOST_O_TRUNC;
    if (plain[0] == 'a') flags |= HOST_O_CREAT | HOST_O_APPEND;
    if (plain.find('x') != std::string::npos) flags |= HOST_O_EXCL;
    int fd = open(host.c_str(), open_flags(flags), 0644);
    if (fd < 0) return nullptr;
    {
        file_state &s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        fd_info info;
        info.text = true;
        s.fds[fd] = info;
    }
    cookie_io_functions_t io = {cookie_read, cookie_write, cookie_seek, cookie_close};
    // Creation, truncation and exclusive opening were settled by open above, so the stream is told
    // only the direction.
    std::string cookie_mode = std::string(1, plain[0]) + (update ? "+" : "");
    FILE *stream =
        fopencookie(reinterpret_cast<void *>(static_cast<intptr_t>(fd)), cookie_mode.c_str(), io);
    // No stream owns the descriptor yet, so it and its record are released here.
    if (stream == nullptr) host_close(fd);
    return stream;
}

intptr_t host_findfirst(const char *pattern, host_finddata *out) {
    if (pattern == nullptr || out == nullptr) return -1;
    size_t n = strnlen(pattern, HOST_PATH_LIMIT);
    if (n >= HOST_PATH_LIMIT) return -1;
    const char *file_part = pattern;
    // Leaves the last separator, or the drive's colon, in the folder part: "C:*.txt" splits into
    // "C:" and "*.txt". Without either, the folder part is empty and resolves to the current
    // folder.
    for (const char *p = pattern; *p != '\0'; p++)
        if (is_sep(*p) || (p == pattern + 1 && *p == ':')) file_part = p + 1;
    std::string folder(pattern, static_cast<size_t>(file_part - pattern));
    std::string wild(file_part);
    if (wild.empty()) return -1;
    resolved r;
    if (!resolve(folder.c_str(), &r) || r.existing != r.parts.size()) return -1;
    DIR *listing = opendir(r.host.c_str());
    if (listing == nullptr) return -1;
    std::unique_ptr<DIR, int (*)(DIR *)> listing_guard(listing, closedir);
    find_search search;
    try {
        while (dirent *entry = readdir(listing)) {
            size_t len = strlen(entry->d_name);
            // A name that does not fit the result with its final null is skipped rather than cut.
            // "." and ".." are listed too when the pattern takes them.
            if (len >= sizeof out->name || !find_match(wild, entry->d_name)) continue;
            host_finddata data = {};
            memcpy(data.name, entry->d_name, len + 1);
            struct stat st;
            std::string full = join(r.host, entry->d_name);
            // A link with a missing target falls back to the link's own data. If both calls fail,
            // the name is still listed with size and attributes of 0.
            if (stat(full.c_str(), &st) == 0 || lstat(full.c_str(), &st) == 0) {
                data.attrib = S_ISDIR(st.st_mode) ? HOST_ATTR_SUBDIR : HOST_ATTR_NORMAL;
                data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
            }
            search.found.push_back(data);
        }
        if (search.found.empty()) return -1;
        std::sort(search.found.begin(), search.found.end(), name_less);
        *out = search.found[0];
        // Entry 0 has just been handed out.
        search.next = 1;
        file_state &s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        intptr_t handle = s.next_search++;
        s.searches.emplace(handle, std::move(search));
        return handle;
    } catch (...) {
        return -1;
    }
}

int host_findnext(intptr_t handle, host_finddata *out) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto found = s.searches.find(handle);
    if (found == s.searches.end() || out == nullptr) return -1;
    find_search &search = found->second;
    // The end of the list returns -1 but keeps the search, which stays allocated until
    // host_findclose.
    if (search.next >= search.found.size()) return -1;
    *out = search.found[search.next++];
    return 0;
}

int host_findclose(intptr_t handle) {
    file_state &s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // Erasing frees the stored results, so closing the same handle again returns -1.
    return s.searches.erase(handle) > 0 ? 0 : -1;
}
