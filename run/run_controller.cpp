#include "run/run_controller.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ref.h"
#include "platform/tween.h"
#include "ranking/board_name.h"
#include "ranking/score_board.h"
#include "replay/recorder.h"
#include "run/alerts.h"
#include "run/captions.h"
#include "run/mode_pictures.h"
#include "run/number_format.h"
#include "run/piece.h"
#include "run/rank.h"
#include "run/spawner.h"
#include "state/game_manager.h"
#include "state/language.h"
#include "state/shared_texts.h"
#include "strawdoll/strawdoll_stage.h"
#include "state/modes.h"

namespace grimpaw {

namespace {

struct ModeParams {
    int kind;
    float timeAdd;
    float tuika;
    int kodoku;
    int conboBonasu;
    int cleaKodoku;
    int kodokuSub;
};
constexpr ModeParams kModes[kModeCount] = {
    {3, 0.8f, 1.5f, 240, 2, 2, 10},
    {4, 0.8f, 1.2f, 60, 5, 4, 5},
    {5, 1.8f, 0.8f, 20, 10, 5, 5},
    {4, 1.8f, 0.8f, 60, 10, 5, 10},
};

gp::Label* labelOf(gp::GameObject* o) { return o ? o->get<gp::Label>() : nullptr; }
void show(gp::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

// ---------------- texts ----------------

std::string Game_mode::modeName(int mode, int sub) {
    static constexpr std::array<LanguageRow, kModeCount> names{{
        {"普通", "Easy", "簡單", "简单", "이지"},
        {"憤怒", "Normal", "普通", "普通", "노말"},
        {"殺意", "Difficult", "困難", "困难", "하드"},
        {"怨毒", "Curse", "詛咒", "诅咒", "저주"},
    }};
    if (!validMode(mode) || !validLanguage(sub)) return {};
    return names[(size_t)mode][(size_t)sub];
}

std::string Game_mode::startLabel(int sub) {
    static constexpr LanguageRow labels{"ゲーム\nスタート", "Game\nStart", "遊戲\n開始", "游戏\n开始", "게임\n시작"};
    if (!validLanguage(sub)) return {};
    return labels[(size_t)sub];
}

std::string Game_mode::rankText(int score, int sub) {
    // Rows C, B, A, S (the order of Rank); the Japanese rank C has no space, as it always had.
    static constexpr std::array<LanguageRow, 4> texts{{
        {"ランクC", "Rank C", "C評價", "C评价", "순위 C"},
        {"ランク B", "Rank B", "B評價", "B评价", "순위 B"},
        {"ランク A", "Rank A", "A評價", "A评价", "순위 A"},
        {"ランク S", "Rank S", "S評價", "S评价", "순위 S"},
    }};
    if (!validLanguage(sub)) return {};
    return texts[static_cast<size_t>(rankFor(score))][(size_t)sub];
}

// ---------------- scene data ----------------

const gp::Surface<Game_mode> Game_mode::kSurface{
    gp::optional("OpingFade", &Game_mode::OpingFade),
    gp::required("timeTemplate", &Game_mode::timeTemplate),
    gp::required("ScoreAddTemplate", &Game_mode::ScoreAddTemplate),
    gp::required("TimePlice", &Game_mode::TimePlice),
    gp::required("TimeText", &Game_mode::TimeText),
    gp::required("ScoreText", &Game_mode::ScoreText),
    gp::required("count_1", &Game_mode::count_1),
    gp::required("count_2", &Game_mode::count_2),
    gp::required("count_3", &Game_mode::count_3),
    gp::required("count_0", &Game_mode::count_0),
    gp::required("count_4", &Game_mode::count_4),
    gp::required("count_5", &Game_mode::count_5),
    gp::required("Mode_text", &Game_mode::Mode_text),
    gp::required("Image_aut", &Game_mode::Image_aut),
    gp::required("Image_aut_sub", &Game_mode::Image_aut_sub),
    gp::required("Max_kodoku_bar", &Game_mode::Max_kodoku_bar),
    gp::required("scoreTable", &Game_mode::scoreTable),
    gp::required("EndArart", &Game_mode::EndArart),
    gp::required("BG_color", &Game_mode::BG_color),
    gp::required("Bin", &Game_mode::Bin),
    gp::optional("BinFront", &Game_mode::BinFront),
    gp::required("Senri", &Game_mode::Senri),
    gp::required("Dokunokiri", &Game_mode::Dokunokiri),
    gp::required("Wara", &Game_mode::Wara),
    gp::required("Rank", &Game_mode::Rank),
    gp::field("play_time", &Game_mode::play_time),
    gp::field("play_time_sub", &Game_mode::play_time_sub),
    gp::field("Max_kodoku_count", &Game_mode::Max_kodoku_count),
    gp::field("clea_kodoku_count", &Game_mode::clea_kodoku_count),
    gp::required("Mode1Music", &Game_mode::Mode1Music),
    gp::required("Mode2Music", &Game_mode::Mode2Music),
    gp::required("Mode3Music", &Game_mode::Mode3Music),
    gp::required("Mode4Music1", &Game_mode::Mode4Music1),
    gp::required("Mode4Music2", &Game_mode::Mode4Music2),
    gp::required("Mode4Music3", &Game_mode::Mode4Music3),
    gp::required("time_add", &Game_mode::time_add),
    gp::required("nyan", &Game_mode::nyan),
    gp::required("se_kodoku", &Game_mode::se_kodoku),
    gp::required("se_arart_5_1", &Game_mode::se_arart_5_1),
    gp::required("se_arart_5_2", &Game_mode::se_arart_5_2),
    gp::required("cout_down", &Game_mode::cout_down),
    gp::required("game_start", &Game_mode::game_start),
    gp::required("se_kodoku_", &Game_mode::se_kodoku_),
    gp::method("Count3", &Game_mode::Count3),
    gp::method("Count2", &Game_mode::Count2),
    gp::method("Count1", &Game_mode::Count1),
    gp::method("Count0", &Game_mode::Count0),
    gp::method("CreateNewObake", &Game_mode::CreateNewObake),
    gp::method("Over", &Game_mode::Over),
    gp::method("Count_0", &Game_mode::Count_0),
    gp::method("Count_0_", &Game_mode::Count_0_),
    gp::method("Kodoku_taim", &Game_mode::Kodoku_taim),
    gp::method("Endarart0", &Game_mode::Endarart0),
    gp::method("Endarart1", &Game_mode::Endarart1),
    gp::method("Endarart2", &Game_mode::Endarart2),
    gp::method("C_kodoku", &Game_mode::C_kodoku),
    gp::method("C1", &Game_mode::C1),
    gp::method("Sitakesi", &Game_mode::Sitakesi),
    gp::method("Flag", &Game_mode::Flag),
    gp::method("Atari_hante", &Game_mode::Atari_hante),
    gp::method("Score_UP", &Game_mode::Score_UP),
    gp::method("Addtime", &Game_mode::Addtime),
    gp::method("Subtime", &Game_mode::Subtime),
    gp::method("MaxKodokuBar", &Game_mode::MaxKodokuBar),
    gp::method("MaxKodokuBar_", &Game_mode::MaxKodokuBar_),
    gp::method("Al", &Game_mode::Al),
    gp::method("Se_all", &Game_mode::Se_all),
    gp::method("Se_kodoku", &Game_mode::Se_kodoku),
    gp::method("WaraningyouGamen", &Game_mode::WaraningyouGamen),
    gp::method("WaraningyouGamen2", &Game_mode::WaraningyouGamen2),
    gp::method("WaraningyouGamen3", &Game_mode::WaraningyouGamen3),
    gp::method("WaraningyouGamen4", &Game_mode::WaraningyouGamen4),
    gp::method("DokunokiriEnd", &Game_mode::DokunokiriEnd),
};

void Game_mode::tintJar(gp::Color c) {
    for (gp::GameObject* o : {Bin, BinFront})
        if (auto* img = o ? o->get<gp::Image>() : nullptr) img->color = c;
}

void Game_mode::shot(const gp::AudioClip& c) {
    if (audioSource) audioSource->PlayOneShot(c);
}

// ---------------- start-up and countdown ----------------

void Game_mode::OnEnable() {
    if (startedUp_) return;
    startedUp_ = true;
    startUp();
}

void Game_mode::startUp() {
    GameManager* gm = GameManager::Instance();
    Game_mode_2* texts = Game_mode_2::Instance();
    int sub = gm ? gm->sub : 0;
    // The run plays the score board's ticket for its mode when the game holds one, else a seed of
    // its own (an offline run); the seed, name and ticket are recorded with its replay.
    if (!Replays::get().playing()) {
        std::string ticket;
        if (auto t = TakeSeedTicket(gm ? gm->mode : 0)) {
            setNextRunSeed(t->seed);
            ticket = t->ticket;
        }
        setRunIdentity(BoardName(gm ? gm->play_name : std::string()), ticket);
    }
    replayRunStarting(gm ? gm->mode : 0, sub);
    gp::E().device->runActive(true);
    gp::FontRef font = texts ? texts->font(sub) : gp::FontRef{"jp_font"};

    audioSource = gameObject->get<gp::AudioPlayer>();
    scoreText = labelOf(ScoreText);
    Sen = Image_aut ? Image_aut->get<gp::Collider>() : nullptr;
    timeText = labelOf(TimeText);
    timeTemplateText = timeTemplate ? timeTemplate->get<Time_text>() : nullptr;
    CashRank = labelOf(Rank);

    if (sub >= 0 && sub < (int)Image_aut_sub.size()) show(Image_aut_sub[(size_t)sub], true);

    if (CashRank && validLanguage(sub)) {
        CashRank->SetText(startLabel(sub));
        CashRank->font = font;
    }
    if (auto* l = labelOf(Mode_text)) l->font = font;

    mode = gm ? gm->mode : 0;
    const ModeParams& p = kModes[std::clamp(mode, 0, kModeCount - 1)];
    mode_kind = p.kind;
    mode_time_add = p.timeAdd;
    mode_add_score = 10;
    mode_tuika = p.tuika;
    mode_kodoku = p.kodoku;
    mode_conbo_bonasu = p.conboBonasu;
    clea_kodoku = p.cleaKodoku;
    MaxKodoku_sub = p.kodokuSub;
    if (mode == 3) {
        gp::Color red = gp::Color::rgba8(217, 42, 42, 255);
        tintJar(red);
        if (auto* img = Max_kodoku_bar ? Max_kodoku_bar->get<gp::Image>() : nullptr) img->color = red;
        show(Dokunokiri, true);
    }

    if (auto* l = labelOf(Mode_text); l && validLanguage(sub)) {
        l->SetText(modeName(mode, sub));
        l->font = font;
    }

    MaxKodokuBar(0);
    show(count_3, true);
    shot(cout_down);
    if (Senri) gp::E().tweens->move(Senri, {167, -72, Senri->t.pos.z}, 0.4f)->setEase(gp::Ease::OutCubic);

    // The countdown runs on the tweening library's one-shot callbacks.
    gp::callLater(this, 0.8f, &Game_mode::Count3);
    gp::callLater(this, 1.8f, &Game_mode::Count2);
    gp::callLater(this, 2.8f, &Game_mode::Count1);
    gp::callLater(this, 5.5f, &Game_mode::Count0);
}

void Game_mode::Count3() {
    shot(cout_down);
    show(count_3, false);
    show(count_2, true);
    BinR = Bin;
    if (Bin) {
        gp::E().tweens->move(Bin, {0, -76, Bin->t.pos.z}, 0.5f);
        gp::E().tweens->scale(Bin, gp::Vec3{1, 1.1f, Bin->t.scale.z}, 1.f);
    }
}

void Game_mode::Count2() {
    shot(cout_down);
    show(count_2, false);
    show(count_1, true);
    if (Image_aut) {
        gp::E().tweens->scale(Image_aut, gp::Vec3{1, 1, Image_aut->t.scale.z}, 0.8f);
        gp::E().tweens->rotate(Image_aut, {0, 0, 0}, 0.8f);
    }
}

void Game_mode::Count1() {
    show(OpingFade, false);
    shot(game_start);
    show(count_0, true);
    show(count_1, false);
    start = true;
    CreateNewObake();
    show(count_0, false);
    if (audioSource) {
        static constexpr gp::AudioClip Game_mode::*music[4] = {&Game_mode::Mode1Music, &Game_mode::Mode2Music,
                                                               &Game_mode::Mode3Music, &Game_mode::Mode4Music1};
        audioSource->clip = this->*music[std::clamp(mode, 0, 3)];
        audioSource->Play();
    }
    Score_UP(0);
}

void Game_mode::Count0() {
    if (Image_aut) Image_aut->setTag("Aut");
}

void Game_mode::CreateNewObake() {
    if (!WaraStart)
        if (Game1* g = Game1::Instance())
            for (int i = 0; i < Max_OBAKE; ++i) g->CreateObake(mode_kind);
    if (mode != 0) Invoke(&Game_mode::C1, 3.5f);
}

// ---------------- the frame ----------------

void Game_mode::census() {
    auto& e = gp::E();
    if (!censusLists[0]) {
        static const char* const kTags[5] = {"Obake_0", "Obake_1", "Obake_2", "Obake_3", "Obake_4"};
        for (int k = 0; k < 5; ++k) censusLists[k] = &e.FindGameObjectsWithTag(kTags[k]);
    }
    tagObjects0 = *censusLists[0];
    tagObjects1 = *censusLists[1];
    tagObjects2 = *censusLists[2];
    tagObjects3 = *censusLists[3];
    tagObjects4 = *censusLists[4];
}

void Game_mode::Update() {
    if (WaraStart || !start) return;
    float dt = gp::E().clock.dt;
    time -= dt;
    play_time_sub += dt;
    play_time += dt;
    if (time < 0) {
        if (timeText) timeText->SetText("END");
        StartCoroutine(Count_0());
        return;
    }
    if (timeText) {
        // The clock shows whole seconds: the label is written only when the shown number changes.
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::lround(time));
        std::string_view shown(buf, ec == std::errc() ? size_t(end - buf) : 0);
        if (timeText->text != shown) timeText->SetText(std::string(shown));
    }
    count += dt;
    count_obj += dt;
    count_tuika += dt;

    if (count >= mode_tuika) {
        if (Game1* g = Game1::Instance()) g->CreateObake(mode_kind);
        count = 0;
    }

    if (count_obj >= 3) {
        census();
        size_t n = tagObjects0.size() + tagObjects1.size() + tagObjects2.size() + tagObjects3.size() +
                   tagObjects4.size();
        if (n < 20) {
            if (Sen) Sen->SetEnabled(false);
            if (Game1* g = Game1::Instance()) {
                int k = all_clea ? 35 : 15;
                for (int i = 0; i < k; ++i) g->CreateObake(mode_kind);
            }
            Invoke(&Game_mode::Sitakesi, 2.5f);
            Invoke(&Game_mode::Flag, 2.5f);
            Invoke(&Game_mode::Atari_hante, 4.f);
        }
        if (n > 100) {
            int k = gp::E().random.range(1, 10);
            for (int i = 0; i < k; ++i) C_kodoku();
        }
        // In float steps of 0.1 the interval lands just below 0.3 and stays there.
        if (count_tuika >= 10 && mode_tuika > 0.3f) {
            mode_tuika -= 0.1f;
            count_tuika = 0;
        }
        if (play_time_sub >= 220) {
            if (mode_kind == 3 || mode_kind == 4) mode_kodoku = 20;
            mode_kind = 5;
            mode_conbo_bonasu = 20;
            clea_kodoku = 10;
        }
    }

    if (time <= 1.5f) Endarart2();
    else if (time <= 2.5f) Endarart1();
    else if (time <= 3.5f) Endarart0();
    else last_count = 0;
}

// ---------------- alarms ----------------

static void alarm(Game_mode& g, int number, size_t entry) {
    if (g.last_count == number) return;
    g.last_count = number;
    if (g.audioSource) g.audioSource->PlayOneShot(g.cout_down);
    for (size_t i = 0; i < g.EndArart.size(); ++i) show(g.EndArart[i], i == entry);
}
void Game_mode::Endarart0() { alarm(*this, 3, 0); }
void Game_mode::Endarart1() { alarm(*this, 2, 1); }
void Game_mode::Endarart2() { alarm(*this, 1, 2); }

// ---------------- chain-clear cats and the line ----------------

void Game_mode::C_kodoku() {
    if (clea_kodoku >= clea_kodoku_count) {
        shot(se_kodoku_);
        if (Game1* g = Game1::Instance()) g->ClearKodoku();
    }
}

void Game_mode::C1() {
    int n = gp::E().random.range(clea_kodoku - 3, clea_kodoku);
    shot(se_kodoku_);
    for (int i = 0; i < n; ++i)
        if (clea_kodoku >= clea_kodoku_count)
            if (Game1* g = Game1::Instance()) g->ClearKodoku();
}

void Game_mode::Sitakesi() {
    int n = mode == 2 ? 5 : gp::E().random.range(1, 3);
    for (int i = 0; i < n; ++i) C_kodoku();
}

void Game_mode::Flag() { all_clea = false; }

void Game_mode::Atari_hante() {
    if (Sen) Sen->SetEnabled(true);
}

void Game_mode::Over(int num) {
    if (!over) return;
    if (num == 1) {
        over = false;
        StartCoroutine(Count_0_());
    } else if (num == 2) {
        StartCoroutine(Kodoku_taim());
    }
}

gp::Routine Game_mode::Kodoku_taim() {
    if (Sen) Sen->SetEnabled(false);
    co_await gp::Wait(2.f);
    if (Sen) Sen->SetEnabled(true);
}

gp::Routine Game_mode::Count_0() {
    ended_ = true;
    gp::E().device->runActive(false);
    shot(game_start);
    show(count_4, true);
    start = false;
    co_await gp::Wait(2.f);
    co_await gp::Wait(1.f);
    if (GameManager* gm = GameManager::Instance()) gm->Ranking();
}

gp::Routine Game_mode::Count_0_() {
    ended_ = true;
    gp::E().device->runActive(false);
    if (timeText) timeText->SetText("END");
    shot(game_start);
    show(count_5, true);
    show(count_1, false);
    show(count_2, false);
    show(count_3, false);
    start = false;
    co_await gp::Wait(2.f);
    co_await gp::Wait(1.f);
    if (GameManager* gm = GameManager::Instance()) gm->Ranking();
}

// ---------------- score, play time, bonus bar ----------------

void Game_mode::Score_UP(int score) {
    GameManager* gm = GameManager::Instance();
    if (!gm || settled_) return;
    int target = gm->Score + score * mode_add_score;
    gp::Ref<GameManager> manager(gm);
    gp::Ref<Game_mode> me(this);
    std::erase_if(countUps_, [](const CountUp& c) { return c.tween->isDone(); });
    gp::TweenPtr countUp = gp::E().tweens->toInt(
        [manager] {
            auto* g = manager.get();
            return g ? g->Score : 0;
        },
        [manager, me](int v) {
            auto* g = manager.get();
            if (!g) return;
            g->Score = v;
            if (auto* c = me.get(); c && c->scoreText) c->scoreText->SetText(withSeparators(v));
        },
        target, 0.4f);
    countUps_.push_back({countUp, target});
    if (!WaraStart) {
        UpScoreText(score);
        Hukidashi();
    }
}

int Game_mode::SettleScore() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return 0;
    if (settled_) return gm->Score;
    // The count-ups all last as long and advance in the order they began, so the newest one is
    // the last to write Score: its end value is where Score would come to rest.
    bool counting = false;
    for (CountUp& c : countUps_)
        if (!c.tween->isDone()) {
            counting = true;
            c.tween->kill();
        }
    if (counting) gm->Score = countUps_.back().target;
    countUps_.clear();
    // Chains still running pay in full what they have absorbed so far.
    if (Game1* g = Game1::Instance(); g && g->CatPlice)
        for (auto& c : g->CatPlice->children())
            if (auto* piece = c->get<Grimpaw>()) gm->Score += piece->SettleChain() * mode_add_score;
    settled_ = true;
    if (scoreText) scoreText->SetText(withSeparators(gm->Score));
    return gm->Score;
}

void Game_mode::UpScoreText(int score) {
    if (!ScoreAddTemplate || !scoreTable) return;
    int h = score / 2;
    auto& e = gp::E();
    for (int i = 0; i < h - 1; ++i) {
        gp::GameObject* o = e.Instantiate(ScoreAddTemplate, scoreTable);
        float x = e.random.range(180.f, 200.f);
        float y = e.random.range(0.f, 50.f);
        o->t.pos = {x, y, 1};
        float s = e.random.range(0.4f, 0.7f);
        o->t.scale = {s, s, o->t.scale.z};
        e.tweens->scale(o, gp::Vec3{0, 0, o->t.scale.z}, 2.5f);
        e.Destroy(o, 2.5f);
    }
}

void Game_mode::Hukidashi() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !CashRank || !validLanguage(gm->sub)) return;
    CashRank->SetText(rankText(gm->Score, gm->sub));
}

// The floating seconds stand in a column of two places under the mode's name, clear of the
// rank bubble, the face and the jar's rim: TimePlice is the lower place, the upper one is
// kTimeLabelGap above it. A new label takes the lower free place; with both taken, the oldest
// label gives its place up at once, so the labels never pile on each other. They rise less than
// the gap in their second of life (the template's motion), so a label's place is told by its
// height.
constexpr float kTimeLabelGap = 42.f;
constexpr int kTimeLabelPlaces = 2;

static void placeTimeLabel(gp::GameObject* column, gp::GameObject* label) {
    std::array<gp::GameObject*, kTimeLabelPlaces> taken{};
    for (auto& c : column->children()) {
        gp::GameObject* o = c.get();
        if (o == label || o->destroyed() || !o->activeSelf()) continue;
        int place = std::clamp((int)std::floor(o->t.pos.y / kTimeLabelGap + 0.5f), 0, kTimeLabelPlaces - 1);
        // Should two stand in one place, the one that rose more is the older.
        if (!taken[(size_t)place] || o->t.pos.y > taken[(size_t)place]->t.pos.y) taken[(size_t)place] = o;
    }
    int place = -1, oldest = 0;
    float rise = -1;
    for (int i = 0; i < kTimeLabelPlaces; ++i) {
        if (!taken[(size_t)i]) {
            place = i;
            break;
        }
        float r = taken[(size_t)i]->t.pos.y - (float)i * kTimeLabelGap;
        if (r > rise) rise = r, oldest = i;
    }
    if (place < 0) {
        place = oldest;
        taken[(size_t)place]->SetActive(false);
        gp::E().Destroy(taken[(size_t)place]);
    }
    label->t.pos = {0, (float)place * kTimeLabelGap, 1};
}

static void floatLabel(Game_mode& g) {
    if (!g.timeTemplate || !g.TimePlice) return;
    auto& e = gp::E();
    gp::GameObject* o = e.Instantiate(g.timeTemplate, g.TimePlice);
    // Two draws for a place in a box, whose numbers the column does not use: seeded runs take the
    // same random numbers from the one generator as they always have.
    (void)e.random.range(0.f, 105.f);
    (void)e.random.range(-500.f, -445.f);
    placeTimeLabel(g.TimePlice, o);
    o->t.scale = {1, 1, o->t.scale.z};
    e.Destroy(o, 1.f);
}

void Game_mode::Addtime(float t) {
    time += mode_time_add * t;
    shot(time_add);
    if (timeTemplateText) timeTemplateText->Naiyou(t);
    floatLabel(*this);
}

void Game_mode::Subtime(float t) {
    time -= mode_time_add * t;
    if (timeTemplateText) timeTemplateText->Naiyou_(t);
    floatLabel(*this);
}

void Game_mode::MaxKodokuBar(int add) {
    Max_kodoku_count += add;
    if (!Max_kodoku_bar) return;
    float f = std::min((float)Max_kodoku_count / (float)mode_kodoku, 1.f);
    gp::E().tweens->scaleX(Max_kodoku_bar, f, 1.f);
}

void Game_mode::MaxKodokuBar_() {
    if (Max_kodoku_bar) gp::E().tweens->scaleX(Max_kodoku_bar, 0, 2.f);
}

void Game_mode::MaxDokumusi(int level, gp::GameObject* ob) {
    shot(nyan);
    if (Game2* g = Game2::Instance()) g->MaxKodoku(ob);
    MaxKodokuBar(level);
    GameManager* gm = GameManager::Instance();
    if (Max_kodoku_count >= mode_kodoku && mode == 3 && gm && !gm->WaraCrear) {
        enterStrawDoll();
        return;
    }
    if (Max_kodoku_count < mode_kodoku) return;
    shot(se_kodoku_);
    C_kodoku();
    Invoke(&Game_mode::Al, 1.f);
    Invoke(&Game_mode::Atari_hante, 3.f);
    Max_kodoku_count = 0;
    Invoke(&Game_mode::MaxKodokuBar_, 1.f);
}

void Game_mode::Al() {
    shot(se_arart_5_1);
    if (Game1* g = Game1::Instance()) g->AllKodoku();
}

void Game_mode::Se_all() {
    all_clea = true;
    if (Sen) Sen->SetEnabled(false);
    shot(se_arart_5_1);
    shot(se_arart_5_2);
    if (Game2* g = Game2::Instance()) g->ZenkesiArart();
    mode_kodoku += MaxKodoku_sub;
    Invoke(&Game_mode::Atari_hante, 10.f);
}

void Game_mode::Se_kodoku() { shot(se_kodoku); }

// ---------------- the straw-doll stage ----------------

void Game_mode::enterStrawDoll() {
    WaraStart = true;
    if (audioSource) audioSource->Stop();
    if (Wara) {
        Wara->SetActive(true);
        // The stage starts by itself the first time it is shown; later entries restart it.
        if (WaraSecond)
            if (auto* stage = Wara->get<Waraningyou>()) stage->Start_();
    }
    Max_kodoku_count = 0;
    Invoke(&Game_mode::MaxKodokuBar_, 1.f);
}

void Game_mode::WaraningyouGamen() {
    show(Bin, false);
    show(Image_aut, false);
    if (auto* s = Senri ? Senri->get<Gamemode_Senri>() : nullptr) s->Al(200);
}

void Game_mode::WaraningyouGamen2() {
    if (!audioSource) return;
    audioSource->clip = Mode4Music2;
    audioSource->Play();
}

void Game_mode::WaraningyouGamen3() {
    if (audioSource) audioSource->Stop();
    shot(game_start);
    show(Bin, true);
    if (auto* s = Senri ? Senri->get<Gamemode_Senri>() : nullptr) s->Al(100);
}

void Game_mode::DokunokiriEnd() {
    show(Dokunokiri, false);
    if (auto* s = Senri ? Senri->get<Gamemode_Senri>() : nullptr) s->Face();
    if (auto* b = BG_color ? BG_color->get<Back>() : nullptr) b->WaraCrea();
    tintJar(gp::Color{1, 1, 1, 1});
}

void Game_mode::WaraningyouGamen4() {
    show(Image_aut, true);
    WaraStart = false;
    GameManager* gm = GameManager::Instance();
    if (audioSource) {
        audioSource->clip = gm && gm->WaraCrear ? Mode4Music3 : Mode4Music1;
        audioSource->Play();
    }
    WaraSecond = true;
}

}  // namespace grimpaw
