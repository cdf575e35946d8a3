// The media library is opened by the first movie or compressed sound, not at the start:
// a process that runs the host and the game's sound system on plain samples never maps
// it. Without it, one line says why, and movies and compressed sound fail as files it
// cannot read, every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/version.h>
}

#include "avi_writer.h"
#include "host/host_ddraw.h"
#include "host/host_movie.h"
#include "host/host_surface.h"
#include "sound/sound_fixture.h"

namespace {

bool mapped(const char *library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// A display and a stream on it with video and sound added.
struct movie_stream {
    host_ddraw *dd = nullptr;
    host_mmstream *stream = nullptr;
    host_surface *surface = nullptr;
    movie_stream() {
        EXPECT_EQ(host_dd_create(nullptr, &dd), 0u);
        EXPECT_EQ(host_mmstream_create(&stream), 0u);
        EXPECT_EQ(host_mmstream_initialize(stream), 0u);
        EXPECT_EQ(host_mmstream_add_video(stream, dd), 0u);
        EXPECT_EQ(host_mmstream_add_audio(stream), 0u);
    }
    ~movie_stream() {
        host_mmstream_release(stream);
        if (surface) host_release(surface);
        host_release(dd);
    }
    // The first frame's top-left pixel (16-bit 565), or -1 when none is decoded.
    int first_pixel() {
        host_surface_desc desc{};
        if (host_mmstream_get_format(stream, &desc)) return -1;
        desc.size = 108;
        if (host_dd_create_surface(dd, &desc, &surface)) return -1;
        if (host_mmstream_create_sample(stream, surface) || host_mmstream_set_state(stream, 1) ||
            host_mmstream_update(stream) || host_mmstream_complete(stream, 1000))
            return -1;
        host_surface_desc d{};
        d.size = 108;
        if (host_surface_lock(surface, nullptr, &d, 0)) return -1;
        uint16_t v = 0;
        memcpy(&v, d.surface, 2);
        host_surface_unlock(surface, d.surface);
        return v;
    }
};

class MediaLibrary : public sound_test {};

TEST_F(MediaLibrary, OpenedByTheFirstMovieNotByTheHostOrTheSoundSystem) {
    write_effects({});
    ASSERT_EQ(start(), 1);
    sound_play_ui(2);
    tick(512);
    movie_stream m;
    EXPECT_FALSE(mapped("libavcodec.so"));
    EXPECT_FALSE(mapped("libavformat.so"));

    ASSERT_TRUE(avi_write_file((root + "/m.avi").c_str(), avi_colour_movie(8, 6, 3, 200, 1)));
    ASSERT_EQ(host_mmstream_open_file(m.stream, "/m.avi"), 0u);
    EXPECT_TRUE(mapped("libavcodec.so"));
    EXPECT_EQ(host_mmstream_audio_result(m.stream), 0u); // its sound track decoded
    EXPECT_EQ(m.first_pixel(), 0xF800);                  // the first frame is red
}

// The child's side of the test below, with the library unloadable: a movie twice and a
// compressed sound twice, each failing as a file the library refuses; 0 when all did.
int child_without_library(const char *folder) {
    host_set_debugger_attached(1);
    host_set_data_root(folder);
    if (!avi_write_file((std::string(folder) + "/m.avi").c_str(),
                        avi_colour_movie(8, 6, 3, 200, 0)))
        return 2;
    int failures = 0;
    auto expect = [&failures](bool ok, const char *what) {
        if (!ok) fprintf(stderr, "child: %s\n", what), failures++;
    };
    for (int round = 0; round < 2; round++) {
        movie_stream m;
        expect(host_mmstream_open_file(m.stream, "/m.avi") == HOST_VFW_E_INVALID_FILE_FORMAT,
               "a movie opens");
        expect(m.first_pixel() == -1, "a frame is decoded");
        expect(host_mmstream_seek(m.stream, 0) == HOST_E_FAIL, "a closed movie seeks");
        // A missing file is still told as missing.
        expect(host_mmstream_open_file(m.stream, "/none.avi") == HOST_E_FILE_NOT_FOUND,
               "a missing movie is not told as missing");

        std::vector<uint8_t> adpcm = wave_format_adpcm(1, 22050, 512);
        host_wave_format pcm = {HOST_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
        host_acm_stream acm = nullptr;
        uint32_t r =
            host_acm_open(&acm, reinterpret_cast<const host_wave_format *>(adpcm.data()), &pcm, 0);
        expect(r == HOST_ACMERR_NOTPOSSIBLE && !acm, "a compressed sound opens");
    }
    return failures ? 1 : 0;
}

// Started with HM_MEDIA_CHILD naming its folder, the program is the child, before any test.
[[maybe_unused]] const int child = [] {
    if (const char *folder = getenv("HM_MEDIA_CHILD")) exit(child_without_library(folder));
    return 0;
}();

// Runs this program as the child above, its library path putting a damaged libavcodec
// first; its standard error goes to `output`. Its exit status.
int run_without_library(const std::string &folder, const std::string &output) {
    std::string fake = folder + "/libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    std::ofstream(fake) << "not a library";
    std::vector<std::string> environment;
    for (char **v = environ; *v; v++)
        if (strncmp(*v, "LD_LIBRARY_PATH=", 16) != 0) environment.push_back(*v);
    environment.push_back("LD_LIBRARY_PATH=" + folder);
    environment.push_back("HM_MEDIA_CHILD=" + folder);
    std::vector<char *> envp;
    for (std::string &v : environment)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return -1;
    self.resize(size_t(n));
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        char *argv[] = {self.data(), nullptr};
        execve(self.c_str(), argv, envp.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MediaLibraryMissing, SaidOnceThenMoviesAndCompressedSoundFailAsUnreadable) {
    std::string output = test_file("child.txt");
    ASSERT_EQ(run_without_library(test_folder(), output), 0);
    std::ifstream in(output);
    std::string line, said;
    int count = 0;
    while (std::getline(in, line))
        if (line.rfind("host media: ", 0) == 0) count++, said = line;
    EXPECT_EQ(count, 1);
    std::string expected = "host media: cannot open libavcodec.so." +
                           std::to_string(LIBAVCODEC_VERSION_MAJOR) + ": " + test_folder() +
                           "/libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
    EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
    EXPECT_NE(said.find("; movies and compressed sound cannot play"), std::string::npos) << said;
}

} // namespace
