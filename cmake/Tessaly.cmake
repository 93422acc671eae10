# Helpers shared by the subsystem folders.

function(tessaly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# tessaly_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [XVFB] [ENVIRONMENT K=V ...] [TIMEOUT s])
# One test program is one CTest entry. Each run gets a fresh private XDG_RUNTIME_DIR,
# TZ=UTC, and the offscreen platform unless XVFB asks for a real X server.
function(tessaly_add_test name)
  cmake_parse_arguments(T "XVFB" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  tessaly_warnings(${name})
  set(runner ${PROJECT_SOURCE_DIR}/tests/run-test.sh)
  if(T_XVFB)
    add_test(NAME ${name} COMMAND ${runner} --xvfb $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TESSALY_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESSALY_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENVIRONMENT}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
