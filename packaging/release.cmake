# The release: version information in the shipped programs, install rules, and CPack's ZIP and
# NSIS packages (cmake --build --preset windows --target package).

set(VELMORA_VENDOR "Quessel")

# Version information of one shipped program, from packaging/version.rc.in.
function(velmora_version_info target name description)
    set(VELMORA_VERSION_TYPE VFT_APP)
    set(VELMORA_VERSION_DESCRIPTION "${description}")
    set(VELMORA_VERSION_NAME ${name})
    set(VELMORA_VERSION_FILE ${name}.exe)
    set(rc ${CMAKE_BINARY_DIR}/version/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()

velmora_version_info(velmora velmora "Velmora game catalogue viewer")
velmora_version_info(sheetserver_exe sheetserver "Velmora stand-in spreadsheet automation server")

# The stand-in ships as the local server; sheetserver.dll is for in-process tests only.
install(TARGETS velmora sheetserver_exe RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME Velmora)
set(CPACK_PACKAGE_VENDOR "${VELMORA_VENDOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each width of the build has its own packages and its own installer, which installs it where
# programs of that width go and registers the stand-in in that width's view of the registry.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME Velmora-${PROJECT_VERSION}-win64)
    set(CPACK_VELMORA_NSIS_TARGET amd64-unicode)
    set(CPACK_VELMORA_PROGRAM_FILES "$PROGRAMFILES64")
    set(CPACK_VELMORA_REGISTRY_VIEW 64)
    set(CPACK_VELMORA_OTHER_VIEW 32)
else()
    set(CPACK_PACKAGE_FILE_NAME Velmora-${PROJECT_VERSION}-win32)
    set(CPACK_VELMORA_NSIS_TARGET x86-unicode)
    set(CPACK_VELMORA_PROGRAM_FILES "$PROGRAMFILES32")
    set(CPACK_VELMORA_REGISTRY_VIEW 32)
    set(CPACK_VELMORA_OTHER_VIEW 64)
endif()
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Velmora)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
# The staged programs are signed (when a certificate is given), then all get one time.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/sign_staged.cmake
                            ${PROJECT_SOURCE_DIR}/packaging/fixed_times.cmake)
set(CPACK_VELMORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELMORA_CMAKE ${CMAKE_COMMAND})

# Authenticode signing of every program that ships, the uninstaller and the installer, with
# the publisher's code-signing certificate: a PKCS#12 file and the file that holds its password.
# Each setting comes from its cache variable, or, when that is empty, from the environment
# variable of the same name when the packages are made; neither secret is copied anywhere.
# Without a certificate the packages are unsigned. docs/release.md says how to sign a release.
set(VELMORA_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate and key (PKCS#12)")
set(VELMORA_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 file's password")
set(VELMORA_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server (optional)")
set(VELMORA_SIGN_TSA_CERTS "" CACHE FILEPATH
    "Instead of a server: a local timestamping authority's certificate chain (PEM)")
set(VELMORA_SIGN_TSA_KEY "" CACHE FILEPATH "... and its key (PEM)")
foreach(setting PKCS12 PASSWORD_FILE TIMESTAMP_URL TSA_CERTS TSA_KEY)
    set(CPACK_VELMORA_SIGN_${setting} "${VELMORA_SIGN_${setting}}")
endforeach()
# Our own installer template (packaging/NSIS.template.in) is found here.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
include(CPack)
