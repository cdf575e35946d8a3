// hmdata camscript and camdat: a script assembled and disassembled, a camera file packed
// and dumped, refusals of bad sources and files, and the sample's camera files.
#include <cstdlib>
#include <filesystem>

#include "battle/fx/task_pool.h"
#include "battle/scene/camera.h"
#include "support/hmdata_fixture.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

namespace {

// Runs the hmdata tool's camscript and camdat commands on small sources written into the fixture's
// directory, then loads the sample's camera files through the scene's camera code. The first test
// goes from text to binary and back, comparing the printed text, and also expects failures to name
// their cause. The second checks that scripts can be looked up in a loaded file and that the glide
// camera runs with it loaded.
class HmdataCamdat : public hmdata_fixture {};

TEST_F(HmdataCamdat, ScriptAndFileRoundTrips) {
    // Newlines and semicolons both separate commands and the # remark is dropped, so the
    // disassembly comes back as one line.
    put("eye.txt", "set 1 -2 3; eased; move 100 0 0 10  # glide\nwait_n 5; wait; hold\n");
    ASSERT_EQ(run("camscript asm eye eye.txt eye.bin"), 0);
    std::string out;
    ASSERT_EQ(run("camscript disasm eye eye.bin", &out), 0);
    EXPECT_EQ(out, "set 1 -2 3; eased; move 100 0 0 10; wait_n 5; wait; hold\n");
    // The same bytes read as a focus script: 0xF9 places the focus at the acting actor.
    ASSERT_EQ(run("camscript disasm focus eye.bin", &out), 0);
    // The focus form takes one byte and three words where set takes three words. The bytes 01 00
    // FE FF 03 00 and the next opcode regroup as 1, FE00, 03FF and DA00, so the eased command is
    // swallowed as the last word's high byte.
    EXPECT_EQ(out.rfind("place_acting 1 -512 1023 -9728; move", 0), 0u) << out;

    put("cams.txt", "camera 0\neye 1: to_scene 30; hold\nsecond\nfocus 2: set 0 -500 0; hold\n");
    ASSERT_EQ(run("camdat pack cams.txt camdat0.bin"), 0);
    ASSERT_EQ(run("camdat dump camdat0.bin", &out), 0);
    EXPECT_NE(out.find("eye 1: to_scene 30; hold\n"), std::string::npos) << out;
    EXPECT_NE(out.find("second\n"), std::string::npos);
    EXPECT_NE(out.find("focus 2: set 0 -500 0; hold\n"), std::string::npos);

    // A move needs four numbers and gets two; the message must name the source line.
    put("bad.txt", "camera 0\neye 0: move 1 2\n");
    EXPECT_NE(run("camdat pack bad.txt x.bin 2>&1", &out), 0);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
    // The explicit length keeps the leading zero bytes, at which a plain C string would end.
    put("short.bin", std::string("\x00\x00\x1a\x80", 4) + std::string(12, '\0'));
    EXPECT_NE(run("camdat dump short.bin 2>&1", &out), 0);
    EXPECT_NE(out.find("outside the file"), std::string::npos) << out;
}

TEST_F(HmdataCamdat, TheSampleCameraFilesHoldEveryCameraTheyName) {
    // An empty string from the copy means success, otherwise it is the reason.
    ASSERT_EQ(copy_sample(dir), "");
    for (const char *name : {"camdat0.bin", "camdat1.bin", "camdat2.bin"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tool_read_file((dir + "/kv3/data/battle/" + name).c_str(), &bytes)) << name;
        ASSERT_EQ(camera_file_set(bytes.data(), bytes.size()), 1) << name;
        size_t size;
        // Negative camera numbers must resolve too: six cameras, three channels and two script
        // kinds make 36 lookups per file.
        for (int camera = -3; camera < 3; camera++)
            for (int channel = 0; channel < 3; channel++)
                for (int focus = 0; focus < 2; focus++)
                    EXPECT_NE(camera_script(camera, channel, focus, &size), nullptr)
                        << name << " camera " << camera << " " << channel << " " << focus;
        // The opening: the built-in glide reaches the scene camera.
        reset_task_pools();
        reset_battle_camera();
        set_up_action_camera(CAMERA_GLIDE, 0);
        // The glide is given 61 steps before the eye is compared with the scene camera's.
        for (int frame = 0; frame < 61; frame++)
            step_camera_scripts(CAMERA_GLIDE, 0);
        EXPECT_EQ(eye_rows[0].x, scene_cameras[0].eye[0]);
    }
    camera_file_clear();
}

} // namespace
