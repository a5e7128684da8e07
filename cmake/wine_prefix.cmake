# Makes and removes the Wine prefix that tests of Windows programs run in, so
# that nothing of the user's own ~/.wine is read or changed.
#
#   cmake -DPREFIX=<folder> -DACTION=start|stop -P wine_prefix.cmake
#
# start makes <folder> a fresh prefix and leaves a Wine server running for it,
# with the prefix's services already started; stop ends that server with every
# Wine process of the prefix, and removes the prefix. What Wine prints goes to
# <folder>-*.log: a server or service started by a test would hold that test's
# output open, and CTest would wait for it to close. Without Wine both do
# nothing (the tests then skip).
#
# Wine runs as the tests run it: no display, none of its diagnostics, no offer
# to install Mono or Gecko, and a UTF-8 locale whose Windows counterpart
# (English) uses code page 1252.
find_program(wine NAMES wine)
find_program(wineserver NAMES wineserver)
if(NOT wine OR NOT wineserver)
  return()
endif()

set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(ENV{LC_ALL} "C.UTF-8")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

function(stop_prefix)
  if(NOT IS_DIRECTORY "${PREFIX}")
    return()
  endif()
  execute_process(COMMAND ${wineserver} -k OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${wineserver} -w OUTPUT_QUIET ERROR_QUIET)
  # The server kept its socket in a folder server-<device>-<inode> named after
  # the prefix folder in hexadecimal, under /tmp/.wine-<uid> or /tmp/wine-*;
  # that folder goes too once empty.
  execute_process(COMMAND stat -c "%d;%i" "${PREFIX}" OUTPUT_VARIABLE identity OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(identity)
    set(server "server")
    foreach(number IN LISTS identity)
      math(EXPR number "${number}" OUTPUT_FORMAT HEXADECIMAL)
      string(REGEX REPLACE "^0x" "" number "${number}")
      string(TOLOWER "${number}" number)
      string(APPEND server "-${number}")
    endforeach()
    file(GLOB server_folders LIST_DIRECTORIES true "/tmp/.wine-*/${server}" "/tmp/wine-*/${server}")
    foreach(folder IN LISTS server_folders)
      file(REMOVE_RECURSE "${folder}")
      get_filename_component(parent "${folder}" DIRECTORY)
      execute_process(COMMAND rmdir "${parent}" OUTPUT_QUIET ERROR_QUIET)
    endforeach()
  endif()
  file(REMOVE_RECURSE "${PREFIX}")
endfunction()

if(ACTION STREQUAL "start")
  stop_prefix()  # what a run cut short left behind
  file(REMOVE "${PREFIX}-server.log" "${PREFIX}-start.log")
  file(MAKE_DIRECTORY "${PREFIX}")
  # One server for all the tests. The first program run in a new prefix sets
  # it up and starts its services.
  execute_process(COMMAND ${wineserver} -p OUTPUT_FILE "${PREFIX}-server.log" ERROR_FILE "${PREFIX}-server.log"
                  RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND ${wine} cmd.exe /c exit OUTPUT_FILE "${PREFIX}-start.log" ERROR_FILE "${PREFIX}-start.log"
                    RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    file(GLOB logs "${PREFIX}-*.log")
    set(text "")
    foreach(log IN LISTS logs)
      file(READ "${log}" content)
      string(APPEND text "${content}")
    endforeach()
    message(FATAL_ERROR "Wine did not start in ${PREFIX} (${status}):\n${text}")
  endif()
elseif(ACTION STREQUAL "stop")
  stop_prefix()
  file(REMOVE "${PREFIX}-server.log" "${PREFIX}-start.log")
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
