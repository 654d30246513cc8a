// Sharing a result: the screenshot goes to the image host (a small HTTP server of the test's
// own on the loopback), and the post's web intent opens with the text, the picture's link and
// the hashtags; without a network the post opens without a link; without a client ID nothing
// is sent and nothing opens.

#include <chrono>
#include <thread>

#include "ads/banner_ad.h"
#include "harness.h"
#include "loopback_server.h"
#include "platform/config.h"
#include "platform/device.h"
#include "platform/http.h"
#include "results/upload_and_post.h"
#include "state/game_manager.h"

using namespace gp;
using namespace gp::test;
using grimpaw::TweetManager;

namespace {

struct Share {
    Harness h{{}, 7, true};
    Share(const std::string& host, const std::string& clientId, std::vector<std::string> tags) {
        h.e().config->imageHostUrl = host;
        h.e().config->imageClientId = clientId;
        h.e().config->webIntentUrl = "https://post.example";
        h.load("Game");
        h.frames(1);
        TweetManager::Instance()->hashTags = std::move(tags);
    }
    // Presses share on the results screen and waits (in real time: the network) for the post,
    // or, when none is to come, lets the share sequence run its course.
    void press(bool postExpected = true) {
        h.find("Ads")->get<grimpaw::AdMob>()->AdHide();  // the banner sits over the results' buttons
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
    const std::vector<std::string>& opened() { return h.e().device->openedURLs; }
};

std::string postText(int score) { return "Grimpaw score is" + std::to_string(score) + "!  https://vetchwood.example/grimpaw "; }

}  // namespace

TEST(SharePost, TheScreenshotGoesToTheHostAndThePostCarriesItsLinkAndTheHashtags) {
    LoopbackServer host("<?xml version=\"1.0\"?><data success=\"1\"><link>https://img.example/AbC.jpg</link></data>");
    Share s("http://127.0.0.1:" + std::to_string(host.port), "abc123", {"Grimpaw", "ねこ"});
    grimpaw::GameManager::Instance()->sub = 1;
    grimpaw::GameManager::Instance()->Score = 12345;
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

TEST(SharePost, WithoutANetworkThePostOpensWithoutALinkAndWithoutAClientIdNothingHappens) {
    RefusingPort down;  // nothing listens there
    {
        Share s("http://127.0.0.1:" + std::to_string(down.port), "abc123", {});
        grimpaw::GameManager::Instance()->sub = 1;
        grimpaw::GameManager::Instance()->Score = 7;
        s.press();
        ASSERT_EQ(s.opened().size(), 1u);
        EXPECT_EQ(s.opened()[0], "https://post.example/intent/tweet?text=" + Http::escape(postText(7) + " ") + "&hashtags=");
    }
    {
        Share s("http://127.0.0.1:" + std::to_string(down.port), "", {"Grimpaw"});
        s.press(false);
        EXPECT_TRUE(s.opened().empty());
        EXPECT_TRUE(s.h.logged("ClientIDをセットしてください"));
        EXPECT_EQ(s.h.e().http->pending(), 0u) << "nothing was sent";
    }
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
