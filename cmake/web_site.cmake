# Assembles the static site: the page from its template with its style and
# scripts written in, the files that stay files, and the service worker,
# whose cache takes its name from a hash of every other file, so that a
# changed site replaces the cached one as a whole.
# Called with SITE, TEMPLATE, STYLE, SCRIPTS and FILES ("|"-separated),
# VERSION and SERVICE_WORKER.
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
string(REPLACE "|" ";" FILES "${FILES}")
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(file IN LISTS FILES)
  file(COPY ${file} DESTINATION ${SITE})
endforeach()

file(READ ${STYLE} style)
set(script "")
foreach(file IN LISTS SCRIPTS)
  file(READ ${file} text)
  # Inside the page a script ends at the first "</script", wherever it is.
  string(FIND "${text}" "</script" end)
  if(NOT end EQUAL -1)
    message(FATAL_ERROR "${file} holds </script and cannot be written into the page")
  endif()
  string(APPEND script "${text}\n")
endforeach()
file(READ ${TEMPLATE} page)
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")
file(WRITE ${SITE}/index.html "${page}")

file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(SORT names)
set(digests "")
set(cached "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND cached "\"./${name}\"")
endforeach()
string(SHA256 site_hash "${digests}")
string(SUBSTRING ${site_hash} 0 16 site_hash)
set(CACHE_NAME "tonkel-${VERSION}-${site_hash}")
list(JOIN cached ", " CACHED_FILES)
configure_file(${SERVICE_WORKER} ${SITE}/service-worker.js @ONLY)
