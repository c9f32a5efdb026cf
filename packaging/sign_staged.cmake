# Run by CPack after it has staged the files and before it packs them: when the packages are
# signed (packaging/signing.cmake), every program and library staged is signed in place.
if(CPACK_VELMORA_SIGN_COMMAND)
    file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe"
                               "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll")
    foreach(program IN LISTS programs)
        execute_process(COMMAND ${CPACK_VELMORA_SIGN_COMMAND} "${program}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
