# Helpers shared by the subsystem folders.

option(TESSALY_WERROR "Treat compiler warnings as errors" OFF)

function(tessaly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TESSALY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tessaly_add_library(NAME SOURCES a.cpp a.h ... LIBS x y [NO_MOC])
# A static library of one folder (or a widget-free part of one). Headers are
# included from the top of the source tree ("platform/dialogs/Dialogs.h"); LIBS are the
# libraries it builds on, all of them below it.
function(tessaly_add_library name)
  cmake_parse_arguments(L "NO_MOC" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  if(L_NO_MOC)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  endif()
  tessaly_warnings(${name})
endfunction()

# The memcheck run of a test: any memory error fails it. The suppressions
# cover only libraries below Qt. Qt's regular expressions run interpreted
# there (memcheck cannot follow their generated machine code).
set(TESSALY_MEMCHECK_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/valgrind/qt.supp)
set(TESSALY_MEMCHECK valgrind --tool=memcheck --error-exitcode=1 --num-callers=40
  --suppressions=${TESSALY_MEMCHECK_SUPPRESSIONS})

# tessaly_add_test(NAME SOURCES a.cpp b.cpp LIBS x y [XVFB|OPENBOX] [MEMCHECK] [ENVIRONMENT K=V ...] [TIMEOUT s] [LABELS l])
# One test program is one CTest entry. Each run gets a fresh private XDG_RUNTIME_DIR,
# TZ=UTC, and the offscreen platform unless XVFB asks for a real X server, or
# OPENBOX for a real X server with openbox managing its windows.
# MEMCHECK adds memcheck_NAME, the same program under valgrind's memcheck
# (label memcheck), for the widget tests: memory errors inside Qt's frames are
# invisible to the sanitizers.
# A test links the library it tests, which brings those below it, and nothing above.
function(tessaly_add_test name)
  cmake_parse_arguments(T "XVFB;OPENBOX;MEMCHECK" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  tessaly_warnings(${name})
  set(runner ${PROJECT_SOURCE_DIR}/tests/run-test.sh)
  if(T_OPENBOX)
    list(APPEND runner --openbox)
  elseif(T_XVFB)
    list(APPEND runner --xvfb)
  endif()
  add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(environment "TESSALY_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESSALY_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENVIRONMENT}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_MEMCHECK)
    add_test(NAME memcheck_${name} COMMAND ${runner} ${TESSALY_MEMCHECK} --gen-suppressions=all $<TARGET_FILE:${name}>)
    set_tests_properties(memcheck_${name} PROPERTIES TIMEOUT 900 LABELS memcheck
      ENVIRONMENT "${environment};QT_ENABLE_REGEXP_JIT=0")
  endif()
endfunction()

# tessaly_add_benchmark(NAME SOURCES a.cpp LIBS x y)
# A benchmark program: built only with TESSALY_BENCH, run by `make bench`
# (the run-benchmarks target), never by the test suite.
function(tessaly_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  tessaly_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY TESSALY_BENCHMARKS ${name})
endfunction()

# tessaly_forbid_links(TARGET lib ...)
# Stops the configuration when TARGET reaches any of the libraries, directly or
# through the libraries it links: the link line keeps a layer's promises (no
# media or X11 under the editing code, no widgets under the plain logic).
function(tessaly_forbid_links target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current IN_LIST ARGN)
      message(FATAL_ERROR "${target} links ${current}, which its layer must not use")
    endif()
    if(TARGET ${current})
      get_target_property(aliased ${current} ALIASED_TARGET)
      if(aliased)
        list(APPEND todo ${aliased})
      endif()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      if(links)
        foreach(link ${links})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
          list(APPEND todo ${link})
        endforeach()
      endif()
    endif()
  endwhile()
endfunction()

