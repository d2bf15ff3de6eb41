# KESTRIM for the browser: the program's library with the page as its
# machine, built by emcc into kestrim.js and kestrim.wasm, beside the page
# and the run directory's data. The fonts and the data are those the native
# build generated (its tools run on this machine, not in the browser).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()

set(KESTRIM_HOST_BUILD "" CACHE PATH "The native build that generated the fonts and the data")
set(KESTRIM_WEB_OUT "${CMAKE_BINARY_DIR}/.." CACHE PATH "Where the page is put together")
set(KESTRIM_HOST_FONTS ${KESTRIM_HOST_BUILD}/generated/fonts_data.cpp)
set(KESTRIM_HOST_DATA ${KESTRIM_HOST_BUILD}/data)
foreach(needed ${KESTRIM_HOST_FONTS} ${KESTRIM_HOST_DATA}/chip.map ${KESTRIM_HOST_DATA}/help.hlp)
  if(NOT EXISTS ${needed})
    message(FATAL_ERROR "${needed} is missing: build the native program first (make build)")
  endif()
endforeach()

# The program's libraries, from the one list both builds take, with the
# page's backend in place of the window's.
set(KESTRIM_FONT_SOURCES ${KESTRIM_HOST_FONTS})
include(${PROJECT_SOURCE_DIR}/cmake/layers.cmake)
# The native build's link check reads the page's objects, the page's backend
# among them, from this list, with the nm that reads them (layers.links.web).
kestrim_link_check_args(link_check_args)
list(PREPEND link_check_args --nm ${CMAKE_NM})
list(JOIN link_check_args "\n" link_check_lines)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/link_layers.args CONTENT "${link_check_lines}\n")

add_executable(kestrim ${PROJECT_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(kestrim PRIVATE kestrim_warnings kestrim_shell kestrim_web_backend)
set(KESTRIM_WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/backend/web)
# The program's loops wait and draw inside themselves; each wait hands the
# tab back to the browser and resumes where it stopped.
set(KESTRIM_WEB_LINK_FLAGS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sINITIAL_MEMORY=67108864 -sALLOW_MEMORY_GROWTH=0 -sTOTAL_STACK=5242880
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,stringToUTF8
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/platform/backend/web/web_library.js")
target_link_options(kestrim PRIVATE ${KESTRIM_WEB_LINK_FLAGS}
  "SHELL:--preload-file ${KESTRIM_HOST_DATA}@/seed")
set_target_properties(kestrim PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KESTRIM_WEB_OUT})
# The data package's loader names the package by the path it was built at;
# the page knows it by its name alone, and the build machine's directories
# are nobody's business.
add_custom_command(TARGET kestrim POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=${KESTRIM_WEB_OUT}/kestrim.js -DDATA=kestrim.data
          -DBUILD_DIRS=${KESTRIM_WEB_OUT}|${CMAKE_BINARY_DIR}|${PROJECT_SOURCE_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_strip_paths.cmake
  VERBATIM)
set_property(TARGET kestrim APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/platform/backend/web/web_library.js
  ${KESTRIM_HOST_DATA}/chip.map ${KESTRIM_HOST_DATA}/help.hlp)

# The page itself: its document, its manifest and every one of its modules
# (web_library.js is the program's, linked into kestrim.js).
file(GLOB KESTRIM_WEB_MODULES CONFIGURE_DEPENDS RELATIVE ${KESTRIM_WEB_PAGE_DIR}
     ${KESTRIM_WEB_PAGE_DIR}/*.js)
list(REMOVE_ITEM KESTRIM_WEB_MODULES web_library.js)
# The document names its first module and its plain script itself.
set(preloaded ${KESTRIM_WEB_MODULES})
list(REMOVE_ITEM preloaded main.js from_disk.js)
list(JOIN preloaded "," modules)
add_custom_command(OUTPUT ${KESTRIM_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${KESTRIM_WEB_PAGE_DIR}/index.html -DOUT=${KESTRIM_WEB_OUT}/index.html
          -DMODULES=${modules} -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS ${KESTRIM_WEB_PAGE_DIR}/index.html ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  COMMENT "Page index.html")
list(APPEND KESTRIM_WEB_PAGE ${KESTRIM_WEB_OUT}/index.html)
foreach(page manifest.webmanifest ${KESTRIM_WEB_MODULES})
  add_custom_command(OUTPUT ${KESTRIM_WEB_OUT}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIM_WEB_PAGE_DIR}/${page} ${KESTRIM_WEB_OUT}/${page}
    DEPENDS ${KESTRIM_WEB_PAGE_DIR}/${page}
    COMMENT "Page ${page}")
  list(APPEND KESTRIM_WEB_PAGE ${KESTRIM_WEB_OUT}/${page})
endforeach()

# The zip library the page takes files out and brings them in with, shipped
# with the page (never fetched from elsewhere): Debian's browser build of it
# where there is one, else Debian's sources of it made into one script.
set(KESTRIM_JSZIP_BROWSER /usr/share/javascript/jszip/jszip.min.js CACHE FILEPATH
    "The zip library as one script for the browser")
set(KESTRIM_JSZIP_SOURCES /usr/share/nodejs/jszip CACHE PATH "The zip library's sources")
set(KESTRIM_JSZIP ${KESTRIM_WEB_OUT}/jszip.min.js)
if(EXISTS ${KESTRIM_JSZIP_BROWSER})
  add_custom_command(OUTPUT ${KESTRIM_JSZIP}
    COMMAND ${CMAKE_COMMAND} -E copy ${KESTRIM_JSZIP_BROWSER} ${KESTRIM_JSZIP}
    DEPENDS ${KESTRIM_JSZIP_BROWSER}
    COMMENT "Page jszip.min.js")
else()
  find_program(KESTRIM_ESBUILD esbuild)
  if(NOT EXISTS ${KESTRIM_JSZIP_SOURCES}/lib/index.js OR NOT KESTRIM_ESBUILD)
    message(FATAL_ERROR "The zip library for the page is missing (${KESTRIM_JSZIP_BROWSER}, "
            "or ${KESTRIM_JSZIP_SOURCES} and esbuild): run make web-deps")
  endif()
  # Its sources find their own parts beside them; the stream of a server
  # has no place in a page, and the library does without it.
  get_filename_component(jszip_modules ${KESTRIM_JSZIP_SOURCES} DIRECTORY)
  add_custom_command(OUTPUT ${KESTRIM_JSZIP}
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${jszip_modules}
            ${KESTRIM_ESBUILD} ${KESTRIM_JSZIP_SOURCES}/lib/index.js --bundle --minify
            --log-level=warning --platform=browser --format=iife --global-name=JSZip
            --external:stream --target=es2017 --outfile=${KESTRIM_JSZIP}
    DEPENDS ${KESTRIM_JSZIP_SOURCES}/lib/index.js ${KESTRIM_JSZIP_SOURCES}/package.json
    COMMENT "Page jszip.min.js from ${KESTRIM_JSZIP_SOURCES}")
endif()
list(APPEND KESTRIM_WEB_PAGE ${KESTRIM_JSZIP})

# The app's icons: KESTRIM's picture cut and enlarged by whole factors by
# the native build's own picture tool, as the desktop's icons are.
set(KESTRIM_HOST_DOCS ${KESTRIM_HOST_BUILD}/tools/kestrim_docs)
if(NOT EXISTS ${KESTRIM_HOST_DOCS})
  message(FATAL_ERROR "${KESTRIM_HOST_DOCS} is missing: build the native program first (make build)")
endif()
foreach(size 192 512)
  add_custom_command(OUTPUT ${KESTRIM_WEB_OUT}/icon-${size}.png
    COMMAND ${KESTRIM_HOST_DOCS} icon ${KESTRIM_HOST_DATA}/chip.map ${size}
            ${KESTRIM_WEB_OUT}/icon-${size}.png
    DEPENDS ${KESTRIM_HOST_DOCS} ${KESTRIM_HOST_DATA}/chip.map
    COMMENT "Page icon-${size}.png")
  list(APPEND KESTRIM_WEB_PAGE ${KESTRIM_WEB_OUT}/icon-${size}.png)
endforeach()

# The worker, last: its version is a digest of everything above and of the
# program, so each build that changes any of them replaces what visitors keep.
set(KESTRIM_WEB_FILES kestrim.js kestrim.wasm kestrim.data)
foreach(file ${KESTRIM_WEB_PAGE})
  get_filename_component(name ${file} NAME)
  list(APPEND KESTRIM_WEB_FILES ${name})
endforeach()
list(JOIN KESTRIM_WEB_FILES "," files)
add_custom_command(OUTPUT ${KESTRIM_WEB_OUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${KESTRIM_WEB_OUT} -DFILES=${files}
          -DTEMPLATE=${KESTRIM_WEB_PAGE_DIR}/sw.js.in -DOUT=${KESTRIM_WEB_OUT}/sw.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_stamp.cmake
  DEPENDS ${KESTRIM_WEB_PAGE} kestrim ${KESTRIM_WEB_PAGE_DIR}/sw.js.in
          ${PROJECT_SOURCE_DIR}/cmake/web_stamp.cmake
  COMMENT "Page sw.js, its version from the page's files")
add_custom_target(kestrim_page ALL DEPENDS ${KESTRIM_WEB_PAGE} ${KESTRIM_WEB_OUT}/sw.js)

# The reply benchmark in the browser: the program's code with the same
# settings, a main of its own, and a page that runs it (make bench).
add_executable(kestrim_bench_compose ${PROJECT_SOURCE_DIR}/tests/web/bench_compose.cpp)
target_link_libraries(kestrim_bench_compose PRIVATE kestrim_warnings kestrim_cores)
target_link_options(kestrim_bench_compose PRIVATE ${KESTRIM_WEB_LINK_FLAGS})
set_target_properties(kestrim_bench_compose PROPERTIES SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
file(WRITE ${CMAKE_BINARY_DIR}/bench/index.html
  "<!DOCTYPE html><meta charset=utf-8><title>bench</title>\n"
  "<script src=kestrim_bench_compose.js></script>\n")
