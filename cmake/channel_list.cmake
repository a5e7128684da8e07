# The sample canali.txt that the packages ship: the built-in channel list,
# printed by scheduler/tools/channel_list_main.cpp. The printer is compiled for the
# build machine and run there, in a cross build too (with the build machine's
# own compiler), so that both builds take the list from the program's tables.
include_guard(GLOBAL)

# planora_channel_list(<target> <output file> <source>...)
#
# Compiles the printer from <source>s (with scheduler/core on the include
# path) and writes its output to <output file> as part of the build.
function(planora_channel_list target output)
  if(CMAKE_CROSSCOMPILING)
    find_program(PLANORA_BUILD_MACHINE_CXX NAMES c++ g++ clang++ REQUIRED)
    set(cxx ${PLANORA_BUILD_MACHINE_CXX})
  else()
    set(cxx ${CMAKE_CXX_COMPILER})
  endif()
  set(core ${PROJECT_SOURCE_DIR}/scheduler/core)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  set(printer ${CMAKE_CURRENT_BINARY_DIR}/planora-channel-list)
  add_custom_command(
    OUTPUT ${printer}
    COMMAND ${cxx} -std=c++20 -O1 ${PLANORA_WARNINGS} -I${core} -o ${printer} ${sources}
    DEPENDS ${sources} ${core}/schedule.h ${core}/time_of_day.h
    COMMENT "Building the channel list printer for the build machine"
    VERBATIM)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${printer} -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/program_output.cmake
    DEPENDS ${printer} ${PROJECT_SOURCE_DIR}/cmake/program_output.cmake
    COMMENT "Writing the sample channel list"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
