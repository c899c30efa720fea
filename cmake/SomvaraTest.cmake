# somvara_add_test(NAME SOURCES ... LIBS ... [QT] [LOCALE L] [SERIAL])
# One executable per test file group; GoogleTest tests are discovered one by one,
# Qt Test executables run as one CTest test each. LOCALE runs them under another
# locale than C.UTF-8; SERIAL runs each alone.
function(somvara_add_test name)
  cmake_parse_arguments(T "QT;SERIAL" "LOCALE" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LOCALE)
    set(T_LOCALE C.UTF-8)
  endif()
  add_executable(${name} ${T_SOURCES})
  somvara_warnings(${name})
  target_compile_definitions(${name} PRIVATE
    SOMVARA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests"
    SOMVARA_PROGRAM_DIR="${SOMVARA_PROGRAM_DIR}")
  set(env "LANG=C.UTF-8;LC_ALL=${T_LOCALE};QT_QPA_PLATFORM=offscreen")
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 RUN_SERIAL ${T_SERIAL})
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    include(GoogleTest)
    # discovery hands on only the first variable of a list (CMake 3.25), and LC_ALL covers LANG
    gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "LC_ALL=${T_LOCALE}" TIMEOUT 600 RUN_SERIAL ${T_SERIAL}
                         DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# somvara_add_expat_only_test(NAME): runs a workbook reader test once more, as one CTest
# test, with sheet parts parsed by expat instead of the sheet scanner.
function(somvara_add_expat_only_test name)
  add_test(NAME ${name}_expat_only COMMAND ${name})
  set_tests_properties(${name}_expat_only PROPERTIES
    ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;SOMVARA_XML_SCANNER=off" TIMEOUT 600)
endfunction()
