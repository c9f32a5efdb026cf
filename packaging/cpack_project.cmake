# Read by CPack before each generator runs.

# The installer's name says what it is.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

# One fixed time for the package: SOURCE_DATE_EPOCH when set, else the commit's time. The
# tools that CPack runs see it too: strip writes it as the programs' time stamp instead of now.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    execute_process(COMMAND git -C "${CPACK_VELMORA_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR epoch STREQUAL "")
        set(epoch 0)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# Whether and how the packages are signed, at this source date.
include(${CPACK_VELMORA_SOURCE_DIR}/packaging/signing.cmake)
