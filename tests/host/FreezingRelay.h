#pragma once

// Passes the connections made to a Unix socket of its own on to a print server's Unix socket,
// byte for byte both ways, until one client has sent `freezeAfter` bytes on one connection (only
// a document being sent is that large). From then on it reads nothing more from that client, so
// that the client's sends block once the sockets' buffers are full, and it calls `onFreeze` once
// (to stop the server, say). Every other connection goes on being passed. When the frozen client
// hangs up, the relay hangs up on the server too. Its own thread does the passing.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace impaginatore::testing {

class FreezingRelay {
  public:
    FreezingRelay(std::string path, std::string serverPath, size_t freezeAfter,
                  std::function<void()> onFreeze);
    ~FreezingRelay();
    FreezingRelay(const FreezingRelay&) = delete;
    FreezingRelay& operator=(const FreezingRelay&) = delete;

    // Whether it listens.
    bool Listening() const { return listener_ >= 0; }
    const std::string& Path() const { return path_; }
    bool Frozen() const { return frozen_; }
    // Waits (at most `seconds`) until it has frozen a connection and that client has stopped
    // sending: what it sent fills the socket, and it is blocked. False when that did not happen.
    bool WaitUntilTheClientIsBlocked(int seconds) const;
    // From now on no new connection is made: its socket is gone (as if the server were). May be
    // called from `onFreeze`.
    void StopAccepting() { stopAccepting_ = true; }

  private:
    void Pass();

    std::string path_;
    std::string serverPath_;
    size_t freezeAfter_;
    std::function<void()> onFreeze_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> frozen_{false};
    std::atomic<bool> stopAccepting_{false};
    std::atomic<int> frozenFd_{-1};  // the frozen client's socket, read only for its queue
    std::thread thread_;
};

}  // namespace impaginatore::testing
