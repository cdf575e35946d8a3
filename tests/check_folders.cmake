# The folders test: a test writes only in its case's own folder (support/test_folder.h), so
# no test source makes a temporary folder of its own or names a fixed one, where two cases
# (or two runs of the suite) could meet. The support folder's own code is the exception.
# Run as: cmake -DHM_SOURCE_DIR=... -P this.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources ${HM_SOURCE_DIR}/tests/*.cpp ${HM_SOURCE_DIR}/tests/*.h)
list(FILTER sources EXCLUDE REGEX "/tests/support/test_folder\\.(cpp|h)$")
set(failures 0)
foreach(source ${sources})
  file(RELATIVE_PATH path ${HM_SOURCE_DIR} ${source})
  file(STRINGS ${source} lines REGEX "mkdtemp|mkstemp|tmpnam|temp_directory_path|\"/tmp")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    message(SEND_ERROR "${path}: ${line}\n  write in test_folder() (support/test_folder.h)")
    math(EXPR failures "${failures} + 1")
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} lines make or name a folder beside the case's own")
endif()
