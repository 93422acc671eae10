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
set(TESSALY_MEMCHECK valgrind --tool=memcheck --error-exitcode=1 --num-callers=40 --leak-check=full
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

# tessaly_add_fuzz_target(NAME SOURCES a.cpp LIBS x y [CORPUS folder] [DICT file] [MAX_LEN n]
#                         [OPTIONS -flag=v ...] [FIXTURE_SEEDS viewer/a.db ...] [SEED_SCRIPT script]
#                         [UBSAN_SUPPRESSIONS file] [LSAN_SUPPRESSIONS file] [ENVIRONMENT K=V ...])
# A libFuzzer target of the fuzz build (TESSALY_FUZZ): the harness linked
# against the program's own libraries, built with the same instrumentation.
# CORPUS (default "corpus", beside the harness) is kept in the repository:
# the fuzz_NAME test runs every input in it once, and scripts/fuzz.sh grows
# it. The other arguments are what scripts/fuzz.sh hands the timed runs: the
# dictionary, the largest input, further libFuzzer options, seeds among the
# suite's fixtures, and a script that makes more seeds from those fixtures
# (called with the fixtures' folder, a folder for its seeds and the target). The
# suppression files (beside the harness) name what the sanitizers let pass
# inside the instrumented libraries; every other report stops the run.
function(tessaly_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;DICT;MAX_LEN;SEED_SCRIPT;UBSAN_SUPPRESSIONS;LSAN_SUPPRESSIONS"
    "SOURCES;LIBS;OPTIONS;FIXTURE_SEEDS;ENVIRONMENT" ${ARGN})
  set(target ${name}_fuzz)
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  tessaly_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY TESSALY_FUZZ_TARGETS ${target})
  if(NOT F_CORPUS)
    set(F_CORPUS corpus)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS})
  set(options ${F_OPTIONS})
  if(F_MAX_LEN)
    list(APPEND options -max_len=${F_MAX_LEN})
  endif()
  if(F_DICT)
    list(APPEND options -dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT})
  endif()
  set(seeds "")
  foreach(seed ${F_FIXTURE_SEEDS})
    # Unquoted after the folder, so that a pattern names every file it matches.
    string(APPEND seeds " \"\$fixtures\"/${seed}")
  endforeach()
  set(seed_script "")
  if(F_SEED_SCRIPT)
    set(seed_script ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEED_SCRIPT})
  endif()
  set(ubsan UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
  if(F_UBSAN_SUPPRESSIONS)
    string(APPEND ubsan :suppressions=${CMAKE_CURRENT_SOURCE_DIR}/${F_UBSAN_SUPPRESSIONS})
  endif()
  list(APPEND F_ENVIRONMENT ${ubsan})
  if(F_LSAN_SUPPRESSIONS)
    list(APPEND F_ENVIRONMENT LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/${F_LSAN_SUPPRESSIONS})
  endif()
  list(JOIN options " " options_text)
  list(JOIN F_ENVIRONMENT " " environment_text)
  # Read by scripts/fuzz.sh: one file per target, in bash.
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets/${name}
    CONTENT "binary=$<TARGET_FILE:${target}>\ncorpus=${corpus}\noptions=(${options_text})\nseeds=(${seeds})\nseed_script=${seed_script}\nenvironment=(${environment_text})\n")
  add_test(NAME fuzz_${name}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/run-test.sh ${PROJECT_SOURCE_DIR}/scripts/fuzz-replay.sh $<TARGET_FILE:${target}> ${corpus})
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600 LABELS fuzz ENVIRONMENT "${F_ENVIRONMENT}")
endfunction()
