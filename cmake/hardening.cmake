# The hardening a distribution builds its packages with, for the programs
# that are installed: a stack protector, checked string and memory functions
# (fortify), position-independent executables, and relocations bound at start
# and then made read-only (relro, bind-now). The sanitizer and fuzz builds
# check memory their own way and go without.
option(KESTRIM_HARDENING "Build the installed programs with the usual hardening flags" ON)
add_library(kestrim_hardening INTERFACE)
if(KESTRIM_HARDENING AND NOT KESTRIM_SANITIZE AND NOT KESTRIM_FUZZ)
  target_compile_options(kestrim_hardening INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security)
  # Fortify needs the optimiser; a compiler that sets a level of its own is
  # given this one instead, so that nothing says it was set twice.
  target_compile_options(kestrim_hardening INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()

# What goes into the installed programs: the program and its libraries, the
# picture converter.
function(kestrim_harden_installed)
  foreach(target kestrim kestrim_lib kestrim_sdl chip_convert)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE kestrim_hardening)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL kestrim_harden_installed)
