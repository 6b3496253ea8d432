# Packs the Windows download (cmake -P, from windows_dist.cmake): stages the files under their
# names in the archive, writes the sums of the others, and zips the folder's files flat, so that
# the DLL unpacks straight into the plug-in folder. Needs no zip tool: CMake writes the zip.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed)
  if(NOT failed EQUAL 0)
    message(FATAL_ERROR "${ARGV}: ${failed}")
  endif()
endfunction()

# The debug sections into the file beside the build, then the shipped copy without them, naming
# that file (by its base name and checksum) for a debugger that is given both.
file(REMOVE ${DEBUG_FILE})
run(${OBJCOPY} --only-keep-debug ${DLL} ${DEBUG_FILE})
run(${OBJCOPY} --strip-debug --add-gnu-debuglink=${DEBUG_FILE} ${DLL} ${STAGE}/LumoraHtmlImport.dll)

# Texts with CR LF line endings, whatever the ones of the sources.
function(write_crlf name text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${name} "${text}")
endfunction()
file(READ ${INSTALL_TEXT} install)
write_crlf(INSTALL.txt "${install}")
file(READ ${LICENSE} licence)
file(READ ${NOTICES} notices)
write_crlf(LICENSE.txt "${licence}${notices}")
file(READ ${PAGE_FORMAT} format)
write_crlf(PAGE-FORMAT.md "${format}")

set(files INSTALL.txt LICENSE.txt LumoraHtmlImport.dll PAGE-FORMAT.md)
set(sums "")
foreach(name ${files})
  file(SHA256 ${STAGE}/${name} sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${STAGE}/SHA256SUMS.txt "${sums}")

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${files} SHA256SUMS.txt
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "could not write ${ZIP}: ${packed}")
endif()
