# Fails when a file in one of DIRS (folders under ROOT) includes a header of a library that only
# the engine (platform/) may use: SDL2, Box2D, SQLite, curl, pugixml, turbojpeg, OpenSSL, or the engine's
# own Box2D shape helpers. Prints each such include as FILE:LINE: TEXT. The files in
# BOX2D_ALLOWED (paths under ROOT) may include Box2D and the shape helpers, and nothing else of
# that list.
#   cmake -DROOT=/src "-DDIRS=state;run" "-DBOX2D_ALLOWED=bench/bench_world.cpp" -P check_layers.cmake
set(forbidden [[^[ 	]*#[ 	]*include[ 	]*[<"](SDL2?/|SDL[_A-Za-z]*\.h|box2d/|sqlite3|curl/|pugixml|pugiconfig|turbojpeg|jpeglib|openssl/|platform/physics/box2d_shapes\.h)]])
set(box2d [[^[ 	]*#[ 	]*include[ 	]*[<"](box2d/|platform/physics/box2d_shapes\.h)]])
set(files)
foreach(dir IN LISTS DIRS)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.cc
       ${ROOT}/${dir}/*.c)
  list(APPEND files ${found})
endforeach()
set(bad)
foreach(f IN LISTS files)
  # Quick pass for the matching lines; only a file that has some is read line by line.
  file(STRINGS ${f} hits REGEX "${forbidden}")
  if(NOT hits)
    continue()
  endif()
  file(STRINGS ${f} lines)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  list(FIND BOX2D_ALLOWED "${rel}" box2d_allowed)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "${forbidden}" AND NOT (box2d_allowed GREATER -1 AND line MATCHES "${box2d}"))
      string(APPEND bad "${rel}:${n}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "only platform/ may include SDL2, Box2D, SQLite, curl, pugixml, turbojpeg or OpenSSL "
                      "headers; put this use behind an engine interface:\n${bad}")
endif()
