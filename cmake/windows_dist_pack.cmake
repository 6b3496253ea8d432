# Packs the Windows download (cmake -P, from windows_dist.cmake): stages the files under their
# names in the archive, writes the sums of the others, and zips the folder's files flat, so that
# the DLL unpacks straight into the plug-in folder. Needs no zip tool: CMake writes the zip.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
configure_file(${DLL} ${STAGE}/LumoraHtmlImport.dll COPYONLY)
configure_file(${INSTALL_TEXT} ${STAGE}/INSTALL.txt COPYONLY)
file(READ ${LICENSE} licence)
file(READ ${NOTICES} notices)
file(WRITE ${STAGE}/LICENSE.txt "${licence}${notices}")

set(files INSTALL.txt LICENSE.txt LumoraHtmlImport.dll)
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
