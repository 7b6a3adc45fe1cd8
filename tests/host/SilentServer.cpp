/*
 * Listens on a TCP loopback port or a Unix socket and runs one background thread that accepts
 * connections and holds them open without reading or answering. Each factory binds and listens
 * before it builds the object, so a client can connect as soon as it has the address. The
 * constructor makes the wake pipe and then starts the thread; the destructor writes to the pipe,
 * joins the thread, and only then closes the descriptors.
 */
#include "tests/host/SilentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace impaginatore::testing {

std::unique_ptr<SilentServer> SilentServer::OnLoopback() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free one
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            close(listener);
        return nullptr;
    }
    // getsockname has replaced the zero in sin_port with the port bound, in network byte order.
    return std::unique_ptr<SilentServer>(
        new SilentServer(listener, "127.0.0.1:" + std::to_string(ntohs(address.sin_port))));
}

std::unique_ptr<SilentServer> SilentServer::OnUnixSocket(const std::string& path) {
    sockaddr_un address{};
    // The path must leave room for its closing NUL, which the copy below includes.
    if (path.size() >= sizeof address.sun_path)
        return nullptr;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind fails with EADDRINUSE if a file is already at the path, such as a socket left by an
    // earlier run.
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0) {
        if (listener >= 0)
            close(listener);
        return nullptr;
    }
    return std::unique_ptr<SilentServer>(new SilentServer(listener, path));
}

SilentServer::SilentServer(int listener, std::string address)
    : listener_(listener), address_(std::move(address)) {
    if (pipe2(wake_, O_CLOEXEC) != 0)
        wake_[0] = wake_[1] = -1;
    // Started last, since Serve reads listener_ and wake_ at once.
    thread_ = std::thread([this] { Serve(); });
}

SilentServer::~SilentServer() {
    if (wake_[1] >= 0) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
    }
    // The thread still polls these descriptors until it ends, so none may be closed before the
    // join.
    thread_.join();
    close(listener_);
    for (int fd : wake_) {
        if (fd >= 0)
            close(fd);
    }
    if (!address_.empty() && address_.front() == '/')
        unlink(address_.c_str());
}

void SilentServer::Serve() {
    std::vector<int> held;
    for (;;) {
        // Built anew each turn so that revents is 0 when poll is interrupted and fills in nothing.
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, wake_[0] >= 0 ? 2 : 1, 1000) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            break;
        if (fds[0].revents & POLLIN) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                held.push_back(connection);
                ++accepted_;
            }
        }
    }
    for (int connection : held)
        close(connection);
}

}  // namespace impaginatore::testing
