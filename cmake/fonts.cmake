# Fonts carried in the binary: tools/fontgen turns Debian's Hershey and VGA
# console fonts into C++ data at build time. KESTRIM_FONT_SOURCES lists the
# generated sources that go into the platform's library.
set(KESTRIM_HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Hershey .jhf font files")
set(KESTRIM_CONSOLEFONT_DIR /usr/share/consolefonts CACHE PATH "PSF console font files")

set(KESTRIM_TRIPLEX_JHF ${KESTRIM_HERSHEY_DIR}/rowmant.jhf)
set(KESTRIM_SIMPLEX_JHF ${KESTRIM_HERSHEY_DIR}/rowmans.jhf)
set(KESTRIM_VGA8_PSF ${KESTRIM_CONSOLEFONT_DIR}/Lat15-VGA8.psf.gz)
set(KESTRIM_VGA16_PSF ${KESTRIM_CONSOLEFONT_DIR}/Lat15-VGA16.psf.gz)

foreach(font ${KESTRIM_TRIPLEX_JHF} ${KESTRIM_SIMPLEX_JHF})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font file ${font} is missing: install the Debian package hershey-fonts-data")
  endif()
endforeach()
foreach(font ${KESTRIM_VGA8_PSF} ${KESTRIM_VGA16_PSF})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Font file ${font} is missing: install the Debian package console-setup-linux")
  endif()
endforeach()

find_package(ZLIB REQUIRED)
add_executable(kestrim_fontgen ${PROJECT_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
target_link_libraries(kestrim_fontgen PRIVATE kestrim_warnings)
target_link_libraries(kestrim_fontgen PRIVATE ZLIB::ZLIB)

set(KESTRIM_FONT_CPP ${CMAKE_BINARY_DIR}/generated/fonts_data.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(OUTPUT ${KESTRIM_FONT_CPP}
  COMMAND kestrim_fontgen ${KESTRIM_FONT_CPP}
          ${KESTRIM_TRIPLEX_JHF} ${KESTRIM_SIMPLEX_JHF} ${KESTRIM_VGA8_PSF} ${KESTRIM_VGA16_PSF}
  DEPENDS kestrim_fontgen ${KESTRIM_TRIPLEX_JHF} ${KESTRIM_SIMPLEX_JHF}
          ${KESTRIM_VGA8_PSF} ${KESTRIM_VGA16_PSF}
  COMMENT "Generating the carried fonts"
  VERBATIM)
set(KESTRIM_FONT_SOURCES ${KESTRIM_FONT_CPP})
