# Windows programs made by the Linux build with the MinGW-w64 cross compiler,
# when it is installed: planora-wine-start.exe, through which the launcher
# starts Windows programs under Wine, and the Windows stand-ins of its tests.
# Without the compiler none of them is built and the launcher does without.
include_guard(GLOBAL)

find_program(PLANORA_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)

# planora_windows_program(<target> <output file> <source> [compiler options...])
#
# Builds the one-file program <source> into <output file> as part of the
# build (target <target>), linked statically so that it needs no MinGW run-time
# beside it, and held to the project's warnings. It is built again when the
# source or a header it includes changes.
function(planora_windows_program target output source)
  if(NOT PLANORA_MINGW_CXX)
    return()
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${PLANORA_MINGW_CXX} -std=c++20 -O2 ${PLANORA_WARNINGS} -static ${ARGN} -MMD -MF ${output}.d -o ${output}
            ${source}
    DEPENDS ${source}
    DEPFILE ${output}.d
    COMMENT "Cross-building ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# planora_wine_start_helper(<target> <folder>)
#
# Builds planora-wine-start.exe into <folder>, where the launcher looks for it
# beside the running program: a GUI program, so that no console window opens,
# with the wide-character main that gets its arguments back whole.
function(planora_wine_start_helper target folder)
  planora_windows_program(${target} ${folder}/planora-wine-start.exe ${PROJECT_SOURCE_DIR}/scheduler/programs/wine_start.cpp
                          -municode -mwindows -s)
endfunction()
