# Helpers that keep each module folder's CMakeLists.txt to a line or two.
#
#   qubrix_module(<target> [LIBS <targets>...])
#       A static library of every .cpp in the calling folder. Sources include
#       headers by their path from the source root ("foundation/text/wimpel.h").
#
#   qubrix_unit_test(<name> [LIBS <targets>...] [ENVIRONMENT <VAR=value>]
#                    [ALONE <files>...])
#       One test executable of every *_test.cpp in the calling folder, labelled
#       "unit" so the sanitizer tree runs it, discovered at test time; the one
#       variable is set for each of its tests. The files are compiled eight
#       to a unit: the test framework's templates and the project's headers
#       are then compiled once for eight files instead of once for each, which
#       makes the test trees build about three times faster. A file whose own
#       file-local names clash with another's is named after ALONE and
#       compiled by itself.
#
#   qubrix_e2e_test(<name> COMMAND <args>...)
#       A whole-run test; normal tree only.

function(qubrix_module target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# One precompiled header for every test executable.
function(qubrix_test_pch)
  if(TARGET qubrix_test_pch)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/qubrix_test_pch.cpp "// precompiled gtest headers\n")
  add_library(qubrix_test_pch STATIC ${CMAKE_BINARY_DIR}/qubrix_test_pch.cpp)
  target_link_libraries(qubrix_test_pch PUBLIC GTest::gtest GTest::gmock)
  target_precompile_headers(qubrix_test_pch PUBLIC
    <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <string_view> <span>)
endfunction()

function(qubrix_unit_test name)
  cmake_parse_arguments(ARG "" "ENVIRONMENT" "LIBS;ALONE" ${ARGN})
  qubrix_test_pch()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qubrix_test_pch GTest::gtest_main GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM qubrix_test_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a file of a unit for a header and warns of a test fixture in
  # the file's own anonymous namespace; each file stays a whole of its own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(file IN LISTS ARG_ALONE)
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # A list would not survive test discovery's quoting: the one variable goes
  # in a property of its own.
  set(extra "")
  if(ARG_ENVIRONMENT)
    string(REPLACE "=" "=set:" modification "${ARG_ENVIRONMENT}")
    set(extra ENVIRONMENT_MODIFICATION "${modification}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS unit ENVIRONMENT "QUBRIX_TEST_ITERATIONS=$<IF:$<BOOL:${QUBRIX_SANITIZE}>,50,500>" ${extra}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

function(qubrix_e2e_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  if(QUBRIX_SANITIZE)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS e2e)
endfunction()
