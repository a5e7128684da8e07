# Runs a program as a test and checks that it exits with 0 and writes nothing
# to standard output or standard error.
#
#   cmake -DPROGRAM=<file> [-DEMULATOR=<wine>] [-DARGUMENTS=a|b c|d] -P run_silent_program.cmake
#
# ARGUMENTS are separated by "|", so that an argument may hold blanks. The
# program's standard input is a file holding one line, left for it to ignore.
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
string(RANDOM LENGTH 12 id)
set(input "${CMAKE_CURRENT_BINARY_DIR}/silent-input-${id}.txt")
file(WRITE "${input}" "input that nobody reads\n")
execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" ${arguments}
  INPUT_FILE "${input}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
file(REMOVE "${input}")
set(failures "")
if(NOT status STREQUAL "0")
  string(APPEND failures "exit status: ${status}\n")
endif()
if(NOT out STREQUAL "")
  string(APPEND failures "standard output: [${out}]\n")
endif()
if(NOT err STREQUAL "")
  string(APPEND failures "standard error: [${err}]\n")
endif()
if(failures)
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS}\n${failures}")
endif()
