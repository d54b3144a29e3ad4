# Precompiled Qt headers. Most of a compile here is GCC reading the same
# Qt and standard headers again: a library source spends two thirds of its
# time on them. Two precompiled headers are built once per build folder,
# and every target of the tree that compiles against Qt reuses one of them:
# - station_pch: what most sources of the libraries, plug-ins and programs
#   include (QtCore's containers, strings, QObject, JSON, logging).
# - station_test_pch: that, and what most tests include besides (files,
#   timers, models, sockets and network requests, Qt Test's QCOMPARE and
#   QSignalSpy); targets under a "tests" folder use it.
# A precompiled header serves a compile only when it was made with the same
# flags, and with every macro defined the same way that its headers look
# at: both are made with the definitions every Qt target has (QtCore's
# alone), and hold no header that tests QT_GUI_LIB, QT_WIDGETS_LIB or
# QT_NETWORK_LIB (qtest.h does: each test still includes it itself). A
# target or source whose own options or Qt macros differ keeps compiling
# without, and so does a build with another compiler than GCC. GCC warns
# (-Winvalid-pch) and reads the headers as usual when a header cannot
# serve, so a wrong guess here costs time, never a wrong object.
#
# The compiler cache keeps these objects when ccache is told to trust the
# precompiled header's contents (sloppiness pch_defines, time_macros,
# include_file_mtime, include_file_ctime: scripts/build sets it). The header
# lists name headers only as <Module/Header>: the generated cmake_pch.hxx
# then names no folder of the clone, and a second clone finds the first
# one's precompiled header, and every object made with it, in the cache.
#
# The lists hold the headers that half or more of the sources reach
# (`g++ -E -H` over a sample of the tree's sources). A header most sources
# never read costs each of them loading its share of the precompiled
# header, which is about half of what parsing it would cost.

if(NOT DEFINED CACHE{STATION_PRECOMPILED_HEADERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(station_pch_default ON)
    else()
        set(station_pch_default OFF)
    endif()
endif()
option(STATION_PRECOMPILED_HEADERS "Compile against precompiled Qt headers (GCC)" ${station_pch_default})
if(NOT STATION_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
endif()

set(STATION_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib>
    <exception> <functional> <future> <iterator> <limits> <list> <map> <memory> <mutex>
    <numeric> <stdexcept> <string> <string_view> <tuple> <type_traits> <unordered_map>
    <utility> <variant> <vector>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QStringBuilder> <QtCore/QByteArray> <QtCore/QByteArrayList> <QtCore/QVariant>
    <QtCore/QList> <QtCore/QVector> <QtCore/QVarLengthArray> <QtCore/QContiguousCache>
    <QtCore/QMap> <QtCore/QHash> <QtCore/QSet> <QtCore/QSharedPointer>
    <QtCore/QSharedData> <QtCore/QScopedPointer> <QtCore/QMetaType> <QtCore/QDebug>
    <QtCore/QLoggingCategory> <QtCore/QDateTime> <QtCore/QElapsedTimer>
    <QtCore/QDeadlineTimer> <QtCore/QTextStream> <QtCore/QIODevice> <QtCore/QThread>
    <QtCore/QUrl> <QtCore/QUuid> <QtCore/QLocale> <QtCore/QRegularExpression>
    <QtCore/QRegExp> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QCborValue>
    <QtQml/QJSValue>
    CACHE INTERNAL "")
set(STATION_TEST_PCH_HEADERS
    ${STATION_PCH_HEADERS}
    <QtCore/QCoreApplication> <QtCore/QEvent> <QtCore/QEventLoop> <QtCore/QTimer>
    <QtCore/QBasicTimer> <QtCore/QMetaObject> <QtCore/QMutex> <QtCore/QReadWriteLock>
    <QtCore/QScopedValueRollback> <QtCore/QAbstractItemModel>
    <QtCore/QSortFilterProxyModel> <QtCore/QBitArray> <QtCore/QCryptographicHash>
    <QtCore/QDataStream> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QSaveFile> <QtCore/QStandardPaths> <QtCore/QTemporaryDir> <QtCore/QProcess>
    <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QPoint> <QtCore/QLine>
    <QtCore/QRect> <QtCore/QSize> <QtCore/QMargins> <QtCore/QtPlugin>
    <QtNetwork/QAbstractSocket> <QtNetwork/QTcpSocket> <QtNetwork/QSslSocket>
    <QtNetwork/QSslCertificate> <QtNetwork/QSslConfiguration> <QtNetwork/QSslError>
    <QtNetwork/QHostAddress> <QtNetwork/QNetworkAccessManager>
    <QtNetwork/QNetworkRequest> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkCookie>
    <QtTest/qtestcase.h> <QtTest/qtestdata.h> <QtTest/qtesteventloop.h>
    <QtTest/qbenchmark.h> <QtTest/qsignalspy.h>
    CACHE INTERNAL "")

# station_add_pch_target(<name> <modules…> HEADERS <headers…>)
# The target that builds one precompiled header. It links QtCore alone, so
# that it defines no more than any Qt target; the other modules' headers
# are found through their include folders.
function(station_add_pch_target name)
    cmake_parse_arguments(ARG "" "" "MODULES;HEADERS" ${ARGN})
    # A target needs one source of its own: an empty one.
    set(source "${CMAKE_BINARY_DIR}/CMakeFiles/${name}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles the precompiled header alone.\n")
    add_library(${name} OBJECT "${source}")
    target_link_libraries(${name} PRIVATE Qt5::Core)
    foreach(module IN LISTS ARG_MODULES)
        target_include_directories(${name} SYSTEM PRIVATE
            $<TARGET_PROPERTY:Qt5::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Network Qml Test)

# station_pch_link_closure(<result> <target>)
# Every target <target> takes usage requirements from: its own links and,
# through them, their public ones. A link only for the linker
# ($<LINK_ONLY:…>) brings no compile flags and is left out; another
# generator expression cannot be read before generation, and makes the
# result "unknown".
function(station_pch_link_closure result target)
    set(seen "")
    get_target_property(pending ${target} LINK_LIBRARIES)
    if(NOT pending)
        set(pending "")
    endif()
    while(pending)
        list(POP_FRONT pending item)
        if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^::@")
            continue()
        endif()
        if(item MATCHES "\\$<")
            set(${result} unknown PARENT_SCOPE)
            return()
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        if(NOT TARGET ${item})
            # Qt's modules found in a folder below are no targets here.
            if(item MATCHES "^Qt5::")
                list(APPEND seen ${item})
            endif()
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        list(APPEND seen ${item})
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND pending ${interface})
        endif()
    endwhile()
    set(${result} ${seen} PARENT_SCOPE)
endfunction()

# station_pch_fits(<result> <target>)
# Whether <target> compiles C++ against Qt with the flags every Qt target
# has, so that a precompiled header of the tree can serve it.
function(station_pch_fits result target)
    set(${result} FALSE PARENT_SCOPE)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$"
            OR target MATCHES "^station(_test)?_pch$")
        return()
    endif()
    get_target_property(imported ${target} IMPORTED)
    get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(imported OR own_pch OR reused)
        return()
    endif()
    # Options of its own (a visibility, a sanitizer) change what a
    # precompiled header holds; the tree-wide ones are the header's too.
    get_property(options TARGET ${target} PROPERTY COMPILE_OPTIONS)
    get_property(standard TARGET ${target} PROPERTY CXX_STANDARD)
    if(NOT options STREQUAL STATION_PCH_TREE_OPTIONS OR (standard AND NOT standard EQUAL CMAKE_CXX_STANDARD))
        return()
    endif()
    station_pch_link_closure(closure ${target})
    list(FILTER closure INCLUDE REGEX "^(Qt5::.*|[^:]+)$")
    set(uses_qt FALSE)
    foreach(item IN LISTS closure)
        if(item MATCHES "^Qt5::")
            set(uses_qt TRUE)
        endif()
    endforeach()
    if(closure STREQUAL "unknown" OR NOT uses_qt)
        return()
    endif()
    # A Qt macro of its own or of a library it uses (QT_MESSAGELOGCONTEXT…)
    # changes Qt's headers; each Qt module's QT_<MODULE>_LIB does not.
    get_property(definitions TARGET ${target} PROPERTY COMPILE_DEFINITIONS)
    foreach(item IN LISTS closure)
        if(NOT item MATCHES "^Qt5::")
            get_property(interface TARGET ${item} PROPERTY INTERFACE_COMPILE_DEFINITIONS)
            list(APPEND definitions ${interface})
            get_property(interface_options TARGET ${item} PROPERTY INTERFACE_COMPILE_OPTIONS)
            if(interface_options)
                return()
            endif()
        endif()
    endforeach()
    foreach(definition IN LISTS definitions)
        if(definition MATCHES "^-?D?Q_|^-?D?QT_")
            return()
        endif()
    endforeach()
    set(${result} TRUE PARENT_SCOPE)
endfunction()

# station_pch_skip_sources(<target>)
# A source with options or definitions of its own reads Qt's headers
# itself; so does the list of moc outputs of a target none of whose
# headers declares a Q_OBJECT, which is empty and would only load the
# precompiled header for nothing.
function(station_pch_skip_sources target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(moc_headers FALSE)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<")
            set(moc_headers TRUE)
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        get_source_file_property(options "${path}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
        get_source_file_property(definitions "${path}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
        if(options OR definitions)
            set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        if(moc_headers)
            continue()
        endif()
        # AUTOMOC reads the listed headers and the header beside each source.
        get_filename_component(extension "${path}" LAST_EXT)
        set(candidates "")
        if(extension MATCHES "^\\.(h|hpp|hxx)$")
            list(APPEND candidates "${path}")
        elseif(extension MATCHES "^\\.(cpp|cc|cxx)$")
            get_filename_component(folder "${path}" DIRECTORY)
            get_filename_component(base "${path}" NAME_WLE)
            list(APPEND candidates "${folder}/${base}.h" "${folder}/${base}.hpp")
        endif()
        foreach(candidate IN LISTS candidates)
            if(EXISTS "${candidate}")
                file(STRINGS "${candidate}" declared REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
                if(declared)
                    set(moc_headers TRUE)
                endif()
            endif()
        endforeach()
    endforeach()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc AND NOT moc_headers)
        set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# Once every folder is read (and every tree-wide option is set, which the
# two targets then take too), each target that fits reuses one of the two.
function(station_use_precompiled_headers)
    station_all_targets(targets "${CMAKE_SOURCE_DIR}")
    station_add_pch_target(station_pch MODULES Qml HEADERS ${STATION_PCH_HEADERS})
    station_add_pch_target(station_test_pch MODULES Network Qml Test HEADERS ${STATION_TEST_PCH_HEADERS})
    get_property(STATION_PCH_TREE_OPTIONS TARGET station_pch PROPERTY COMPILE_OPTIONS)
    foreach(target IN LISTS targets)
        station_pch_fits(fits ${target})
        if(NOT fits)
            continue()
        endif()
        get_target_property(source_dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${source_dir}")
        if(folder MATCHES "(^|/)tests(/|$)")
            set(pch station_test_pch)
        else()
            set(pch station_pch)
        endif()
        target_precompile_headers(${target} REUSE_FROM ${pch})
        # CMake looks the shared header up among the sources of the user's
        # own folder.
        set_source_files_properties("${CMAKE_BINARY_DIR}/CMakeFiles/${pch}.dir/cmake_pch.hxx"
            TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
        station_pch_skip_sources(${target})
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL station_use_precompiled_headers)
