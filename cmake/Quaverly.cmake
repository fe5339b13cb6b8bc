# Build helpers shared by every subsystem.

# The one place compiler warnings are set; warnings are errors.
function(quav_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2 -Werror)
endfunction()

# quav_subsystem(NAME [DEPS lib...] [EXTRA_LIBS lib...])
# One static library per folder under src/, from every .cpp below it. A folder
# with no sources yet becomes an interface library so that layers above can
# already name it.
function(quav_subsystem name)
  cmake_parse_arguments(Q "" "" "DEPS;EXTRA_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Program entry points (main.cpp) belong to executables, not the library.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(lib quav_${name})
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} PUBLIC ${Q_DEPS} ${Q_EXTRA_LIBS})
    quav_warnings(${lib})
    if(QUAV_HEAP_DEBUG)
      target_compile_definitions(${lib} PUBLIC QUAV_HEAP_DEBUG=1)
    endif()
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} INTERFACE ${Q_DEPS} ${Q_EXTRA_LIBS})
  endif()
endfunction()

# quav_test(NAME LIBS lib... [LOCK name] [NO_SHUFFLE])
# One GoogleTest program per folder under tests/, from every .cpp in it.
# LOCK: its tests share outside resources (a JACK server, tmux) and never
# run at the same time as each other. NO_SHUFFLE: no whole shuffled run (its
# tests are isolated by the processes and servers they start themselves).
function(quav_test name)
  cmake_parse_arguments(Q "NO_SHUFFLE" "LOCK" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${name})
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${Q_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quav_warnings(${exe})
  target_compile_definitions(${exe} PRIVATE
    QUAV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    QUAV_BIN_DIR="${QUAV_RUNTIME_DIR}")
  set(lock_props)
  if(Q_LOCK)
    set(lock_props RESOURCE_LOCK ${Q_LOCK})
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${lock_props})
  # The whole program once more in one process, in random order: no test may
  # lean on what another left behind. Alone, since its tests share files and
  # servers with their single runs.
  if(NOT Q_NO_SHUFFLE)
    add_test(NAME ${exe}.shuffled COMMAND ${exe} --gtest_shuffle)
    set_tests_properties(${exe}.shuffled PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  endif()
endfunction()
