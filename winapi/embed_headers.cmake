# Writes the headers listed in HEADERS (paths relative to ROOT, separated by ;) into OUTPUT as the
# stand-in resource compiler's include files, kResourceHeaders.
set(table "")
set(arrays "")
set(index 0)
foreach(header ${HEADERS})
  file(READ ${ROOT}/${header} content HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
  string(APPEND arrays "const char kHeader${index}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${header}\", kHeader${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated from the repository's resource headers; do not edit.\n"
  "#include \"winapi/linux/resource_script.h\"\n\nnamespace {\n${arrays}}  // namespace\n\n"
  "const ResourceHeader kResourceHeaders[] = {\n${table}    {nullptr, nullptr}};\n"
  "const size_t kResourceHeaderCount = ${index};\n")
