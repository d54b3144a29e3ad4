# Helpers that build the maintenance pages of the plug-ins and their tests.

# _station_panel_page(<device|tool> <templates folder> <result variable> <arguments…>)
# What device_panel_page() and tool_panel_page() share, their arguments
# passed on: writes the page from <templates folder> (a device's named by
# TEMPLATE, the tools' one) and the folder's resource file under the
# plug-in's UUID into the calling plug-in's build folder, and sets
# <result variable> to the resource file.
function(_station_panel_page kind templates result)
    cmake_parse_arguments(ARG "" "TEMPLATE;MODULE;BACKEND;OBJECT_NAME;UUID;SERIAL_SUFFIX" "KEYS" ${ARGN})
    if(NOT templates)
        message(FATAL_ERROR "${kind}_panel_page: the ${kind} panel library's folder is read after this one")
    endif()
    set(QML_MODULE ${ARG_MODULE})
    set(BACKEND_TYPE ${ARG_BACKEND})
    set(PANEL_OBJECT_NAME ${ARG_OBJECT_NAME})
    set(PLUGIN_UUID ${ARG_UUID})
    set(INITIAL_KEYS "")
    foreach(key IN LISTS ARG_KEYS)
        if(INITIAL_KEYS)
            string(APPEND INITIAL_KEYS ", ")
        endif()
        string(APPEND INITIAL_KEYS "\"${key}\"")
    endforeach()
    set(SERIAL_SUFFIX ".idValue")
    if(ARG_SERIAL_SUFFIX)
        set(SERIAL_SUFFIX ${ARG_SERIAL_SUFFIX})
    endif()
    set(page "tool_panel.qml.in")
    if(kind STREQUAL "device")
        set(page "${ARG_TEMPLATE}_panel.qml.in")
    endif()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/panel")
    configure_file("${templates}/${page}" "${out}/maintenance_panel.qml" @ONLY)
    configure_file("${templates}/maintenance_panel.qrc.in" "${out}/maintenance_panel.qrc" @ONLY)
    set(${result} "${out}/maintenance_panel.qrc" PARENT_SCOPE)
endfunction()

# device_panel_page(TEMPLATE <controller|line_device> MODULE <QML module> BACKEND <type>
#                   OBJECT_NAME <name> UUID <braced plug-in uuid> [KEYS <first keys…>])
# Writes a device's maintenance page from one of the shared templates of
# libraries/device_panel/panel/ (DEVICE_PANEL_TEMPLATES, which that folder
# sets), and its resource file under the plug-in's UUID, into the calling
# plug-in's build folder; the resource file is set in DEVICE_PANEL_QRC.
# KEYS are the rows a line device's page shows before its first line.
function(device_panel_page)
    _station_panel_page(device "${DEVICE_PANEL_TEMPLATES}" qrc ${ARGN})
    set(DEVICE_PANEL_QRC "${qrc}" PARENT_SCOPE)
endfunction()

# tool_panel_page(MODULE <QML module> BACKEND <type> OBJECT_NAME <name> UUID <braced plug-in uuid>
#                 [SERIAL_SUFFIX <suffix>])
# Writes a tool's maintenance page from the tools' one template
# (libraries/tool_panel/panel/, TOOL_PANEL_TEMPLATES, which that folder
# sets), and its resource file under the plug-in's UUID, into the calling
# plug-in's build folder; the resource file is set in TOOL_PANEL_QRC.
# SERIAL_SUFFIX ends the serial-number field's objectName (".idValue" by
# default).
function(tool_panel_page)
    _station_panel_page(tool "${TOOL_PANEL_TEMPLATES}" qrc ${ARGN})
    set(TOOL_PANEL_QRC "${qrc}" PARENT_SCOPE)
endfunction()

# station_add_panel_test(NAME <name> LABEL <label> SOURCES <files…> [LIBS …] [PLUGINS …])
# A test of maintenance pages: station_add_test() with the page support,
# the station's screens as resources and its fonts.
function(station_add_panel_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL" "SOURCES;LIBS;PLUGINS" ${ARGN})
    station_add_test(NAME ${ARG_NAME} LABEL ${ARG_LABEL} SOURCES ${ARG_SOURCES}
        LIBS maintenancepagetestsupport ${ARG_LIBS} PLUGINS ${ARG_PLUGINS})
    station_add_screen_resources(${ARG_NAME})
    target_link_libraries(${ARG_NAME} PRIVATE stationfonts)
endfunction()

# The one source of every tool's panel test; the tool panel library keeps it
# beside its test support.
set(TOOL_PANEL_TEST_SOURCE "${PROJECT_SOURCE_DIR}/libraries/tool_panel/tests/tst_tool_panel.cpp")

# tool_panel_add_test(<test name> LABEL <label> PLUGIN <plgn_…> ID <plug-in id> MODULE <QML module>
#                     BACKEND <class> [CHANNEL <class>] ROOT <root objectName>
#                     SERIAL_SUFFIX <suffix> [PERMANENT_TEXT <text id>] [CHANGED_SIGNAL <signal>])
# The tool-panel family's panel test (libraries/tool_panel/tests/
# tst_tool_panel.cpp over toolpaneltestsupport), built for one tool plug-in.
function(tool_panel_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;PLUGIN;ID;MODULE;BACKEND;CHANNEL;ROOT;SERIAL_SUFFIX;PERMANENT_TEXT;CHANGED_SIGNAL"
        "" ${ARGN})
    if(NOT ARG_CHANGED_SIGNAL)
        set(ARG_CHANGED_SIGNAL channelsModelChanged)
    endif()
    if(NOT EXISTS "${TOOL_PANEL_TEST_SOURCE}")
        message(FATAL_ERROR "tool_panel_add_test(${name}): ${TOOL_PANEL_TEST_SOURCE} is missing")
    endif()
    station_add_test(NAME ${name} LABEL ${ARG_LABEL}
        SOURCES "${TOOL_PANEL_TEST_SOURCE}"
        LIBS toolpaneltestsupport stationfonts
        PLUGINS ${ARG_PLUGIN})
    target_compile_definitions(${name} PRIVATE
        TOOL_PLUGIN_FILE="${ARG_PLUGIN}" TOOL_PLUGIN_ID="${ARG_ID}" TOOL_MODULE="${ARG_MODULE}"
        TOOL_BACKEND="${ARG_BACKEND}" TOOL_CHANNEL="${ARG_CHANNEL}" TOOL_PANEL_ROOT="${ARG_ROOT}"
        TOOL_SERIAL_SUFFIX="${ARG_SERIAL_SUFFIX}" TOOL_PERMANENT_TEXT="${ARG_PERMANENT_TEXT}"
        TOOL_CHANGED_SIGNAL="${ARG_CHANGED_SIGNAL}")
endfunction()
