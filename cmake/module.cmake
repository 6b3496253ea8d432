# The module: one shared library that exports exactly the five entry points. Its sources are
# every .cpp of the module's folders but the Linux glue (*_linux.cpp: the load-time entry that plays
# the Windows loader's part); on Windows the loader calls DllMain itself, so there is no such file.
set(LM_MODULE_DIRS module importer scanner import behaviours support)
set(LM_MODULE_SOURCES)
foreach(dir ${LM_MODULE_DIRS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND LM_MODULE_SOURCES ${found})
endforeach()
list(FILTER LM_MODULE_SOURCES EXCLUDE REGEX "_linux\\.cpp$")
file(GLOB LM_ENTRY_LINUX CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/module/*_linux.cpp)

if(NOT WIN32)
  add_subdirectory(${CMAKE_SOURCE_DIR}/winapi ${CMAKE_BINARY_DIR}/winapi)
endif()

# The module's code as objects, shared by the library and by the module's own unit tests.
add_library(lumora_core OBJECT ${LM_MODULE_SOURCES})
target_include_directories(lumora_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumora_core PRIVATE ${LM_WARNINGS})
set_target_properties(lumora_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(lumora_import SHARED $<TARGET_OBJECTS:lumora_core>)
set_target_properties(lumora_import PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON PREFIX "lib")
target_include_directories(lumora_import PRIVATE ${CMAKE_SOURCE_DIR})

if(WIN32)
  target_sources(lumora_import PRIVATE ${CMAKE_SOURCE_DIR}/module/lumora_import.def)
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/options_dialog.rc)
    target_sources(lumora_import PRIVATE ${CMAKE_SOURCE_DIR}/resources/options_dialog.rc)
  endif()
  target_compile_options(lumora_import PRIVATE ${LM_WARNINGS})
  target_link_options(lumora_import PRIVATE -static-libgcc -static-libstdc++)
  target_link_libraries(lumora_import PRIVATE comdlg32 user32 kernel32)
else()
  target_link_libraries(lumora_core PUBLIC lm_winapi)
  target_sources(lumora_import PRIVATE ${LM_ENTRY_LINUX})
  target_compile_options(lumora_import PRIVATE ${LM_WARNINGS})
  target_link_libraries(lumora_import PRIVATE lm_winapi dl)
  if(NOT LM_FUZZ)
    target_link_options(lumora_import PRIVATE -Wl,-z,defs)
  endif()
  target_link_options(lumora_import PRIVATE
                      -Wl,--version-script=${CMAKE_SOURCE_DIR}/module/lumora_import.map)
  set_property(TARGET lumora_import APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_SOURCE_DIR}/module/lumora_import.map)
endif()

# On Linux the loader stand-in is handed the same resource script the Windows build compiles.
if(NOT WIN32)
  set(LM_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/resources/options_dialog.rc)
  set(LM_RESOURCE_CPP ${CMAKE_BINARY_DIR}/generated/resource_script.cpp)
  add_custom_command(OUTPUT ${LM_RESOURCE_CPP}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${LM_RESOURCE_SCRIPT} -DOUTPUT=${LM_RESOURCE_CPP}
            -DSYMBOL=kResourceScript -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${LM_RESOURCE_SCRIPT} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake)
  target_sources(lumora_core PRIVATE ${LM_RESOURCE_CPP})
endif()
