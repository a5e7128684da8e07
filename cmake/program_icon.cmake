# planora's icon for the Qt program: packaging/planora.svg drawn at build
# time in the sizes that title bars, task bars and task switchers use, and
# compiled by rcc into planora_qt (see qt_program_icon.cpp) under
# :/planora-icon. PNG, which Qt reads without an image plugin.
include_guard(GLOBAL)

find_program(PLANORA_RSVG_CONVERT rsvg-convert REQUIRED)

# planora_qt_program_icon(<target>)
function(planora_qt_program_icon target)
  set(folder ${PROJECT_BINARY_DIR}/packaging/qt-icon)
  set(sizes 16 24 32 48 64 128 256)
  set(commands)
  set(pictures)
  set(entries)
  foreach(size ${sizes})
    list(APPEND commands COMMAND ${PLANORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${folder}/${size}.png
         ${PROJECT_SOURCE_DIR}/packaging/planora.svg)
    list(APPEND pictures ${folder}/${size}.png)
    string(APPEND entries "    <file alias=\"${size}.png\">${folder}/${size}.png</file>\n")
  endforeach()
  file(WRITE ${folder}/planora_icon.qrc.in
       "<RCC>\n  <qresource prefix=\"/planora-icon\">\n${entries}  </qresource>\n</RCC>\n")
  configure_file(${folder}/planora_icon.qrc.in ${folder}/planora_icon.qrc COPYONLY)
  get_target_property(rcc Qt6::rcc IMPORTED_LOCATION)
  add_custom_command(
    OUTPUT ${folder}/planora_icon.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${commands}
    COMMAND ${rcc} --name planora_icon --output ${folder}/planora_icon.cpp ${folder}/planora_icon.qrc
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/planora.svg ${folder}/planora_icon.qrc
    COMMENT "Drawing planora's icon for the Qt program"
    VERBATIM)
  target_sources(${target} PRIVATE ${folder}/planora_icon.cpp)
endfunction()
