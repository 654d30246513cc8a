# The build's include check. Prints each include it refuses as FILE:LINE: TEXT under the rule it
# breaks, and fails.
#   cmake -DROOT=/src "-DDIRS=state;run" "-DLAYERS=platform;state;run" \
#         "-DBOX2D_ALLOWED=bench/bench_world.cpp" -P check_layers.cmake
#
# 1. A file in one of DIRS (folders under ROOT) includes no header of a library that only the
#    engine (platform/) may use: SDL2, Box2D, SQLite, curl, pugixml, turbojpeg, OpenSSL, or the
#    engine's own Box2D shape helpers. The files in BOX2D_ALLOWED (paths under ROOT) may include
#    Box2D and the shape helpers, and nothing else of that list.
# 2. LAYERS are folders from the bottom up (the engine first): a file in one of them includes
#    headers of its own folder and the layers below it only, never of a layer above it nor of
#    bench/, fuzz/, tests/ or tools/ (which sit over the whole game). Includes are of paths from
#    ROOT ("run/piece.h"), or of the file's own folder without one.
set(forbidden [[^[ 	]*#[ 	]*include[ 	]*[<"](SDL2?/|SDL[_A-Za-z]*\.h|box2d/|sqlite3|curl/|pugixml|pugiconfig|turbojpeg|jpeglib|openssl/|platform/physics/box2d_shapes\.h)]])
set(forbidden_but_box2d [[^[ 	]*#[ 	]*include[ 	]*[<"](SDL2?/|SDL[_A-Za-z]*\.h|sqlite3|curl/|pugixml|pugiconfig|turbojpeg|jpeglib|openssl/)]])
set(over_all bench fuzz tests tools)

# The lines of file `f` that match `regex`, as "REL:LINE: TEXT\n", appended to the variable `out`.
function(matching_lines f regex out)
  # Quick pass for the matching lines; only a file that has some is read line by line.
  file(STRINGS ${f} hits REGEX "${regex}")
  if(NOT hits)
    return()
  endif()
  file(STRINGS ${f} lines)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  set(found "${${out}}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "${regex}")
      string(APPEND found "${rel}:${n}: ${line}\n")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(sources_of dir out)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc
       ${ROOT}/${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(report "")

set(bad "")
foreach(dir IN LISTS DIRS)
  sources_of(${dir} files)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${ROOT} ${f})
    list(FIND BOX2D_ALLOWED "${rel}" box2d_allowed)
    if(box2d_allowed GREATER -1)
      matching_lines(${f} "${forbidden_but_box2d}" bad)
    else()
      matching_lines(${f} "${forbidden}" bad)
    endif()
  endforeach()
endforeach()
if(bad)
  string(APPEND report "only platform/ may include SDL2, Box2D, SQLite, curl, pugixml, turbojpeg or OpenSSL "
                       "headers; put this use behind an engine interface:\n${bad}")
endif()

set(below "")
list(LENGTH LAYERS count)
set(i 0)
foreach(layer IN LISTS LAYERS)
  math(EXPR i "${i} + 1")
  set(above ${over_all})
  if(i LESS count)
    list(SUBLIST LAYERS ${i} -1 higher)
    list(PREPEND above ${higher})
  endif()
  list(JOIN above "|" above_alt)
  set(upward "^[ 	]*#[ 	]*include[ 	]*[<\"](\\./|\\.\\./)*(${above_alt})/")
  set(bad "")
  sources_of(${layer} files)
  foreach(f IN LISTS files)
    matching_lines(${f} "${upward}" bad)
  endforeach()
  if(bad)
    set(may ${below} ${layer})
    list(JOIN may "/ " may)
    string(APPEND report "${layer}/ may include ${may}/ only (a lower layer calls up through a callback "
                         "the higher one sets at start-up, or a binding in scene data):\n${bad}")
  endif()
  list(APPEND below ${layer})
endforeach()

if(report)
  message(FATAL_ERROR "${report}")
endif()
