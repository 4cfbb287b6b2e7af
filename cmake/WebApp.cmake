# The installable web app beside the browser build's page: the manifest and icons copied from
# web/, and the service worker with the list of the page's files and a build id, a hash of
# those files' contents, so that every new build gets a cache of its own.
#
#   cmake -DSRC=web -DOUT=build/web -P cmake/WebApp.cmake    (after index.html is linked)
foreach(var SRC OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WebApp.cmake needs -D${var}=")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT}/icons")
file(COPY "${SRC}/icons" DESTINATION "${OUT}")
file(COPY "${SRC}/manifest.webmanifest" DESTINATION "${OUT}")

file(GLOB icons RELATIVE "${OUT}" "${OUT}/icons/*.png")
list(SORT icons)
set(files index.html index.js index.wasm index.data manifest.webmanifest ${icons})

# The page's loading bar counts the bytes of its two big files: their sizes go into index.html.
file(SIZE "${OUT}/index.wasm" wasm_size)
file(SIZE "${OUT}/index.data" data_size)
file(READ "${OUT}/index.html" page)
string(REPLACE "/*@FILE_SIZES@*/null" "{\"index.wasm\": ${wasm_size}, \"index.data\": ${data_size}}"
       page "${page}")
file(WRITE "${OUT}/index.html" "${page}")

set(digests "")
foreach(f IN LISTS files)
  if(NOT EXISTS "${OUT}/${f}")
    message(FATAL_ERROR "WebApp.cmake: ${OUT}/${f} is missing")
  endif()
  file(SHA256 "${OUT}/${f}" digest)
  string(APPEND digests "${f} ${digest}\n")
endforeach()
file(SHA256 "${SRC}/sw.js" digest)
string(APPEND digests "sw.js ${digest}\n")
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 BALLSTREAM_WEB_BUILD)

# The worker's list: each file with the SHA-256 of its bytes, so that it can take the copy the
# page has just downloaded (from the browser's HTTP cache) and know it is this build's.
set(BALLSTREAM_WEB_FILES "{")
set(sep "")
foreach(f IN LISTS files)
  file(SHA256 "${OUT}/${f}" digest)
  string(APPEND BALLSTREAM_WEB_FILES "${sep}\"${f}\": \"${digest}\"")
  set(sep ", ")
endforeach()
string(APPEND BALLSTREAM_WEB_FILES "}")
configure_file("${SRC}/sw.js" "${OUT}/sw.js" @ONLY)
list(LENGTH files count)
message(STATUS "web app: build ${BALLSTREAM_WEB_BUILD}, ${count} files kept for offline starts")
