#include "run/captions.h"

#include <cstdio>

#include "platform/binder.h"
#include "platform/engine.h"
#include "state/game_manager.h"
#include "state/shared_texts.h"

namespace grimpaw {

// ---- Time_text ----

void Time_text::bind(gp::Binder& b) { b.ref("text", text); }

std::string Time_text::number(float num) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", (double)num);
    return buf;
}

void Time_text::Naiyou(float num) {
    if (text) text->SetText("<color=#ffb8d1>＋" + number(num) + "sec</color>");
}

void Time_text::Naiyou_(float num) {
    if (text) text->SetText("<color=#bcf6ff>－" + number(num) + "sec</color>");
}

// ---- GameHukidasi ----

void GameHukidasi::bind(gp::Binder& b) { b.ref("rank_hukidasi", rank_hukidasi); }

void GameHukidasi::Start() { Htext = rank_hukidasi ? rank_hukidasi->get<gp::Label>() : nullptr; }

bool GameHukidasi::call(std::string_view m, const gp::Arg& a) {
    return gp::dispatch(m, a, {{"Hukidasi", [&](const gp::Arg&) { Hukidasi(); }}}) || gp::Component::call(m, a);
}

void GameHukidasi::Hukidasi() {
    GameManager* gm = GameManager::Instance();
    if (!Htext || !gm) return;
    int s = gm->Score;
    Htext->SetText(s >= 20000 ? "ランクS" : s >= 10000 ? "ランクA" : s >= 5000 ? "ランクB" : "ランクC");
}

// ---- RunCaption ----

void RunCaption::bind(gp::Binder& b) { b.value("caption", caption); }

std::string RunCaption::text(const std::string& caption, int sub) {
    static const char* timeup[5] = {"タイムアップ！", "Time's up!", "時間到！", "时间到！", "타임 업!"};
    static const char* lineend[5] = {"あふれた！", "Overflow!", "滿出來了！", "满出来了！", "넘쳤다!"};
    static const char* allclear[5] = {"全消し！", "All clear!", "全部消除！", "全部消除！", "올 클리어!"};
    if (sub < 0 || sub > 4) return {};
    if (caption == "timeup") return timeup[sub];
    if (caption == "lineend") return lineend[sub];
    if (caption == "allclear") return allclear[sub];
    return {};
}

void RunCaption::OnEnable() {
    GameManager* gm = GameManager::Instance();
    auto* label = gameObject->get<gp::Label>();
    if (!gm || !label) return;
    std::string t = text(caption, gm->sub);
    if (t.empty()) return;
    label->SetText(t);
    if (Game_mode_2* texts = Game_mode_2::Instance()) label->font = texts->font(gm->sub);
}

}  // namespace grimpaw
