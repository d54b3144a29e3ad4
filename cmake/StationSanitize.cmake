# The AddressSanitizer and UndefinedBehaviorSanitizer build that
# scripts/sanitize-tests configures in a build folder of its own.
#
# STATION_SANITIZE=ON instruments every target of the tree (libraries,
# plug-ins, the program, the tests and their peers): memory errors and leaks
# through AddressSanitizer, undefined behaviour through
# UndefinedBehaviorSanitizer, which stops the program at its first finding
# rather than going on. Instrumented code runs a few times slower, so the
# CTest time-out of every test of this build is multiplied by
# STATION_TEST_TIMEOUT_FACTOR; the tests' own waits are untouched.

option(STATION_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (see scripts/sanitize-tests)" OFF)
set(STATION_TEST_TIMEOUT_FACTOR 3 CACHE STRING
    "What the CTest time-out of every test is multiplied by in the sanitized build")

if(STATION_SANITIZE)
    set(station_sanitizers -fsanitize=address,undefined)
    add_compile_options(${station_sanitizers} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(${station_sanitizers})

    # Every time-out of the tree is given through set_tests_properties(), by
    # the test helpers and by the folders that register a test of their own:
    # in this build the command scales the TIMEOUT it is handed before
    # passing everything on to CMake's own.
    function(set_tests_properties)
        # Each argument is passed on whole, lists of labels included.
        set(call "_set_tests_properties(")
        set(scale_next FALSE)
        math(EXPR last "${ARGC} - 1")
        foreach(i RANGE ${last})
            set(argument "${ARGV${i}}")
            if(scale_next)
                math(EXPR argument "${argument} * ${STATION_TEST_TIMEOUT_FACTOR}")
            endif()
            string(COMPARE EQUAL "${argument}" TIMEOUT scale_next)
            string(APPEND call " [==[${argument}]==]")
        endforeach()
        cmake_language(EVAL CODE "${call})")
    endfunction()
endif()

# station_sanitize_as_child(<target>): in the sanitized build, the program
# <target>, which tests start as a child process, takes whole allocation
# stacks and keeps its exit status through its leak check (see
# tests/support/sanitizers/child_process_defaults.cpp). Nothing otherwise.
function(station_sanitize_as_child target)
    if(STATION_SANITIZE)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/sanitizers/child_process_defaults.cpp")
    endif()
endfunction()
