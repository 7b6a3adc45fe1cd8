#pragma once

// A print server that accepts connections and never answers, for the tests of the time limits:
// on 127.0.0.1 at a port the system picks, or on a Unix socket. It holds every connection,
// reading nothing, until it is destroyed. Its own thread accepts.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace impaginatore::testing {

class SilentServer {
  public:
    // Nothing when the socket cannot be made.
    static std::unique_ptr<SilentServer> OnLoopback();
    static std::unique_ptr<SilentServer> OnUnixSocket(const std::string& path);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // Where it listens, as CUPS_SERVER takes it: "127.0.0.1:PORT" or the socket's path.
    const std::string& Address() const { return address_; }
    // How many connections it has accepted so far.
    int Accepted() const { return accepted_; }

  private:
    SilentServer(int listener, std::string address);
    void Serve();

    int listener_;
    int wake_[2] = {-1, -1};  // a pipe: written to stop the thread
    std::string address_;
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

}  // namespace impaginatore::testing
