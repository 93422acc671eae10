# The file formats the viewer shows: tables and metafiles (no widget), and
# media clips over Qt Multimedia.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBWMF REQUIRED IMPORTED_TARGET libwmf)
pkg_check_modules(PXLIB REQUIRED IMPORTED_TARGET GLOBAL pxlib)
find_library(SHAPELIB_LIBRARY NAMES shp REQUIRED)
find_path(SHAPELIB_INCLUDE_DIR shapefil.h REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia MultimediaWidgets)

add_library(tessaly_fileformats STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TableFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/TableFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/Metafiles.cpp ${CMAKE_CURRENT_LIST_DIR}/Metafiles.h)
target_include_directories(tessaly_fileformats PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(tessaly_fileformats PRIVATE ${SHAPELIB_INCLUDE_DIR})
target_link_libraries(tessaly_fileformats PUBLIC Qt6::Gui PRIVATE PkgConfig::LIBWMF PkgConfig::PXLIB ${SHAPELIB_LIBRARY})
tessaly_warnings(tessaly_fileformats)

add_library(tessaly_media STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaClips.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaClips.h)
target_include_directories(tessaly_media PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tessaly_media PUBLIC Qt6::Multimedia Qt6::MultimediaWidgets)
tessaly_warnings(tessaly_media)
