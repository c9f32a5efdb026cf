# Run by CPack after it has staged the files and before it packs them: every staged file and
# folder gets the time of SOURCE_DATE_EPOCH (set in cpack_project.cmake), so that the archive
# of a commit is the same bytes wherever and whenever it is built.
file(GLOB_RECURSE staged LIST_DIRECTORIES TRUE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(path IN LISTS staged)
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
