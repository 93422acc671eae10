# The settings file and its place. Core only: no widget may creep in.

add_library(tessaly_ini STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.h)
target_include_directories(tessaly_ini PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tessaly_ini PUBLIC Qt6::Core)
tessaly_warnings(tessaly_ini)

if(TESSALY_TESTS)
  tessaly_add_test(ini_file_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/IniFileTest.cpp
    LIBS tessaly_ini Qt6::Test)
  set_target_properties(ini_file_test PROPERTIES AUTOMOC ON)
endif()
