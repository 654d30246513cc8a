# grimpaw_platform: the engine (platform/), one folder per role: core/ (objects, components,
# scenes, routines, tweens, input, the program's run), physics/ (Box2D), render/ (what is drawn
# and text layout), storage/ (the save, settings, configuration, files, assets), net/ (HTTP), and
# the backends: sdl/ (the window, drawing, fonts and sound on SDL) and, in the browser build,
# web/ (cmake/web_sources.cmake). Every source is listed (no globbing): a new .cpp is added here.
#
# It is the only place that includes SDL2, Box2D, SQLite, curl, pugixml, turbojpeg or OpenSSL
# headers; those libraries are linked PRIVATE, so their include paths and flags stop here.
# nlohmann-json is part of its interface (scene data). Its files include one another, as
# everyone does, by their path from the top (platform/core/engine.h).
set(GRIMPAW_PLATFORM_SOURCES
  platform/core/app.cpp platform/core/build_id.cpp platform/core/device.cpp platform/core/engine.cpp
  platform/core/input.cpp platform/core/object.cpp platform/core/scene.cpp platform/core/sha256.cpp platform/core/base64.cpp
  platform/core/game_description.cpp platform/core/tween.cpp platform/core/ui.cpp
  platform/physics/physics.cpp
  platform/render/frame_change.cpp platform/render/frame_pacing.cpp platform/render/pictures.cpp
  platform/render/text_layout.cpp
  platform/storage/assets.cpp platform/storage/config.cpp platform/storage/files.cpp
  platform/storage/json_limits.cpp platform/storage/settings.cpp platform/storage/store.cpp
  platform/net/http.cpp
  platform/sdl/audio_sdl.cpp platform/sdl/frame_capture.cpp platform/sdl/label_cache.cpp
  platform/sdl/picture_cache.cpp platform/sdl/render_fonts.cpp platform/sdl/render_sdl.cpp
  platform/sdl/window_sdl.cpp)
if(EMSCRIPTEN)
  include(cmake/web_sources.cmake)  # the browser's forms of some of them (platform/web/)
endif()
add_library(grimpaw_platform STATIC ${GRIMPAW_PLATFORM_SOURCES})
target_include_directories(grimpaw_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(grimpaw_platform PRIVATE GRIMPAW_VERSION="${PROJECT_VERSION}")
target_compile_options(grimpaw_platform PRIVATE ${GRIMPAW_WARNINGS})
target_link_libraries(grimpaw_platform
  PUBLIC nlohmann_json::nlohmann_json
  PRIVATE PkgConfig::SDL2 PkgConfig::TURBOJPEG PkgConfig::SQLITE PkgConfig::CURL
          box2d::box2d pugixml::pugixml OpenSSL::Crypto CLI11::CLI11)
