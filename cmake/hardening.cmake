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

# The programs that are installed (cmake/install.cmake installs these, the
# check hardening.installed reads what ninja links into each): the program,
# kestrim-text and the picture converter.
set(KESTRIM_INSTALLED_PROGRAMS kestrim kestrim_text chip_convert)

# What goes into them: the programs, every layer's library and the backends.
# Each must exist: a name that is gone would leave its code without the
# hardening, unseen.
function(kestrim_harden_installed)
  set(targets ${KESTRIM_INSTALLED_PROGRAMS} ${KESTRIM_LAYER_LIBRARIES} ${KESTRIM_BACKEND_LIBRARIES})
  foreach(target ${targets})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "hardening: ${target} is no target of this build")
    endif()
    target_link_libraries(${target} PRIVATE kestrim_hardening)
  endforeach()
endfunction()
# Once every target is made (the layers come later).
cmake_language(DEFER CALL kestrim_harden_installed)
