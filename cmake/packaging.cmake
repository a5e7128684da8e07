# The packages, made by CPack from the install rules (install_layout.cmake):
# on Linux a Debian package, on Windows an installer (NSIS) and a portable zip.
# `make package` runs it; the version number is the project's.
include_guard(GLOBAL)

set(CPACK_PACKAGE_NAME planora)
set(CPACK_PACKAGE_VENDOR ${PLANORA_PUBLISHER})
set(CPACK_PACKAGE_CONTACT "${PLANORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily TV-recording scheduler for the Vidmora viewer")
set(CPACK_PACKAGE_INSTALL_DIRECTORY planora)
# The names of each generator's file (planora-<version>-setup.exe,
# planora-<version>-win64.zip) are set in this file, read when CPack runs.
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake.in
               ${PROJECT_BINARY_DIR}/packaging/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/cpack_project_config.cmake)

if(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  # The project's NSIS.template.in: a 64-bit installer that installs into a
  # planora folder inside the viewer's folder (see the template).
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
  set(CPACK_NSIS_PACKAGE_NAME planora)
  set(CPACK_NSIS_DISPLAY_NAME "planora ${PROJECT_VERSION}")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY planora)
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # planora's icon (windows_resources.cmake) on the installer and the
  # uninstaller, and the installer's own texts in English and Italian.
  set(CPACK_NSIS_MUI_ICON ${PLANORA_WINDOWS_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${PLANORA_WINDOWS_ICON})
  set(CPACK_PLANORA_NSIS_LANGUAGES ${PROJECT_SOURCE_DIR}/packaging/planora_languages.nsh)
else()
  set(CPACK_GENERATOR DEB)
  # The package's programs carry no symbols (the Windows ones are linked so).
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION video)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The window's font: Liberation Sans, metric-compatible with Arial, where
  # the window's labels fit as designed. The libraries' packages (shlibdeps)
  # are added to this list.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
  # Wine runs the viewer, xdg-utils opens documents, and Qt's Italian
  # translations give the file chooser that asks where the viewer is the
  # window's language in its buttons too.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine, xdg-utils, qt6-translations-l10n")
  # CPack puts the summary above it as the synopsis.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "planora records television on schedule. One small Italian-language window
with ten recording slots and four action slots: at the exact second it starts
the Vidmora DVB viewer (a Windows program, run under Wine) minimised on a
channel and recording, stops it again, shuts the computer down or runs a file
of your choice. It draws the day on a timeline and keeps the schedule across
restarts.
.
The package also holds planora-remote, a small web server through which a
phone on the home network, paired by a QR code, sees and sets the recordings
of the planora that runs, and beeper, a console tool that sounds five
descending tones.")
endif()

include(CPack)
