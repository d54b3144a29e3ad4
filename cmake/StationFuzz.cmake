# Fuzz targets and their replay in the normal suite.
#
# station_add_fuzz_target(NAME <name> SOURCES <files…> [LIBS <targets…>]
#                         [COVER <targets…> | COVER NONE] [TIMEOUT <s>])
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
# (by default the station's libraries named in LIBS; COVER NONE for the
# target's own sources alone, a parser built into it from its library's
# folder), the parser and what reads its results. libFuzzer walks every
# recorded edge after each input, so edges in code the input never steers
# (the logging, the plug-in machinery, the libraries below the parser) only
# cost executions.
#
# Coverage is the target's own: each fuzzer links copies of its COVER
# libraries built with coverage (<library>__cover, one that every fuzzer
# covering the library links, made by station_fuzz_cover_copies() once every
# folder is read), while the libraries themselves, which every other fuzzer
# links, are built without. A shared library's copy keeps the library's
# file name and lives in a folder of its own, fuzzers/cover/<library>/,
# first in the search path of the fuzzers that cover it, so that it is the
# one loaded, for the fuzzer and for every library that needs it; an object
# or static library's copy is linked as objects.

option(STATION_FUZZ "Build the libFuzzer executables (clang only; see scripts/fuzz)" OFF)

if(STATION_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STATION_FUZZ=ON needs clang; scripts/fuzz configures it")
endif()

if(STATION_FUZZ AND NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
    # The copies are made once every target has all its sources.
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL station_fuzz_cover_copies)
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
        target_compile_options(${fuzzer} PRIVATE -fsanitize=fuzzer-no-link)
        target_compile_definitions(${fuzzer} PRIVATE STATION_FUZZ_LIBFUZZER)
        target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
        # COVER NONE: the target's own sources alone (a parser built into it
        # from its library's folder) record coverage.
        if(ARG_COVER STREQUAL "NONE")
            set(ARG_COVER)
        elseif(NOT ARG_COVER)
            foreach(lib IN LISTS ARG_LIBS)
                if(NOT lib MATCHES "::")
                    list(APPEND ARG_COVER ${lib})
                endif()
            endforeach()
        endif()
        # The covered libraries are linked as their copies (see above), in
        # front of the others, so that no symbol of theirs comes from the
        # library itself.
        set(libs)
        foreach(lib IN LISTS ARG_LIBS)
            if(NOT lib IN_LIST ARG_COVER)
                list(APPEND libs ${lib})
            endif()
        endforeach()
        set(copies)
        set(search_path)
        foreach(lib IN LISTS ARG_COVER)
            list(APPEND copies "${lib}__cover")
            list(APPEND search_path "${CMAKE_BINARY_DIR}/fuzzers/cover/${lib}")
        endforeach()
        list(APPEND search_path "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
        list(JOIN search_path ":" search_path)
        target_link_libraries(${fuzzer} PRIVATE ${copies} stationfuzzsupport ${libs})
        set_target_properties(${fuzzer} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers"
            STATION_FUZZ_COVER "${ARG_COVER}")
        # The shared copies' folders are searched first; every library a copy
        # stands for is needed by name, even where the fuzzer's own code
        # calls none of it.
        set_target_properties(${fuzzer} PROPERTIES SKIP_BUILD_RPATH ON)
        target_link_options(${fuzzer} PRIVATE "LINKER:--no-as-needed" "LINKER:-rpath,${search_path}")
        set_property(GLOBAL APPEND PROPERTY STATION_FUZZ_TARGETS ${fuzzer})
        add_dependencies(fuzz_targets ${fuzzer})
    endif()
endfunction()

# The properties a copy takes from its library, as they stand once every
# folder is read: how its sources compile, what it gives its users.
set(STATION_FUZZ_COPIED_PROPERTIES
    INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
    LINK_LIBRARIES LINK_OPTIONS
    INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS
    INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS
    AUTOMOC AUTORCC AUTOUIC AUTOMOC_MOC_OPTIONS AUTOMOC_MACRO_NAMES AUTOGEN_TARGET_DEPENDS
    POSITION_INDEPENDENT_CODE CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN
    CXX_STANDARD CXX_STANDARD_REQUIRED CXX_EXTENSIONS)

# And of each of its sources.
set(STATION_FUZZ_COPIED_SOURCE_PROPERTIES
    COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES HEADER_FILE_ONLY
    SKIP_AUTOMOC SKIP_AUTORCC SKIP_AUTOUIC SKIP_AUTOGEN)

# station_fuzz_cover_copy(<library>): the copy of <library> with coverage
# that the fuzzers covering it link, named <library>__cover.
function(station_fuzz_cover_copy lib)
    set(copy "${lib}__cover")
    if(TARGET ${copy})
        return()
    endif()
    if(NOT TARGET ${lib})
        message(FATAL_ERROR "a fuzz target covers ${lib}, which is no target")
    endif()
    get_target_property(type ${lib} TYPE)
    get_target_property(source_dir ${lib} SOURCE_DIR)
    get_target_property(binary_dir ${lib} BINARY_DIR)
    get_target_property(sources ${lib} SOURCES)
    set(absolute)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<" OR IS_ABSOLUTE "${source}")
            list(APPEND absolute "${source}")
        elseif(EXISTS "${source_dir}/${source}")
            list(APPEND absolute "${source_dir}/${source}")
        else()
            list(APPEND absolute "${binary_dir}/${source}")
        endif()
    endforeach()

    # What the library's folder says of single sources (definitions,
    # options, the code generators to skip) holds for the copy's too.
    foreach(source IN LISTS absolute)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        foreach(property IN LISTS STATION_FUZZ_COPIED_SOURCE_PROPERTIES)
            get_source_file_property(value "${source}" DIRECTORY "${source_dir}" ${property})
            if(NOT value STREQUAL "NOTFOUND")
                set_source_files_properties("${source}" PROPERTIES ${property} "${value}")
            endif()
        endforeach()
    endforeach()

    if(type STREQUAL "SHARED_LIBRARY")
        add_library(${copy} SHARED ${absolute})
        get_target_property(output_name ${lib} OUTPUT_NAME)
        if(NOT output_name)
            set(output_name ${lib})
        endif()
        get_target_property(define_symbol ${lib} DEFINE_SYMBOL)
        if(NOT define_symbol)
            set(define_symbol "${lib}_EXPORTS")
        endif()
        foreach(property VERSION SOVERSION)
            get_target_property(value ${lib} ${property})
            if(value)
                set_target_properties(${copy} PROPERTIES ${property} "${value}")
            endif()
        endforeach()
        set_target_properties(${copy} PROPERTIES
            OUTPUT_NAME "${output_name}"
            DEFINE_SYMBOL "${define_symbol}"
            LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers/cover/${lib}")
    elseif(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
        # As objects: every symbol of the library is then the copy's.
        add_library(${copy} OBJECT ${absolute})
    else()
        message(FATAL_ERROR "a fuzz target covers ${lib}, a ${type}: only libraries can be covered")
    endif()
    foreach(property IN LISTS STATION_FUZZ_COPIED_PROPERTIES)
        get_target_property(value ${lib} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_property(TARGET ${copy} PROPERTY ${property} "${value}")
        endif()
    endforeach()
    target_compile_options(${copy} PRIVATE -fsanitize=fuzzer-no-link)
    # Sources the library's folder generates (resources, charts) are made by
    # the library's own build; a library with none is not built for its copy.
    foreach(source IN LISTS absolute)
        string(FIND "${source}" "${binary_dir}/" at)
        if(at EQUAL 0)
            add_dependencies(${copy} ${lib})
            break()
        endif()
    endforeach()
    set_target_properties(${copy} PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()

# Makes the copies of every fuzzer's COVER libraries (deferred to the end of
# the top folder, once every library has all its sources).
function(station_fuzz_cover_copies)
    get_property(fuzzers GLOBAL PROPERTY STATION_FUZZ_TARGETS)
    # The packages the covered libraries link were found in their own
    # folders, so their imported targets are not seen here: they are found
    # again, as their folders found them.
    set(imported)
    foreach(fuzzer IN LISTS fuzzers)
        get_target_property(cover ${fuzzer} STATION_FUZZ_COVER)
        foreach(lib IN LISTS cover)
            if(TARGET ${lib})
                get_target_property(links ${lib} LINK_LIBRARIES)
                get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
                string(REGEX MATCHALL "[A-Za-z0-9_]+::[A-Za-z0-9_]+" named "${links};${interface}")
                list(APPEND imported ${named})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES imported)
    foreach(target IN LISTS imported)
        if(TARGET ${target})
            continue()
        endif()
        if(target MATCHES "^Qt5::(.+)$")
            find_package(Qt5 5.15 REQUIRED COMPONENTS ${CMAKE_MATCH_1})
        elseif(target MATCHES "^PkgConfig::(.+)$")
            # pkg_check_modules() keeps its arguments in the cache.
            set(prefix ${CMAKE_MATCH_1})
            if(NOT DEFINED CACHE{__pkg_config_arguments_${prefix}})
                message(FATAL_ERROR "a covered library links ${target}, which no pkg_check_modules() call made")
            endif()
            find_package(PkgConfig REQUIRED)
            pkg_check_modules(${prefix} $CACHE{__pkg_config_arguments_${prefix}})
        elseif(target MATCHES "^([A-Za-z0-9_]+)::")
            # A package whose targets are named after it (OpenSSL::Crypto, ZLIB::ZLIB).
            find_package(${CMAKE_MATCH_1} REQUIRED)
        endif()
        if(NOT TARGET ${target})
            message(FATAL_ERROR "a covered library links ${target}, which the fuzz build cannot find again")
        endif()
    endforeach()
    foreach(fuzzer IN LISTS fuzzers)
        get_target_property(cover ${fuzzer} STATION_FUZZ_COVER)
        foreach(lib IN LISTS cover)
            station_fuzz_cover_copy(${lib})
        endforeach()
    endforeach()
endfunction()
