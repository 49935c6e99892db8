# plim_library(NAME DEPS...): one static library per subsystem folder of src/,
# built from every .cpp in it, linked in layer order so an upward include fails.
function(plim_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(plim_${name} STATIC ${srcs})
  else()
    add_library(plim_${name} INTERFACE)
  endif()
  if(srcs)
    target_include_directories(plim_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(plim_${name} PUBLIC ${ARGN})
  else()
    target_include_directories(plim_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(plim_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# plim_tool(NAME LIBS...): tools/NAME/*.cpp becomes the program plim-NAME.
function(plim_tool name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  add_executable(plim-${name} ${srcs})
  target_link_libraries(plim-${name} PRIVATE ${ARGN})
endfunction()

# plim_test_suite(NAME LIBS...): tests/NAME/*.cpp becomes one GoogleTest binary
# registered with CTest, one per subsystem so each layer builds and runs alone.
function(plim_test_suite name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} plim_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    PLIM_BUILD_DIR="${CMAKE_BINARY_DIR}" PLIM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Value-parameterised cases keep their index in the CTest name (the values are binary).
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()
