// A one-request HTTP server on the loopback for the tests of the online services.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace gp::test {

// Answers one HTTP request on 127.0.0.1 with `reply` as its body and keeps what it was sent: a
// stand-in for an online service in the tests.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply, std::string type = "text/xml", std::string status = "200 OK")
        : reply_(std::move(reply)), type_(std::move(type)), status_(std::move(status)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, (sockaddr*)&a, sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, (sockaddr*)&a, &len);
        port = ntohs(a.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port = 0;
    std::string request;  // what arrived: request line, headers and body

private:
    void serve() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::string in;
        char buf[65536];
        for (;;) {
            size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t cl = in.find("Content-Length: ");
                size_t want = cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16));
                if (in.size() >= head + 4 + want) break;
            }
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, (size_t)n);
        }
        request = in;
        std::string out = "HTTP/1.1 " + status_ + "\r\nContent-Type: " + type_ + "\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(reply_.size()) + "\r\n\r\n" + reply_;
        send(c, out.data(), out.size(), 0);
        close(c);
    }
    std::string reply_, type_, status_;
    int fd_ = -1;
    std::thread thread_;
};


}  // namespace gp::test
