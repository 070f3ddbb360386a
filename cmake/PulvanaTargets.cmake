# Helpers that give every target of the project the same warnings and precompiled Qt headers.

set(PV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)

function(pv_apply_defaults target)
    target_compile_options(${target} PRIVATE ${PV_WARNINGS})
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_BYTEARRAY
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# pv_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(pv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    pv_apply_defaults(${name})
    target_precompile_headers(${name} PRIVATE <QtCore/QString> <QtCore/QVariant> <QtCore/QList>
        <QtCore/QDateTime> <vector> <memory> <string>)
endfunction()

include(GoogleTest)

# pv_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One executable per group of related suites.
function(pv_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} pv_test_support GTest::gtest GTest::gmock)
    pv_apply_defaults(${name})
    # The Qt printers come with every test file, so failures show text rather than bytes.
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <QtCore/QString>
        <QtCore/QVariant> <QtCore/QDateTime> <vector> <memory> <string>
        "${PROJECT_SOURCE_DIR}/tests/support/qtprinters.h")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # Each test case is a CTest test of its own: a failure names its case, and cases run in
    # parallel. The cases are listed when the tests run, so building never runs a test program.
    # The source folder reaches the tests compiled in (PV_SOURCE_DIR); only the screen is set here.
    set(properties TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    if(ARG_LABELS)
        list(APPEND properties LABELS "${ARG_LABELS}")
    endif()
    gtest_discover_tests(${name}
        EXTRA_ARGS --gtest_color=no
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        PROPERTIES ${properties})
endfunction()

# The link libraries a target reaches, directly or through others (targets and Qt's imported ones).
function(pv_reached_libraries target out)
    set(reached ${${out}})
    get_target_property(imported ${target} IMPORTED)
    set(direct "")
    if(NOT imported)
        get_target_property(own ${target} LINK_LIBRARIES)
        if(own)
            list(APPEND direct ${own})
        endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND direct ${interface})
    endif()
    foreach(lib IN LISTS direct)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib IN_LIST reached)
            continue()
        endif()
        list(APPEND reached ${lib})
        if(TARGET ${lib})
            pv_reached_libraries(${lib} reached)
        endif()
    endforeach()
    set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Stops the configuration when one of the targets reaches Qt Widgets.
function(pv_check_no_widgets)
    foreach(target IN LISTS ARGN)
        set(reached "")
        pv_reached_libraries(${target} reached)
        foreach(lib IN LISTS reached)
            if(lib MATCHES "Qt6?::(Widgets|PrintSupport)$")
                message(FATAL_ERROR "${target} is logic and must not link ${lib}")
            endif()
        endforeach()
    endforeach()
endfunction()
