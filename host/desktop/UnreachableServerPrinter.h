#pragma once

#include <string>

#include <impaginatore/host/printing/PrinterSurface.h>

namespace impaginatore::host {

// Stands for the CUPS server's default queue while the server's queues cannot be read (the
// configured server cannot be reached, did not answer, or the wait was interrupted): the
// current printer of such a host, so that a print fails with the device error naming the server
// instead of going silently elsewhere. An A4 sheet with no margins, like a queue Qt cannot see;
// every job raises HostError(DeviceError) with the reason, at the first output and at EndDoc.
class UnreachableServerPrinter : public PrinterSurface {
  public:
    // No CUPS queue can have this name: CUPS names have no spaces.
    static constexpr const char* kDeviceName = "CUPS default";

    explicit UnreachableServerPrinter(std::string problem);

    const std::string& Problem() const { return problem_; }
    void SetProblem(std::string problem) { problem_ = std::move(problem); }

  protected:
    void CheckReady() override;
    std::unique_ptr<JobFile> CreateJobFile() override;
    void Deliver(JobFile& file, const JobTicket& ticket) override;

  private:
    std::string problem_;
};

}  // namespace impaginatore::host
