# The browser build's program: grimpaw.js and grimpaw.wasm, the game's data packed in
# grimpaw.data, the fonts packed per language, and the page (tools/web/). `cmake --install`
# copies the static files into one folder (PREFIX/share/grimpaw-web by default).
set(GRIMPAW_WEB_SOUND_DIR "" CACHE PATH "Folder of the game's sounds as Ogg Vorbis (made by tools/web/build)")
set(GRIMPAW_WEB_FONT_DIR "" CACHE PATH "Folder of the per-language font files (made by tools/web/build)")
set(_web "${CMAKE_BINARY_DIR}/web")
file(MAKE_DIRECTORY ${_web})
set_target_properties(grimpaw PROPERTIES OUTPUT_NAME grimpaw SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${_web})
target_compile_options(grimpaw_platform PRIVATE -fexceptions)
foreach(lib IN LISTS GRIMPAW_GAME_LIBRARIES)
  target_compile_options(${lib} PRIVATE -fexceptions)
endforeach()
target_compile_options(grimpaw PRIVATE -fexceptions)
# (SHELL: keeps CMake from folding the repeated option into one.)
set(_pack
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scenes@/assets/scenes")
if(GRIMPAW_WEB_SOUND_DIR)
  list(APPEND _pack "SHELL:--preload-file ${GRIMPAW_WEB_SOUND_DIR}@/assets/sound")
endif()
target_link_options(grimpaw PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,addRunDependency,removeRunDependency
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/web_library.js"
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js"
  ${_pack})
set_property(TARGET grimpaw APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/tools/web/pre.js" "${CMAKE_SOURCE_DIR}/platform/web/web_library.js")

# The fonts: Noto Sans CJK (Debian's fonts-noto-cjk) in a package of their own (fonts.data, with
# fonts.js that loads it), fetched beside the program.
set(GRIMPAW_WEB_FONT "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc" CACHE FILEPATH "The CJK font collection")
find_program(GRIMPAW_PYTHON3 python3 REQUIRED)
add_custom_command(OUTPUT ${_web}/fonts.data ${_web}/fonts.js
  COMMAND ${GRIMPAW_PYTHON3} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${_web}/fonts.data
          --preload "${GRIMPAW_WEB_FONT}@/fonts/NotoSansCJK-Bold.ttc" --js-output=${_web}/fonts.js
  DEPENDS ${GRIMPAW_WEB_FONT}
  COMMENT "Packing the fonts for the browser"
  VERBATIM)
add_custom_target(grimpaw_web_fonts ALL DEPENDS ${_web}/fonts.data ${_web}/fonts.js)
add_dependencies(grimpaw grimpaw_web_fonts)

# The page beside the program.
foreach(f index.html shell.js phone.js manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/tools/web/${f} ${_web}/${f} COPYONLY)
endforeach()
# The build's identity: a digest of the module, for the replays (platform/web/build_id_web.cpp).
add_custom_command(TARGET grimpaw POST_BUILD
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/web/build_id.sh ${_web}
  VERBATIM)

include(GNUInstallDirs)
install(DIRECTORY ${_web}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/grimpaw-web
  PATTERN "*.map" EXCLUDE)
if(GRIMPAW_WEB_FONT_DIR)
  install(DIRECTORY ${GRIMPAW_WEB_FONT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/grimpaw-web/fonts)
endif()
