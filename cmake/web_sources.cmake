# The browser build's sources of the engine: the desktop's, with the pieces that reach the
# operating system swapped for their forms in platform/web/.
list(REMOVE_ITEM GRIMPAW_PLATFORM_SOURCES platform/core/build_id.cpp platform/core/sha256.cpp)
list(APPEND GRIMPAW_PLATFORM_SOURCES
  platform/web/build_id_web.cpp platform/web/http_fetch.cpp platform/web/main_loop_web.cpp platform/web/phone_web.cpp
  platform/web/save_web.cpp platform/web/sha256_web.cpp platform/web/fonts_web.cpp)
