# Compiles typed_queries.cpp once per case with COMPILER and the repository at ROOT: the right
# case must build, and each wrong one must fail with its own diagnostic. Run by CTest as
# `cmake -DCOMPILER=... -DROOT=... -P compile_checks.cmake`.
set(source ${CMAKE_CURRENT_LIST_DIR}/typed_queries.cpp)

# Each case, then a pattern the compiler's diagnostic matches (GCC's and Clang's alike).
set(cases
  LM_CASE_HANDLES_WITH_VALUES_ID
  "(cannot convert|no known conversion from)[^\n]*HandleAllocator ?\\*\\*[^\n]* to [^\n]*ValueUtilities ?\\*\\*"
  LM_CASE_PATH_WITH_ACCESSOR_ID
  "(cannot convert|no known conversion from)[^\n]*PathObject ?\\*\\*[^\n]* to [^\n]*FileAccessor ?\\*\\*"
  LM_CASE_LOOKUP_WITH_VALUES_ID
  "(cannot convert|no known conversion from)[^\n]*ImportTarget ?\\*\\*[^\n]* to [^\n]*ValueUtilities ?\\*\\*"
  LM_CASE_TYPE_WITHOUT_ID
  "IidOf<ReadStream>"
  LM_CASE_EMPTY_SLOT
  "static.assert[^\n]*\n?[^\n]*kTable.Complete"
  LM_CASE_SLOT_OF_ANOTHER_TYPE
  "(invalid conversion|cannot convert|no known conversion|cannot initialize)[^\n]*RegistryStore ?\\*\\)")

function(compile case result output)
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${ROOT} -D${case} ${source}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile(LM_CASE_RIGHT code output)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the right uses do not build, so the wrong ones prove nothing:\n${output}")
endif()
message(STATUS "LM_CASE_RIGHT builds")

set(failures 0)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(at RANGE 0 ${last} 2)
  math(EXPR next "${at} + 1")
  list(GET cases ${at} case)
  list(GET cases ${next} expected)
  compile(${case} code output)
  if(code EQUAL 0)
    message(SEND_ERROR "${case} builds, and must not")
    math(EXPR failures "${failures} + 1")
  else()
    string(REGEX MATCH "${expected}" matched "${output}")
    if(NOT matched)
      message(SEND_ERROR "${case} fails, but not with \"${expected}\":\n${output}")
      math(EXPR failures "${failures} + 1")
    else()
      message(STATUS "${case} fails to build, as it must")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} wrong uses did not fail as they should")
endif()
