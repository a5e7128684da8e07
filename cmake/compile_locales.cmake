# Compiles POSIX locales for the tests that run under Wine, which takes the
# user's Windows locale from LC_ALL or LANG and needs that locale installed.
#
#   cmake -DLOCALES="it_IT;en_US" -DDIR=<folder> -P compile_locales.cmake
#
# Each locale becomes <DIR>/<name>.UTF-8, read through LOCPATH=<DIR>; one
# compiled by an earlier run is kept. Needs localedef and the locale sources
# of Debian's "locales" package.
find_program(LOCALEDEF localedef REQUIRED)
foreach(locale IN LISTS LOCALES)
  set(target "${DIR}/${locale}.UTF-8")
  if(EXISTS "${target}/LC_TIME")
    continue()
  endif()
  # Compiled aside and renamed into place, so that no reader sees half a locale.
  set(scratch "${DIR}/${locale}.tmp")
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${DIR}")
  execute_process(COMMAND "${LOCALEDEF}" -i ${locale} -f UTF-8 "${scratch}" RESULT_VARIABLE status)
  if(NOT EXISTS "${scratch}/LC_TIME")
    message(FATAL_ERROR "localedef -i ${locale} -f UTF-8 failed (${status})")
  endif()
  file(RENAME "${scratch}" "${target}")
endforeach()
