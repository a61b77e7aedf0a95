# Assembles the static site: the page's files, the module, the icons, and
# the service worker, whose cache takes its name from a hash of every other
# file, so that a changed site replaces the cached one as a whole.
# Called with SITE, MODULE_DIR, PAGE_FILES, ICONS, VERSION and SERVICE_WORKER.
string(REPLACE "|" ";" PAGE_FILES "${PAGE_FILES}")
string(REPLACE "|" ";" ICONS "${ICONS}")
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(file IN LISTS PAGE_FILES ICONS)
  file(COPY ${file} DESTINATION ${SITE})
endforeach()
file(COPY ${MODULE_DIR}/tonkel.js ${MODULE_DIR}/tonkel.wasm DESTINATION ${SITE})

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
