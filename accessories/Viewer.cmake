# The file viewer's loaders, each usable without the window.
add_library(tessaly_viewer_logic STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ViewerFileKinds.cpp ${CMAKE_CURRENT_LIST_DIR}/ViewerFileKinds.h
  ${CMAKE_CURRENT_LIST_DIR}/TextFileLoader.cpp ${CMAKE_CURRENT_LIST_DIR}/TextFileLoader.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureLoader.cpp ${CMAKE_CURRENT_LIST_DIR}/PictureLoader.h
  ${CMAKE_CURRENT_LIST_DIR}/TableGridModel.cpp ${CMAKE_CURRENT_LIST_DIR}/TableGridModel.h
  ${CMAKE_CURRENT_LIST_DIR}/EditorLauncher.cpp ${CMAKE_CURRENT_LIST_DIR}/EditorLauncher.h)
target_include_directories(tessaly_viewer_logic PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tessaly_viewer_logic PUBLIC tessaly_fileformats Qt6::Gui)
tessaly_warnings(tessaly_viewer_logic)

target_sources(tessaly_windows PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MediaPlayerBar.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaPlayerBar.h)
target_link_libraries(tessaly_windows PUBLIC tessaly_viewer_logic tessaly_media)
