// The folders of test_folder.h: a listener every test program installs at start-up, which
// makes a folder per process, suite and case, moves the working folder and TMPDIR into the
// running one, and fails a case that wrote in the shared folders.
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <unistd.h>
#include <vector>
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

std::string current;

// A name as one path component: letters, digits, '.', '-' and '_' ("Suite/Param" ->
// "Suite_Param"), short enough for any file system.
std::string component(const std::string &name) {
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
                   ? c
                   : '_';
    if (out.size() > 120) out.resize(120);
    return out.empty() ? std::string("_") : out;
}

std::set<std::string> names_in(const fs::path &dir) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

class folders : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest &) override {
        const char *tmp = getenv("TMPDIR");
        had_tmpdir = tmp != nullptr;
        if (tmp) old_tmpdir = tmp;
        std::error_code error;
        start = fs::current_path(error);
        for (const fs::path &dir :
             {start, fs::path(HM_BUILD_DIR), fs::path(HM_BUILD_DIR) / "tests"}) {
            fs::path canonical = fs::weakly_canonical(dir, error);
            bool seen = false;
            for (const fs::path &w : watched)
                seen = seen || w == canonical;
            if (!seen && fs::is_directory(canonical, error)) watched.push_back(canonical);
        }
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hm_test_XXXXXX";
        if (!mkdtemp(pattern.data())) {
            fprintf(stderr, "test_folder: cannot make a folder like %s\n", pattern.c_str());
            abort();
        }
        root = pattern;
    }
    void OnTestProgramEnd(const testing::UnitTest &) override {
        leave(start);
        std::error_code error;
        if (kept)
            fs::remove(root, error); // only when empty: the kept cases are inside
        else
            fs::remove_all(root, error);
    }
    void OnTestSuiteStart(const testing::TestSuite &suite) override {
        this->suite = make(root, suite.name());
        enter(this->suite);
    }
    void OnTestSuiteEnd(const testing::TestSuite &) override {
        leave(start);
        std::error_code error;
        if (!kept) fs::remove_all(suite, error);
        suite.clear();
    }
    void OnTestStart(const testing::TestInfo &info) override {
        before.clear();
        for (const fs::path &w : watched)
            before.push_back(names_in(w));
        enter(make(suite, info.name()));
    }
    // Runs before the result printer's (end events go to the listeners last-first), so that a
    // failure here shows as the case's.
    void OnTestEnd(const testing::TestInfo &info) override {
        for (size_t i = 0; i < watched.size(); i++)
            for (const std::string &name : names_in(watched[i]))
                if (!before[i].count(name))
                    ADD_FAILURE() << "the case wrote " << (watched[i] / name).string()
                                  << ", a shared folder: write in test_folder() "
                                     "(support/test_folder.h)";
        const fs::path made = current;
        enter(suite);
        std::error_code error;
        const char *keep = getenv("HM_KEEP_TEST_FOLDERS");
        if (keep && *keep == '1' && info.result()->Failed()) {
            kept = true;
            fprintf(stderr, "test_folder: kept %s\n", made.c_str());
        } else {
            fs::remove_all(made, error);
        }
    }

    // A new empty folder for `name` in `parent` (numbered when two names sanitise alike).
    static fs::path make(const fs::path &parent, const std::string &name) {
        fs::path dir = parent / component(name);
        std::error_code error;
        for (int n = 2; !fs::create_directory(dir, error); n++) {
            if (error || n > 1000) {
                fprintf(stderr, "test_folder: cannot make %s\n", dir.c_str());
                abort();
            }
            dir = parent / (component(name) + "." + std::to_string(n));
        }
        return dir;
    }
    void enter(const fs::path &dir) {
        current = dir.string();
        if (chdir(dir.c_str()) != 0) {
            fprintf(stderr, "test_folder: cannot enter %s\n", dir.c_str());
            abort();
        }
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void leave(const fs::path &dir) {
        current.clear();
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            fprintf(stderr, "test_folder: cannot go back to %s\n", dir.c_str());
        if (had_tmpdir)
            setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    fs::path start, root, suite;
    std::vector<fs::path> watched;
    std::vector<std::set<std::string>> before;
    std::string old_tmpdir;
    bool had_tmpdir = false, kept = false;
};

// Appended after the result printer, before main runs the tests.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new folders);
    return true;
}();

} // namespace

const std::string &test_folder(void) {
    return current;
}

std::string test_file(const std::string &name) {
    return current + "/" + name;
}
