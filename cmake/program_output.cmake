# Writes what a program prints into a file, replacing the file only once the
# program has succeeded, so that a failed run leaves no half-written file.
#
#   cmake -DPROGRAM=<program> -DOUTPUT=<file> -P program_output.cmake
execute_process(COMMAND ${PROGRAM} OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${PROGRAM} failed (${status})")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
