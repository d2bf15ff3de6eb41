# Writes the page's worker (sw.js) from its template with the names of the
# page's files and a version that is a digest of their contents: a build
# whose files differ in any byte is a new worker, one that changed nothing
# keeps the visitors' stored copies.
#   cmake -DDIR=build-web -DFILES=a,b,c -DTEMPLATE=sw.js.in -DOUT=sw.js -P web_stamp.cmake
foreach(needed DIR FILES TEMPLATE OUT)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "web_stamp.cmake: ${needed} is not given")
  endif()
endforeach()
string(REPLACE "," ";" names "${FILES}")
file(SHA256 ${TEMPLATE} digest)
set(digests "worker ${digest}\n")
set(quoted)
foreach(name ${names})
  if(NOT EXISTS ${DIR}/${name})
    message(FATAL_ERROR "web_stamp.cmake: the page's file ${DIR}/${name} is missing")
  endif()
  file(SHA256 ${DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 20 KESTRIM_WEB_VERSION)
list(JOIN quoted ", " KESTRIM_WEB_FILES)
set(KESTRIM_WEB_FILES "[${KESTRIM_WEB_FILES}]")
configure_file(${TEMPLATE} ${OUT} @ONLY)
