# station_write_if_changed(<file> <content>)
# Writes a generated file only when its content changes, so that nothing
# rebuilds for nothing.
function(station_write_if_changed file content)
    set(old "")
    if(EXISTS "${file}")
        file(READ "${file}" old)
    endif()
    if(NOT old STREQUAL content)
        file(WRITE "${file}" "${content}")
    endif()
endfunction()

# station_add_folder_resources(<target> FOLDER <dir> [PREFIX <prefix>])
# Compiles every file under <dir> into <target>'s resources, at its path
# below <dir> and under <prefix> ("/" by default), so that a new QML file,
# image or font needs no list of its own to be kept. Files under a
# "logos" folder are also reached without their extension
# ("qrc:/logos/<name>"), the form the screens name them in.
#
# The resources of one folder and prefix are compiled once, into an object
# library that every executable and module naming them links (a folder as
# big as the screens' is several megabytes of generated source); a static
# or object library, whose consumers would not take the objects of a
# library it links, compiles a copy of its own. Names derive from the
# folder's path below the project, never from where the tree was checked
# out, so that the generated sources are the same in every clone.
function(station_add_folder_resources target)
    cmake_parse_arguments(ARG "" "FOLDER;PREFIX" "" ${ARGN})
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX "/")
    endif()
    get_filename_component(folder "${ARG_FOLDER}" ABSOLUTE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*")
    list(FILTER files EXCLUDE REGEX "(^|/)(README\\.md|[^/]*\\.qrc|\\.[^/]*)$")
    list(SORT files)
    set(content "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"${ARG_PREFIX}\">\n")
    foreach(file IN LISTS files)
        string(APPEND content "        <file alias=\"${file}\">${folder}/${file}</file>\n")
        if(file MATCHES "(^|/)logos/[^/]+\\.[^./]+$")
            string(REGEX REPLACE "\\.[^./]+$" "" bare "${file}")
            string(APPEND content "        <file alias=\"${bare}\">${folder}/${file}</file>\n")
        endif()
    endforeach()
    string(APPEND content "    </qresource>\n</RCC>\n")

    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${folder}")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        string(MAKE_C_IDENTIFIER "${relative}_${ARG_PREFIX}" name)
        set(library "stationresources_${name}")
        set(qrc "${CMAKE_BINARY_DIR}/folder_resources/${name}.qrc")
    else()
        string(MAKE_C_IDENTIFIER "${target}_${relative}_${ARG_PREFIX}" name)
        set(library "")
        set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc")
    endif()
    station_write_if_changed("${qrc}" "${content}")
    if(NOT library)
        target_sources(${target} PRIVATE "${qrc}")
        return()
    endif()
    if(NOT TARGET ${library})
        add_library(${library} OBJECT "${qrc}")
        # STATION_RESOURCE_FOLDER: where its files come from, for the
        # resources' format (station_resources_without_times()).
        set_target_properties(${library} PROPERTIES AUTORCC ON AUTOMOC OFF AUTOUIC OFF
            STATION_RESOURCE_FOLDER "${relative}")
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
endfunction()

# The folders of applications/station that hold the station's screens, each
# laid out as the one resource tree the screens share: a file at
# <folder>/panels/X.qml is "qrc:/panels/X.qml" whichever folder holds it, so
# that the screens' relative imports and the plug-in panels' "../panels" and
# "../widgets" keep resolving while each feature keeps its QML beside its code.
set(STATION_SCREEN_FOLDERS common/qml controls/qml production/qml results/qml profiles/qml maintenance/qml configuration/qml sequence_editor/qml workplace/qml shell/qml)

# The widget library (controls/qml: widgets, items, QMLTreeView) is also the
# QML module "Station.Controls" 1.0, which the screens import by name. Its
# qmldir is written from the library's files, so that a new widget needs no
# entry of its own, and compiled under "qrc:/qt-project.org/imports", a
# folder every QML engine searches for modules: no engine needs an import
# path of its own. The qmldir names each file where it lies in the shared
# resource tree ("../../../../widgets/UiButton.qml" is "qrc:/widgets/UiButton.qml"),
# so that a screen importing the module and a plug-in panel importing
# "../widgets" reach the same types and the same Style singleton.
set(STATION_CONTROLS_MODULE_FOLDERS widgets items QMLTreeView)

function(station_write_controls_module output)
    set(root "${PROJECT_SOURCE_DIR}/applications/station/controls/qml")
    set(content "module Station.Controls\n")
    foreach(subfolder IN LISTS STATION_CONTROLS_MODULE_FOLDERS)
        file(GLOB files CONFIGURE_DEPENDS RELATIVE "${root}/${subfolder}" "${root}/${subfolder}/*.qml")
        list(SORT files)
        foreach(file IN LISTS files)
            get_filename_component(type "${file}" NAME_WE)
            file(STRINGS "${root}/${subfolder}/${file}" singleton REGEX "^pragma Singleton")
            if(singleton)
                string(APPEND content "singleton ")
            endif()
            string(APPEND content "${type} 1.0 ../../../../${subfolder}/${file}\n")
        endforeach()
    endforeach()
    station_write_if_changed("${output}" "${content}")
endfunction()

# station_add_screen_resources(<target>)
# Compiles the station's screens (every folder of STATION_SCREEN_FOLDERS)
# and the module Station.Controls into <target>'s resources, as the program
# has them.
function(station_add_screen_resources target)
    foreach(folder IN LISTS STATION_SCREEN_FOLDERS)
        station_add_folder_resources(${target} FOLDER "${PROJECT_SOURCE_DIR}/applications/station/${folder}")
    endforeach()
    set(modules "${CMAKE_BINARY_DIR}/qml_modules")
    station_write_controls_module("${modules}/Station/Controls/qmldir")
    station_add_folder_resources(${target} FOLDER "${modules}" PREFIX "/qt-project.org/imports")
endfunction()

# station_add_font_resources(<target>)
# Puts the station's fonts (stationfonts, built in
# applications/station/fonts) into <target>'s resources under ":/fonts/".
function(station_add_font_resources target)
    target_link_libraries(${target} PRIVATE stationfonts)
endfunction()
