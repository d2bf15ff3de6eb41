# The PNG files the build-time tools (the picture's preview, the guide's
# pictures, the icons) and the tests write and read: test support on the
# headless machine, never a part of the program.
add_library(kestrim_test_png STATIC ${PROJECT_SOURCE_DIR}/tests/support/png/png_file.cpp)
target_include_directories(kestrim_test_png PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrim_test_png PRIVATE kestrim_warnings)
# Public: a test may read a picture with the image library itself.
target_link_libraries(kestrim_test_png PUBLIC kestrim_headless PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
