// Sharing a result: the screenshot goes to the image host (a small HTTP server of the test's
// own on the loopback), and the post's web intent opens with the text, the picture's link and
// the hashtags; without a network the post opens without a link; without a client ID the
// picture is saved in the player's pictures folder and the post opens without one.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "ads/banner_ad.h"
#include "harness.h"
#include "loopback_server.h"
#include "platform/storage/config.h"
#include "platform/core/device.h"
#include "platform/net/http.h"
#include "results/share_card.h"
#include "results/upload_and_post.h"
#include "state/game_manager.h"
#include "state/game_config.h"

using namespace gp;
using namespace gp::test;
using grimpaw::TweetManager;
namespace fs = std::filesystem;

namespace {

struct Share {
    Harness h{{}, 7, true};
    Share(const std::string& host, const std::string& clientId, std::vector<std::string> tags) {
        grimpaw::gameConfig(h.e()).imageHostUrl = host;
        grimpaw::gameConfig(h.e()).imageClientId = clientId;
        grimpaw::gameConfig(h.e()).webIntentUrl = "https://post.example";
        h.load("Game");
        h.frames(1);
        TweetManager::instance()->hashTags = std::move(tags);
    }
    // Presses share on the results screen and waits (in real time: the network) for the post,
    // or, when none is to come, lets the share sequence run its course.
    void press(bool postExpected = true) {
        h.find("Ads")->get<grimpaw::BannerAd>()->removeBanner();  // the banner sits over the results' buttons
        h.find("Title")->SetActive(false);
        h.find("Results")->SetActive(true);
        h.frames(1);
        h.tap(h.find("Results/Buttons/Share"));
        if (!postExpected) {
            h.run(2.f);
            return;
        }
        for (int i = 0; i < 400 && h.e().device->openedURLs.empty(); ++i) {
            h.frames(1);
            if (h.e().http->pending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::string>& opened() { return h.e().device->openedURLs; }
};

std::string postText(int score) { return "Grimpaw score is" + std::to_string(score) + "!  https://vetchwood.example/grimpaw "; }

}  // namespace

TEST(SharePost, TheScreenshotGoesToTheHostAndThePostCarriesItsLinkAndTheHashtags) {
    LoopbackServer host("<?xml version=\"1.0\"?><data success=\"1\"><link>https://img.example/AbC.jpg</link></data>");
    Share s("http://127.0.0.1:" + std::to_string(host.port), "abc123", {"Grimpaw", "ねこ"});
    grimpaw::GameManager::instance()->language = 1;
    grimpaw::GameManager::instance()->score = 12345;
    s.press();
    ASSERT_EQ(s.opened().size(), 1u);
    EXPECT_EQ(s.opened()[0], "https://post.example/intent/tweet?text=" +
                                 Http::escape(postText(12345) + " https://img.example/AbC") +
                                 "&hashtags=Grimpaw,%E3%81%AD%E3%81%93");
    EXPECT_EQ(host.request.rfind("POST /3/image.xml HTTP/1.1\r\n", 0), 0u) << host.request.substr(0, 80);
    EXPECT_NE(host.request.find("AUTHORIZATION: Client-ID abc123\r\n"), std::string::npos);
    size_t body = host.request.find("\r\n\r\n") + 4;
    EXPECT_EQ(host.request.substr(body, 11), "image=%2F9j") << "Base64 of a JPEG, URL-encoded";
    EXPECT_EQ(host.request.substr(host.request.size() - 12), "&type=base64");
    EXPECT_TRUE(s.h.logged("Data: <?xml"));
    EXPECT_FALSE(s.h.logged("abc123")) << "the client ID is never logged";
}

TEST(SharePost, WithoutANetworkThePostOpensWithoutALink) {
    RefusingPort down;  // nothing listens there
    Share s("http://127.0.0.1:" + std::to_string(down.port), "abc123", {});
    grimpaw::GameManager::instance()->language = 1;
    grimpaw::GameManager::instance()->score = 7;
    s.press();
    ASSERT_EQ(s.opened().size(), 1u);
    EXPECT_EQ(s.opened()[0], "https://post.example/intent/tweet?text=" + Http::escape(postText(7) + " ") + "&hashtags=");
}

// Without a client ID the card keeps its picture in the player's pictures folder (as
// user-dirs.dirs names it), stays up to say where, and the post opens without a picture.
TEST(SharePost, WithoutAClientIdThePictureIsSavedAndTheCardSaysWhere) {
    std::string home = tempDir("share-home");
    fs::create_directories(home + "/.config");
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EnvVar h("HOME", home), config("XDG_CONFIG_HOME", std::nullopt);
    RefusingPort down;
    Share s("http://127.0.0.1:" + std::to_string(down.port), "", {"Grimpaw"});
    s.h.e().device->picturesFolderOverride.clear();  // the player's own folder, as the game finds it
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        grimpaw::GameManager::instance()->language = language;
        grimpaw::GameManager::instance()->score = 7;
        s.opened().clear();
        s.press(false);
        s.h.run(3.f);  // well past the time the card gives way by itself when it uploads
        EXPECT_TRUE(s.h.find("Share")->activeInHierarchy()) << "the card stays";
        EXPECT_EQ(s.h.e().http->pending(), 0u) << "nothing was sent";
        ASSERT_EQ(s.opened().size(), 1u);
        if (language == 1)
            EXPECT_EQ(s.opened()[0], "https://post.example/intent/tweet?text=" + Http::escape(postText(7) + " ") + "&hashtags=Grimpaw");
        EXPECT_NE(s.opened()[0].find("grimpaw%20%20&hashtags="), std::string::npos) << "no picture's link";
        std::vector<std::string> files;
        for (auto& f : fs::directory_iterator(home + "/Bilder")) files.push_back(f.path().filename().string());
        ASSERT_EQ(files.size(), language == 1 ? 1u : 2u);
        std::sort(files.begin(), files.end());
        std::string name = files.back();
        EXPECT_EQ(name.rfind("Grimpaw-", 0), 0u) << name;
        EXPECT_EQ(fs::path(name).extension(), ".png");
        std::ifstream png(home + "/Bilder/" + name, std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        GameObject* saved = s.h.find("Share/Saved");
        EXPECT_TRUE(saved->activeInHierarchy());
        EXPECT_EQ(saved->get<Label>()->text, grimpaw::ShareCard::savedText(language, "~/Bilder/" + name));
        EXPECT_TRUE(s.h.logged("ClientIDをセットしてください"));
        // Closed by the player, back to the results for the next share.
        s.h.tap(s.h.find("Share/Close"));
        s.h.frames(2);
        EXPECT_FALSE(s.h.find("Share")->activeInHierarchy());
        s.h.run(1.2f);  // the next picture gets a name of its own (a second later, or "-2")
    }
    EXPECT_EQ(grimpaw::ShareCard::savedText(4, ""), "사진을 저장하지 못했습니다");
}

namespace {
std::map<std::string, std::string> gEnv;
const char* fakeEnv(const char* name) {
    auto it = gEnv.find(name);
    return it == gEnv.end() ? nullptr : it->second.c_str();
}
}  // namespace

TEST(SharePost, ThePicturesFolderIsFoundAsXdgUserDirFindsIt) {
    std::string cfg = tempDir("user-dirs");
    const struct {
        const char* what;
        const char* file;     // user-dirs.dirs in XDG_CONFIG_HOME, null for none
        const char* envDir;   // XDG_PICTURES_DIR in the environment
        const char* expected;
    } cases[] = {
        {"the file's $HOME form", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, "/home/p/Bilder"},
        {"an absolute path, quoted with a backslash", "  XDG_PICTURES_DIR=\"/media/my \\\"pics\\\"\"\n", nullptr, "/media/my \"pics\""},
        {"the last line holds", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", nullptr, "/home/p/B"},
        {"a relative path is passed over", "XDG_PICTURES_DIR=\"Pics\"\n", nullptr, "/home/p/Pictures"},
        {"no line in the file: the environment", "XDG_MUSIC_DIR=\"$HOME/M\"\n", "/srv/pics", "/srv/pics"},
        {"no file, nothing set", nullptr, nullptr, "/home/p/Pictures"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(cfg + "/user-dirs.dirs");
        if (c.file) std::ofstream(cfg + "/user-dirs.dirs") << c.file;
        gEnv = {{"XDG_CONFIG_HOME", cfg}};
        if (c.envDir) gEnv["XDG_PICTURES_DIR"] = c.envDir;
        EXPECT_EQ(picturesDir(fakeEnv, "/home/p"), c.expected);
    }
    gEnv = {};
    EXPECT_EQ(picturesDir(fakeEnv, ""), "") << "no home, nothing set";
}

TEST(SharePost, ALinkIsTheReplysLinkWithoutItsExtensionAndAnyOtherReplyGivesNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"<data><link>https://i.example/abc.jpg</link></data>", "https://i.example/abc"},
        {"<data><id>x</id></data>", ""},
        {"<error>over capacity</error>", ""},
        {"not xml at all", ""},
        {"<data><link>.jpg</link></data>", ""},
        {"", ""},
    };
    for (auto [reply, link] : cases) EXPECT_EQ(TweetManager::linkOf(reply), link) << reply;
}
