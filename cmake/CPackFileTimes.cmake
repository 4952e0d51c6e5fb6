# Read by cpack: unless SOURCE_DATE_EPOCH says otherwise, the files in a
# package carry the time of the last commit, so that two builds of one
# commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_QUARVELO_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _esito ERROR_QUIET)
    if(_esito EQUAL 0 AND _epoch)
        set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
    endif()
endif()
