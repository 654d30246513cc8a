// HTTP requests on libcurl that never block a frame: a request is started at any time, its
// transfer advances in the network phase of each frame, and its reply reaches its callback on
// the game thread in a later frame. Peers are verified as curl does by default (TLS certificates
// and host names).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gp {

struct HttpRequest {
    std::string method = "GET";        // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    long timeoutMs = 20000;
};

struct HttpReply {
    bool received = false;  // false: a network error, no reply at all (see `error`)
    long status = 0;        // the HTTP status of a received reply
    std::string body;
    std::string error;      // the network error's text
};

class Http {
public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    void send(HttpRequest req, std::function<void(const HttpReply&)> done);
    // The network phase of the frame: advances the transfers and delivers the finished ones.
    void poll();
    size_t pending() const;

    // A URL query value or form field: UTF-8 bytes percent-encoded.
    static std::string escape(const std::string& s);
    // Standard Base64 with padding and no line breaks.
    static std::string base64(const std::vector<uint8_t>& data);
    // The text of `child` under the root element of the XML document `xml`, when the document
    // reads and its root is named `root`; false otherwise.
    static bool xmlChildText(const std::string& xml, const char* root, const char* child, std::string* text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gp
