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

include(StationPrecompiledHeaders)
