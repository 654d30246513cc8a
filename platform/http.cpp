/*
 * Runs HTTP transfers through one curl multi handle, which the first send creates, and holds a few
 * stateless helpers for text and bytes. Sending queues a Transfer and returns at once; bytes move
 * only while poll runs, so replies arrive only if poll keeps being called. Poll collects the
 * finished transfers, releases their handles, and only then runs the callbacks, on the thread that
 * called it.
 */
#include "http.h"

#include <curl/curl.h>
#include <pugixml.hpp>

#include <cctype>
#include <list>

namespace gp {

namespace {
// Curl keeps raw pointers to this object, its error buffer and its request body while the transfer
// runs, so a Transfer must stay at one address until its handle is removed.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest req;
    HttpReply reply;
    std::function<void(const HttpReply&)> done;
    char error[CURL_ERROR_SIZE] = {};
};

// Curl may call this many times for one reply, so it appends. Returning any count other than the
// bytes offered would make curl abort the transfer with a write error.
size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<Transfer*>(user)->reply.body.append(data, size * n);
    return size * n;
}

// curl wants its global set-up once per process, before any handle.
void globalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}
}  // namespace

// A list rather than a vector: adding or removing one transfer leaves the addresses of the others
// unchanged, which curl's pointers rely on.
struct Http::Impl {
    CURLM* multi = nullptr;
    std::list<Transfer> transfers;
};

// curl (and the TLS library under it) is loaded into memory at the first request, not at start:
// most sessions never go online.
Http::Http() : impl_(std::make_unique<Impl>()) {}

// Unfinished transfers are dropped without calling their callbacks. Each easy handle leaves the
// multi handle before either is cleaned up, the order curl asks for.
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
    if (!impl_->multi) {
        globalInit();
        impl_->multi = curl_multi_init();
    }
    auto& t = impl_->transfers.emplace_back();
    t.req = std::move(req);
    t.done = std::move(done);
    t.easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!t.easy) {
        t.reply.error = "cannot start an HTTP request";
        return;  // delivered as a network error at the next poll
    }
    curl_easy_setopt(t.easy, CURLOPT_URL, t.req.url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, t.req.timeoutMs);
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    // Other schemes, such as file, are refused by curl.
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    if (t.req.method == "POST") {
        curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, (long)t.req.body.size());
        // Curl does not copy this body, so it must stay unchanged in the Transfer. The explicit
        // size lets it contain zero bytes.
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
    // The message belongs to curl and does not outlive the handle's removal, so this loop only
    // notes what finished.
    while (CURLMsg* m = impl_->multi ? curl_multi_info_read(impl_->multi, &left) : nullptr) {
        if (m->msg != CURLMSG_DONE) continue;
        for (auto& t : impl_->transfers)
            if (t.easy == m->easy_handle) {
                if (m->data.result == CURLE_OK) {
                    t.reply.received = true;
                    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.reply.status);
                } else {
                    // A transfer cut off midway may have left part of a body; the callback gets
                    // none of it.
                    t.reply.body.clear();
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
        // Matched by address; t dangles afterwards, so its callback and reply are moved out first.
        impl_->transfers.remove_if([t](const Transfer& x) { return &x == t; });
    }
    for (auto& [done, reply] : calls)
        if (done) done(reply);
}

size_t Http::pending() const { return impl_->transfers.size(); }

std::string Http::escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes above 127 index the hex table correctly: a space becomes %20, and é in
    // UTF-8 becomes %C3%A9.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// On false, text is left untouched. A child that exists but is empty gives true and an empty
// string.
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

// Each three bytes form 24 bits, read as four 6-bit indexes. The single byte 0x4D gives indexes 19
// and 16, then padding: "TQ==".
std::string Http::base64(const std::vector<uint8_t>& d) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((d.size() + 2) / 3 * 4);
    for (size_t i = 0; i < d.size(); i += 3) {
        uint32_t v = (uint32_t)d[i] << 16;
        if (i + 1 < d.size()) v |= (uint32_t)d[i + 1] << 8;
        if (i + 2 < d.size()) v |= d[i + 2];
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += i + 1 < d.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < d.size() ? a[v & 63] : '=';
    }
    return out;
}

}  // namespace gp
