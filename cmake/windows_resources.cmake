# The Windows programs' resources: planora's icon, drawn at build time from
# packaging/planora.svg (the one source of the picture) in the sizes Windows
# asks for, and for each program a manifest and its version information,
# compiled by windres into the program.
include_guard(GLOBAL)

set(planora_windows_resources ${PROJECT_SOURCE_DIR}/packaging/windows)
set(PLANORA_WINDOWS_ICON ${PROJECT_BINARY_DIR}/packaging/planora.ico)

find_program(PLANORA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PLANORA_ICOTOOL icotool REQUIRED)

# The sizes of the icon: the small and large icons at 100% to 200% scale,
# and 256 (kept as PNG) for Explorer's large views.
set(planora_icon_sizes 16 20 24 32 40 48 64)
set(planora_icon_commands)
set(planora_icon_images)
set(planora_icon_folder ${PROJECT_BINARY_DIR}/packaging/icon)
foreach(size ${planora_icon_sizes} 256)
  list(APPEND planora_icon_commands COMMAND ${PLANORA_RSVG_CONVERT} -w ${size} -h ${size} -o
       ${planora_icon_folder}/${size}.png ${PROJECT_SOURCE_DIR}/packaging/planora.svg)
endforeach()
foreach(size ${planora_icon_sizes})
  list(APPEND planora_icon_images ${planora_icon_folder}/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${PLANORA_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${planora_icon_folder}
  ${planora_icon_commands}
  COMMAND ${PLANORA_ICOTOOL} -c -o ${PLANORA_WINDOWS_ICON} ${planora_icon_images} --raw=${planora_icon_folder}/256.png
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/planora.svg
  COMMENT "Drawing planora.ico from planora.svg"
  VERBATIM)
add_custom_target(planora_windows_icon DEPENDS ${PLANORA_WINDOWS_ICON})

# planora_windows_resources(<target> <description> [<file name>])
#
# Gives the program <target> its manifest (program.manifest), planora's icon
# and version information: the project's version, <description>, the
# program's file name (by default <target>.exe) and the packages' publisher.
function(planora_windows_resources target description)
  set(PLANORA_RESOURCE_NAME ${target})
  set(PLANORA_RESOURCE_FILE ${target}.exe)
  if(ARGC GREATER 2)
    set(PLANORA_RESOURCE_FILE ${ARGV2})
  endif()
  set(PLANORA_RESOURCE_DESCRIPTION ${description})
  set(PLANORA_RESOURCE_PUBLISHER ${PLANORA_PUBLISHER})
  set(PLANORA_RESOURCE_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(PLANORA_RESOURCE_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(folder ${PROJECT_BINARY_DIR}/packaging/windows)
  set(PLANORA_RESOURCE_MANIFEST ${folder}/${target}.manifest)
  set(PLANORA_RESOURCE_ICON ${PLANORA_WINDOWS_ICON})
  configure_file(${planora_windows_resources}/program.manifest ${PLANORA_RESOURCE_MANIFEST} @ONLY)
  configure_file(${planora_windows_resources}/program.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  set_source_files_properties(${folder}/${target}.rc PROPERTIES OBJECT_DEPENDS
                              "${PLANORA_WINDOWS_ICON};${PLANORA_RESOURCE_MANIFEST};${planora_windows_resources}/resource_ids.h")
  target_include_directories(${target} PRIVATE ${planora_windows_resources})
  add_dependencies(${target} planora_windows_icon)
endfunction()
