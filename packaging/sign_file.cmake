# Signs one Windows program or installer in place with Authenticode, SHA-256:
#   cmake -DOSSLSIGNCODE=... -DPKCS12=... -DPASSWORD_FILE=... -DTIME=<unix time>
#         [-DTIMESTAMP_URL=...] [-DTSA_CERTS=... -DTSA_KEY=...] -P sign_file.cmake FILE
# TIME is the signing time written into the signature: the build's source date, so that a
# rebuild signs alike. The countersignature comes from an RFC 3161 timestamp server at
# TIMESTAMP_URL, or from a local authority's certificate chain and key (TSA_CERTS, TSA_KEY) at
# TIME; without either there is none. The package target runs it through
# packaging/signing.cmake.
math(EXPR last "${CMAKE_ARGC} - 1")
set(file "${CMAKE_ARGV${last}}")
if(NOT EXISTS "${file}")
    message(FATAL_ERROR "sign_file: no file '${file}'")
endif()
set(timestamp)
if(TIMESTAMP_URL)
    set(timestamp -ts "${TIMESTAMP_URL}")
elseif(TSA_CERTS)
    set(timestamp -TSA-certs "${TSA_CERTS}" -TSA-key "${TSA_KEY}" -TSA-time "${TIME}")
endif()
execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "${PKCS12}" -readpass "${PASSWORD_FILE}" -h sha256
            -n Velmora -time "${TIME}" ${timestamp} -in "${file}" -out "${file}.signed"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    file(REMOVE "${file}.signed")
    message(FATAL_ERROR "sign_file: osslsigncode could not sign ${file}:\n${output}")
endif()
file(RENAME "${file}.signed" "${file}")
