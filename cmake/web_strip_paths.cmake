# Gives kestrim.js's data package its bare name in place of the absolute path
# it was built at, and fails the build if any build or source directory is
# still named in the script after that.
#   cmake -DSCRIPT=kestrim.js -DDATA=kestrim.data -DBUILD_DIRS="a|b" -P web_strip_paths.cmake
file(READ ${SCRIPT} text)
string(REPLACE "|" ";" dirs "${BUILD_DIRS}")
foreach(dir ${dirs})
  get_filename_component(dir "${dir}" ABSOLUTE)
  # Only the quoted package name and the run dependency named after it.
  string(REPLACE "\"${dir}/${DATA}\"" "\"${DATA}\"" text "${text}")
  string(REPLACE "\"datafile_${dir}/${DATA}\"" "\"datafile_${DATA}\"" text "${text}")
endforeach()
foreach(dir ${dirs})
  get_filename_component(dir "${dir}" ABSOLUTE)
  string(FIND "${text}" "${dir}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} still names ${dir} at byte ${at}")
  endif()
endforeach()
file(WRITE ${SCRIPT} "${text}")
