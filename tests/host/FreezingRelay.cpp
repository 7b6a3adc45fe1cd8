/*
 * Runs a poll loop on one thread that accepts clients, opens a server connection for each and
 * moves bytes between the two. What is read from one side waits in that link's string until the
 * other side can take it. Freezing a link means no longer asking poll for its input, so the
 * kernel's buffers fill behind it. Other threads reach the loop only through atomics and a wake
 * pipe, and the destructor writes to that pipe and joins the thread before it closes what the loop
 * uses.
 */
#include "tests/host/FreezingRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <vector>

namespace impaginatore::testing {

namespace {

// False when the path and its terminating null do not fit: Linux's 108-byte sun_path holds at most
// 107 characters.
bool UnixAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// One client's connection and the relay's own to the server, with what waits to go each way.
struct Link {
    int client = -1;
    int server = -1;
    std::string toServer;
    std::string toClient;
    // Total bytes read from the client so far, not what is still waiting; it is compared with the
    // freeze threshold.
    size_t fromClient = 0;
    bool frozen = false;
    bool clientGone = false;  // hung up: what the server sends is dropped
    bool done = false;
};

// Appends what `fd` has to `into`; false at its end or on an error.
bool ReadInto(int fd, std::string& into, size_t* count) {
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<size_t>(got));
        if (count)
            *count += static_cast<size_t>(got);
        return true;
    }
    // Nothing to read yet, or an interrupted call, is not an end: the caller gets true with
    // nothing appended.
    return got < 0 && (errno == EAGAIN || errno == EINTR);
}

// Writes what it can of `pending` to `fd`; false on an error.
bool WriteFrom(int fd, std::string& pending) {
    // Without MSG_NOSIGNAL, a peer that has hung up would raise SIGPIPE and end the whole test
    // program.
    const ssize_t sent = send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
    if (sent > 0) {
        // A short send leaves the rest at the front, to go at the next POLLOUT.
        pending.erase(0, static_cast<size_t>(sent));
        return true;
    }
    return sent < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace

FreezingRelay::FreezingRelay(std::string path, std::string serverPath, size_t freezeAfter,
                             std::function<void()> onFreeze)
    : path_(std::move(path)),
      serverPath_(std::move(serverPath)),
      freezeAfter_(freezeAfter),
      onFreeze_(std::move(onFreeze)) {
    sockaddr_un address;
    if (!UnixAddress(path_, address) || pipe2(wake_, O_CLOEXEC) != 0)
        return;
    // A socket file left at this path would make bind fail.
    unlink(path_.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ >= 0 &&
        (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
         listen(listener_, 16) != 0)) {
        close(listener_);
        listener_ = -1;
    }
    // Started last, since Pass uses the listener and the pipe from its first round. After any
    // failure above, no thread exists and Listening is false.
    if (listener_ >= 0)
        thread_ = std::thread([this] { Pass(); });
}

FreezingRelay::~FreezingRelay() {
    if (thread_.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
        thread_.join();
    }
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
    for (int fd : wake_) {
        if (fd >= 0)
            close(fd);
    }
}

bool FreezingRelay::WaitUntilTheClientIsBlocked(int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int last = -1;
    int steady = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = frozenFd_;
        int queued = 0;
        if (fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0) {
            // Four equal non-zero samples are needed: with 5000 bytes queued each time, steady
            // goes 0, 1, 2, 3. A queue that grows or is empty starts the count again.
            steady = queued > 0 && queued == last ? steady + 1 : 0;
            last = queued;
            if (steady >= 3)  // unchanged for 300 ms
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void FreezingRelay::Pass() {
    std::list<Link> links;
    sockaddr_un server;
    UnixAddress(serverPath_, server);
    bool accepting = true;
    for (;;) {
        if (accepting && stopAccepting_) {
            accepting = false;
            unlink(path_.c_str());
        }
        // Entry 0 is the listener and entry 1 the wake pipe; each link then adds two, client
        // before server, in list order. poll ignores a negative descriptor.
        std::vector<pollfd> fds = {{accepting ? listener_ : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const Link& link : links) {
            short clientEvents = 0;
            if (!link.clientGone) {
                // poll reports a hang-up even when no events are asked for, which is how a frozen
                // client's leaving is noticed.
                clientEvents = static_cast<short>((link.frozen ? 0 : POLLIN) |
                                                  (link.toClient.empty() ? 0 : POLLOUT));
            }
            fds.push_back({link.clientGone ? -1 : link.client, clientEvents, 0});
            fds.push_back({link.server,
                           static_cast<short>(POLLIN | (link.toServer.empty() ? 0 : POLLOUT)), 0});
        }
        // The one-second limit lets a StopAccepting from another thread be noticed while all
        // sockets are idle.
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            break;
        size_t index = 2;
        for (Link& link : links) {
            const short client = fds[index++].revents;
            const short fromServer = fds[index++].revents;
            if (client & POLLIN) {
                if (!ReadInto(link.client, link.toServer, &link.fromClient))
                    link.clientGone = true;  // kept: the server still gets what was sent
                // Tested after a read of up to 65536 bytes, so the freeze can come late: with a
                // threshold of 100000 and full reads, it comes at 131072. Those bytes still go to
                // the server. frozen_ is never reset, so only one link freezes.
                if (link.fromClient >= freezeAfter_ && !frozen_) {
                    link.frozen = true;
                    frozen_ = true;
                    frozenFd_ = link.client;
                    // Runs on the relay's thread: all passing waits until it returns, and it must
                    // not destroy the relay, whose destructor joins this thread.
                    if (onFreeze_)
                        onFreeze_();
                }
            }
            // A hang-up reported together with POLLIN still has bytes to read, so it waits for a
            // later round.
            if ((client & (POLLHUP | POLLERR)) && !(client & POLLIN)) {
                link.clientGone = true;
                if (link.frozen)
                    link.done = true;  // the frozen client left: the server gets no more either
            }
            if ((client & POLLOUT) && !WriteFrom(link.client, link.toClient))
                link.clientGone = true;
            if (link.clientGone)
                link.toClient.clear();
            if ((fromServer & POLLOUT) && !WriteFrom(link.server, link.toServer))
                link.done = true;
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                std::string answer;
                if (!ReadInto(link.server, answer, nullptr))
                    link.done = true;
                else if (link.clientGone && !answer.empty())
                    link.done = true;  // answered a client that is gone: finished
                else
                    link.toClient += answer;
            }
        }
        for (auto link = links.begin(); link != links.end();) {
            if (link->done) {
                // Cleared before the close, because the descriptor's number can then be given to
                // another file.
                if (link->frozen)
                    frozenFd_ = -1;
                close(link->client);
                close(link->server);
                link = links.erase(link);
            } else {
                ++link;
            }
        }
        // Accepting comes after the walk over the links, which relies on the list matching the
        // poll entries; a new link is first polled in the next round.
        if (fds[0].revents & POLLIN) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int upstream = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (upstream < 0 ||
                connect(upstream, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
                close(client);
                if (upstream >= 0)
                    close(upstream);
                continue;
            }
            // With blocking sockets, one peer that does not read could stall every link in a send.
            SetNonBlocking(client);
            SetNonBlocking(upstream);
            Link& link = links.emplace_back();
            link.client = client;
            link.server = upstream;
        }
    }
    for (const Link& link : links) {
        close(link.client);
        close(link.server);
    }
}

}  // namespace impaginatore::testing
