# somvara_add_test(NAME SOURCES ... LIBS ... [QT])
# One executable per test file group; GoogleTest tests are discovered one by one,
# Qt Test executables run as one CTest test each.
function(somvara_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  somvara_warnings(${name})
  target_compile_definitions(${name} PRIVATE
    SOMVARA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests"
    SOMVARA_PROGRAM_DIR="${SOMVARA_PROGRAM_DIR}")
  set(env "LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen")
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
