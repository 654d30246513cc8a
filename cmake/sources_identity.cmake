# The sources' identity (gp::sourcesIdentity(), platform/core/build_id.h): a SHA-256 over everything
# that decides how a run plays, worked out at every build, the same way in the desktop and the
# browser builds, so the two builds of one tree name the same sources and each re-simulates the
# other's replays. It covers:
# - every file under the engine's and the game's folders (both the desktop's and the browser's
#   forms of the platform, so both builds hash the same set) and the scene data and art (the
#   touch masks read the pictures), each by its path and its SHA-256;
# - the game's version;
# - the options that change the arithmetic: GRIMPAW_ARITHMETIC_OPTIONS (no fused multiply-add
#   contraction) and any option of the compiler flags that loosens or changes floating point
#   (-ffast-math, -Ofast, -ffp-contract=, -mfpmath=...);
# - whether the ads are built (their strip sits over the run), and the versions of the two
#   libraries a run's outcome goes through: Box2D (the physics) and SDL2_image (it rasterises
#   the pictures the touch masks read).
# The identity only says which sources a replay came from; its re-simulation proves the score.
# BUILD/generated/sources_identity.txt lists what went in (diff two builds' lists to see why
# their identities differ).
#
# Included from CMakeLists.txt (once grimpaw_platform and GRIMPAW_ADS are defined), it adds the
# target that writes the identity's source file to the engine's library; run
# with -P (by that target), it writes it (only when the identity changes, so nothing recompiles
# otherwise).
set(GRIMPAW_IDENTITY_FOLDERS platform state run strawdoll frontend results ranking ads replay app
    assets/scenes assets/art)

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "grimpaw sources identity 1\nversion ${VERSION}\nsettings ${SETTINGS}\n")
  set(files)
  foreach(folder ${GRIMPAW_IDENTITY_FOLDERS})
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/${folder}/*)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    if(name MATCHES "^\\.|~$")  # an editor's hidden or backup file
      continue()
    endif()
    file(SHA256 ${ROOT}/${f} digest)
    string(APPEND text "${digest} ${f}\n")
  endforeach()
  string(SHA256 identity "${text}")
  file(CONFIGURE OUTPUT ${OUT}.txt CONTENT "${text}" @ONLY)
  file(CONFIGURE OUTPUT ${OUT}.cpp CONTENT "// Written by cmake/sources_identity.cmake.
#include \"platform/core/build_id.h\"

namespace gp {
const char* sourcesIdentity() { return \"${identity}\"; }
}  // namespace gp
" @ONLY)
  return()
endif()

# The compiler flags' options that change floating point (a packager's CXXFLAGS may hold one).
set(_settings ${GRIMPAW_ARITHMETIC_OPTIONS})
string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
separate_arguments(_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_config}}")
foreach(f ${_flags})
  if(f MATCHES "^-(Ofast|ffast-math|f(no-)?(unsafe-math-optimizations|associative-math|reciprocal-math|finite-math-only|signed-zeros|trapping-math|rounding-math)|ffp-contract=|fexcess-precision=|mfpmath=|ffloat-store)")
    list(APPEND _settings ${f})
  endif()
endforeach()
if(GRIMPAW_ADS)
  list(APPEND _settings ads=on)
else()
  list(APPEND _settings ads=off)
endif()
list(APPEND _settings box2d=${GRIMPAW_BOX2D_VERSION} SDL2_image=${GRIMPAW_SDL2_IMAGE_VERSION})
string(JOIN " " _settings ${_settings})
set(_identity ${CMAKE_BINARY_DIR}/generated/sources_identity)
add_custom_target(grimpaw_sources_identity
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DOUT=${_identity} -DVERSION=${PROJECT_VERSION}
          "-DSETTINGS=${_settings}" -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${_identity}.cpp ${_identity}.txt
  COMMENT "Working out the sources' identity"
  VERBATIM)
target_sources(grimpaw_platform PRIVATE ${_identity}.cpp)
add_dependencies(grimpaw_platform grimpaw_sources_identity)
