// The story opened on a first launch, driven as a player would: taps on the panel and the demo
// cats, through to a given message.
#pragma once

#include <string>

#include "frontend/story.h"
#include "harness.h"
#include "platform/core/audio.h"
#include "platform/core/input.h"
#include "platform/storage/store.h"
#include "platform/core/ui.h"

namespace gp::test {

// The main scene on a first launch in language `sub`, with the story opened by the title's start
// button.
struct StoryRun {
    Harness h;
    grimpaw::StoryPanel* story = nullptr;

    explicit StoryRun(int language = 0, std::string dir = {}, bool draw = false) : h(std::move(dir), 7, draw) {
        Store& st = *h.e().store;
        st.SetInt("STARTSUB", 1);
        st.SetInt("SUB", language);
        st.Flush();
        h.load("Game");
        h.frames(2);
        h.tap(h.find("Title/Buttons/Start"));
        h.run(0.75f);
        EXPECT_TRUE(shown("Story")) << "a first launch starts with the story";
        EXPECT_FALSE(shown("Run"));
        story = h.find("Story")->get<grimpaw::StoryPanel>();
    }
    GameObject* find(const std::string& p) {
        GameObject* o = h.find(p);
        EXPECT_NE(o, nullptr) << p;
        return o;
    }
    bool shown(const std::string& p) {
        GameObject* o = h.find(p);
        return o && o->activeInHierarchy();
    }
    Label* label(int n) { return find(n == 1 ? "Story/Text1" : "Story/Text2")->get<Label>(); }
    // A tap on the panel away from the demo cats.
    void tapPanel() {
        h.e().input->tapAt({0, 40});
        h.frames(1);
    }
    void tap(const std::string& p) {
        h.tap(find(p));
        h.frames(1);
    }
    // Taps through the messages until message `n` is fully shown (num is then n + 1).
    void showThrough(int n) {
        for (int guard = 0; guard < 200 && !(story->messageShown && story->messageIndex == n + 1); ++guard) {
            if (story->waitingForCatTap) tap("Story/Cat1");
            else tapPanel();
        }
        ASSERT_TRUE(story->messageShown && story->messageIndex == n + 1) << "stuck at message " << story->messageIndex;
    }
    int missMarks(const std::string& cat) {
        int n = 0;
        for (auto& c : find(cat)->children())
            if (c->name == "StoryMiss" && !c->destroyed()) ++n;
        return n;
    }
    int shots(const std::string& clip) { return h.e().audio->shots(clip); }
};

}  // namespace gp::test
