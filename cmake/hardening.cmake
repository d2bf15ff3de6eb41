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

# What goes into the installed programs: the program and kestrim-text, every layer's library
# and the window's backend it links, the picture converter and the headless
# backend it draws with. Each must exist: a name that is gone would leave its
# code without the hardening, unseen (the check hardening.installed reads
# what ninja links into each installed program).
function(kestrim_harden_installed)
  set(targets kestrim kestrim_text kestrim_sdl kestrim_headless kestrim_shell kestrim_shell_parts
      chip_convert)
  foreach(layer ${KESTRIM_LAYERS})
    if(NOT layer STREQUAL "shell")
      list(APPEND targets kestrim_${layer})
    endif()
  endforeach()
  foreach(target ${targets})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "hardening: ${target} is no target of this build")
    endif()
    target_link_libraries(${target} PRIVATE kestrim_hardening)
  endforeach()
endfunction()
# Once every target is made (the layers come later).
cmake_language(DEFER CALL kestrim_harden_installed)
