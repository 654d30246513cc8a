#include "platform/core/contract.h"
#include "platform/net/http.h"
#include "platform/net/http.h"
#include "platform/render/utf8.h"
#include "platform/render/utf8.h"

#ifndef __EMSCRIPTEN__  // in a browser the transfers go through fetch (platform/web/http_fetch.cpp)
#include <curl/curl.h>
#endif
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <climits>
#include <list>

namespace gp {

#ifndef __EMSCRIPTEN__
namespace {
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest req;
    HttpReply reply;
    std::function<void(const HttpReply&)> done;
    char error[CURL_ERROR_SIZE] = {};
    size_t headerBytes = 0;
    bool overCap = false;      // the body passed maxReplyBytes
    bool headersOver = false;  // the header lines passed kHttpMaxHeaderBytes
};

// Bytes of the body as they arrive. Past the cap the transfer stops at once (a short count makes
// curl end it with a write error): nothing beyond the cap is ever held.
size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    if (bytes > t->req.maxReplyBytes - t->reply.body.size()) {
        t->overCap = true;
        return bytes ? 0 : 1;
    }
    t->reply.body.append(data, bytes);
    return bytes;
}

size_t countHeader(char*, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    t->headerBytes += bytes;
    if (t->headerBytes > kHttpMaxHeaderBytes) {
        t->headersOver = true;
        return bytes ? 0 : 1;
    }
    return bytes;
}

// Seconds as curl's milliseconds, at least 1.
long toMs(double seconds) { return std::max(1L, (long)std::ceil(seconds * 1000)); }

// The longest limit a request may carry: a day, far past any configured timeout.
constexpr double kMaxTimeoutSeconds = 86400;
bool validTimeout(double s) { return std::isfinite(s) && s > 0 && s <= kMaxTimeoutSeconds; }

// A byte below 0x20 or DEL: none may stand in an address or a header line.
bool holdsControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
}

// curl wants its global set-up once per process, before any handle.
void globalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}
}  // namespace

struct Http::Impl {
    CURLM* multi = nullptr;
    std::list<Transfer> transfers;
};

// curl (and the TLS library under it) is loaded into memory at the first request, not at start:
// most sessions never go online.
Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() {
    for (auto& t : impl_->transfers) {
        if (t.easy) {
            curl_multi_remove_handle(impl_->multi, t.easy);
            curl_easy_cleanup(t.easy);
        }
        curl_slist_free_all(t.headers);
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void Http::send(HttpRequest req, std::function<void(const HttpReply&)> done) {
    GP_ASSERT((req.method == "GET" || req.method == "POST") && "HttpRequest::method is GET or POST");
    GP_ASSERT(done && "Http::send without a callback for the reply");
    if (!impl_->multi) {
        globalInit();
        impl_->multi = curl_multi_init();
    }
    auto& t = impl_->transfers.emplace_back();
    t.req = std::move(req);
    t.done = std::move(done);
    if (!validTimeout(t.req.connectTimeout) || !validTimeout(t.req.totalTimeout) || t.req.maxReplyBytes == 0) {
        t.reply.error = "an HTTP request without its time and size limits was not sent";
        return;  // delivered as a failure at the next poll
    }
    if (holdsControlCharacter(t.req.url) || std::any_of(t.req.headers.begin(), t.req.headers.end(), holdsControlCharacter)) {
        // A line break would end the request line or a header and start another the caller never
        // wrote. Neither the address nor the headers are quoted: they may hold keys.
        t.reply.error = "an HTTP request with a control character in its address or a header line was not sent";
        return;  // delivered as a failure at the next poll
    }
    t.easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!t.easy) {
        t.reply.error = "cannot start an HTTP request";
        return;  // delivered as a network error at the next poll
    }
    curl_easy_setopt(t.easy, CURLOPT_URL, t.req.url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_HEADERFUNCTION, countHeader);
    curl_easy_setopt(t.easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, toMs(t.req.connectTimeout));
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, toMs(t.req.totalTimeout));
    // A declared length over the cap is refused before any of the body is read.
    curl_easy_setopt(t.easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)t.req.maxReplyBytes);
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (t.req.method == "POST") {
        curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, (long)t.req.body.size());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.req.body.c_str());
    }
    for (auto& h : t.req.headers) t.headers = curl_slist_append(t.headers, h.c_str());
    if (t.headers) curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
    curl_multi_add_handle(impl_->multi, t.easy);
}

void Http::poll() {
    if (impl_->transfers.empty()) return;
    int running = 0, left = 0;
    std::vector<Transfer*> finished;
    if (impl_->multi) curl_multi_perform(impl_->multi, &running);
    while (CURLMsg* m = impl_->multi ? curl_multi_info_read(impl_->multi, &left) : nullptr) {
        if (m->msg != CURLMSG_DONE) continue;
        for (auto& t : impl_->transfers)
            if (t.easy == m->easy_handle) {
                if (m->data.result == CURLE_OK) {
                    t.reply.received = true;
                    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.reply.status);
                } else {
                    std::string().swap(t.reply.body);  // a partial body is not a reply
                    if (t.overCap || m->data.result == CURLE_FILESIZE_EXCEEDED)
                        t.reply.error = "the reply is larger than " + std::to_string(t.req.maxReplyBytes) +
                                        " bytes; the transfer was stopped";
                    else if (t.headersOver)
                        t.reply.error = "the reply's header lines pass " + std::to_string(kHttpMaxHeaderBytes) +
                                        " bytes; the transfer was stopped";
                    else
                        t.reply.error = t.error[0] ? t.error : curl_easy_strerror(m->data.result);
                }
                finished.push_back(&t);
            }
    }
    for (auto& t : impl_->transfers)
        if (!t.easy) finished.push_back(&t);  // could not even start
    // Callbacks may send new requests: the finished ones leave the list first.
    std::vector<std::pair<std::function<void(const HttpReply&)>, HttpReply>> calls;
    for (Transfer* t : finished) {
        if (t->easy) {
            curl_multi_remove_handle(impl_->multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        curl_slist_free_all(t->headers);
        calls.emplace_back(std::move(t->done), std::move(t->reply));
        impl_->transfers.remove_if([t](const Transfer& x) { return &x == t; });
    }
    for (auto& [done, reply] : calls)
        if (done) done(reply);
}

size_t Http::pending() const { return impl_->transfers.size(); }
#endif

#ifndef __EMSCRIPTEN__
std::string Http::escape(const std::string& s) {
    // A null handle is allowed: curl ignores it here. curl refuses a text too long for its own
    // buffer caps (many megabytes of bytes to escape); the same text is then made without it.
    char* e = s.size() <= (size_t)INT_MAX ? curl_easy_escape(nullptr, s.data(), (int)s.size()) : nullptr;
    if (!e) return escapeWithoutCurl(s);
    std::string out(e);
    curl_free(e);
    return out;
}
#else
std::string Http::escape(const std::string& s) { return escapeWithoutCurl(s); }
#endif

std::string Http::escapeWithoutCurl(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
            c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool Http::xmlChildText(const std::string& xml, const char* root, const char* child, std::string* text) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return false;
    pugi::xml_node r = doc.document_element();
    if (std::string(r.name()) != root) return false;
    pugi::xml_node c = r.child(child);
    if (!c) return false;
    *text = c.text().get();
    return true;
}

namespace {
bool startsWithNoCase(const std::string& s, size_t at, const std::string& word) {
    if (word.empty() || s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower((unsigned char)s[at + i]) != std::tolower((unsigned char)word[i])) return false;
    return true;
}
bool endsValue(char c) {
    return c == '<' || c == '"' || c == '\'' || c == '&' || c == ',' || c == '}' || c == ']' ||
           std::isspace((unsigned char)c);
}
// Drops a last character whose UTF-8 sequence was cut off.
void trimCutCharacter(std::string& s) {
    for (size_t back = 1; back <= 4 && back <= s.size(); ++back) {
        unsigned char c = (unsigned char)s[s.size() - back];
        if (isUtf8Continuation(c)) continue;
        size_t len = (size_t)std::max(1, utf8SequenceLength(c));
        if (len > back) s.resize(s.size() - back);
        return;
    }
}
}  // namespace

std::string Http::logExcerpt(const std::string& body, const std::vector<std::string>& secrets,
                             const std::vector<std::string>& hiddenFields, size_t maxBytes) {
    static const std::string kHidden = "[hidden]";
    std::vector<std::string> needles;
    for (const auto& s : secrets) {
        if (s.empty()) continue;
        needles.push_back(s);
        if (std::string e = escape(s); e != s) needles.push_back(e);
    }
    // The body is read in its own coordinates, so a secret that starts inside the excerpt is
    // always matched whole, however the replacements before it changed the length.
    std::string out;
    size_t i = 0;
    while (i < body.size() && out.size() < maxBytes) {
        bool hidden = false;
        for (const auto& n : needles)
            if (body.compare(i, n.size(), n) == 0) {
                out += kHidden;
                i += n.size();
                hidden = true;
                break;
            }
        if (hidden) continue;
        for (const auto& f : hiddenFields)
            if (startsWithNoCase(body, i, f)) {
                out.append(body, i, f.size());
                i += f.size();
                // What stands between a name and its value: `">`, `":"`, `="`, spaces.
                for (int k = 0; k < 8 && i < body.size() && body[i] && std::strchr("\"'>:= \t", body[i]); ++k)
                    out += body[i++];
                size_t end = i;
                while (end < body.size() && !endsValue(body[end])) ++end;
                if (end > i) out += kHidden;
                i = end;
                hidden = true;
                break;
            }
        if (hidden) continue;
        unsigned char c = (unsigned char)body[i++];
        out += c < 0x20 || c == 0x7f ? ' ' : (char)c;
    }
    bool cut = i < body.size() || out.size() > maxBytes;
    if (out.size() > maxBytes) out.resize(maxBytes);
    if (cut) {
        trimCutCharacter(out);
        out += "... (" + std::to_string(body.size()) + " bytes)";
    }
    return out;
}

}  // namespace gp
