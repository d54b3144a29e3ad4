# Helpers that every library, plug-in and test of the station uses, so that
# targets are laid out and tested the same way everywhere.

# station_add_library(<target> EXPORT_MACRO_PREFIX <PREFIX>)
# A shared library built from <dir>/source, with public headers in
# <dir>/include. Sources are given with target_sources() by the caller.
# Building the library defines <PREFIX>_LIBRARY, which the library's
# "<prefix>_global.h" turns into the export side of <PREFIX>_EXPORT.
function(station_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_MACRO_PREFIX" "" ${ARGN})
    add_library(${target} SHARED)
    target_include_directories(${target} PUBLIC
        "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_compile_definitions(${target} PRIVATE ${ARG_EXPORT_MACRO_PREFIX}_LIBRARY)
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# station_add_plugin(<target>)
# A Qt plug-in module named plgn_<name>.so in the common plug-in folder.
function(station_add_plugin target)
    add_library(${target} MODULE)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${STATION_PLUGIN_OUTPUT_DIRECTORY}")
endfunction()

# station_add_test(NAME <tst_name> SOURCES <files…> [LIBS <targets…>] [LABEL <label>])
# A Qt Test executable registered with CTest. Each run gets its own
# temporary HOME, XDG folders and TMPDIR and the offscreen platform, so no
# test touches the user's files or needs a display.
function(station_add_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_SOURCES)
        message(FATAL_ERROR "station_add_test needs NAME and SOURCES")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt5::Test stationtestsupport ${ARG_LIBS})
    target_compile_definitions(${ARG_NAME} PRIVATE
        STATION_PLUGIN_DIR="${STATION_PLUGIN_OUTPUT_DIRECTORY}"
        STATION_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        STATION_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set_target_properties(${ARG_NAME} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${ARG_NAME}
        COMMAND "${STATION_TEST_RUNNER}" $<TARGET_FILE:${ARG_NAME}>)
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABEL)
        set_tests_properties(${ARG_NAME} PROPERTIES LABELS ${ARG_LABEL})
    endif()
endfunction()

# station_add_tests(NAMES <tst_name…> LIBS <targets…> LABEL <label>)
# One test per name, each built from the file <tst_name>.cpp of the calling folder.
function(station_add_tests)
    cmake_parse_arguments(ARG "" "LABEL" "NAMES;LIBS" ${ARGN})
    foreach(name IN LISTS ARG_NAMES)
        station_add_test(NAME ${name} SOURCES ${name}.cpp LIBS ${ARG_LIBS} LABEL ${ARG_LABEL})
    endforeach()
endfunction()

set(STATION_TEST_RUNNER "${CMAKE_SOURCE_DIR}/tests/support/run-isolated" CACHE INTERNAL "")

# station_add_test_translation(<test target> TS <file.ts> QM <name>)
# Compiles the id-based translation source <file.ts> into <name>.qm in a
# folder of the test's own, whose path the test gets as
# STATION_TEST_TRANSLATIONS_DIR.
function(station_add_test_translation target)
    cmake_parse_arguments(ARG "" "TS;QM" "" ${ARGN})
    find_package(Qt5LinguistTools REQUIRED)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_translations")
    set(qm "${folder}/${ARG_QM}.qm")
    add_custom_command(OUTPUT "${qm}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
        COMMAND Qt5::lrelease -idbased -silent "${ARG_TS}" -qm "${qm}"
        DEPENDS "${ARG_TS}"
        VERBATIM)
    target_sources(${target} PRIVATE "${qm}")
    target_compile_definitions(${target} PRIVATE STATION_TEST_TRANSLATIONS_DIR="${folder}")
endfunction()
