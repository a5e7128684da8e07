# What an installed planora holds, and where: the programs that ship and the
# files around them. The packages (packaging.cmake) are made of exactly this;
# tests, benchmarks and planora-tables have no rule and stay in the build tree.
include_guard(GLOBAL)

set(planora_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(planora_packaging_build ${PROJECT_BINARY_DIR}/packaging)
# Named in the Debian package, its copyright and changelog: set it to the
# real maintainer when building packages to publish.
set(PLANORA_MAINTAINER "planora maintainers <maintainers@planora.invalid>"
    CACHE STRING "The packages' maintainer, as: name <address>")

if(WIN32)
  # One folder, which the installer puts inside the viewer's folder: the
  # programs (planora.exe, its console companion planora.com, beeper.exe and
  # planora-remote.exe), the README as Windows text, the notices of the run-time
  # libraries that the statically linked programs carry, and the sample channel
  # list.
  install(TARGETS planora planora_console beeper RUNTIME DESTINATION .)
  if(TARGET planora-remote)
    install(TARGETS planora-remote RUNTIME DESTINATION .)
  endif()
  add_custom_command(
    OUTPUT ${planora_packaging_build}/README.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${planora_packaging_build}/README.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  add_custom_command(
    OUTPUT ${planora_packaging_build}/THIRD-PARTY-NOTICES.txt
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/docs/third-party-notices.md
            -DOUTPUT=${planora_packaging_build}/THIRD-PARTY-NOTICES.txt -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/third-party-notices.md ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
    VERBATIM)
  add_custom_target(planora_readme_text ALL DEPENDS ${planora_packaging_build}/README.txt
                                                   ${planora_packaging_build}/THIRD-PARTY-NOTICES.txt)
  install(FILES ${planora_packaging_build}/README.txt ${planora_packaging_build}/THIRD-PARTY-NOTICES.txt
                ${planora_packaging_build}/canali.txt DESTINATION .)
  return()
endif()

# A package installs into /usr; a build of one's own may name another prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install path prefix" FORCE)
endif()
include(GNUInstallDirs)
# Folders 0755 whatever the umask, as Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program lives in libexec/planora/ beside planora-wine-start.exe, where
# the launcher looks for the helper (beside the running program, through
# /proc/self/exe, which names the real file behind a link); bin/planora is a
# relative link to it. The wrapper "start" that the menu runs lives there too,
# with planora-choose-viewer, through which it asks where the viewer is.
set(planora_libexec ${CMAKE_INSTALL_LIBEXECDIR}/planora)
set(planora_data ${CMAKE_INSTALL_DATADIR}/planora)
install(TARGETS planora planora-choose-viewer RUNTIME DESTINATION ${planora_libexec})
install(TARGETS beeper RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# planora-remote, where the Boost headers built it: a program that the user
# runs in a terminal (its menu entry opens one), never planora itself.
if(TARGET planora-remote)
  install(TARGETS planora-remote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(PLANORA_REMOTE ${CMAKE_INSTALL_FULL_BINDIR}/planora-remote)
  configure_file(${planora_packaging_source}/planora-remote.desktop.in ${planora_packaging_build}/planora-remote.desktop
                 @ONLY)
  install(FILES ${planora_packaging_build}/planora-remote.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Its log-in entry, for ~/.config/autostart: held from log-in on, its port
  # is never free for another program to pass for it to a phone. The login
  # line goes nowhere (a session's log is no place for it); --login gives one.
  configure_file(${planora_packaging_source}/planora-remote-login.desktop.in
                 ${planora_packaging_build}/planora-remote-login.desktop @ONLY)
  install(FILES ${planora_packaging_build}/planora-remote-login.desktop DESTINATION ${planora_data})
endif()
file(RELATIVE_PATH planora_link_target ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/planora/planora)
file(MAKE_DIRECTORY ${planora_packaging_build}/bin)
file(CREATE_LINK ${planora_link_target} ${planora_packaging_build}/bin/planora SYMBOLIC)
install(FILES ${planora_packaging_build}/bin/planora DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET planora_wine_start)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/scheduler/planora-wine-start.exe DESTINATION ${planora_libexec})
  # The helper is linked statically with MinGW-w64's libstdc++, libgcc and
  # winpthreads, whose notices must travel with it.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/third-party-notices.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The wrapper finds the program and the channel list relative to itself.
file(RELATIVE_PATH PLANORA_CHANNEL_LIST ${CMAKE_INSTALL_FULL_LIBEXECDIR}/planora
     ${CMAKE_INSTALL_FULL_DATADIR}/planora/canali.txt)
configure_file(${planora_packaging_source}/start.in ${planora_packaging_build}/start @ONLY)
install(PROGRAMS ${planora_packaging_build}/start DESTINATION ${planora_libexec})
install(FILES ${planora_packaging_build}/canali.txt DESTINATION ${planora_data})

set(PLANORA_START ${CMAKE_INSTALL_FULL_LIBEXECDIR}/planora/start)
configure_file(${planora_packaging_source}/planora.desktop.in ${planora_packaging_build}/planora.desktop @ONLY)
install(FILES ${planora_packaging_build}/planora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The log-in entry, for ~/.config/autostart: the same start, never asking.
configure_file(${planora_packaging_source}/planora-login.desktop.in ${planora_packaging_build}/planora-login.desktop @ONLY)
install(FILES ${planora_packaging_build}/planora-login.desktop DESTINATION ${planora_data})
install(FILES ${planora_packaging_source}/planora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(PLANORA_RELEASE_DATE 2026-12-14)
configure_file(${planora_packaging_source}/org.planora.planora.metainfo.xml.in
               ${planora_packaging_build}/org.planora.planora.metainfo.xml @ONLY)
install(FILES ${planora_packaging_build}/org.planora.planora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The documentation: the changelog and the manual pages compressed without a
# time stamp, as Debian wants them.
configure_file(${planora_packaging_source}/changelog.in ${planora_packaging_build}/changelog @ONLY)
configure_file(${planora_packaging_source}/copyright.in ${planora_packaging_build}/copyright @ONLY)
configure_file(${planora_packaging_source}/planora.1 ${planora_packaging_build}/planora.1 COPYONLY)
configure_file(${planora_packaging_source}/beeper.1 ${planora_packaging_build}/beeper.1 COPYONLY)
set(planora_manual_pages planora.1 beeper.1)
if(TARGET planora-remote)
  configure_file(${planora_packaging_source}/planora-remote.1 ${planora_packaging_build}/planora-remote.1 COPYONLY)
  list(APPEND planora_manual_pages planora-remote.1)
endif()
set(planora_compressed_docs)
foreach(doc changelog ${planora_manual_pages})
  add_custom_command(
    OUTPUT ${planora_packaging_build}/${doc}.gz
    COMMAND gzip -9nkf ${planora_packaging_build}/${doc}
    DEPENDS ${planora_packaging_build}/${doc}
    VERBATIM)
  list(APPEND planora_compressed_docs ${planora_packaging_build}/${doc}.gz)
endforeach()
add_custom_target(planora_compressed_docs ALL DEPENDS ${planora_compressed_docs})
list(TRANSFORM planora_manual_pages PREPEND ${planora_packaging_build}/ OUTPUT_VARIABLE planora_manual_files)
list(TRANSFORM planora_manual_files APPEND .gz)
install(FILES ${planora_manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${planora_packaging_build}/copyright
              ${planora_packaging_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
