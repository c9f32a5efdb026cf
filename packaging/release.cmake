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
set(CPACK_PACKAGE_FILE_NAME Velmora-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Velmora)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fixed_times.cmake)
set(CPACK_VELMORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Our own installer template (packaging/NSIS.template.in) is found here.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
include(CPack)
