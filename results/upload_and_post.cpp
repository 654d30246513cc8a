#include "results/upload_and_post.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/core/app.h"
#include "platform/core/base64.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/storage/config.h"
#include "state/game_config.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/phone_web.h"
#endif
#include "results/share_card.h"
#include "state/game_manager.h"

namespace grimpaw {

namespace {
gp::Ref<TweetManager> g_instance;  // the instance in service
}  // namespace

const gp::Surface<TweetManager> TweetManager::kSurface{
    gp::field("hashTags", &TweetManager::hashTags),
};

void TweetManager::Awake() {
    const GameConfig& c = gameConfig();
    if (clientID.empty()) clientID = c.imageClientId;
    if (hashTags.empty())
        for (size_t i = 0; i <= c.hashtags.size();) {
            size_t comma = c.hashtags.find(',', i);
            if (comma == std::string::npos) comma = c.hashtags.size();
            if (comma > i) hashTags.push_back(c.hashtags.substr(i, comma - i));
            i = comma + 1;
        }
}

TweetManager* TweetManager::instance() {
    auto& e = gp::E();
    if (TweetManager* t = g_instance.get()) return t;
    TweetManager* t = e.FindObjectOfType<TweetManager>();
    if (!t) t = e.CreateObject("TweetManager")->add<TweetManager>();
    g_instance = t;
    return t;
}

const std::string& TweetManager::requiredClientId() const {
    if (clientID.empty()) throw std::runtime_error("ClientIDをセットしてください");
    return clientID;
}

std::string TweetManager::linkOf(const std::string& xml) {
    std::string link;
    if (!gp::Http::xmlChildText(xml, "data", "link", &link)) return {};
    // "abcd.jpg" becomes "abcd". The length check keeps the unsigned subtraction from wrapping
    // around on a link shorter than four characters.
    return link.size() > 4 ? link.substr(0, link.size() - 4) : std::string();
}

std::string TweetManager::postAddress(const std::string& base, const std::string& text, const std::vector<std::string>& tags) {
    std::string joined;
    // Tags are escaped one by one, so the commas between them stay plain separators.
    for (size_t i = 0; i < tags.size(); ++i) joined += (i ? "," : "") + gp::Http::escape(tags[i]);
    return base + "/intent/tweet?text=" + gp::Http::escape(text) + "&hashtags=" + joined;
}

std::string TweetManager::pictureName(std::time_t when, int n) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "Grimpaw-%Y%m%d-%H%M%S", &t);
    return std::string(buf) + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".png";
}

std::string TweetManager::savePicture(gp::Engine& e) {
    std::string dir = e.device->picturesFolder();
    if (dir.empty()) {
        e.log.error("share: there is no pictures folder (no home folder); no picture saved");
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A new file of the game's own naming, never over one already there.
    std::time_t now = std::time(nullptr);
    std::string path;
    for (int n = 1; n < 100 && path.empty(); ++n) {
        std::string p = dir + "/" + pictureName(now, n);
        if (!std::filesystem::exists(p, ec)) path = p;
    }
    if (path.empty()) {
        e.log.error("share: no free picture name in " + dir);
        return {};
    }
    if (!e.drawEnabled()) e.renderer->drawFrame(e);  // headless runs draw only on demand
    if (!e.renderer->savePNG(path)) {
        e.log.error("share: the picture could not be saved in " + dir);
        return {};
    }
    e.log.info("share: picture saved as " + path);
    // A tool's own folder is named as a player's would be, so its screenshots show what a
    // player sees.
    if (!e.device->picturesFolderOverride.empty()) return "~/Pictures/" + std::filesystem::path(path).filename().string();
    // Shown as the player knows the folder: under the home folder as "~".
    std::string home = gp::homeDir();
    if (!home.empty() && path.compare(0, home.size() + 1, home + "/") == 0) return "~" + path.substr(home.size());
    return path;
}

gp::Routine TweetManager::postWithScreenshot(std::string text) {
    co_await gp::EndOfFrame{};  // the frame is completely drawn
    auto& e = gp::E();
    TweetManager* tm = instance();
#ifdef __EMSCRIPTEN__
    // A phone's share sheet takes the card's picture and the post's text itself: no upload.
    if (e.renderer && gp::webCanShareFiles()) {
        std::vector<uint8_t> card = e.renderer->captureJPEG(90);
        if (!card.empty()) {
            std::string post = text;
            for (const auto& tag : tm->hashTags) post += " #" + tag;
            gp::webShareFiles(card, post);
            co_return;
        }
    }
#endif
    std::string id;
    try {
        id = tm->requiredClientId();
    } catch (const std::exception& ex) {
        // A build without an image host: the picture goes to the player's pictures folder, the
        // card stays to say where, and the post opens without a picture.
        e.log.info(ex.what());
        // Headless there is no screen: nothing to save, and the card goes its usual way.
        if (e.renderer)
            if (GameManager* gm = GameManager::instance(); gm && gm->shareCardPanel)
                if (auto* card = gm->shareCardPanel->get<ShareCard>()) card->pictureSaved(savePicture(e));
        e.device->openURL(postAddress(gameConfig(e).webIntentUrl, text + " ", tm->hashTags));
        co_return;
    }
    std::vector<uint8_t> jpeg;
    if (e.renderer) {
        if (!e.drawEnabled()) e.renderer->drawFrame(e);  // headless runs draw only on demand
        jpeg = e.renderer->captureJPEG(90);
    }
    std::string uploadedUrl;
    if (jpeg.empty()) {
        e.log.error("share: there is no screen to capture; posting without a picture");
    } else {
        gp::HttpRequest uploadRequest;
        uploadRequest.method = "POST";
        uploadRequest.url = gameConfig(e).imageHostUrl + "/3/image.xml";
        uploadRequest.headers = {"AUTHORIZATION: Client-ID " + id, "Content-Type: application/x-www-form-urlencoded"};
        uploadRequest.body = "image=" + gp::Http::escape(gp::toBase64(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()))) + "&type=base64";
        uploadRequest.connectTimeout = gameConfig(e).httpConnectTimeout;
        uploadRequest.totalTimeout = gameConfig(e).httpTotalTimeout;
        uploadRequest.maxReplyBytes = kUploadReplyMaxBytes;
        // The reply may come after this routine has ended with its component: it fills the shared
        // state, which outlives both.
        struct Upload {
            bool done = false;
            gp::HttpReply reply;
        };
        auto up = std::make_shared<Upload>();
        e.http->send(std::move(uploadRequest), [up](const gp::HttpReply& r) {
            up->reply = r;
            up->done = true;
        });
        while (!up->done) co_await gp::NextFrame{};
        if (!up->reply.received) {
            e.log.error(up->reply.error);
        } else {
            // Bounded, and without the keys (a host may echo the request) or the delete hash.
            std::vector<std::string> secrets = gameConfig(e).secrets();
            secrets.push_back(id);  // the scene's client ID may differ from the configured one
            e.log.info("Data: " + gp::Http::logExcerpt(up->reply.body, secrets, {"deletehash"}));
            uploadedUrl = linkOf(up->reply.body);
            if (uploadedUrl.empty()) e.log.error("share: the image host's reply has no link; posting without a picture");
        }
    }
    text += " " + uploadedUrl;
    e.device->openURL(postAddress(gameConfig(e).webIntentUrl, text, instance()->hashTags));
}

}  // namespace grimpaw
