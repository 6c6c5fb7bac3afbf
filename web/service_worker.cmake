# Writes the site's service worker: its cache is named for a digest of every
# file it keeps, so each build that changes a file names a new cache.
#   cmake -DSITE_DIR=... -DTEMPLATE=... -P service_worker.cmake
file(GLOB_RECURSE kept RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM kept service_worker.js)
list(SORT kept)
set(digests "")
set(SITE_FILES "'./'")
foreach(name ${kept})
  file(SHA256 ${SITE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND SITE_FILES ", '${name}'")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING ${whole} 0 16 SITE_VERSION)
configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.js @ONLY)
