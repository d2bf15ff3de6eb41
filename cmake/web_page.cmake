# Writes the page's index.html with a modulepreload link for each of its
# modules in place of the line that marks where they go, so that the browser
# fetches them all at once instead of one import after another.
#   cmake -DSOURCE=index.html -DOUT=out/index.html -DMODULES=a.js,b.js -P web_page.cmake
foreach(needed SOURCE OUT MODULES)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "web_page.cmake: ${needed} is not given")
  endif()
endforeach()
string(REPLACE "," ";" modules "${MODULES}")
set(links "")
foreach(module ${modules})
  string(APPEND links "<link rel=\"modulepreload\" href=\"${module}\">\n")
endforeach()
file(READ ${SOURCE} page)
set(mark "<!-- the page's modules -->\n")
string(FIND "${page}" "${mark}" at)
if(at LESS 0)
  message(FATAL_ERROR "web_page.cmake: ${SOURCE} has no line ${mark}")
endif()
string(REPLACE "${mark}" "${links}" page "${page}")
file(WRITE ${OUT} "${page}")
