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

# pv_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One executable per group of related suites; CTest runs each executable as one test.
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
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
