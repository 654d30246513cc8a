// A one-request HTTP server on the loopback for the tests of the online services.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gp::test {

// The loopback's address at `port` (0: any free port, for bind).
inline sockaddr_in loopbackAddress(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)port);
    return a;
}

// A TCP socket bound to a free port of the loopback (not listening yet); `port` is set to it.
inline int bindLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopbackAddress(0);
    bind(fd, (sockaddr*)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr*)&a, &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Reads one HTTP request from socket `c` into `in`: its header and, when it says
// Content-Length, its body; stops early if the client hangs up.
inline void readHttpRequest(int c, std::string& in) {
    char buf[65536];
    for (;;) {
        size_t head = in.find("\r\n\r\n");
        if (head != std::string::npos) {
            size_t cl = in.find("Content-Length: ");
            size_t want = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
            if (in.size() >= head + 4 + want) return;
        }
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, (size_t)n);
    }
}

// Answers one HTTP request on 127.0.0.1 with `reply` as its body and keeps what it was sent: a
// stand-in for an online service in the tests.
class LoopbackServer {
public:
    // A server that answers as it likes: `answer` gets the connected socket and the request, writes
    // what it will (see `put`) and returns; the socket is closed after it. It should return once
    // the client hangs up or `stopping` turns true (the server's destruction).
    using Answer = std::function<void(LoopbackServer& server, int socket, const std::string& request)>;
    explicit LoopbackServer(Answer answer) : answer_(std::move(answer)) { start(); }

    explicit LoopbackServer(std::string reply, std::string type = "text/xml", std::string status = "200 OK")
        : reply_(std::move(reply)), type_(std::move(type)), status_(std::move(status)) {
        start();
    }
    ~LoopbackServer() {
        stopping = true;
        {
            std::lock_guard<std::mutex> lock(clientMutex_);
            if (client_ >= 0) shutdown(client_, SHUT_RDWR);  // wakes an Answer waiting on it
        }
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port = 0;
    std::string request;  // what arrived: request line, headers and body
    std::atomic<bool> stopping{false};
    std::atomic<size_t> sent{0};  // bytes an Answer has put on the socket

    // Sends `data` whole; false once the client has gone (no SIGPIPE).
    bool put(int socket, const std::string& data) {
        size_t done = 0;
        while (done < data.size() && !stopping) {
            ssize_t n = ::send(socket, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += (size_t)n;
            sent += (size_t)n;
        }
        return done == data.size();
    }

private:
    void start() {
        fd_ = bindLoopback(port);
        listen(fd_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    void serve() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        {
            std::lock_guard<std::mutex> lock(clientMutex_);
            client_ = c;
        }
        std::string in;
        readHttpRequest(c, in);
        request = in;
        if (answer_) {
            answer_(*this, c, in);
        } else {
            std::string out = "HTTP/1.1 " + status_ + "\r\nContent-Type: " + type_ +
                              "\r\nConnection: close\r\nContent-Length: " + std::to_string(reply_.size()) + "\r\n\r\n" + reply_;
            send(c, out.data(), out.size(), 0);
        }
        std::lock_guard<std::mutex> lock(clientMutex_);
        client_ = -1;
        close(c);
    }
    Answer answer_;
    std::string reply_, type_, status_;
    int fd_ = -1;
    std::mutex clientMutex_;
    int client_ = -1;  // the connected socket while it is served
    std::thread thread_;
};

// A loopback port where nothing listens: connections to it are refused (a service that is down).
// The port stays bound, never listening, for as long as the object lives, so no other program on
// the machine can listen there meanwhile. A port that was merely closed again is anyone's: another
// test process's server may be listening there a moment later and take what was meant to fail.
class RefusingPort {
public:
    RefusingPort() { fd_ = bindLoopback(port); }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    // The bound socket, handed over to a server that starts listening on it: the port goes from
    // down to up without ever being free. The caller closes it; this object no longer does.
    int takeSocket() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int port = 0;

private:
    int fd_ = -1;
};

}  // namespace gp::test
