# The program as one library per layer (HACKING.md, "The layers"), for both
# builds: the window's and the page's take their sources from here. Each
# layer's library links only the layers below it, so a test program of a
# lower layer links what it tests and nothing above it.
#
# KESTRIM_FONT_SOURCES names the generated fonts before this file is read.
set(KESTRIM_SRC ${PROJECT_SOURCE_DIR}/src)

# Every layer, lowest first, with its library and its folders under src/. A
# file added to a layer's folder is part of its library without a change here.
set(KESTRIM_LAYERS common platform ui cores input commands shell)
set(KESTRIM_LAYER_common_FOLDERS common)
set(KESTRIM_LAYER_platform_FOLDERS platform)
set(KESTRIM_LAYER_ui_FOLDERS ui)
set(KESTRIM_LAYER_cores_FOLDERS engine dict help)
set(KESTRIM_LAYER_input_FOLDERS input)
set(KESTRIM_LAYER_commands_FOLDERS commands)
set(KESTRIM_LAYER_shell_FOLDERS shell)

# KESTRIM_LAYER_LIBRARIES names every library the loop makes, lowest first,
# for what must reach all of them (the hardening, the fuzz build's coverage);
# KESTRIM_LAYER_<layer>_LIBRARIES those of one layer, and
# KESTRIM_BACKEND_LIBRARIES the backends of this build.
set(KESTRIM_LAYER_LIBRARIES "")
set(below "")
foreach(layer ${KESTRIM_LAYERS})
  set(sources "")
  foreach(folder ${KESTRIM_LAYER_${layer}_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${KESTRIM_SRC}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # The backends are libraries of their own (the presenter they share, in
  # platform/backend/ itself, is the platform's), and the mains belong to
  # their programs; the desktop's own start (the installed program's search
  # for its data directory) has no place in a page.
  list(FILTER sources EXCLUDE REGEX "/src/platform/backend/[^/]+/")
  list(FILTER sources EXCLUDE REGEX "/src/shell/(web_|text_)?main\\.cpp$")
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "/src/shell/(launcher|text_front)\\.cpp$")
  endif()
  if(layer STREQUAL "platform")
    list(APPEND sources ${KESTRIM_FONT_SOURCES})
  endif()
  # The shell wires the calls that go up when a backend is installed, from a
  # file that nothing names: that file is an object library, linked whole
  # into each program that links kestrim_shell, and the rest of the shell a
  # library as the other layers are.
  set(library kestrim_${layer})
  if(layer STREQUAL "shell")
    set(library kestrim_shell_parts)
    list(FILTER sources EXCLUDE REGEX "/src/shell/hooks\\.cpp$")
    add_library(kestrim_shell OBJECT ${KESTRIM_SRC}/shell/hooks.cpp)
    list(APPEND KESTRIM_LAYER_LIBRARIES kestrim_shell)
    set(KESTRIM_LAYER_shell_LIBRARIES kestrim_shell)
    target_link_libraries(kestrim_shell PRIVATE kestrim_warnings)
    target_link_libraries(kestrim_shell PUBLIC kestrim_shell_parts)
  endif()
  add_library(${library} STATIC ${sources})
  list(APPEND KESTRIM_LAYER_LIBRARIES ${library})
  list(APPEND KESTRIM_LAYER_${layer}_LIBRARIES ${library})
  target_include_directories(${library} PUBLIC ${KESTRIM_SRC})
  target_link_libraries(${library} PRIVATE kestrim_warnings)
  if(below)
    target_link_libraries(${library} PUBLIC kestrim_${below})
  endif()
  set(below ${layer})
endforeach()
target_compile_definitions(kestrim_shell_parts PRIVATE KESTRIM_VERSION="${PROJECT_VERSION}")
if(NOT EMSCRIPTEN)
  target_link_libraries(kestrim_platform PUBLIC Threads::Threads)
endif()

# The backends, each on the platform alone.
file(GLOB KESTRIM_WEB_BACKEND_SOURCES CONFIGURE_DEPENDS ${KESTRIM_SRC}/platform/backend/web/*.cpp)
if(EMSCRIPTEN)
  set(KESTRIM_BACKEND_LIBRARIES kestrim_web_backend)
  add_library(kestrim_web_backend STATIC ${KESTRIM_WEB_BACKEND_SOURCES})
  target_link_libraries(kestrim_web_backend PRIVATE kestrim_warnings)
  target_link_libraries(kestrim_web_backend PUBLIC kestrim_platform)
else()
  set(KESTRIM_BACKEND_LIBRARIES kestrim_sdl kestrim_headless)
  file(GLOB KESTRIM_SDL_SOURCES CONFIGURE_DEPENDS ${KESTRIM_SRC}/platform/backend/sdl/*.cpp)
  add_library(kestrim_sdl STATIC ${KESTRIM_SDL_SOURCES})
  target_link_libraries(kestrim_sdl PRIVATE kestrim_warnings)
  target_link_libraries(kestrim_sdl PUBLIC kestrim_platform PkgConfig::SDL2 PkgConfig::X11 PkgConfig::XFT)

  file(GLOB KESTRIM_HEADLESS_SOURCES CONFIGURE_DEPENDS ${KESTRIM_SRC}/platform/backend/headless/*.cpp)
  add_library(kestrim_headless STATIC ${KESTRIM_HEADLESS_SOURCES})
  target_link_libraries(kestrim_headless PRIVATE kestrim_warnings)
  target_link_libraries(kestrim_headless PUBLIC kestrim_platform)
endif()

# The link check's arguments (tools/layers/check_links.py): every layer's
# objects, lowest first, and each backend beside the layers above the
# platform, so that neither the platform calls into a backend nor a backend
# into a layer above the platform.
function(kestrim_link_check_args out)
  set(args)
  foreach(layer ${KESTRIM_LAYERS})
    list(APPEND args --layer ${layer})
    foreach(library ${KESTRIM_LAYER_${layer}_LIBRARIES})
      list(APPEND args "$<TARGET_OBJECTS:${library}>")
    endforeach()
  endforeach()
  foreach(backend ${KESTRIM_BACKEND_LIBRARIES})
    list(APPEND args --layer ${backend} --above platform "$<TARGET_OBJECTS:${backend}>")
  endforeach()
  set(${out} ${args} PARENT_SCOPE)
endfunction()
