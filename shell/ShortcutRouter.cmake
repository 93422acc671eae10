# The main window's shortcut router, built into the windows library, and its test.
# Included by shell/CMakeLists.txt.

target_sources(tessaly_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRouter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShortcutRouter.h)

if(TESSALY_TESTS)
  tessaly_add_test(shortcut_router_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ShortcutRouterTest.cpp
    LIBS tessaly_windows Qt6::Test)
endif()
