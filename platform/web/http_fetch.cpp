// HTTP requests in a browser, through its fetch(): the same interface, limits and refusals as the
// desktop's curl client (platform/net/http.cpp). A request starts at once; the page's script keeps
// its reply, checked against the caps as its bytes arrive, and `poll` hands finished ones to
// their callbacks on the game thread. The browser makes the connection: its name lookup, TCP and
// TLS are not seen apart, so the connect timeout bounds the wait for the reply's header lines
// (which come once the connection is made and the server has answered) and the total timeout
// the whole exchange.
#include "platform/net/http.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>

namespace {

// Starts request `id`. The header lines come joined by "\n". The reply, once there, is kept in
// the page until taken.
EM_JS(void, grimpaw_fetch_start,
      (int id, const char* method, const char* url, const char* headers, const char* body, int bodyLen,
       double connectMs, double totalMs, double maxBytes, double maxHeaderBytes),
      {
          var H = Module.grimpawHttp || (Module.grimpawHttp = {done : new Map()});
          var finish = function(r) {
              if (!H.done.has(id)) H.done.set(id, r);
          };
          var u = UTF8ToString(url);
          var m = UTF8ToString(method);
          var scheme = "";
          try {
              scheme = new URL(u).protocol;
          } catch (e) {
          }
          if (scheme !== "http:" && scheme !== "https:") {
              finish({error : "the address is not an http or https one; nothing was sent"});
              return;
          }
          var init = {method : m, headers : {}, redirect : "follow", credentials : "omit", cache : "no-store"};
          UTF8ToString(headers).split("\n").forEach(function(line) {
              var i = line.indexOf(":");
              if (i > 0) init.headers[line.slice(0, i).trim()] = line.slice(i + 1).trim();
          });
          if (m === "POST") init.body = HEAPU8.slice(body, body + bodyLen);
          var ctl = new AbortController();
          init.signal = ctl.signal;
          var why = "";
          var stop = function(reason) {
              if (!why) why = reason;
              ctl.abort();
          };
          var total = setTimeout(function() { stop("the request timed out after " + totalMs + " ms"); }, totalMs);
          var connect = setTimeout(function() {
              stop("no connection and reply within " + connectMs + " ms (connection timeout)");
          }, connectMs);
          fetch(u, init)
              .then(function(res) {
                  clearTimeout(connect);
                  var headerBytes = 0;
                  res.headers.forEach(function(v, k) { headerBytes += k.length + v.length + 4; });
                  if (headerBytes > maxHeaderBytes) {
                      stop("x");
                      throw new Error("the reply's header lines pass " + maxHeaderBytes + " bytes; the transfer was stopped");
                  }
                  var big = "the reply is larger than " + maxBytes + " bytes; the transfer was stopped";
                  var declared = Number(res.headers.get("content-length"));
                  if (declared > maxBytes) {
                      stop("x");
                      throw new Error(big);
                  }
                  var chunks = [];
                  var size = 0;
                  var reader = res.body ? res.body.getReader() : null;
                  var more = function() {
                      if (!reader) return Promise.resolve();
                      return reader.read().then(function(c) {
                          if (c.done) return;
                          size += c.value.length;
                          if (size > maxBytes) {
                              stop("x");
                              throw new Error(big);
                          }
                          chunks.push(c.value);
                          return more();
                      });
                  };
                  return more().then(function() {
                      var all = new Uint8Array(size);
                      var at = 0;
                      chunks.forEach(function(c) {
                          all.set(c, at);
                          at += c.length;
                      });
                      clearTimeout(total);
                      finish({status : res.status, body : all});
                  });
              })
              .catch(function(e) {
                  clearTimeout(total);
                  clearTimeout(connect);
                  var msg = (why && why !== "x") ? why : (e && e.message) ? e.message : String(e);
                  finish({error : msg});
              });
      });

// The finished reply of request `id` as one block (malloc'd, freed by the caller): received flag,
// status, error length, error text, body length, body; null while it is still on its way.
EM_JS(unsigned char*, grimpaw_fetch_take, (int id), {
    var H = Module.grimpawHttp;
    if (!H || !H.done.has(id)) return 0;
    var r = H.done.get(id);
    H.done.delete(id);
    var err = new TextEncoder().encode(r.error || "");
    var body = r.body || new Uint8Array(0);
    var p = _malloc(16 + err.length + body.length);
    HEAP32[p >> 2] = r.error ? 0 : 1;
    HEAP32[(p >> 2) + 1] = r.status || 0;
    HEAP32[(p >> 2) + 2] = err.length;
    HEAPU8.set(err, p + 12);
    var b = p + 12 + err.length;
    HEAPU8[b] = body.length & 255;
    HEAPU8[b + 1] = (body.length >> 8) & 255;
    HEAPU8[b + 2] = (body.length >> 16) & 255;
    HEAPU8[b + 3] = (body.length >> 24) & 255;
    HEAPU8.set(body, b + 4);
    return p;
});

uint32_t readU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

constexpr double kMaxTimeoutSeconds = 86400;
bool validTimeout(double s) { return std::isfinite(s) && s > 0 && s <= kMaxTimeoutSeconds; }
double toMs(double seconds) { return std::max(1.0, std::ceil(seconds * 1000)); }

struct Transfer {
    int id = 0;
    bool started = false;
    gp::HttpReply reply;
    std::function<void(const gp::HttpReply&)> done;
};

// A byte below 0x20 or DEL: none may stand in an address or a header line (the header lines
// travel to the page joined by line breaks).
bool holdsControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
}

}  // namespace

namespace gp {

struct Http::Impl {
    std::list<Transfer> transfers;
    int nextId = 1;
};

Http::Http() : impl_(std::make_unique<Impl>()) {}
Http::~Http() = default;

void Http::send(HttpRequest req, std::function<void(const HttpReply&)> done) {
    auto& t = impl_->transfers.emplace_back();
    t.id = impl_->nextId++;
    t.done = std::move(done);
    if (!validTimeout(req.connectTimeout) || !validTimeout(req.totalTimeout) || req.maxReplyBytes == 0) {
        t.reply.error = "an HTTP request without its time and size limits was not sent";
        return;  // delivered as a failure at the next poll
    }
    if (holdsControlCharacter(req.url) || std::any_of(req.headers.begin(), req.headers.end(), holdsControlCharacter)) {
        t.reply.error = "an HTTP request with a control character in its address or a header line was not sent";
        return;  // delivered as a failure at the next poll
    }
    std::string headers;
    for (auto& h : req.headers) headers += h + "\n";
    grimpaw_fetch_start(t.id, req.method.c_str(), req.url.c_str(), headers.c_str(), req.body.data(),
                        (int)req.body.size(), toMs(req.connectTimeout), toMs(req.totalTimeout),
                        (double)req.maxReplyBytes, (double)kHttpMaxHeaderBytes);
    t.started = true;
}

void Http::poll() {
    std::vector<std::pair<std::function<void(const HttpReply&)>, HttpReply>> calls;
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        if (it->started) {
            unsigned char* p = grimpaw_fetch_take(it->id);
            if (!p) {
                ++it;
                continue;
            }
            uint32_t errLen = readU32(p + 8);
            it->reply.received = readU32(p) != 0;
            it->reply.status = (long)readU32(p + 4);
            it->reply.error.assign(reinterpret_cast<const char*>(p + 12), errLen);
            uint32_t bodyLen = readU32(p + 12 + errLen);
            it->reply.body.assign(reinterpret_cast<const char*>(p + 16 + errLen), bodyLen);
            std::free(p);
        }
        // Callbacks may send new requests: the finished ones leave the list first.
        calls.emplace_back(std::move(it->done), std::move(it->reply));
        it = impl_->transfers.erase(it);
    }
    for (auto& [done, reply] : calls)
        if (done) done(reply);
}

size_t Http::pending() const { return impl_->transfers.size(); }

}  // namespace gp
