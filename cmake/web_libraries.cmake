# The browser build's libraries: cross-built from Debian's source packages by tools/web/deps into
# GRIMPAW_WEB_DEPS, given to the linker by path (emcc turns a bare -lSDL2_mixer into its own
# downloaded port), under the same target names as the desktop's.
set(GRIMPAW_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Prefix of the cross-built libraries")
if(NOT EXISTS "${GRIMPAW_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No cross-built libraries in ${GRIMPAW_WEB_DEPS}: run tools/web/deps first")
endif()
set(_lib "${GRIMPAW_WEB_DEPS}/lib")
set(_inc "${GRIMPAW_WEB_DEPS}/include")
function(grimpaw_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_inc}" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
grimpaw_web_library(PkgConfig::SDL2
  ${_lib}/libSDL2_ttf.a ${_lib}/libSDL2_image.a ${_lib}/libSDL2_mixer.a ${_lib}/libSDL2.a
  ${_lib}/libharfbuzz.a ${_lib}/libfreetype.a ${_lib}/libpng16.a ${_lib}/libz.a)
grimpaw_web_library(PkgConfig::TURBOJPEG ${_lib}/libturbojpeg.a)
grimpaw_web_library(PkgConfig::SQLITE ${_lib}/libsqlite3.a)
grimpaw_web_library(PkgConfig::CURL)
grimpaw_web_library(box2d::box2d ${_lib}/libbox2d.a)
grimpaw_web_library(pugixml::pugixml ${_lib}/libpugixml.a)
# nlohmann-json and CLI11 are headers only: Debian's own (nlohmann-json3-dev, libcli11-dev),
# copied beside the libraries by tools/web/deps. SHA-256 has a form of its own there
# (platform/web/sha256_web.cpp) instead of OpenSSL's.
grimpaw_web_library(nlohmann_json::nlohmann_json)
grimpaw_web_library(CLI11::CLI11)
grimpaw_web_library(OpenSSL::Crypto)
# The standard library's missing C++20 pieces (platform/web/compat) come before its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
# The same arithmetic as the desktop's: no fused multiply-add contraction.
add_compile_options(-ffp-contract=off)
# The game's libraries are linked whole (see cmake/game_libraries.cmake); wasm-ld takes GNU ld's
# options for it.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
