// HTTP requests on libcurl that never block a frame: a request is started at any time, its
// transfer advances in the network phase of each frame, and its reply reaches its callback on
// the game thread in a later frame. Peers are verified as curl does by default (TLS certificates
// and host names).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gp {

// The reply's header lines, all together: far more than any service sends (a few hundred bytes).
constexpr size_t kHttpMaxHeaderBytes = 32 * 1024;
// A reply body quoted in the log: its first bytes only.
constexpr size_t kHttpLogExcerptBytes = 400;

struct HttpRequest {
    std::string method = "GET";        // "GET" or "POST" (another is a programming error)
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    // Limits every request carries; `send` refuses a request without all three (each > 0).
    double connectTimeout = 0;  // seconds to make the connection (name lookup, TCP, TLS)
    double totalTimeout = 0;    // seconds for the whole exchange, connection included
    size_t maxReplyBytes = 0;   // bytes of reply body; a longer body stops the transfer
};

struct HttpReply {
    bool received = false;  // false: no usable reply (a network error, a timeout, a reply over its
                            // cap, a request without limits); `error` says which
    long status = 0;        // the HTTP status of a received reply
    std::string body;       // a received reply's body (at most the request's maxReplyBytes); empty otherwise
    std::string error;      // why there is no reply, in words fit for the log (no header or body quoted)
};

class Http {
public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts `req`; `done` runs on the game thread in a later poll, once, with the reply or the
    // reason there is none. A request whose address or a header line holds a control character
    // (a line break would add a header of its own) is not sent: it fails. Nothing here waits: a stalled, dripping or endless peer costs no frame
    // and ends at the request's total timeout or its size cap, whichever comes first.
    void send(HttpRequest req, std::function<void(const HttpReply&)> done);
    // The network phase of the frame: advances the transfers without waiting and delivers the
    // finished ones.
    void poll();
    size_t pending() const;

    // A URL query value or form field: every byte but A-Z a-z 0-9 - . _ ~ percent-encoded with
    // upper-case hex digits (curl_easy_escape on the desktop; escapeWithoutCurl in the browser).
    static std::string escape(const std::string& s);
    // escape's output without curl, for the browser build, which has no curl (the browser's own
    // encodeURIComponent leaves ! ' ( ) * as they are, so it is not used).
    static std::string escapeWithoutCurl(const std::string& s);
    // The text of `child` under the root element of the XML document `xml`, when the document
    // reads and its root is named `root`; false otherwise.
    static bool xmlChildText(const std::string& xml, const char* root, const char* child, std::string* text);
    // A reply body fit for the log: every occurrence of each of `secrets` (as written and
    // percent-encoded) and the value after each name in `hiddenFields` (an XML element, an
    // attribute or a JSON member of that name, any case) replaced by "[hidden]", control
    // characters as spaces, cut to `maxBytes` on a character boundary with the full size noted.
    // It reads at most a bounded prefix of `body`, so any body is cheap to quote.
    static std::string logExcerpt(const std::string& body, const std::vector<std::string>& secrets,
                                  const std::vector<std::string>& hiddenFields = {},
                                  size_t maxBytes = kHttpLogExcerptBytes);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gp
