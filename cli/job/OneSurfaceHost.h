#pragma once

// A host whose only printer is one surface of the tool's (a dry run, a preview); fonts come from
// the real host.

#include <memory>
#include <vector>

#include "surface/Host.h"

namespace impaginatore::cli {

template <typename SurfaceType>
class OneSurfaceHost : public Host {
  public:
    OneSurfaceHost(Host& real, std::shared_ptr<SurfaceType> surface)
        : real_(real), surface_(std::move(surface)) {}

    const std::shared_ptr<SurfaceType>& Only() const { return surface_; }

    std::shared_ptr<Surface> Printer() override { return surface_; }
    void SetPrinter(std::shared_ptr<Surface>) override {}
    std::vector<std::shared_ptr<Surface>> Printers() override { return {surface_}; }
    std::shared_ptr<StdFont> NewStdFont() override { return real_.NewStdFont(); }

  private:
    Host& real_;
    std::shared_ptr<SurfaceType> surface_;
};

}  // namespace impaginatore::cli
