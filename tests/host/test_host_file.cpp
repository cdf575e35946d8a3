// Host files: resolution of program paths inside the data root, the current folder,
// text-mode descriptors and streams, and directory search.
#include "host/host_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_folder.h"

namespace {

// Runs the host file layer against real folders on disk. Each data_root case builds a small tree,
// points the layer at it with host_set_data_root, then compares what program-style paths give with
// what plain stdio sees. The raw helpers open files in binary mode and go round the layer, so
// line-end translation shows byte for byte. The root and the current folder belong to the whole
// process, not to a handle, so the root is put back after each fixture case. The replace_file case
// needs no data root and works on real paths.
std::string read_raw(const std::string &path) {
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    char chunk[256];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, got);
    fclose(f);
    return text;
}

// ASSERT_NE needs a void function, and a failure returns from this helper alone: the calling case
// runs on, though it is marked as failed.
void write_raw(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A new folder in the case's own; empty when it cannot be made.
std::string make_temp_dir() {
    // The counter gives each call in the process its own name, dir1, then dir2, so one case can
    // hold two folders at once. create_directory returns false for a folder that already exists,
    // which also comes back as an empty string.
    static int made = 0;
    const std::string dir = test_folder() + "/dir" + std::to_string(++made);
    return std::filesystem::create_directory(dir) ? dir : std::string();
}

// Fixture with a fresh root holding kv3/data/field/fdemo.lgp, all in lower case, so a path given
// in other letter cases shows whether the on-disk spelling was found.
class data_root : public ::testing::Test {
  protected:
    void SetUp() override {
        root = make_temp_dir();
        ASSERT_FALSE(root.empty());
        // Store the resolved form: /tmp may itself be a link.
        char real[PATH_MAX];
        ASSERT_NE(realpath(root.c_str(), real), nullptr);
        root = real;
        // mkdir makes one level at a time, so parents come first. The results are not checked
        // here: a missing folder makes write_raw fail its assertion.
        mkdir((root + "/kv3").c_str(), 0755);
        mkdir((root + "/kv3/data").c_str(), 0755);
        mkdir((root + "/kv3/data/field").c_str(), 0755);
        write_raw(root + "/kv3/data/field/fdemo.lgp", "archive");
        host_set_data_root(root.c_str());
    }
    void TearDown() override {
        // Null sends the layer back to its default root, so it no longer points at the folder
        // removed next.
        host_set_data_root(nullptr);
        std::filesystem::remove_all(root);
    }
    // Folds the refusal result into a marker string, so a case can compare one value. A resolved
    // path begins with the root and so cannot equal the marker.
    std::string resolve(const char *path) {
        char out[4096];
        if (!host_resolve_path(path, out, sizeof out)) return "<refused>";
        return out;
    }
    std::string cwd() {
        char out[256];
        if (!host_getcwd(out, sizeof out)) return "<failed>";
        return out;
    }
    std::string root;
};

} // namespace

TEST_F(data_root, resolves_windows_paths_without_regard_to_case) {
    EXPECT_STREQ(host_data_root(), root.c_str());
    std::string want = root + "/kv3/data/field/fdemo.lgp";
    // Either slash, doubled slashes, a drive letter, "." and an inner ".." must all reduce to the
    // same file. For example, kv3\.\data\..\data\field steps out of data and back in.
    const char *paths[] = {
        "\\KV3\\Data\\FIELD\\fdemo.LGP", "C:\\kv3/data\\field//FDEMO.lgp",
        "d:/Kv3/DATA/field/fdemo.lgp",   "kv3\\.\\data\\..\\data\\field\\fdemo.lgp",
        "/kv3/data/field/./fdemo.lgp",
    };
    for (const char *path : paths)
        EXPECT_EQ(resolve(path), want) << path;
    // A lone separator or a bare drive letter means the root itself, with no slash added at the
    // end.
    EXPECT_EQ(resolve("\\"), root);
    EXPECT_EQ(resolve("C:"), root);
    // Past the first missing component the spelling is kept.
    EXPECT_EQ(resolve("\\KV3\\NewDir\\Sub\\X.Y"), root + "/kv3/NewDir/Sub/X.Y");
    char tiny[8];
    // The full result includes the root and "/kv3/data", so it cannot fit in 8 bytes. It is
    // refused with 0, not cut short.
    EXPECT_EQ(host_resolve_path("\\kv3\\data", tiny, sizeof tiny), 0);
    EXPECT_EQ(host_resolve_path(nullptr, tiny, sizeof tiny), 0);
    // 5000 characters are more than the 4096-byte buffer in resolve can hold.
    std::string huge(5000, 'a');
    EXPECT_EQ(resolve(huge.c_str()), "<refused>");
}

TEST_F(data_root, paths_never_leave_the_root) {
    // What counts is the depth reached: kv3\..\..\etc goes down one level and up two, and the last
    // path goes down two and up three.
    const char *paths[] = {"..", "\\..\\kv3", "kv3\\..\\..\\etc\\passwd",
                           "C:\\kv3\\data\\..\\..\\.."};
    for (const char *path : paths)
        EXPECT_EQ(resolve(path), "<refused>") << path;
    // The calls that would create something must refuse the same paths, each with its own failure
    // value.
    EXPECT_EQ(host_open("\\..\\x", HOST_O_CREAT | HOST_O_WRONLY | HOST_O_BINARY), -1);
    EXPECT_EQ(host_fopen("..\\x", "wb"), nullptr);
    EXPECT_EQ(host_mkdir("\\..\\made"), -1);
}

TEST_F(data_root, symlinks_out_of_the_root_are_refused) {
    // A sibling of the root, so the links below have a real target that lies outside it.
    std::string outside = make_temp_dir();
    ASSERT_FALSE(outside.empty());
    write_raw(outside + "/secret.txt", "secret");
    ASSERT_EQ(symlink(outside.c_str(), (root + "/out").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (root + "/secret.txt").c_str()), 0);
    // The target does not exist. Opening this link with the create flag would make the file
    // outside the root, so a link with no target must be refused too.
    ASSERT_EQ(symlink((outside + "/none.txt").c_str(), (root + "/dangling.txt").c_str()), 0);
    ASSERT_EQ(symlink((root + "/kv3/data").c_str(), (root + "/data").c_str()), 0);
    // out\new.txt names no existing file, so the refusal has to come from the linked folder above
    // it.
    const char *refused[] = {"\\OUT\\secret.txt", "out\\new.txt", "secret.TXT", "dangling.txt",
                             "out"};
    for (const char *path : refused)
        EXPECT_EQ(resolve(path), "<refused>") << path;
    EXPECT_EQ(host_open("dangling.txt", HOST_O_CREAT | HOST_O_WRONLY | HOST_O_BINARY), -1);
    EXPECT_EQ(host_fopen("out\\new.txt", "w"), nullptr);
    // A failure value alone does not prove that nothing was written, so the far side of the links
    // is checked as well.
    EXPECT_FALSE(std::filesystem::exists(outside + "/none.txt"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/new.txt"));
    EXPECT_EQ(host_chdir("out"), -1);
    // A link that stays inside the root is followed.
    EXPECT_EQ(resolve("\\DATA\\field\\fdemo.lgp"), root + "/data/field/fdemo.lgp");
    int fd = host_open("\\DATA\\field\\fdemo.lgp", HOST_O_RDONLY | HOST_O_BINARY);
    EXPECT_GE(fd, 0);
    host_close(fd);
    // TearDown removes only the root, so this second folder is removed here.
    std::filesystem::remove_all(outside);
}

TEST_F(data_root, current_folder_is_virtual_and_stays_inside) {
    // The current folder is reported in program form, with backslashes and no drive letter,
    // relative to the root. After a change it shows the on-disk spelling: \KV3\DATA is reported as
    // \kv3\data.
    EXPECT_EQ(cwd(), "\\");
    EXPECT_EQ(host_chdir("\\KV3\\DATA"), 0);
    EXPECT_EQ(cwd(), "\\kv3\\data");
    EXPECT_EQ(resolve("Field\\FDEMO.lgp"), root + "/kv3/data/field/fdemo.lgp");
    EXPECT_EQ(resolve(".."), root + "/kv3");
    EXPECT_EQ(resolve("\\kv3"), root + "/kv3");
    // The folder is two levels deep, so a third ".." would pass the root.
    EXPECT_EQ(resolve("..\\..\\.."), "<refused>");
    // Three failing changes: above the root, to a missing folder, and to a plain file. The check
    // after them shows that a failed change leaves the folder as it was.
    EXPECT_EQ(host_chdir("..\\..\\.."), -1);
    EXPECT_EQ(host_chdir("missing"), -1);
    EXPECT_EQ(host_chdir("field\\fdemo.lgp"), -1);
    EXPECT_EQ(cwd(), "\\kv3\\data");
    EXPECT_EQ(host_chdir("field"), 0);
    EXPECT_EQ(cwd(), "\\kv3\\data\\field");
    // \kv3\data\field takes 15 characters and a terminator, so 8 bytes are too few and the call
    // returns 0.
    char small[8];
    EXPECT_EQ(host_getcwd(small, sizeof small), 0);
    EXPECT_EQ(host_chdir("\\"), 0);
    EXPECT_EQ(cwd(), "\\");
}

TEST_F(data_root, creates_files_in_folders_matched_without_regard_to_case) {
    // Existing folders are matched to their on-disk spelling, while the new file keeps the
    // spelling it was given, New.TXT.
    int fd = host_open("\\KV3\\DATA\\New.TXT", HOST_O_CREAT | HOST_O_WRONLY | HOST_O_BINARY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host_write(fd, "abc", 3), 3);
    EXPECT_EQ(host_close(fd), 0);
    EXPECT_EQ(read_raw(root + "/kv3/data/New.TXT"), "abc");
    // The new name is found again in any case; no second file appears.
    fd = host_open("kv3\\data\\new.txt", HOST_O_RDWR | HOST_O_BINARY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host_filelength(fd), 3);
    EXPECT_EQ(host_close(fd), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/kv3/data/new.txt"));
    // The exclusive flag must count a name that differs only in case as already there.
    EXPECT_EQ(host_open("kv3\\data\\new.txt", HOST_O_CREAT | HOST_O_EXCL | HOST_O_WRONLY), -1);

    // The same rule for folders: Kv3 finds kv3, Saves keeps its capital, and a second attempt as
    // saves fails because the folder exists.
    EXPECT_EQ(host_mkdir("\\Kv3\\Saves"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/kv3/Saves"));
    EXPECT_EQ(host_mkdir("\\kv3\\saves"), -1);
    EXPECT_EQ(host_remove("KV3\\data\\NEW.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/kv3/data/New.TXT"));
    EXPECT_EQ(host_remove("KV3\\data\\NEW.txt"), -1);
    // The create flag makes the file but not a missing folder above it.
    EXPECT_EQ(host_open("\\kv3\\nodir\\x.txt", HOST_O_CREAT | HOST_O_WRONLY), -1);
}

TEST_F(data_root, text_descriptors_translate_line_ends_at_any_buffer_edge) {
    // Each CR LF pair becomes LF, and a CR not followed by LF stays. So CR CR LF gives CR LF, and
    // the CR at the very end survives. The 17 raw bytes hold four pairs and give 13 bytes of text.
    const std::string raw = "a\r\nbc\r\n\r\nd\re\r\r\nf\r";
    const std::string text = "a\nbc\n\nd\re\r\nf\r";
    write_raw(root + "/lines.txt", raw);
    // Sizes run from 1 to 18, one more than the raw length, so pairs fall across the buffer edge
    // in many ways. At size 1 a CR cannot be returned until the byte after it is known.
    for (unsigned size = 1; size <= raw.size() + 1; size++) {
        int fd = host_open("LINES.TXT", HOST_O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string got;
        char buffer[64];
        int n;
        while ((n = host_read(fd, buffer, size)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        // The loop also ends on an error, so this tells a true end of file, 0, from -1.
        EXPECT_EQ(n, 0) << size;
        EXPECT_EQ(got, text) << "buffer size " << size;
        // A read at an offset is refused in text mode, where file offsets and text positions
        // differ: the letter b is at 3 in the file but at 2 in the text.
        EXPECT_EQ(host_pread(fd, buffer, 4, 0), -1);
        host_close(fd);
    }
    int fd = host_open("lines.txt", HOST_O_RDONLY | HOST_O_BINARY);
    ASSERT_GE(fd, 0);
    char buffer[64];
    EXPECT_EQ(host_read(fd, buffer, sizeof buffer), static_cast<int>(raw.size()));
    EXPECT_EQ(std::string(buffer, raw.size()), raw);
    EXPECT_EQ(host_lseek(fd, 2, HOST_SEEK_SET), 2);
    // Raw bytes 3 to 5 are b, c and CR. The seek that follows still reports 2, so a read at an
    // offset does not move the file position.
    EXPECT_EQ(host_pread(fd, buffer, 3, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "bc\r");
    EXPECT_EQ(host_lseek(fd, 0, HOST_SEEK_CUR), 2);
    EXPECT_EQ(host_lseek(fd, 0, HOST_SEEK_END), static_cast<int64_t>(raw.size()));
    EXPECT_EQ(host_filelength(fd), static_cast<int64_t>(raw.size()));
    EXPECT_EQ(host_close(fd), 0);

    fd = host_open("out.txt", HOST_O_CREAT | HOST_O_TRUNC | HOST_O_WRONLY | HOST_O_TEXT);
    ASSERT_GE(fd, 0);
    // The result counts the caller's bytes, not those stored: 5 are accepted although 8 reach the
    // file.
    EXPECT_EQ(host_write(fd, "x\ny\n\n", 5), 5);
    // Every byte doubles, so 3000 become 6000 on disk while the reported count stays 3000.
    std::string big(3000, '\n');
    EXPECT_EQ(host_write(fd, big.data(), 3000), 3000);
    host_close(fd);
    std::string want = "x\r\ny\r\n\r\n";
    for (int i = 0; i < 3000; i++)
        want += "\r\n";
    EXPECT_EQ(read_raw(root + "/out.txt"), want);
}

TEST_F(data_root, streams_in_text_mode_translate_and_binary_streams_do_not) {
    write_raw(root + "/kv3/cfg.txt", "one\r\ntwo\r\n");
    FILE *f = host_fopen("\\KV3\\CFG.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(fgets(line, sizeof line, f), nullptr);
    fclose(f);

    f = host_fopen("kv3\\cfg.txt", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\r\n");
    fclose(f);

    // Text mode holds with the letter t and, in the append below, with no letter at all. The
    // append uses another letter case and must still extend Written.txt.
    f = host_fopen("kv3\\Written.txt", "wt");
    ASSERT_NE(f, nullptr);
    fputs("a\nb\n", f);
    fclose(f);
    f = host_fopen("kv3\\written.TXT", "a");
    ASSERT_NE(f, nullptr);
    fputs("c\n", f);
    fclose(f);
    EXPECT_EQ(read_raw(root + "/kv3/Written.txt"), "a\r\nb\r\nc\r\n");

    // The b is recognised after the plus sign too, so the LF is stored as it is.
    f = host_fopen("kv3\\bin.dat", "w+b");
    ASSERT_NE(f, nullptr);
    fputs("a\nb", f);
    fclose(f);
    EXPECT_EQ(read_raw(root + "/kv3/bin.dat"), "a\nb");

    EXPECT_EQ(host_fopen("kv3\\missing.txt", "r"), nullptr);
    EXPECT_EQ(host_fopen("kv3\\cfg.txt", "q"), nullptr);
    EXPECT_EQ(host_fopen("kv3\\cfg.txt", nullptr), nullptr);
}

namespace {

// Walks one whole search and checks the life of its handle on the way. The items argument may be
// null when only names are wanted.
std::vector<std::string> find_all(const char *pattern, std::vector<host_finddata> *items) {
    std::vector<std::string> names;
    host_finddata data;
    intptr_t handle = host_findfirst(pattern, &data);
    // No match gives -1 and no handle, so there is nothing to close.
    if (handle == -1) return names;
    // host_findfirst has already filled in the first match, so it is stored before the next one is
    // asked for.
    do {
        names.push_back(data.name);
        if (items != nullptr) items->push_back(data);
    } while (host_findnext(handle, &data) == 0);
    // A finished search keeps answering -1, and its handle can be closed once: the second close
    // fails.
    EXPECT_EQ(host_findnext(handle, &data), -1);
    EXPECT_EQ(host_findclose(handle), 0);
    EXPECT_EQ(host_findclose(handle), -1);
    return names;
}

} // namespace

TEST_F(data_root, find_matches_patterns_in_sorted_order) {
    std::string dir = root + "/kv3/data/menu";
    mkdir(dir.c_str(), 0755);
    // The files differ in length so that the sizes checked further down identify them.
    write_raw(dir + "/b.lgp", "12345");
    write_raw(dir + "/A.LGP", "1");
    write_raw(dir + "/c.txt", "");
    write_raw(dir + "/noext", "xy");
    write_raw(dir + "/x.lgp.bak", "");
    mkdir((dir + "/Sub").c_str(), 0755);
    using names = std::vector<std::string>;
    // "*.*" also matches names without a dot, while "*." takes only names without an extension and
    // leaves out "." and "..". "*.lgp" does not reach x.lgp.bak. Order ignores case, which puts
    // Sub between noext and x.lgp.bak. An empty pattern, a missing folder or a path above the root
    // finds nothing.
    struct {
        const char *pattern;
        names want;
    } cases[] = {
        {"\\KV3\\DATA\\MENU\\*.*",
         {".", "..", "A.LGP", "b.lgp", "c.txt", "noext", "Sub", "x.lgp.bak"}},
        {"\\kv3\\data\\menu\\*",
         {".", "..", "A.LGP", "b.lgp", "c.txt", "noext", "Sub", "x.lgp.bak"}},
        {"\\kv3\\data\\menu\\*.", {"noext", "Sub"}},
        {"\\kv3\\data\\menu\\*.LGP", {"A.LGP", "b.lgp"}},
        {"c:/kv3/data/MENU/?.lgp", {"A.LGP", "b.lgp"}},
        {"\\kv3\\data\\menu\\*.lgp*", {"A.LGP", "b.lgp", "x.lgp.bak"}},
        {"\\kv3\\data\\menu\\NOEXT", {"noext"}},
        {"\\kv3\\data\\menu\\*.zzz", {}},
        {"\\kv3\\data\\nomenu\\*.*", {}},
        {"\\kv3\\data\\menu\\", {}},
        {"\\..\\*.*", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(find_all(c.pattern, nullptr), c.want) << c.pattern;

    host_finddata data;
    EXPECT_EQ(host_findfirst("\\kv3\\data\\menu\\*.zzz", &data), -1);

    std::vector<host_finddata> items;
    find_all("\\kv3\\data\\menu\\*.*", &items);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].attrib, HOST_ATTR_SUBDIR); // "."
    EXPECT_EQ(items[1].attrib, HOST_ATTR_SUBDIR); // ".."
    // Following the sorted order, 2 is A.LGP, 3 is b.lgp, 5 is noext and 6 is Sub.
    EXPECT_EQ(items[2].attrib, HOST_ATTR_NORMAL);
    EXPECT_EQ(items[2].size, 1);
    EXPECT_EQ(items[3].size, 5);
    EXPECT_EQ(items[5].size, 2);
    EXPECT_EQ(items[6].attrib, HOST_ATTR_SUBDIR);

    // A pattern without a folder searches the current folder.
    ASSERT_EQ(host_chdir("kv3\\data\\menu"), 0);
    EXPECT_EQ(find_all("*.lgp", nullptr), (names{"A.LGP", "b.lgp"}));
    // This searches kv3/data, which holds field from SetUp and the menu folder made above.
    EXPECT_EQ(find_all("..\\*.", nullptr), (names{"field", "menu"}));
}

TEST_F(data_root, default_root_is_the_environment_then_the_registry_folder_then_cwd) {
    unsetenv("HARROWMERE_ROOT");
    const char *old_registry = getenv("HARROWMERE_REGISTRY");
    // Copied because a later setenv may invalidate the pointer from getenv. Afterwards the pointer
    // serves only to tell whether the variable was set.
    std::string saved_registry = old_registry != nullptr ? old_registry : "";
    std::string registry = root + "/kv3/settings.reg";
    // The expected root is the folder that holds this file, kv3, and not the DataPath written in
    // it.
    write_raw(registry, "DataPath=/kv3/data/\n");
    setenv("HARROWMERE_REGISTRY", registry.c_str(), 1);
    host_set_data_root(nullptr);
    EXPECT_EQ(std::string(host_data_root()), root + "/kv3");

    // The registry file is still in place, so this shows that the environment variable wins over
    // it.
    setenv("HARROWMERE_ROOT", (root + "/kv3/data").c_str(), 1);
    host_set_data_root(nullptr);
    EXPECT_EQ(std::string(host_data_root()), root + "/kv3/data");
    EXPECT_EQ(resolve("FIELD\\fdemo.lgp"), root + "/kv3/data/field/fdemo.lgp");
    unsetenv("HARROWMERE_ROOT");

    // The variable still names the file, but the file is gone, so the choice falls through to the
    // working folder.
    unlink(registry.c_str());
    host_set_data_root(nullptr);
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    char here_real[PATH_MAX];
    ASSERT_NE(realpath(here, here_real), nullptr);
    EXPECT_STREQ(host_data_root(), here_real);
    if (old_registry != nullptr)
        setenv("HARROWMERE_REGISTRY", saved_registry.c_str(), 1);
    else
        unsetenv("HARROWMERE_REGISTRY");
}

// A replaced file is the new bytes whole, or, when any step fails, the old bytes whole,
// with the system's reason.
TEST(replace_file, writes_whole_or_leaves_the_old_file) {
    std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/state";
    write_raw(path, "old");
    char why[200] = "";
    ASSERT_EQ(host_replace_file(path.c_str(), "new bytes", 9, why, sizeof why), 1) << why;
    EXPECT_EQ(read_raw(path), "new bytes");

    // A file-size limit stops the write part-way, as a full disk would.
    std::string big(64 * 1024, 'x');
    // A lowered hard limit cannot be raised again without privilege and would affect later cases,
    // so it is set in a child process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Without this the signal would kill the child at the limit. When it is ignored, the write
        // fails with an error that the function can report.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes against the 65536 to be written, so the failure comes after some data could
        // be stored.
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        char reason[200] = "";
        int ok = host_replace_file(path.c_str(), big.data(), big.size(), reason, sizeof reason);
        // _exit leaves without running the test program's exit handlers in the child. The exit
        // status carries the verdict to the parent.
        _exit(ok == 0 && strstr(reason, "File too large") != nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_raw(path), "new bytes");
    // The failed attempt must not leave a state.new file beside the old one either.
    EXPECT_EQ(read_raw(path + ".new"), "<missing>");

    EXPECT_EQ(host_replace_file((dir + "/no/such/state").c_str(), "x", 1, why, sizeof why), 0);
    EXPECT_NE(strstr(why, "No such file or directory"), nullptr) << why;
    std::filesystem::remove_all(dir);
}
