# One QtTest executable per source file, registered with CTest and run on the
# offscreen platform with a private runtime folder.
set(KORVAN_TEST_RUNTIME_DIR "${CMAKE_BINARY_DIR}/test-runtime")
file(MAKE_DIRECTORY "${KORVAN_TEST_RUNTIME_DIR}")
file(CHMOD "${KORVAN_TEST_RUNTIME_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(korvan_add_test name)
  cmake_parse_arguments(ARG "LONG" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${name}.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${KORVAN_TEST_RUNTIME_DIR};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${name};KORVAN_BUILD_DIR=${CMAKE_BINARY_DIR};LANG=C.UTF-8;LC_ALL=C.UTF-8;KORVAN_TIMEOUT_SCALE=4;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1")
  # A test that spends most of its time waiting for the link (module time-outs, page polls)
  # starts first, so that the others run while it waits and the whole run is not longer
  # than the longest test.
  if(ARG_LONG)
    set_tests_properties(${name} PROPERTIES COST 1000)
  endif()
endfunction()
