# Helpers that build the step plug-ins on the step frame
# (libraries/step_frame, step_frame).

# Found once for the whole tree: the chart compiler's location is a variable
# of the scope that first finds it, which a later search does not set again.
find_package(Qt5 5.15 REQUIRED COMPONENTS Scxml)

# station_add_step_plugin(plgn_step_<name> NAMESPACE <namespace> SOURCES <files…>
#                         [CHARTS <scxml…>] [INPUT_CHART <ChartClass>]
#                         [LIBS <targets…>] [DEFINITIONS <definitions…>]
#                         [OUTPUT_DIRECTORY <dir>] [FILE_NAME <file>])
# A step plug-in on the step frame (step_frame is linked): a plug-in of
# station_add_plugin() whose SCXML charts are compiled by qscxmlc at build
# time, in the plug-in's namespace.
# - CHARTS: the step's own charts; each gives the class its document names
#   and the header <document base name>.h.
# - INPUT_CHART <ChartClass>: the frame's chart of the steps that wait for
#   one input (STATION_STEP_INPUT_CHART, which the step frame's folder
#   sets), compiled as <ChartClass>; its header is the class name in lower
#   case with underscores (SwitchStatesMachine: switch_states_machine.h).
# The generated headers land in the plug-in's build folder, which is on its
# include path.
function(station_add_step_plugin target)
    cmake_parse_arguments(ARG "" "NAMESPACE;INPUT_CHART;OUTPUT_DIRECTORY;FILE_NAME"
        "SOURCES;CHARTS;LIBS;DEFINITIONS" ${ARGN})
    if(NOT ARG_NAMESPACE)
        message(FATAL_ERROR "station_add_step_plugin(${target}) needs NAMESPACE")
    endif()

    set(charts ${ARG_CHARTS})
    set(class_options "")
    if(ARG_INPUT_CHART)
        if(NOT STATION_STEP_INPUT_CHART)
            message(FATAL_ERROR "station_add_step_plugin(${target}): the step frame's folder is read after this one")
        endif()
        string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" chart_base "${ARG_INPUT_CHART}")
        string(TOLOWER "${chart_base}" chart_base)
        set(chart_copy "${CMAKE_CURRENT_BINARY_DIR}/${chart_base}.scxml")
        configure_file("${STATION_STEP_INPUT_CHART}" "${chart_copy}" COPYONLY)
        qt5_add_statecharts(input_chart_sources "${chart_copy}"
            OPTIONS --namespace ${ARG_NAMESPACE} --classname ${ARG_INPUT_CHART})
        list(APPEND generated ${input_chart_sources})
        list(APPEND headers "${CMAKE_CURRENT_BINARY_DIR}/${chart_base}.h")
    endif()
    foreach(chart IN LISTS charts)
        get_filename_component(chart_name "${chart}" NAME_WE)
        set(chart_sources "")
        qt5_add_statecharts(chart_sources "${chart}" OPTIONS --namespace ${ARG_NAMESPACE})
        list(APPEND generated ${chart_sources})
        list(APPEND headers "${CMAKE_CURRENT_BINARY_DIR}/${chart_name}.h")
    endforeach()
    # qscxmlc writes the charts' meta-objects itself: moc stays off their headers.
    if(headers)
        set_source_files_properties(${headers} PROPERTIES GENERATED ON SKIP_AUTOMOC ON)
    endif()

    set(extra "")
    if(ARG_OUTPUT_DIRECTORY)
        list(APPEND extra OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
    endif()
    if(ARG_FILE_NAME)
        list(APPEND extra FILE_NAME "${ARG_FILE_NAME}")
    endif()
    station_add_plugin(${target}
        NAMESPACE ${ARG_NAMESPACE}
        SOURCES ${ARG_SOURCES} ${charts} ${generated} ${headers}
        INCLUDE_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR}"
        DEFINITIONS ${ARG_DEFINITIONS}
        LIBS step_frame ${ARG_LIBS} Qt5::Core Qt5::Scxml
        ${extra})
endfunction()

# tool_steps_add_listening_step(plgn_step_<name> NAMESPACE <namespace> CHART_CLASS <class> SOURCES <files…>)
# A step plug-in on DListeningStepCommand (libraries/tool_steps,
# tool_steps): the listening chart (TOOL_STEPS_LISTENING_CHART, which the
# tool steps' folder sets) compiled as <class> in <namespace> (header
# listening_states_machine.h in the plug-in's build folder), tool_steps
# linked.
function(tool_steps_add_listening_step target)
    cmake_parse_arguments(ARG "" "NAMESPACE;CHART_CLASS" "SOURCES" ${ARGN})
    if(NOT TOOL_STEPS_LISTENING_CHART)
        message(FATAL_ERROR "tool_steps_add_listening_step(${target}): the tool steps' folder is read after this one")
    endif()
    qt5_add_statecharts(chart_sources "${TOOL_STEPS_LISTENING_CHART}"
        OPTIONS --namespace ${ARG_NAMESPACE} --classname ${ARG_CHART_CLASS})
    set(chart_header "${CMAKE_CURRENT_BINARY_DIR}/listening_states_machine.h")
    # qscxmlc writes the chart's meta-object itself: moc stays off its header.
    set_source_files_properties("${chart_header}" PROPERTIES GENERATED ON SKIP_AUTOMOC ON)
    station_add_step_plugin(${target}
        NAMESPACE ${ARG_NAMESPACE}
        SOURCES ${ARG_SOURCES} ${chart_sources} "${chart_header}"
        LIBS tool_steps)
endfunction()
