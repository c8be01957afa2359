# Source globbing for the folder-per-concern layout: adding a file to a folder
# adds it to the folder's target at the next build.

function(zyl_glob_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(zyl_glob_sources_recursive out dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test folder; its cases are registered with CTest.
# A folder without sources yet gives no executable.
function(zyl_add_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZYL_SAMPLES_DIR="${ZYL_SAMPLES_DIR}"
    ZYL_BREP_SAMPLES_DIR="${ZYL_BREP_SAMPLES_DIR}"
    ZYL_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    ZYL_FETCHED_DATA_DIR="${ZYL_FETCHED_DATA_DIR}"
    ZYL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The tool's suites run whole conversions over real model collections: under the sanitizers
  # on a small machine one of them can take minutes.
  set(timeout 300)
  if(name STREQUAL "test_tools" OR name STREQUAL "test_cad")
    set(timeout 1200)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout})
endfunction()
