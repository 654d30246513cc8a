// The autoplay player.
//
// The player reads only what a person at the screen reads: which panels are up, where the pieces
// are, their kinds (tags stand for the kind pictures), their sizes and the numbers on their
// bellies, the combo alerts, and the final figures of the results screen (read from the game
// manager without touching it). It acts only through taps on the input layer.
#include "app/autoplay_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numeric>
#include <unordered_set>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/ui.h"
#include "replay/recorder.h"
#include "state/game_manager.h"
#include "state/rank.h"

namespace grimpaw {

using gp::Engine;
using gp::GameObject;
using gp::Vec2;

namespace {

// How the player plays.
constexpr double kTapGap = 0.22;        // seconds between taps: a quick, steady hand
constexpr double kSpecialAge = 0.6;     // a special cat is tapped once it has been seen this long
// Two pieces of one kind touch when their centres are closer than this share of their touch
// areas' radii added up: the pictures then overlap well into each other, as pieces resting on
// each other do. Pieces merely side by side are left alone: a doubtful pair is not worth a miss.
constexpr float kTouch = 0.78f;
constexpr float kSettled = 0.5f;        // canvas units a piece may move in a frame and count as resting
constexpr double kSettleAge = 0.1;      // seconds it has to rest before it counts as at rest
constexpr double kChainQuiet = 0.7;     // a chain is over when its piece's number stayed this long
constexpr float kDangerMargin = 130;    // jar units below the line where the pile counts as high
constexpr double kResultsWait = 2.5;    // the results count up in 1 s; the bubble comes at 1 s

const char* const kKindTags[5] = {"Obake_0", "Obake_1", "Obake_2", "Obake_3", "Obake_4"};
const char* const kClearTag = "Obake_clea";
// The marks a player reads after a tap (the run's alert pictures).
const char* const kMissMark = "AlertMiss";
const char* const kComboAlert = "AlertCombo";

// The radius of a piece's round touch area (else half its picture), in the frame of the jar it
// lies in. The jar is stretched on screen now and then (its countdown pulls it taller), and the
// pieces in it with it: they look like ellipses then, and touch as their unstretched circles do.
// `press` is the piece's touch area (null if it has none), looked up once per piece.
float jarRadius(const GameObject* o, const gp::PressTarget* press) {
    Vec2 s{o->t.scale.x, o->t.scale.y};
    if (const gp::PressTarget* p = press; p && p->radius > 0) return p->radius * std::max(s.x, s.y);
    return 0.5f * std::min(o->t.size.x * s.x, o->t.size.y * s.y);
}
Vec2 jarPos(const GameObject* o) {
    Vec2 w = o->worldPos();
    return o->parent() ? o->parent()->worldMatrix().inverse().apply(w) : w;
}

float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// ---------------------------------------------------------------- records

std::string rankOf(int score) { return std::string(1, rankLetter(score)); }

std::string toJson(const RunRecord& r) {
    const nlohmann::ordered_json line = {{"mode", r.mode},     {"score", r.score},   {"play_time", r.playTime},
                                         {"rank", r.rank},     {"chains", r.chains}, {"misses", r.misses},
                                         {"largest_chain", r.largestChain}};
    // The library writes each member as it dumps, but for play_time: the line's readers get it
    // with two decimals always ("311.50"), which the library's shortest form ("311.5") drops.
    std::string out;
    for (const auto& [key, value] : line.items()) {
        out += out.empty() ? "{" : ",";
        out += nlohmann::json(key).dump() + ":";
        if (value.is_number_float()) {
            char twoDecimals[64];
            std::snprintf(twoDecimals, sizeof twoDecimals, "%.2f", value.get<double>());
            out += twoDecimals;
        } else {
            out += value.dump();
        }
    }
    return out + "}";
}

// ---------------------------------------------------------------- the player

// A player that plays (not one that watches a replay) has its runs recorded as autoplay runs.
AutoPlayer::AutoPlayer(Settings s) : settings_(std::move(s)), shots_(settings_.shotsDir) {
    if (!settings_.watch) Replays::get().autoplayerStarted();
}
AutoPlayer::~AutoPlayer() {
    if (!settings_.watch) Replays::get().autoplayerStopped();
}

void AutoPlayer::fail(const std::string& msg) {
    std::fprintf(stderr, "grimpaw: autoplay: %s\n", msg.c_str());
    exitCode_ = 1;
    done_ = true;
}

bool AutoPlayer::tapIfHit(Engine& e, GameObject* o) {
    if (!tapWhereShown(e, o)) return false;
    nextTap_ = now_ + kTapGap;
    return true;
}

bool AutoPlayer::frame(Engine& e) {
    if (done_) return false;
    now_ = e.clock.time;
    Screen sc = screen(e);
    // A screen that stays up far longer than any should (a run included) means the player is
    // stuck: it says where and stops, rather than spin for ever.
    bool playing = sc == Screen::Run || sc == Screen::StrawDoll;
    if (sc == screen_ && now_ - screenSince_ > (playing ? 12 * settings_.stallSeconds : settings_.stallSeconds)) {
        fail("stuck on the " + std::string(screenName(sc)) + " screen for " + std::to_string((int)(now_ - screenSince_)) +
             " seconds of game time");
        return false;
    }
    if (sc != screen_) {
        Screen from = screen_;
        screen_ = sc;
        screenSince_ = now_;
        onScreenChange(e, from, sc);
    }
    if (settings_.watch) {
        if (sc == Screen::Run) trackChains(e);
        if (sc == Screen::Results) results(e);
        return !done_;
    }
    switch (sc) {
        case Screen::Boot:
            if (now_ - screenSince_ > 0.05) shots_.take(e, "boot");
            break;
        case Screen::Title: title(e); break;
        case Screen::Story: story(e); break;
        case Screen::Run: run(e); break;
        case Screen::StrawDoll: strawDoll(e); break;
        case Screen::Results: results(e); break;
        case Screen::Video: video(e); break;
        case Screen::Menu: closePanel(e, "Menu"); break;
        case Screen::Settings: closePanel(e, "Settings"); break;
        case Screen::Gallery: closePanel(e, "Gallery"); break;
        case Screen::Ranking: closePanel(e, "Ranking"); break;
        case Screen::Share: closePanel(e, "Share"); break;
        case Screen::None: break;
    }
    return !done_;
}

void AutoPlayer::onScreenChange(Engine&, Screen from, Screen to) {
    if (to == Screen::Run && from != Screen::StrawDoll) {
        // A new run: its clocks and counts start afresh.
        playStart_ = -1;
        strawSeen_ = false;
        shotAt5s_ = shotAt20s_ = false;
        currentRun_ = RunRecord{};
        chains_.clear();
        notes_.clear();
        for (auto& seen : seen_) seen.clear();
        noGroupsAtRest_ = false;
        lastCount_ = 0;
        tappedSpecial_.clear();
        alertsSeen_.clear();
    }
    if (to == Screen::Results && from == Screen::Run) {
        recorded_ = false;
        returned_ = false;
        // Chains still running when the run ended count with what they had.
        for (auto& c : chains_)
            if (c.absorbing) finishChain(c);
        chains_.clear();
    }
    if (to == Screen::Title) {
        startTapped_ = false;
        modeTaps_ = 0;
    }
    if (to == Screen::Story) {
        demoTapped_ = false;
        storyMessages_ = 0;
        storyTexts_.clear();
        storyShots_.clear();
    }
}

// ---------------------------------------------------------------- title

void AutoPlayer::title(Engine& e) {
    GameObject* start = findVisible(e, "Title/Buttons/Start");
    // Interactive once the start button takes the tap (no cover over it). A player takes it in
    // for a moment; the screen has also run its first frame then, so its texts are written.
    if (!start || e.input->hitTest(start->worldPos()) != start) return;
    if (now_ - screenSince_ < 0.2) return;
    shots_.take(e, "title");
    if ((int)records_.size() >= settings_.runs) {
        done_ = true;
        return;
    }
    if (startTapped_ || now_ < nextTap_) return;
    GameManager* gm = gameManager(e);
    if (settings_.mode >= 0 && gm && gm->mode != settings_.mode) {
        // The mode button cycles the modes; the fourth comes only once every ending is collected.
        if (modeTaps_ >= kModeTapsMax) {
            fail("mode " + std::to_string(settings_.mode) + " cannot be chosen on the title screen" +
                 (settings_.mode == 3 ? " (it opens once all four endings are collected)" : ""));
            return;
        }
        if (tapIfHit(e, findVisible(e, "Title/Buttons/Mode"))) {
            modeTaps_++;
            nextTap_ = now_ + 0.3;
        }
        return;
    }
    if (tapIfHit(e, start)) startTapped_ = true;
}

// Closes an overlay panel (menu, gallery, ranking, share) after its picture is taken, unless
// panelStep acts on it first.
void AutoPlayer::closePanel(Engine& e, const char* panel) {
    if (now_ - screenSince_ < 1.2 || now_ < nextTap_) return;
    shots_.take(e, screenName(screen_));
    if (panelStep(e, panel)) return;
    GameObject* root = rootNamed(e, panel);
    if (!root) return;
    // The close button: a visible button whose name says so, else the panel's own tap area.
    std::vector<GameObject*> taps;
    collectTappable(root, taps);
    for (auto* o : taps) {
        const std::string& n = o->name;
        if (n.find("Close") != std::string::npos || n.find("Back") != std::string::npos ||
            n.find("Return") != std::string::npos)
            if (tapIfHit(e, o)) return;
    }
    if (takesTaps(root)) tapIfHit(e, root);
}

// ---------------------------------------------------------------- story

namespace {
// Whether every message on the panel is shown whole (none is being typed).
bool messagesShown(const GameObject* o) {
    if (!o->activeSelf()) return true;
    if (auto* t = o->get<gp::Typewriter>(); t && t->typing()) return false;
    for (auto& c : o->children())
        if (!messagesShown(c.get())) return false;
    return true;
}

// The labels on the panel that messages are typed on.
void messageLabels(const GameObject* o, std::vector<const GameObject*>& out) {
    if (!o->activeSelf()) return;
    if (o->get<gp::Typewriter>() && o->get<gp::Label>()) out.push_back(o);
    for (auto& c : o->children()) messageLabels(c.get(), out);
}
}  // namespace

void AutoPlayer::story(Engine& e) {
    if (now_ < nextTap_) return;
    GameObject* panel = rootNamed(e, "Story");
    if (!panel) return;
    bool shown = messagesShown(panel);
    std::vector<const GameObject*> labels;
    messageLabels(panel, labels);
    for (const GameObject* l : labels) {
        const std::string& text = l->get<gp::Label>()->text;
        auto& seen = storyTexts_[l->serial()];
        if (!text.empty() && text != seen) storyMessages_++;
        seen = text;
    }
    // Pictures of the first message and of the sixteenth, once they are typed out (the first
    // lesson's comes with the demo pair, below).
    auto shoot = [&](int message) {
        if (storyMessages_ == message && storyShots_.insert(message).second)
            shots_.take(e, "story_" + std::to_string(message));
    };
    if (shown && (storyMessages_ == 1 || storyMessages_ == 16) && !storyShots_.count(storyMessages_)) {
        if (now_ - screenSince_ < 1.0) return;  // the fade cover is still lifting: read on later
        shoot(storyMessages_);
    }
    std::vector<GameObject*> taps;
    collectTappable(panel, taps);
    // The demo pair comes up with the first lesson; the player taps it once, as asked.
    if (!demoTapped_)
        for (auto* o : taps)
            if (o->get<gp::PressTarget>() && (o->name == "Cat1" || o->name == "Cat2")) {
                if (!shown) break;
                shoot(6);
                if (tapIfHit(e, o)) {
                    demoTapped_ = true;
                    nextTap_ = now_ + 0.5;
                    return;
                }
            }
    // Otherwise a tap on the panel: it shows a message whole, or goes on to the next one.
    for (Vec2 p : {Vec2{0, -120}, Vec2{-300, 0}, Vec2{300, 0}, Vec2{0, 420}, Vec2{-320, -600}})
        if (e.input->hitTest(p) == panel) {
            e.input->tapAt(p);
            nextTap_ = now_ + 0.3;
            return;
        }
}

// ---------------------------------------------------------------- the run

double AutoPlayer::firstSeen(uint64_t serial) {
    Notes& n = notes_[serial];
    if (!n.hasFirst) n.firstSeen = now_, n.hasFirst = true;
    return n.firstSeen;
}

namespace {
// Whether o and its ancestors are all shown (activeInHierarchy without the scene check).
bool chainShown(const GameObject* o) {
    for (; o; o = o->parent())
        if (!o->activeSelf() || o->destroyed()) return false;
    return true;
}

// Whether a piece moved more than kSettled between two places: dist(a, b) > kSettled, with the
// square root taken only when the answer is not plain from the two distances along the axes
// (the length lies between the longer of them and their sum). Pieces at rest do not move at all.
bool movedFar(Vec2 a, Vec2 b) {
    float ax = std::fabs(a.x - b.x), ay = std::fabs(a.y - b.y);
    if (ax > kSettled || ay > kSettled) return true;
    if (ax + ay <= 0.5f * kSettled) return false;
    return dist(a, b) > kSettled;
}
}  // namespace

size_t AutoPlayer::look(Engine& e) {
    if (tagListsOf_ != e.generation() || !tagLists_[0]) {
        for (int kind = 0; kind < 5; ++kind) tagLists_[kind] = &e.FindGameObjectsWithTag(kKindTags[kind]);
        tagListsOf_ = e.generation();
    }
    size_t shown = 0;
    // Pieces share the jar's spawn area as parent: whether it is shown, its inverse and the
    // local matrices of the objects above it are taken once (the piece's world place is then
    // composed exactly as GameObject::worldPos composes it, innermost first).
    const GameObject* lastParent = nullptr;
    bool parentShown = false;
    gp::Affine toJar;
    std::vector<gp::Affine>& above = above_;  // local matrices of the parent, its parent, ... the root
    above.clear();
    for (int kind = 0; kind < 5; ++kind) {
        const std::vector<GameObject*>& tagged = *tagLists_[kind];
        std::vector<Seen>& seen = seen_[kind];
        seen.resize(tagged.size());
        for (size_t i = 0; i < tagged.size(); ++i) {
            GameObject* o = tagged[i];
            if (o->parent() != lastParent || above.empty()) {
                lastParent = o->parent();
                parentShown = chainShown(lastParent);
                toJar = lastParent ? lastParent->worldMatrix().inverse() : gp::Affine{};
                above.clear();
                for (const GameObject* a = lastParent; a; a = a->parent()) above.push_back(a->localMatrix());
                if (above.empty()) above.push_back(gp::Affine{});  // a root piece: nothing above
                // The same parent with the same matrices as at the last change keeps its stamp.
                if (lastParent != stampParent_ || above.size() != stampAbove_.size() ||
                    std::memcmp(above.data(), stampAbove_.data(), above.size() * sizeof(gp::Affine)) != 0 ||
                    std::memcmp(&toJar, &stampToJar_, sizeof toJar) != 0) {
                    stampParent_ = lastParent;
                    stampAbove_ = above;
                    stampToJar_ = toJar;
                    ++stamp_;
                }
            }
            // The note of the piece at this place of the kind's list last frame, if it is the
            // same piece (the list changes only as pieces come and go).
            Seen& memo = seen[i];
            // visible(o), with the ancestors' part asked once for all the pieces under them.
            if (o->destroyed() || !o->scene() || !o->activeSelf() || !parentShown) {
                memo.shown = false;
                memo.inStep = false;
                continue;
            }
            if (memo.object != o || memo.serial != o->serial()) {
                memo = Seen{};
                memo.object = o;
                memo.serial = o->serial();
                memo.notes = &notes_[o->serial()];
            }
            memo.shown = true;
            // Its places, worked out again only when they can have changed: what its own matrix
            // is made of, or the matrices above it (the stamp).
            const auto& t = o->t;
            const float made[2] = {t.pos.x, t.pos.y};  // its place needs only its position
            bool same = memo.stamp == stamp_ && std::memcmp(made, memo.made, sizeof made) == 0;
            Vec2 before = memo.jar;  // with inStep, where its notes say it was
            if (!same) {
                // Only its place is wanted: the translation of the composed matrix, which is
                // its position carried through each matrix above in turn (the same sums in the
                // same order as composing the whole matrices).
                Vec2 w{t.pos.x, t.pos.y};
                if (lastParent)
                    for (const gp::Affine& a : above) w = a.apply(w);
                memo.worldPos = w;
                memo.jar = toJar.apply(memo.worldPos);
                memo.stamp = stamp_;
                std::memcpy(memo.made, made, sizeof made);
            }
            // At rest when it has not moved for a while (the physics steps at 50 Hz, the frames
            // come at 60: a piece in flight stands still for a frame now and then).
            Notes& n = *memo.notes;
            if (memo.inStep) {
                // Its notes as kept here: only written, not read again.
                if (movedFar(before, memo.jar)) {
                    memo.stillSince = n.stillSince = now_;
                    memo.hasStill = n.hasStill = true;
                }
                memo.settled = memo.hasStill && now_ - memo.stillSince >= kSettleAge;
                if (!same) n.lastPos = memo.jar;
                ++shown;
                continue;
            }
            if (!n.hasLast || movedFar(n.lastPos, memo.jar)) n.stillSince = now_, n.hasStill = true;
            memo.settled = n.hasStill && now_ - n.stillSince >= kSettleAge;
            if (!n.hasFirst) n.firstSeen = now_, n.hasFirst = true;
            if (!n.hasLast) n.hasLast = true, ++lastCount_;
            n.lastPos = memo.jar;
            memo.inStep = true;
            memo.stillSince = n.stillSince;
            memo.hasStill = n.hasStill;
            ++shown;
        }
    }
    return shown;
}

const std::vector<AutoPlayer::Piece>& AutoPlayer::gather() {
    found_.clear();
    for (int kind = 0; kind < 5; ++kind)
        for (const Seen& memo : seen_[kind])
            if (memo.shown)
                found_.push_back({memo.object, memo.serial, kind, memo.worldPos, memo.jar, 0, memo.settled, memo.notes});
    return found_;
}

void AutoPlayer::measure() {
    for (Piece& p : found_) {
        Notes& n = *p.notes;
        if (!n.hasPress) n.press = p.object->get<gp::PressTarget>(), n.hasPress = true;
        p.radius = jarRadius(p.object, n.press);
    }
}

const std::vector<AutoPlayer::Piece>& AutoPlayer::sortedPieces() {
    // In the order of their serials (the order they came into the jar), sorted by key.
    order_.clear();
    for (uint32_t i = 0; i < found_.size(); ++i) order_.push_back({found_[i].serial, i});
    std::sort(order_.begin(), order_.end());
    sorted_.clear();
    for (auto& [serial, i] : order_) sorted_.push_back(found_[i]);
    return sorted_;
}

void AutoPlayer::finishChain(const Chain& c) {
    if (!c.counted) return;
    currentRun_.largestChain = std::max(currentRun_.largestChain, std::max(1, c.alertCount));
}

// What became of the taps: a miss shows the miss mark at the piece; a chain raises the number on
// its belly at once and, when it absorbed two or more, ends with a combo alert showing how many.
void AutoPlayer::trackChains(Engine& e) {
    auto nearest = [&](Vec2 at, bool wantMissCheck) -> Chain* {
        Chain* best = nullptr;
        float bestDistance = 120;
        for (auto& c : chains_) {
            if (wantMissCheck ? c.missed : !c.absorbing) continue;
            float d = dist(c.pos, at);
            if (d < bestDistance) bestDistance = d, best = &c;
        }
        return best;
    };
    if (GameObject* run = rootNamed(e, "Run")) {
        GameObject* layer = run->find("Alerts");  // alerts are drawn in the run's alert layer
        for (auto& ch : (layer ? layer : run)->children()) {
            GameObject* a = ch.get();
            if (!visible(a) || !alertsSeen_.insert(a->serial()).second) continue;
            if (a->name == kMissMark) {
                currentRun_.misses++;
                if (Chain* c = nearest(a->worldPos(), false)) c->missed = true;
            } else if (a->name == kComboAlert) {
                int n = numberShown(a);
                if (Chain* c = nearest(a->worldPos(), false); c && n > 0) {
                    c->alertCount = std::max(c->alertCount, n);
                    if (!c->counted) {
                        c->counted = true;
                        currentRun_.chains++;
                    }
                }
            }
        }
    }
    for (auto& c : chains_) {
        if (!c.absorbing) continue;
        GameObject* o = e.liveObject(c.serial);
        bool there = o && visible(o);
        int shownLevel = there ? numberShown(o) : c.level;
        if (there) c.pos = o->worldPos();
        if (!c.counted && !c.missed && shownLevel > c.levelBefore) {
            c.counted = true;
            currentRun_.chains++;
        }
        if (shownLevel > c.level) {
            c.level = shownLevel;
            c.changedAt = now_;
        }
        // Over once its number has stood still for a while (the chain waits 0.45 s between
        // waves), or when the piece itself has gone.
        if (c.missed || !there || now_ - c.changedAt >= kChainQuiet) {
            finishChain(c);
            c.absorbing = false;
        }
    }
    chains_.erase(std::remove_if(chains_.begin(), chains_.end(), [](const Chain& c) { return !c.absorbing; }),
                  chains_.end());
}

void AutoPlayer::run(Engine& e) {
    size_t shown = look(e);
    if (playStart_ < 0 && shown > 0) playStart_ = now_;
    double played = playStart_ < 0 ? 0 : now_ - playStart_;
    if (playStart_ >= 0 && !shotAt5s_ && played >= 5) shotAt5s_ = shots_.take(e, "run_5s") || true;
    if (playStart_ >= 0 && !shotAt20s_ && played >= 20) shotAt20s_ = shots_.take(e, "run_20s") || true;
    if (playStart_ < 0 && now_ - screenSince_ > 1.0) shots_.take(e, "run_countdown");

    trackChains(e);
    if (lastCount_ > 4 * shown + 256) {
        // Places and rest times are kept for the pieces on show only.
        std::unordered_set<uint64_t> onShow;
        for (auto& seen : seen_)
            for (const Seen& memo : seen)
                if (memo.shown) onShow.insert(memo.serial);
        for (auto& [serial, n] : notes_)
            if (!onShow.count(serial)) n.hasLast = n.hasStill = false;
        lastCount_ = shown;
    }
    // After its seconds of play the player stops tapping and lets the run end by itself (unless
    // it is to play on).
    if (now_ < nextTap_ || (played > settings_.playSeconds && !playOn(e))) return;
    // Special cats first: they clear what touches them, or the whole jar.
    for (GameObject* o : e.FindGameObjectsWithTag(kClearTag)) {
        if (!visible(o)) continue;
        double seen = firstSeen(o->serial());
        if (now_ - seen < kSpecialAge || tappedSpecial_.count(o->serial())) continue;
        if (tapIfHit(e, o)) {
            tappedSpecial_[o->serial()] = now_;
            return;
        }
    }
    if (GameObject* place = findVisible(e, "Run/Bin/CatPlice")) {
        // The all-clear cat: the one piece in the jar that has a touch area and no kind.
        for (auto& ch : place->children()) {
            GameObject* o = ch.get();
            if (!visible(o) || o->tag().rfind("Obake", 0) == 0 || !o->get<gp::PressTarget>()) continue;
            double seen = firstSeen(o->serial());
            if (now_ - seen < kSpecialAge || tappedSpecial_.count(o->serial())) continue;
            if (tapIfHit(e, o)) {
                tappedSpecial_[o->serial()] = now_;
                return;
            }
        }
    }

    // The groups depend only on the pieces at rest and free, their serials, kinds, places and
    // radii: when those are all as they were at the last look that found no group, there is
    // none now either.
    gather();
    measure();
    restNow_.clear();
    for (const Piece& p : found_)
        if (p.settled && (!p.notes->hasBusy || p.notes->busyUntil <= now_))
            restNow_.push_back({p.serial, p.kind, p.jar.x, p.jar.y, p.radius});
    // (An empty list has no data to compare: memcmp must not be given its null pointer.)
    if (noGroupsAtRest_ && restNow_.size() == restNoGroups_.size() &&
        (restNow_.empty() ||
         std::memcmp(restNow_.data(), restNoGroups_.data(), restNow_.size() * sizeof(RestingPiece)) == 0))
        return;
    noGroupsAtRest_ = false;
    const std::vector<Piece>& ps = sortedPieces();
    float lineY = 1e9f;
    if (GameObject* line = findVisible(e, "Run/Bin/Line")) lineY = jarPos(line).y;
    float pileTop = -1e9f;
    for (auto& p : ps) pileTop = std::max(pileTop, p.jar.y + p.radius);
    bool danger = pileTop > lineY - kDangerMargin;

    // Groups of touching pieces of one kind, among those at rest and not already in a chain.
    std::vector<int>& idx = scratch_.idx;
    idx.clear();
    for (int i = 0; i < (int)ps.size(); ++i) {
        const Notes& n = *ps[i].notes;
        if (ps[i].settled && (!n.hasBusy || n.busyUntil <= now_)) idx.push_back(i);
    }
    std::vector<int>& parent = scratch_.parent;
    parent.resize(ps.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto findRoot = [&](int x) {
        int r = x;
        while (parent[r] != r) r = parent[r];
        while (parent[x] != r) x = std::exchange(parent[x], r);  // shorten the path walked
        return r;
    };
    std::vector<int>& degree = scratch_.degree;
    degree.assign(ps.size(), 0);
    // Touching pairs, taken in the order of a walk over every pair (a before b in the order of
    // the serials). Pairs of two kinds never touch, and the unions of one kind change only that
    // kind's trees, so each kind is walked on its own and the groups come out the same. A pair
    // farther apart along an axis than it may be apart at all is passed over without the root.
    for (auto& bucket : kindPlaces_) bucket.clear();
    for (int i : idx) kindPlaces_[ps[i].kind].push_back(i);
    for (const std::vector<int>& bucket : kindPlaces_)
        for (size_t a = 0; a < bucket.size(); ++a) {
            const Piece& p = ps[bucket[a]];
            for (size_t b = a + 1; b < bucket.size(); ++b) {
                const Piece& q = ps[bucket[b]];
                float limit = (p.radius + q.radius) * kTouch;
                if (std::fabs(p.jar.x - q.jar.x) > limit || std::fabs(p.jar.y - q.jar.y) > limit) continue;
                if (dist(p.jar, q.jar) > limit) continue;
                degree[bucket[a]]++;
                degree[bucket[b]]++;
                parent[findRoot(bucket[a])] = findRoot(bucket[b]);
            }
        }
    std::vector<int>& groupSize = scratch_.groupSize;  // by root
    std::vector<float>& groupTop = scratch_.groupTop;
    groupSize.assign(ps.size(), 0);
    groupTop.assign(ps.size(), 0.f);
    for (int i : idx)
        if (degree[i] > 0) {
            int g = findRoot(i);
            groupSize[g]++;
            float top = ps[i].jar.y + ps[i].radius;
            groupTop[g] = groupSize[g] == 1 ? top : std::max(groupTop[g], top);
        }
    // When the pile comes near the line, the group reaching highest goes first (a piece that
    // touches the line ends the run); otherwise the largest group. Within the group, the piece
    // with the most neighbours, then the one nearer the line.
    std::vector<int>& order = scratch_.order;
    order.clear();
    for (int i : idx)
        if (degree[i] > 0) order.push_back(i);
    if (order.empty()) {
        noGroupsAtRest_ = true;
        restNoGroups_.swap(restNow_);
        return;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        int ra = findRoot(a), rb = findRoot(b);
        if (danger && ra != rb && std::fabs(groupTop[ra] - groupTop[rb]) > 1) return groupTop[ra] > groupTop[rb];
        int ga = groupSize[ra], gb = groupSize[rb];
        if (ga != gb) return ga > gb;
        if (degree[a] != degree[b]) return degree[a] > degree[b];
        if (ps[a].jar.y != ps[b].jar.y) return ps[a].jar.y > ps[b].jar.y;
        return ps[a].serial < ps[b].serial;
    });
    for (int i : order) {
        const Piece& p = ps[i];
        int before = numberShown(p.object);
        if (before < 0 || !tapIfHit(e, p.object)) continue;
        Chain c;
        c.serial = p.serial;
        c.levelBefore = c.level = before;
        c.changedAt = now_;
        c.pos = p.pos;
        c.absorbing = true;
        chains_.push_back(c);
        // The tapped piece stays busy while its chain runs; its group while it is absorbed.
        p.notes->busyUntil = now_ + 1.5, p.notes->hasBusy = true;
        int root = findRoot(i);
        for (int j : idx)
            if (j != i && findRoot(j) == root) ps[j].notes->busyUntil = now_ + 0.9, ps[j].notes->hasBusy = true;
        return;
    }
}

void AutoPlayer::noteTap(Engine& e, Vec2 p) {
    // As run() notes its own taps: a press on a piece of a kind that shows its number starts a
    // chain to watch.
    GameObject* o = e.input->hitTest(p);
    if (!o || screen_ != Screen::Run) return;
    bool piece = false;
    for (const char* tag : kKindTags) piece = piece || o->tag() == tag;
    int before = piece ? numberShown(o) : -1;
    if (before < 0) return;
    Chain c;
    c.serial = o->serial();
    c.levelBefore = c.level = before;
    c.changedAt = e.clock.time;
    c.pos = o->worldPos();
    c.absorbing = true;
    chains_.push_back(c);
}

// The straw-doll stage: taps on the doll drive nails; the player taps it fast all over.
void AutoPlayer::strawDoll(Engine& e) {
    // The picture: a few seconds into the curse time, with nails in the doll.
    if (findVisible(e, "Run/Wara/TimeBox")) {
        if (curseSince_ < 0) curseSince_ = now_;
        if (now_ - curseSince_ > 3) {
            shots_.take(e, "strawdoll");
            strawSeen_ = true;
        }
    } else {
        curseSince_ = -1;
    }
    if (now_ < nextTap_) return;
    GameObject* doll = findVisible(e, "Run/Wara");
    if (!doll) return;
    std::vector<GameObject*> taps;
    collectTappable(doll, taps);
    for (auto* o : taps) {
        Vec2 c = o->worldPos();
        Vec2 s = o->worldScale();
        // A spread of points over the doll's middle, as a finger would hit it.
        static const Vec2 offs[] = {{0, 0}, {-0.2f, 0.15f}, {0.2f, -0.1f}, {0.1f, 0.3f}, {-0.15f, -0.3f}};
        Vec2 off = offs[(int)(now_ * 10) % 5];
        Vec2 p{c.x + off.x * o->t.size.x * s.x, c.y + off.y * o->t.size.y * s.y};
        if (e.input->hitTest(p) == o) {
            e.input->tapAt(p);
            nextTap_ = now_ + 0.1;
            return;
        }
    }
}

// ---------------------------------------------------------------- results

void AutoPlayer::results(Engine& e) {
    if (now_ - screenSince_ < kResultsWait) return;
    GameManager* gm = gameManager(e);
    if (!recorded_ && gm) {
        recorded_ = true;
        currentRun_.mode = gm->mode;
        currentRun_.score = gm->score;
        currentRun_.playTime = gm->playTime;
        currentRun_.rank = rankOf(gm->score);
        records_.push_back(currentRun_);
        if (settings_.out) {
            std::fprintf(settings_.out, "%s\n", toJson(currentRun_).c_str());
            std::fflush(settings_.out);
        }
        shots_.take(e, "results");
    }
    if (settings_.watch) {
        done_ = (int)records_.size() >= settings_.runs;
        return;
    }
    if (returned_ || now_ < nextTap_) return;
    if (resultsStep(e)) return;
    if (tapIfHit(e, findVisible(e, "Results/Buttons/Return"))) {
        returned_ = true;
        returnedFromResults();
    }
}

void AutoPlayer::video(Engine& e) {
    if (now_ - screenSince_ < 1.0) return;
    shots_.take(e, "video");
    if (now_ < nextTap_) return;
    std::vector<GameObject*> taps;
    for (const char* root : {"AdVideo", "Ads"})
        if (GameObject* r = rootNamed(e, root)) collectTappable(r, taps);
    for (auto* o : taps)
        if (o->name.find("Skip") != std::string::npos || o->name.find("Close") != std::string::npos)
            if (tapIfHit(e, o)) return;
}

}  // namespace grimpaw
