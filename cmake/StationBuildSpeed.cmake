# How the tree is built quickly: the choices here change how long a build
# takes, never what is built.
#
# STATION_FAST_LINKER: link with LLVM's lld, or else GNU gold (part of
# binutils beside the default linker), when the tool chain accepts it. Most
# of a test executable is debug information, which both write two to three
# times as fast as the default linker; on 900 executables and plug-ins that
# is minutes of a fresh build. A new build folder has it on; a folder
# configured before it existed keeps its linker, since a new linker
# changes every link command and would relink the whole tree once.
#
# A program or plug-in is not linked again when only a shared library it
# links has changed: it loads the library when it runs, and a change that
# matters to it (a header) rebuilds its own objects, which links it again.
# An edit in one library's source then relinks that library alone instead
# of every test above it.

if(NOT DEFINED CACHE{STATION_FAST_LINKER} AND EXISTS "${CMAKE_BINARY_DIR}/CMakeFiles/TargetDirectories.txt")
    set(station_fast_linker_default OFF)
else()
    set(station_fast_linker_default ON)
endif()
option(STATION_FAST_LINKER "Link with lld or GNU gold when the tool chain has one" ${station_fast_linker_default})

if(STATION_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" STATION_LINKER_LLD)
    if(STATION_LINKER_LLD)
        add_link_options(-fuse-ld=lld)
    else()
        check_linker_flag(CXX "-fuse-ld=gold" STATION_LINKER_GOLD)
        if(STATION_LINKER_GOLD)
            add_link_options(-fuse-ld=gold)
        endif()
    endif()
endif()

set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# station_all_targets(<result> <directory>)
# Every target made in <directory> and the folders below it.
function(station_all_targets result directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        station_all_targets(more "${subdirectory}")
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

include(StationPrecompiledHeaders)

# Resources compiled without their files' times. rcc writes the time of
# each file into the source it generates, so a clone checked out at
# another moment, or a font the build made a moment ago, compiles every
# resource again whatever the compiler cache holds. One reader needs the
# times: Qt's QML disk cache keeps the compiled form of a QML or JavaScript
# file of the resources only when it has a time to check it against (a
# resource without times is compiled as it loads). So a resource file
# (.qrc) is compiled in rcc's first format, which has no times, when no
# program the station ships loads QML or JavaScript from it: a test's own
# resources (each test run throws its cache away) and resources that hold
# neither (fonts, sounds, pictures, data). The screens' shared resource
# libraries, which the program and the tests link, keep their times.
function(station_resources_without_times)
    station_all_targets(targets "${CMAKE_SOURCE_DIR}")
    foreach(target IN LISTS targets)
        get_target_property(autorcc ${target} AUTORCC)
        get_target_property(sources ${target} SOURCES)
        if(NOT autorcc OR NOT sources)
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        # A shared resource library belongs to the folder its files come
        # from, not to the folder of the first target that named it.
        get_target_property(folder ${target} STATION_RESOURCE_FOLDER)
        if(NOT folder)
            file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${source_dir}")
        endif()
        set(test_only FALSE)
        if(folder MATCHES "(^|/)tests(/|$)")
            set(test_only TRUE)
        endif()
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.qrc$" OR source MATCHES "\\$<")
                continue()
            endif()
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
            if(NOT test_only)
                # A resource file written later by the build is taken to hold QML.
                if(NOT EXISTS "${path}")
                    continue()
                endif()
                file(STRINGS "${path}" scripts REGEX "\\.(qml|js|mjs)[ \t]*</file>")
                if(scripts)
                    continue()
                endif()
            endif()
            set_property(SOURCE "${path}" TARGET_DIRECTORY ${target}
                APPEND PROPERTY AUTORCC_OPTIONS --format-version 1)
        endforeach()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL station_resources_without_times)
