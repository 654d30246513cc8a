// The image host's XML reply, read for the picture's link, on any body.
#include <cstdint>
#include <string>

#include "results/upload_and_post.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    grimpaw::TweetManager::linkOf(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
