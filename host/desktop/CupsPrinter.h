#pragma once

#include <string>

#include <impaginatore/host/printing/PrinterSurface.h>

namespace impaginatore::host {

// A CUPS queue. Its sheet is the destination's default media as libcups reads it (the user's
// lpoptions "media", else the queue's default, the PPD's default page size for a queue with a
// PPD), with that media's unprintable margins, until the program sets another (SetPageSize).
// Each job is drawn into a PDF file without a name in the temporary folder (gone with the
// printer's job, or with the process however it ends) and sent to the queue at EndDoc with its
// name, copy count, sheet (the job's "media", so that CUPS neither scales nor fits it) and the
// choices of Choices() (JobAttributes), then the options of JobDeviceOptions() over them. A queue
// that is missing, stopped or rejecting jobs, an unreachable server, or a refused job raises
// HostError(DeviceError), at the first output and again at EndDoc.
class CupsPrinter : public PrinterSurface {
  public:
    // `queue` is a CUPS destination, "name" or "name/instance". The queue's default media is
    // read here, within the time limit of ServerWaits.h.
    explicit CupsPrinter(const std::string& queue);

    // The CUPS id of the last job sent, 0 before the first.
    int LastJobId() const { return lastJobId_; }

  protected:
    void CheckReady() override;
    std::unique_ptr<JobFile> CreateJobFile() override;
    void Deliver(JobFile& file, const JobTicket& ticket) override;

  private:
    int lastJobId_ = 0;
};

}  // namespace impaginatore::host
