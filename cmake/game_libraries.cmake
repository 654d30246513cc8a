# The game on the engine: one static library per folder, in layers from the engine up (see
# docs/architecture.md, "Layers"). Each library links the layer right under it, so it sees every
# layer below and none above; grimpaw_layers (cmake/check_layers.cmake) fails the build for an
# include that goes up. Every source is listed here (no globbing): a new .cpp is added to its list.
#
#   platform < state < replay < ranking < run < strawdoll < ads < results < frontend < app
#
# app/main.cpp, the entry point, is the program's own (CMakeLists.txt).

# Component classes register themselves by name when their tables are constructed (before main),
# and nothing else may refer to a class that only scene data names: programs link every game
# library whole, so the linker drops no class. The links between the layers are whole too, since
# CMake refuses a library that reaches a program both whole and not. (The engine's library is not
# linked whole: its classes' tables stand in files the engine itself uses; see platform/core/surface.h.)
#
#   grimpaw_game_library(FOLDER BELOW LOWER SOURCES ...): the library grimpaw_FOLDER, on the
#   layer LOWER (the one made just before it, or platform for the first).
set(GRIMPAW_LAYERS platform)  # the layers from the bottom up
set(GRIMPAW_GAME_LIBRARIES)
function(grimpaw_game_library layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BELOW" "SOURCES")
  list(GET GRIMPAW_LAYERS -1 top)
  if(NOT arg_BELOW STREQUAL top)
    message(FATAL_ERROR "grimpaw_${layer} must sit on ${top}, the last layer made, not on ${arg_BELOW}")
  endif()
  set(lib grimpaw_${layer})
  add_library(${lib} STATIC ${arg_SOURCES})
  target_compile_options(${lib} PRIVATE ${GRIMPAW_WARNINGS})
  if(arg_BELOW STREQUAL "platform")
    target_link_libraries(${lib} PUBLIC grimpaw_platform)
  else()
    target_link_libraries(${lib} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,grimpaw_${arg_BELOW}>")
  endif()
  add_dependencies(${lib} grimpaw_layers sounds)
  set(GRIMPAW_LAYERS ${GRIMPAW_LAYERS} ${layer} PARENT_SCOPE)
  set(GRIMPAW_GAME_LIBRARIES ${GRIMPAW_GAME_LIBRARIES} ${lib} PARENT_SCOPE)
endfunction()

# state/: the long-lived game state, save keys, languages, shared texts, ranks and number format.
grimpaw_game_library(state BELOW platform SOURCES
  state/game_config.cpp state/game_description.cpp state/game_manager.cpp state/main_scene.cpp
  state/save_notice.cpp state/shared_texts.cpp)
# replay/: the replay format, the recorder, re-simulation and watching a replay.
grimpaw_game_library(replay BELOW state SOURCES
  replay/best_runs.cpp replay/recorder.cpp replay/replay_driver.cpp replay/replay_format.cpp
  replay/replay_watch.cpp)
# ranking/: the score board's client, the ranking view and its Watch control.
grimpaw_game_library(ranking BELOW replay SOURCES
  ranking/board_name.cpp ranking/ranking_view.cpp ranking/score_board.cpp ranking/score_list.cpp
  ranking/watch_control.cpp)
# run/: the run.
grimpaw_game_library(run BELOW ranking SOURCES
  run/alerts.cpp run/captions.cpp run/mode_pictures.cpp run/neighbours.cpp
  run/offscreen_removal.cpp run/piece.cpp run/run_controller.cpp
  run/spawner.cpp run/special_cats.cpp)
# strawdoll/: the straw-doll stage of the fourth mode.
grimpaw_game_library(strawdoll BELOW run SOURCES
  strawdoll/strawdoll_parts.cpp strawdoll/strawdoll_stage.cpp)
# ads/: the ad stand-ins.
grimpaw_game_library(ads BELOW strawdoll SOURCES
  ads/ad_sdk.cpp ads/banner_ad.cpp ads/video_ad_panel.cpp)
# results/: the results screen, the share card and the upload and post.
grimpaw_game_library(results BELOW ads SOURCES
  results/fortunes.cpp results/results_screen.cpp results/share_card.cpp
  results/upload_and_post.cpp)
# frontend/: the title, story, gallery, loading, pause, settings and controls screens.
grimpaw_game_library(frontend BELOW results SOURCES
  frontend/desktop_keys.cpp frontend/endings_gallery.cpp frontend/loading.cpp
  frontend/pause_menu.cpp frontend/settings_panel.cpp frontend/story.cpp frontend/story_messages.cpp
  frontend/title.cpp frontend/title_effects.cpp frontend/title_texts.cpp frontend/touch_mask.cpp
  frontend/controls_page.cpp frontend/title_quit.cpp)
# app/ (less main.cpp): the autoplay player, --replay, the screenshot tour, the tool hooks.
grimpaw_game_library(app BELOW frontend SOURCES
  app/autoplay_player.cpp app/replay_tool.cpp app/screen_view.cpp app/screenshot_tour.cpp
  app/shots.cpp app/tool_hooks.cpp)

# What a program links for the whole game: the top layer, with every layer under it (each once).
list(GET GRIMPAW_GAME_LIBRARIES -1 _top)
set(GRIMPAW_GAME_WHOLE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_top}>")

# Ads: the banner and rewarded-video stand-ins. -DGRIMPAW_ADS=OFF leaves them out, for
# distributions that ship without ads (no banner strip, no video panel, the video counter unused).
option(GRIMPAW_ADS "Show the banner and rewarded-video ad stand-ins" ON)
target_compile_definitions(grimpaw_ads PUBLIC GRIMPAW_ADS=$<BOOL:${GRIMPAW_ADS}>)

# The include check, run before any game library is compiled. The libraries' own headers are in
# /usr/include, on every include path, so linking them PRIVATE alone would not stop an include of
# them: it fails the build with the file and line of any include of them outside platform/. tests/
# (which look into the save's database and SDL's event queue) and tools/ (host programs of their
# own) may. And since every folder's headers are on one include path too, it fails the build for
# an include of a higher layer's header (or any game folder's from platform/).
add_custom_target(grimpaw_layers
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
          "-DDIRS=state;run;strawdoll;frontend;results;ranking;ads;replay;app;bench;fuzz"
          "-DLAYERS=${GRIMPAW_LAYERS}" "-DBOX2D_ALLOWED=bench/bench_world.cpp"
          -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the layers' includes, and that only platform/ includes SDL2, Box2D, SQLite, curl, pugixml, turbojpeg"
  VERBATIM)
