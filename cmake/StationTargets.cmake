# Helpers that every library, plug-in and test of the station uses, so that
# targets are laid out and tested the same way everywhere.

include(GenerateExportHeader)

# station_add_library(<target> [STATIC] [EXPORT_MACRO_PREFIX <PREFIX>])
# A library built from <dir>/source, with public headers in
# <dir>/include/<folder>, <folder> being the library's folder name, so that
# every include names the library: #include <folder/header.h>.
# Sources are given with target_sources() by the caller.
# - A shared library (the default) is installed in the station's library
#   folder, and names the symbols it exports with <PREFIX>_EXPORT.
# - STATIC: a library whose code each plug-in or program linking it carries
#   a copy of; nothing of it is installed. Its code is position-independent,
#   since plug-in modules link it.
# With EXPORT_MACRO_PREFIX, the library's headers include
# <folder/<prefix>_global.h> (the prefix in lower case), which CMake writes
# into the library's build folder: <PREFIX>_EXPORT exports a symbol from the
# shared library while it is built (<PREFIX>_LIBRARY defined) and imports it
# elsewhere; in a static library, where <PREFIX>_STATIC_DEFINE is defined for
# it and every user, it is empty.
function(station_add_library target)
    cmake_parse_arguments(ARG "STATIC" "EXPORT_MACRO_PREFIX" "" ${ARGN})
    if(ARG_STATIC)
        add_library(${target} STATIC)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    else()
        if(NOT ARG_EXPORT_MACRO_PREFIX)
            message(FATAL_ERROR "station_add_library(${target}): a shared library needs EXPORT_MACRO_PREFIX")
        endif()
        add_library(${target} SHARED)
        set_target_properties(${target} PROPERTIES
            DEFINE_SYMBOL ${ARG_EXPORT_MACRO_PREFIX}_LIBRARY
            VERSION ${PROJECT_VERSION}
            SOVERSION ${PROJECT_VERSION_MAJOR}
            INSTALL_RPATH "$ORIGIN")
        # Installed beside the others in the station's own library folder; no
        # development link, nothing builds against an installed station.
        install(TARGETS ${target} LIBRARY DESTINATION "${STATION_INSTALL_LIBDIR}" NAMELINK_SKIP)
    endif()
    target_include_directories(${target} PUBLIC
        "${CMAKE_CURRENT_SOURCE_DIR}/include")

    if(ARG_EXPORT_MACRO_PREFIX)
        get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
        string(TOLOWER "${ARG_EXPORT_MACRO_PREFIX}" header)
        set(export_root "${CMAKE_CURRENT_BINARY_DIR}/export")
        # The headers took Qt's global definitions from their export header,
        # as Qt's own headers do from theirs: it keeps giving them.
        set(qt_global "#include <QtGlobal>\n")
        generate_export_header(${target}
            BASE_NAME ${ARG_EXPORT_MACRO_PREFIX}
            EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO_PREFIX}_EXPORT
            EXPORT_FILE_NAME "${export_root}/${folder}/${header}_global.h"
            CUSTOM_CONTENT_FROM_VARIABLE qt_global)
        target_include_directories(${target} PUBLIC "${export_root}")
        if(ARG_STATIC)
            target_compile_definitions(${target} PUBLIC ${ARG_EXPORT_MACRO_PREFIX}_STATIC_DEFINE)
        endif()
    endif()
endfunction()

# station_add_subfolders()
# Adds every sub-folder of the calling folder that holds a CMakeLists.txt,
# in the order of their names. A folder may name a target of a folder read
# after it, since targets are looked up once every folder is read; what is
# used while folders are read (functions, variables) is defined in cmake/
# or in a top folder read earlier.
function(station_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
        "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(folder "${list_file}" DIRECTORY)
        add_subdirectory("${folder}")
    endforeach()
endfunction()

# station_install_program(<target>)
# Installs a program of the station into the programs' folder, finding the
# station's libraries from there (the run-time search path relative to it).
function(station_install_program target)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${STATION_INSTALL_LIBS_FROM_PROGRAM}")
    install(TARGETS ${target} RUNTIME DESTINATION "${STATION_INSTALL_BINDIR}")
endfunction()

# station_add_plugin(plgn_<name> SOURCES <files…> [LIBS <targets…>]
#                    [DEFINITIONS <definitions…>] [INCLUDE_DIRECTORIES <dirs…>]
#                    [NAMESPACE <namespace>] [OUTPUT_DIRECTORY <dir>] [FILE_NAME <file>])
# A plug-in in two targets made from one list of sources:
# - <name>_core, an object library holding every source of the plug-in, its
#   plug-in class included, with <dir>/source (when present) and the
#   INCLUDE_DIRECTORIES as public include folders and the LIBS as public
#   links. Tests link it to drive the very code the plug-in runs; a test
#   links at most one plug-in's core, since each holds a plug-in entry point.
# - plgn_<name>, the Qt plug-in module made of those objects, built as
#   plgn_<name>.so in the common plug-in folder, or as FILE_NAME in
#   OUTPUT_DIRECTORY for the plug-ins only tests load.
# Each plug-in's classes sit in a namespace of its own. Sources built into
# several plug-ins (test plug-ins made from one source) open the namespace
# STATION_PLUGIN_NAMESPACE, which NAMESPACE names for each plug-in.
# Tests find the built file through StationTest::pluginFile("plgn_<name>")
# and name the plug-ins they load in station_add_test(… PLUGINS …).
function(station_add_plugin target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;FILE_NAME;NAMESPACE"
        "SOURCES;LIBS;DEFINITIONS;INCLUDE_DIRECTORIES" ${ARGN})
    if(NOT target MATCHES "^plgn_(.+)$")
        message(FATAL_ERROR "station_add_plugin: a plug-in target is named plgn_<name>, not ${target}")
    endif()
    set(core "${CMAKE_MATCH_1}_core")
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "station_add_plugin(${target}) needs SOURCES")
    endif()
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY "${STATION_PLUGIN_OUTPUT_DIRECTORY}")
    endif()

    add_library(${core} OBJECT ${ARG_SOURCES})
    set(includes ${ARG_INCLUDE_DIRECTORIES})
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/source")
        list(PREPEND includes "${CMAKE_CURRENT_SOURCE_DIR}/source")
    endif()
    target_include_directories(${core} PUBLIC ${includes})
    target_compile_definitions(${core} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_NAMESPACE)
        target_compile_definitions(${core} PRIVATE STATION_PLUGIN_NAMESPACE=${ARG_NAMESPACE})
    endif()
    target_link_libraries(${core} PUBLIC ${ARG_LIBS})

    # The module only links the core's objects: nothing of its own to moc.
    add_library(${target} MODULE)
    target_link_libraries(${target} PRIVATE ${core})
    set_target_properties(${target} PROPERTIES
        AUTOMOC OFF
        AUTORCC OFF
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
    if(ARG_FILE_NAME)
        get_filename_component(base "${ARG_FILE_NAME}" NAME_WLE)
        get_filename_component(suffix "${ARG_FILE_NAME}" LAST_EXT)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME "${base}" SUFFIX "${suffix}")
    endif()
    set_property(GLOBAL APPEND PROPERTY STATION_PLUGIN_TARGETS ${target})
    # The station's plug-ins are installed; those only tests load are not.
    if(ARG_OUTPUT_DIRECTORY STREQUAL STATION_PLUGIN_OUTPUT_DIRECTORY)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${STATION_INSTALL_LIBS_FROM_PLUGINS}")
        install(TARGETS ${target} LIBRARY DESTINATION "${STATION_INSTALL_PLUGINDIR}")
        set_property(GLOBAL APPEND PROPERTY STATION_SHIPPED_PLUGIN_TARGETS ${target})
    endif()
endfunction()

# station_uses_plugins(<target> <plgn_name…>)
# <target> (a test or a test's support library) loads these plug-ins at run
# time: they are built before it. Their files are at
# StationTest::pluginFile("plgn_<name>").
function(station_uses_plugins target)
    foreach(plugin IN LISTS ARGN)
        if(NOT plugin MATCHES "^plgn_")
            message(FATAL_ERROR "station_uses_plugins(${target}): ${plugin} is no plug-in target")
        endif()
    endforeach()
    if(ARGN)
        add_dependencies(${target} ${ARGN})
    endif()
endfunction()

# Once every folder is read, the test support library learns where each
# plug-in's file lands: StationTest::pluginFile() reads this table.
set(STATION_PLUGIN_FILE_TABLE "${CMAKE_BINARY_DIR}/tests/support/station_plugin_files.cpp"
    CACHE INTERNAL "")
function(station_write_plugin_file_table)
    get_property(plugins GLOBAL PROPERTY STATION_PLUGIN_TARGETS)
    set(entries "")
    foreach(plugin IN LISTS plugins)
        string(APPEND entries
            "    { \"${plugin}\", \"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${plugin}>,${CMAKE_BINARY_DIR}>\" },\n")
    endforeach()
    file(GENERATE OUTPUT "${STATION_PLUGIN_FILE_TABLE}" CONTENT
"// Made by CMake: the file each plug-in target of the build is built as,
// below the build folder.
#include <test_support/plugin_files.h>

namespace StationTest::Detail {

const BuiltPluginFile c_builtPluginFiles[] = {
${entries}    { nullptr, nullptr }
};

} // namespace StationTest::Detail
")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL station_write_plugin_file_table)

# Test programs find the checkout and their build folder when they run
# (StationTest::sourceTree(), tree_paths.h), through this note in the build
# folder: what they are compiled with names paths relative to the two, so
# that the compiler cache serves their objects to every clone of the tree.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/station_source_tree.txt" CONTENT "${CMAKE_SOURCE_DIR}\n")

# station_test_paths(<target> {SOURCE|BUILD} <macro> <path> […])
# Defines each <macro> in <target> as <path> (a generator expression such as
# $<TARGET_FILE:stationapp> too) relative to the checkout (SOURCE) or to the
# build folder (BUILD). The test reads it back as an absolute path through
# StationTest::sourcePath() or StationTest::buildPath() (tree_paths.h).
function(station_test_paths target)
    set(words ${ARGN})
    while(words)
        list(LENGTH words count)
        if(count LESS 3)
            message(FATAL_ERROR "station_test_paths(${target}): ${words} is no <SOURCE|BUILD> <macro> <path>")
        endif()
        list(POP_FRONT words root macro path)
        if(root STREQUAL "SOURCE")
            set(root "${CMAKE_SOURCE_DIR}")
        elseif(root STREQUAL "BUILD")
            set(root "${CMAKE_BINARY_DIR}")
        else()
            message(FATAL_ERROR "station_test_paths(${target}): ${root} is neither SOURCE nor BUILD")
        endif()
        target_compile_definitions(${target} PRIVATE "${macro}=\"$<PATH:RELATIVE_PATH,${path},${root}>\"")
    endwhile()
endfunction()

# station_test_folders(<target>)
# The calling folder as STATION_TEST_SOURCE_FOLDER and its build folder as
# STATION_TEST_BUILD_FOLDER (see station_test_paths()).
function(station_test_folders target)
    station_test_paths(${target}
        SOURCE STATION_TEST_SOURCE_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
        BUILD STATION_TEST_BUILD_FOLDER "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# station_add_test(NAME <tst_name> SOURCES <files…> [LIBS <targets…>]
#                  [PLUGINS <plgn_name…>] [LABEL <label>] [TIMEOUT <s>]
#                  [FUNCTIONS <function…>])
# A Qt Test executable registered with CTest, which finds its own folder and
# its build folder as STATION_TEST_SOURCE_FOLDER and STATION_TEST_BUILD_FOLDER
# (station_test_folders()). PLUGINS names the plug-ins the test loads: they
# are built before it, and the test finds each file through
# StationTest::pluginFile("plgn_<name>") (plugin_files.h). Each run gets its own
# temporary HOME, XDG folders and TMPDIR and the offscreen platform, so no
# test touches the user's files or needs a display. FUNCTIONS registers one
# CTest entry per test function instead, <tst_name>_<function>, each bounded
# by TIMEOUT: the functions of a long test then run side by side.
function(station_add_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;PLUGINS;FUNCTIONS" ${ARGN})
    if(NOT ARG_NAME OR NOT ARG_SOURCES)
        message(FATAL_ERROR "station_add_test needs NAME and SOURCES")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt5::Test stationtestsupport ${ARG_LIBS})
    station_uses_plugins(${ARG_NAME} ${ARG_PLUGINS})
    station_test_folders(${ARG_NAME})
    set_target_properties(${ARG_NAME} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set(entries ${ARG_NAME})
    set(arguments "")
    if(ARG_FUNCTIONS)
        set(entries "")
        foreach(function IN LISTS ARG_FUNCTIONS)
            list(APPEND entries ${ARG_NAME}_${function})
        endforeach()
        set(arguments ${ARG_FUNCTIONS})
    endif()
    foreach(entry IN LISTS entries)
        set(argument "")
        if(arguments)
            list(POP_FRONT arguments argument)
        endif()
        add_test(NAME ${entry}
            COMMAND "${STATION_TEST_RUNNER}" $<TARGET_FILE:${ARG_NAME}> ${argument})
        set_tests_properties(${entry} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
        if(ARG_LABEL)
            set_tests_properties(${entry} PROPERTIES LABELS ${ARG_LABEL})
        endif()
        station_schedule_test(${entry} "${ARG_LABEL}")
    endforeach()
endfunction()

# STATION_TEST_COSTS: the seconds of the longest tests, which CTest starts
# first (made by scripts/test-costs).
include(StationTestCosts)

# station_schedule_test(<test> <labels>): the COST of <test> (see STATION_TEST_COSTS).
function(station_schedule_test test labels)
    set(cost 0)
    list(FIND STATION_TEST_COSTS ${test} index)
    if(index GREATER_EQUAL 0)
        math(EXPR index "${index} + 1")
        list(GET STATION_TEST_COSTS ${index} cost)
    endif()
    if("slow" IN_LIST labels AND cost LESS 60)
        set(cost 60)
    endif()
    if(cost GREATER 0)
        set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
endfunction()

# station_add_tests(NAMES <tst_name…> LIBS <targets…> [PLUGINS <plgn_name…>] LABEL <label>)
# One test per name, each built from the file <tst_name>.cpp of the calling folder.
function(station_add_tests)
    cmake_parse_arguments(ARG "" "LABEL" "NAMES;LIBS;PLUGINS" ${ARGN})
    foreach(name IN LISTS ARG_NAMES)
        station_add_test(NAME ${name} SOURCES ${name}.cpp LIBS ${ARG_LIBS} PLUGINS ${ARG_PLUGINS}
            LABEL ${ARG_LABEL})
    endforeach()
endfunction()

set(STATION_TEST_RUNNER "${CMAKE_SOURCE_DIR}/tests/support/run-isolated" CACHE INTERNAL "")

# station_add_quick_test(<name> RUNNER <target> LABELS <label…> [TIMEOUT <s>])
# Runs the Qt Quick Test file <name>.qml of the calling folder with the
# QUICK_TEST_MAIN executable <target> as the CTest entry <name>, isolated
# like every other test.
function(station_add_quick_test name)
    cmake_parse_arguments(ARG "" "RUNNER;TIMEOUT" "LABELS" ${ARGN})
    if(NOT ARG_RUNNER)
        message(FATAL_ERROR "station_add_quick_test needs RUNNER")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name}
        COMMAND "${STATION_TEST_RUNNER}" $<TARGET_FILE:${ARG_RUNNER}>
                -input "${CMAKE_CURRENT_SOURCE_DIR}/${name}.qml")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
    station_schedule_test(${name} "${ARG_LABELS}")
endfunction()

# station_test_uses_texts(<test target>)
# The test reads the station's built texts (StationTest::installStationTexts,
# station_texts.h): they are built before it.
function(station_test_uses_texts target)
    add_dependencies(${target} station_translations)
endfunction()

# station_add_test_translation(<test target> TS <file.ts> QM <name>)
# Compiles the id-based translation source <file.ts> into <name>.qm in a
# folder of the test's own, which the test finds as
# StationTest::buildPath(STATION_TEST_TRANSLATIONS_FOLDER).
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
    station_test_paths(${target} BUILD STATION_TEST_TRANSLATIONS_FOLDER "${folder}")
endfunction()
