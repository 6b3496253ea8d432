# The author's download, made by every Windows build: the DLL as LumoraHtmlImport.dll with its
# version resource and without its debug sections, a short install text, the page format, the
# licence with the notices of the run-time libraries linked into the DLL, and the SHA-256 sums of
# those four, in one zip under dist/. The texts have CR LF line endings, as the author's editors
# expect. The debug sections stay beside the build in LumoraHtmlImport.dll.debug, which the
# shipped DLL names in its .gnu_debuglink. The version is the project's, from the project() line.
set(LM_DIST_NAME lumora-html-import-${PROJECT_VERSION}-win32)
set(LM_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(LM_DIST_ZIP ${LM_DIST_DIR}/${LM_DIST_NAME}.zip)
set(LM_DIST_TEXT ${CMAKE_BINARY_DIR}/dist-text)
set(LM_DIST_DEBUG ${CMAKE_BINARY_DIR}/LumoraHtmlImport.dll.debug)
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "the Windows download needs the toolchain's objcopy to strip the DLL")
endif()

# The version resource reads its numbers from a header written here.
file(CONFIGURE OUTPUT ${LM_DIST_TEXT}/lumora_version.h @ONLY CONTENT
"#define LM_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define LM_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define LM_VERSION_PATCH @PROJECT_VERSION_PATCH@
#define LM_VERSION_TEXT \"@PROJECT_VERSION@\"
")
target_sources(lumora_import PRIVATE ${CMAKE_SOURCE_DIR}/resources/version.rc)
target_include_directories(lumora_import PRIVATE $<$<COMPILE_LANGUAGE:RC>:${LM_DIST_TEXT}>)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/resources/version.rc APPEND PROPERTY OBJECT_DEPENDS
             ${LM_DIST_TEXT}/lumora_version.h)

configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/INSTALL.txt.in ${LM_DIST_TEXT}/INSTALL.txt @ONLY)

add_custom_command(OUTPUT ${LM_DIST_ZIP} ${LM_DIST_DEBUG}
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:lumora_import> -DSTAGE=${LM_DIST_DIR}/${LM_DIST_NAME}
          -DZIP=${LM_DIST_ZIP} -DINSTALL_TEXT=${LM_DIST_TEXT}/INSTALL.txt
          -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE -DPAGE_FORMAT=${CMAKE_SOURCE_DIR}/docs/page-format.md
          -DOBJCOPY=${CMAKE_OBJCOPY} -DDEBUG_FILE=${LM_DIST_DEBUG}
          -DNOTICES=${CMAKE_SOURCE_DIR}/packaging/windows/third-party-notices.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/windows_dist_pack.cmake
  DEPENDS lumora_import ${LM_DIST_TEXT}/INSTALL.txt ${CMAKE_SOURCE_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/docs/page-format.md
          ${CMAKE_SOURCE_DIR}/packaging/windows/third-party-notices.txt
          ${CMAKE_SOURCE_DIR}/cmake/windows_dist_pack.cmake
  COMMENT "Packing ${LM_DIST_NAME}.zip"
  VERBATIM)
add_custom_target(lumora_dist ALL DEPENDS ${LM_DIST_ZIP})
