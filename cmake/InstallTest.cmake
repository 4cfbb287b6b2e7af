# The installed game, as a user gets it: `cmake --install` into a fresh prefix (or a tree
# that is already installed, such as the Debian package's unpacked usr/), moved to another
# place, the game run headless from a third folder. It must take the moved tree's assets
# (not the source tree's, nor $BALLSTREAM_ASSETS), draw the start menu and write its
# screenshot; with the installed scene taken away it must fail and say where it looked. The
# desktop entry, the AppStream metadata and the manual page are checked with their tools
# (where they are missing the check is skipped, unless REQUIRE_TOOLS is set).
#
#   cmake -DBUILD_DIR=build -DWORK=build/install-test -P cmake/InstallTest.cmake
#   cmake -DTREE=unpacked/usr -DWORK=/tmp/t -DREQUIRE_TOOLS=ON -P cmake/InstallTest.cmake
if(NOT DEFINED WORK OR (NOT DEFINED BUILD_DIR AND NOT DEFINED TREE))
  message(FATAL_ERROR "InstallTest.cmake needs -DWORK= and -DBUILD_DIR= or -DTREE=")
endif()
set(id org.ballstream.Ballstream)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# check(CONDITION... BECAUSE message): the condition's words as separate arguments.
function(check)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "BECAUSE" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(FATAL_ERROR "install test: ${arg_BECAUSE}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
if(DEFINED TREE)
  file(COPY "${TREE}/" DESTINATION "${WORK}/prefix")
else()
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix"
    OUTPUT_QUIET RESULT_VARIABLE rc)
  check(rc EQUAL 0 BECAUSE "cmake --install failed (${rc})")
endif()

# Every asset of the source tree is installed, and the files of a desktop application.
file(GLOB_RECURSE assets RELATIVE "${source_dir}/assets" "${source_dir}/assets/*")
check(assets BECAUSE "no assets in ${source_dir}/assets")
foreach(a IN LISTS assets)
  check(EXISTS "${WORK}/prefix/share/ballstream/${a}" BECAUSE "asset ${a} is not installed")
endforeach()
set(expected bin/ballstream share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml
  share/man/man6/ballstream.6.gz share/icons/hicolor/scalable/apps/${id}.svg)
foreach(size 16 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(f IN LISTS expected)
  check(EXISTS "${WORK}/prefix/${f}" BECAUSE "${f} is not installed")
endforeach()

function(tool_missing name)
  if(REQUIRE_TOOLS)
    message(FATAL_ERROR "install test: ${name} is not installed (scripts/setup installs it)")
  endif()
  message(STATUS "install test: ${name} not found, its check is skipped")
endfunction()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
find_program(MAN man)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${WORK}/prefix/share/applications/${id}.desktop"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check(rc EQUAL 0 AND NOT out BECAUSE "desktop-file-validate: ${out}")
else()
  tool_missing(desktop-file-validate)
endif()
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${WORK}/prefix/share/metainfo/${id}.metainfo.xml"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check(rc EQUAL 0 BECAUSE "appstreamcli validate: ${out}")
else()
  tool_missing(appstreamcli)
endif()
if(MAN)
  # man's own warnings (groff's): a malformed page or a line that cannot be set.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=80
          "${MAN}" --warnings -E UTF-8 -l "${WORK}/prefix/share/man/man6/ballstream.6.gz"
    RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE out)
  check(rc EQUAL 0 AND NOT out BECAUSE "man ballstream.6.gz: ${out}")
  check(page MATCHES "--analytics-key" BECAUSE "the manual page does not list the options")
else()
  tool_missing(man)
endif()

# Moved as a whole, run from elsewhere, with a misleading $BALLSTREAM_ASSETS.
file(MAKE_DIRECTORY "${WORK}/moved" "${WORK}/elsewhere")
file(RENAME "${WORK}/prefix" "${WORK}/moved/usr")
set(game "${WORK}/moved/usr/bin/ballstream")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "BALLSTREAM_ASSETS=${WORK}/no-such-assets"
          "${game}" --headless --seconds 2 --seed 5 --data-dir "${WORK}/data"
          --screenshot shot.png --dump-state state.json
  WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
check(rc EQUAL 0 BECAUSE "the moved game failed (${rc}): ${err}")

# The screenshot: a PNG of the 540 x 960 window (signature and IHDR), and not one colour.
file(READ "${WORK}/elsewhere/shot.png" head LIMIT 24 HEX)
check(head MATCHES "^89504e470d0a1a0a" BECAUSE "shot.png is not a PNG")
string(SUBSTRING "${head}" 32 16 size)
check(size STREQUAL "0000021c000003c0" BECAUSE "shot.png is not 540 x 960 (IHDR ${size})")
file(SIZE "${WORK}/elsewhere/shot.png" bytes)
check(bytes GREATER 20000 BECAUSE "shot.png is ${bytes} bytes: an empty frame?")
file(READ "${WORK}/elsewhere/state.json" state)
string(JSON window GET "${state}" window)
check(window STREQUAL "StartUICtr" BECAUSE "the moved game shows ${window}, not the start menu")

# Without the installed scene the game fails, and says that it looked in the moved tree:
# it must not have fallen back to the source tree.
file(REMOVE "${WORK}/moved/usr/share/ballstream/Scenes/Main.json")
execute_process(
  COMMAND "${game}" --headless --frames 1 --data-dir "${WORK}/data"
  WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
check(NOT rc EQUAL 0 BECAUSE "the game ran without its installed scene: it took another asset folder")
string(FIND "${err}" "${WORK}/moved/usr/share/ballstream" at)
check(at GREATER -1 BECAUSE "the error does not name the moved tree's assets: ${err}")

file(REMOVE_RECURSE "${WORK}")
message(STATUS "install test: the moved installed tree ran from another folder")
