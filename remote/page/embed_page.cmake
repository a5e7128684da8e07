# Writes OUTPUT, a C++ source with each of FILES (a ;-list of paths) as a
# raw string literal in the table kPageFileBodies, by its file name. Run by
# the build whenever a file of the page changes.
set(delimiter "planora_page")
set(entries "")
foreach(file IN LISTS FILES)
  file(READ "${file}" body)
  string(FIND "${body}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw string's end marker")
  endif()
  get_filename_component(name "${file}" NAME)
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${body})${delimiter}\"},\n")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Generated from remote/page/ by embed_page.cmake: do not edit.\n"
  "#include \"page_files.h\"\n\n"
  "namespace planora::remote {\n\n"
  "namespace {\n\nconst PageFileBody kBodies[] = {\n${entries}};\n\n}  // namespace\n\n"
  "const std::span<const PageFileBody> kPageFileBodies = kBodies;\n\n"
  "}  // namespace planora::remote\n")
# Unchanged output keeps its time, so that nothing is rebuilt for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
