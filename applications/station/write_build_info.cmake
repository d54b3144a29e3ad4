# Writes the source revision the program is built from into OUTPUT, from
# TEMPLATE; run at every build (cmake -P), so that a new commit shows
# without a new configuration. The file is only rewritten when its text
# changes, so an unchanged revision rebuilds nothing.
#
#   cmake -DSOURCE_DIR=… -DTEMPLATE=… -DOUTPUT=… -P write_build_info.cmake
execute_process(COMMAND git rev-parse HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE station_git_revision OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE station_git_result ERROR_QUIET)
if(station_git_result EQUAL 0 AND station_git_revision MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${station_git_revision}" 0 8 STATION_GIT_HASH)
else()
    set(STATION_GIT_HASH "00000000")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
