# The browser build (emcmake cmake ...): the libraries come as static WebAssembly archives
# from BALLSTREAM_WEB_DEPS (made by web/deps.sh), the header-only ones from
# BALLSTREAM_WEB_HEADERS (Debian's headers, gathered by scripts/web), and the game is linked
# into index.html/.js/.wasm/.data with its assets and its font preloaded.

set(BALLSTREAM_WEB_DEPS "" CACHE PATH "Prefix with the static WebAssembly libraries")
set(BALLSTREAM_WEB_HEADERS "" CACHE PATH "Folder with the header-only libraries' headers")
set(BALLSTREAM_WEB_FONT "" CACHE FILEPATH "The UI font for the page (a subset)")
foreach(var BALLSTREAM_WEB_DEPS BALLSTREAM_WEB_HEADERS BALLSTREAM_WEB_FONT)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var} is not set or missing: \"${${var}}\" (run scripts/web)")
  endif()
endforeach()

# Static archives by their full path: a plain -lSDL2_mixer makes emcc look for a port that it
# would download.
set(BALLSTREAM_WEB_LIBS)
foreach(lib SDL2_ttf SDL2_image SDL2_mixer vorbisfile vorbis ogg SDL2 freetype box2d sqlite3 pugixml)
  set(archive "${BALLSTREAM_WEB_DEPS}/lib/lib${lib}.a")
  if(NOT EXISTS "${archive}")
    message(FATAL_ERROR "missing ${archive} (run web/deps.sh)")
  endif()
  list(APPEND BALLSTREAM_WEB_LIBS "${archive}")
endforeach()

# Every player downloads the game: it is optimised for size (about a fifth smaller than -O3),
# and its fixed step stays far inside its budget (bench.html, the README's figures).
foreach(lang C CXX)
  string(REPLACE "-O3" "-Os" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
  string(REPLACE "-O2" "-Os" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# Exceptions are part of the code's contract (JSON parsing, option parsing, the event bus).
# WebAssembly's own exception handling costs nothing until one is thrown.
set(BALLSTREAM_WEB_EH -fwasm-exceptions)

add_library(ballstream_web_deps INTERFACE)
# Before emscripten's sysroot, which has the headers of SDL 1 under include/SDL (its
# -iwithsysroot comes after these on clang's command line). As system headers, like Debian's
# in the desktop build, so that the project's warnings stay on its own code.
target_include_directories(ballstream_web_deps SYSTEM BEFORE INTERFACE
  "${BALLSTREAM_WEB_DEPS}/include/SDL2" "${BALLSTREAM_WEB_DEPS}/include")
target_include_directories(ballstream_web_deps SYSTEM INTERFACE "${BALLSTREAM_WEB_HEADERS}")
target_compile_definitions(ballstream_web_deps INTERFACE
  SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY=1 SPDLOG_NO_THREAD_ID)
# clang 14 has coroutines only as std::experimental and warns at every co_await, not only
# where the header is included (engine/core/Coroutine.h). EM_ASM's JavaScript names its
# arguments $0, $1, ...: -Wpedantic's warning on '$' in an identifier fires at every such
# block, which no code of ours can avoid.
target_compile_options(ballstream_web_deps INTERFACE ${BALLSTREAM_WEB_EH}
  -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
target_link_libraries(ballstream_web_deps INTERFACE ${BALLSTREAM_WEB_LIBS})
target_link_options(ballstream_web_deps INTERFACE
  ${BALLSTREAM_WEB_EH}
  -Os
  "-sALLOW_MEMORY_GROWTH=1"
  "-sINITIAL_MEMORY=64MB"
  "-sTOTAL_STACK=1MB"
  # SDL's audio needs these two JavaScript helpers; read from a file so that no shell sees
  # their dollar signs.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library-funcs.json"
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"UTF8ToString\",\"FS\"]"
  "-sMINIFY_HTML=0"
  "-sFETCH=1"
  "-sFORCE_FILESYSTEM=1"
  "-lidbfs.js")

function(ballstream_web_targets)
  set(src "${CMAKE_CURRENT_SOURCE_DIR}")
  set_target_properties(ballstream PROPERTIES OUTPUT_NAME index SUFFIX ".html")
  # The page's shell with its own texts in every language, from the game's text tables.
  find_program(BALLSTREAM_PYTHON3 python3 REQUIRED)
  file(GLOB page_tables CONFIGURE_DEPENDS "${src}/assets/DateFile/*.txt" "${src}/assets/DateFile/*/*.txt")
  set(shell "${CMAKE_CURRENT_BINARY_DIR}/shell.html")
  add_custom_command(OUTPUT "${shell}"
    COMMAND "${BALLSTREAM_PYTHON3}" "${src}/web/page_texts.py" "${src}/web/shell.html" "${shell}"
            --assets "${src}/assets"
    DEPENDS "${src}/web/shell.html" "${src}/web/page_texts.py" ${page_tables}
    COMMENT "The page's texts" VERBATIM)
  add_custom_target(ballstream_shell DEPENDS "${shell}")
  add_dependencies(ballstream ballstream_shell)
  target_link_options(ballstream PRIVATE
    "SHELL:--shell-file ${shell}"
    "SHELL:--preload-file ${src}/assets@/assets"
    "SHELL:--preload-file ${BALLSTREAM_WEB_FONT}@/fonts/ui.ttf")
  set_property(TARGET ballstream APPEND PROPERTY LINK_DEPENDS
    "${shell}" "${BALLSTREAM_WEB_FONT}")
  # The assets are packed at link time: relink when one changes.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${src}/assets/*")
  set_property(TARGET ballstream APPEND PROPERTY LINK_DEPENDS ${assets})

  # The installable app around the page: manifest, icons and the service worker that keeps
  # this build's files for starts without a network (cmake/WebApp.cmake).
  file(GLOB icons CONFIGURE_DEPENDS "${src}/web/icons/*.png")
  set(app_files "${CMAKE_CURRENT_BINARY_DIR}/sw.js" "${CMAKE_CURRENT_BINARY_DIR}/manifest.webmanifest")
  add_custom_command(OUTPUT ${app_files}
    COMMAND "${CMAKE_COMMAND}" "-DSRC=${src}/web" "-DOUT=${CMAKE_CURRENT_BINARY_DIR}"
            -P "${src}/cmake/WebApp.cmake"
    DEPENDS ballstream "${src}/web/sw.js" "${src}/web/manifest.webmanifest" ${icons}
            "${src}/cmake/WebApp.cmake"
    COMMENT "The web app's manifest, icons and service worker" VERBATIM)
  add_custom_target(ballstream_webapp ALL DEPENDS ${app_files})

  # The game's fixed step measured in the browser (bench.html), beside the native benchmark.
  add_executable(ballstream_stepbench bench/field/GameField.cpp bench/web/StepBench.cpp)
  ballstream_program(ballstream_stepbench)
  set_target_properties(ballstream_stepbench PROPERTIES OUTPUT_NAME bench SUFFIX ".html")
  target_link_options(ballstream_stepbench PRIVATE
    "SHELL:--shell-file ${src}/web/bench-shell.html"
    "SHELL:--preload-file ${src}/assets@/assets")
  set_property(TARGET ballstream_stepbench APPEND PROPERTY LINK_DEPENDS
    "${src}/web/bench-shell.html" ${assets})
endfunction()
