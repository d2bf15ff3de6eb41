# Run at the end of every `cmake --install`: writes what this installation
# wrote, file by file with its SHA-256, into a manifest of its own prefix
# under the build directory (install-manifests/), for `make uninstall`
# (cmake/uninstall.cmake). cmake's own install_manifest.txt is no good for
# that: packaging (cpack, make deb) installs too and writes it over with the
# package's /usr paths. Packaging's installs write no manifest here.
set(manifest_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(manifest_prefix MATCHES "/_CPack_Packages/" OR NOT CMAKE_INSTALL_MANIFEST_FILES)
  return()
endif()
file(REAL_PATH "${manifest_prefix}" manifest_prefix)
string(SHA256 manifest_key "${manifest_prefix}")
set(manifest "${KESTRIM_MANIFEST_DIR}/${manifest_key}.txt")
# An earlier installation to the same prefix: what it wrote and this one did
# not write again is still the installation's.
set(recorded "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+) (.+)$")
      list(FIND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_MATCH_2}" again)
      if(again EQUAL -1)
        string(APPEND recorded "${line}\n")
      endif()
    endif()
  endforeach()
endif()
set(text "prefix ${manifest_prefix}\n${recorded}")
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  if(EXISTS "${installed}" AND NOT IS_DIRECTORY "${installed}")
    file(SHA256 "${installed}" sum)
    string(APPEND text "${sum} ${installed}\n")
  endif()
endforeach()
file(MAKE_DIRECTORY "${KESTRIM_MANIFEST_DIR}")
file(WRITE "${manifest}.new" "${text}")
file(RENAME "${manifest}.new" "${manifest}")
