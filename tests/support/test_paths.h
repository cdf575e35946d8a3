// Where the tests find the program, the tools and the checkout. They are strings of the build,
// defined in one generated source (tests/CMakeLists.txt) rather than on every test's command
// line, so that a test object does not depend on where the checkout lies and a clone at
// another path takes it from the compiler cache.
#pragma once

extern const char hm_test_program_path[]; // the game, build/harrowmere
extern const char hm_test_source_dir[];   // the checkout
extern const char hm_test_build_dir[];    // the build folder

#define HM_PROGRAM_PATH hm_test_program_path
#define HM_SOURCE_DIR hm_test_source_dir
#define HM_BUILD_DIR hm_test_build_dir
