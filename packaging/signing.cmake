# Read by CPack (through cpack_project.cmake) before each generator: whether and how the
# packages are signed. Each setting is the cache variable VELMORA_SIGN_<NAME> or, when that is
# empty, the environment variable of that name. With a certificate:
#   CPACK_VELMORA_SIGN_COMMAND   signs a file named after it (packaging/sign_file.cmake), for
#                                the staged programs (packaging/sign_staged.cmake);
#   CPACK_VELMORA_NSIS_SIGNING   the installer's lines that sign the uninstaller it writes and
#                                the installer itself.
# Without one both are empty and nothing is signed.
foreach(setting PKCS12 PASSWORD_FILE TIMESTAMP_URL TSA_CERTS TSA_KEY)
    set(sign_${setting} "${CPACK_VELMORA_SIGN_${setting}}")
    if(sign_${setting} STREQUAL "")
        set(sign_${setting} "$ENV{VELMORA_SIGN_${setting}}")
    endif()
endforeach()

set(CPACK_VELMORA_SIGN_COMMAND "")
set(CPACK_VELMORA_NSIS_SIGNING "")
if(NOT sign_PKCS12 STREQUAL "")
    if(sign_PASSWORD_FILE STREQUAL "")
        message(FATAL_ERROR "VELMORA_SIGN_PKCS12 is given without VELMORA_SIGN_PASSWORD_FILE")
    endif()
    if(NOT sign_TSA_CERTS STREQUAL "" AND sign_TSA_KEY STREQUAL "")
        message(FATAL_ERROR "VELMORA_SIGN_TSA_CERTS is given without VELMORA_SIGN_TSA_KEY")
    endif()
    find_program(VELMORA_OSSLSIGNCODE osslsigncode)
    if(NOT VELMORA_OSSLSIGNCODE)
        message(FATAL_ERROR "Signing needs osslsigncode (Debian's osslsigncode package)")
    endif()
    set(CPACK_VELMORA_SIGN_COMMAND
        "${CPACK_VELMORA_CMAKE}" "-DOSSLSIGNCODE=${VELMORA_OSSLSIGNCODE}"
        "-DPKCS12=${sign_PKCS12}" "-DPASSWORD_FILE=${sign_PASSWORD_FILE}"
        "-DTIME=$ENV{SOURCE_DATE_EPOCH}" "-DTIMESTAMP_URL=${sign_TIMESTAMP_URL}"
        "-DTSA_CERTS=${sign_TSA_CERTS}" "-DTSA_KEY=${sign_TSA_KEY}"
        -P "${CPACK_VELMORA_SOURCE_DIR}/packaging/sign_file.cmake")
    # makensis runs the command on the file it has just written, in place of %1, and stops
    # when it does not end with 0.
    list(TRANSFORM CPACK_VELMORA_SIGN_COMMAND PREPEND "\"" OUTPUT_VARIABLE quoted)
    list(TRANSFORM quoted APPEND "\"")
    list(JOIN quoted " " nsis_command)
    set(CPACK_VELMORA_NSIS_SIGNING
        "!uninstfinalize '${nsis_command} \"%1\"' = 0\n!finalize '${nsis_command} \"%1\"' = 0")
endif()
