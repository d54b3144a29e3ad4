# Fuzz targets and their replay in the normal suite.
#
# station_add_fuzz_target(NAME <name> SOURCES <files…> [LIBS <targets…>]
#                         [COVER <targets…>] [TIMEOUT <s>])
# builds, from the calling folder, two executables from the same sources:
#   fuzzreplay_<name>  always: the sources with fuzz_replay_main.cpp, run by the
#                      CTest entry tst_fuzz_<name> (label "fuzz") over the
#                      folder's corpus/ (seed inputs, required) and
#                      regressions/ (inputs that once crashed or hung), so
#                      every kept input stays fixed;
#   fuzz_<name>        only with STATION_FUZZ=ON, which needs clang: the
#                      libFuzzer executable that scripts/fuzz runs.
# The target folder is tests/fuzz/<name>/; scripts/fuzz finds the corpus there.
#
# With STATION_FUZZ, the build is sanitized everywhere but only the code a
# target explores records coverage: its own sources and the COVER libraries
# (by default the station's libraries named in LIBS), the parser and what
# reads its results. libFuzzer walks every recorded edge after each input,
# so edges in code the input never steers (the logging, the plug-in
# machinery, the libraries below the parser) only cost executions.
# A library covered for one target is covered in every fuzzer that links it.

option(STATION_FUZZ "Build the libFuzzer executables (clang only; see scripts/fuzz)" OFF)

if(STATION_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STATION_FUZZ=ON needs clang; scripts/fuzz configures it")
endif()

if(STATION_FUZZ AND NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
endif()

function(station_add_fuzz_target)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;COVER" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_SOURCES)
        message(FATAL_ERROR "station_add_fuzz_target needs NAME and SOURCES")
    endif()
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
        message(FATAL_ERROR "fuzz target ${ARG_NAME} has no corpus/ folder of seed inputs")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()

    set(replay fuzzreplay_${ARG_NAME})
    add_executable(${replay} ${ARG_SOURCES} "${STATION_FUZZ_SUPPORT_DIR}/fuzz_replay_main.cpp")
    target_link_libraries(${replay} PRIVATE stationfuzzsupport ${ARG_LIBS})
    set_target_properties(${replay} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")

    set(inputs "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/regressions")
        list(APPEND inputs "${CMAKE_CURRENT_SOURCE_DIR}/regressions")
    endif()
    add_test(NAME tst_fuzz_${ARG_NAME}
        COMMAND "${STATION_TEST_RUNNER}" $<TARGET_FILE:${replay}> ${inputs})
    set_tests_properties(tst_fuzz_${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS fuzz)

    if(STATION_FUZZ)
        set(fuzzer fuzz_${ARG_NAME})
        add_executable(${fuzzer} ${ARG_SOURCES})
        target_link_libraries(${fuzzer} PRIVATE stationfuzzsupport ${ARG_LIBS})
        target_compile_options(${fuzzer} PRIVATE -fsanitize=fuzzer-no-link)
        target_compile_definitions(${fuzzer} PRIVATE STATION_FUZZ_LIBFUZZER)
        target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
        if(NOT ARG_COVER)
            foreach(lib IN LISTS ARG_LIBS)
                if(NOT lib MATCHES "::")
                    list(APPEND ARG_COVER ${lib})
                endif()
            endforeach()
        endif()
        foreach(lib IN LISTS ARG_COVER)
            target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
        endforeach()
        set_target_properties(${fuzzer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
        add_dependencies(fuzz_targets ${fuzzer})
    endif()
endfunction()
