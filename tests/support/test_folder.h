// Every test case writes in a folder of its own: `test_folder()` is the running case's, made
// empty before the case's fixture is constructed and removed after it is destroyed, under
// $TMPDIR (else /tmp) in a folder unique to the process. Call it from the fixture or the test:
//
//     #include "support/test_folder.h"
//     const std::string dir = test_folder();       // "/tmp/hm_test_x1Yz9Q/Suite.Case"
//     std::ofstream(test_file("in.txt")) << "...";
//
// During a case the process's working folder and TMPDIR are that folder too, so relative paths,
// std::filesystem::temp_directory_path() and the programs a test starts write there as well.
// Outside a case (SetUpTestSuite) the folder is the suite's, removed when the suite ends.
//
// A case that leaves a new file in the folder ctest runs the tests from (the build tree's
// tests/) or at the build folder's top fails, naming the file; tests/check_folders.cmake
// refuses fixed temporary paths and mkdtemp in tests/. HM_KEEP_TEST_FOLDERS=1 keeps the
// folders of failed cases, and says where they are.
#pragma once

#include <string>

// The running case's own folder (or the suite's, outside a case); empty outside both.
const std::string &test_folder(void);

// `name` in the running case's folder.
std::string test_file(const std::string &name);
