#include "strawdoll/strawdoll_parts.h"

#include "platform/core/engine.h"
#include "platform/core/tween.h"

namespace grimpaw {

// ---- Nail ----

const gp::Surface<Nail> Nail::kSurface{gp::required("kugi", &Nail::pictures)};

void Nail::Start() {
    auto& e = gp::E();
    int r = e.random.range(0, 2);
    if (auto* img = gameObject->get<gp::Image>(); img && r < (int)pictures.size()) img->sprite = pictures[(size_t)r];
    // Each nail goes in at its own slant.
    float slant = e.random.range(-30.f, 30.f);
    e.tweens->rotate(gameObject, {slant - 5, slant, 0}, 0.1f);
}

// ---- CurseWord ----

const std::array<const char*, CurseWord::kWordCount>& CurseWord::words() {
    static const std::array<const char*, kWordCount> w = {
        "この恨み、晴らさでおくべきか", "", "人を貶めた罪は“死”に値する", "血の海で絶望しろ！",
        "泣け！　叫べ！　絶望しろ！", "愚かな人間には絶望を！！", "法で裁けぬのであれば、呪い殺して見せよう",
        "燃やしてしまえ！", "永遠に彷徨うがいい", "絶対に許さぬ", "愚かな傀儡め",
        // 11..20
        "傀儡", "魍魎", "憎", "怒", "恨", "鬼の形相で睨みをきかす", "炎上の憎しみ", "デマ", "怖",
        "菩薩の顔も三度まで",
        // 21..29
        "蠱毒", "Grimpaw", "屈辱", "丑の刻参り", "藁人形", "蠱毒", "富を食らいつくせ", "神も仏もあるものか",
        "猫神",
        // 30..39
        "呪", "呪", "呪", "呪", "呪", "呪", "呪", "呪", "呪", "",
        // 40..49
        "毒", "毒", "毒", "毒", "毒", "毒", "毒", "毒", "毒", "",
        // 50..60
        "怨", "怨", "怨", "怨", "怨", "怨", "怨", "怨", "怨", "怨", "",
        // 61..69
        "舌を噛んで苦しめ", "足をつれ", "血を吐いて苦しめ", "永遠に彷徨え", "永遠に泣きさけべ", "肩こり", "腰痛",
        "腹痛", "肌荒れ"};
    return w;
}

const gp::Surface<CurseWord> CurseWord::kSurface{gp::required("Text", &CurseWord::label)};

void CurseWord::Start() {
    wordList.assign(words().begin(), words().end());
    int r = gp::E().random.range(0, kWordCount);
    if (label) label->SetText(wordList[(size_t)r]);
}

}  // namespace grimpaw
