/*
 * Keeps the fake printers in a list and the current one in a separate pointer, which can be
 * replaced without touching the list.
 */
#include "tests/support/FakeHost.h"

namespace impaginatore::testing {

FakeHost::FakeHost() {
    auto printer = AddPrinter("Fake Printer");
    printer->SetFont(std::make_shared<StdFont>("Printer Font", 10));
    // SetFont logs an entry; clearing it lets a test's log start empty.
    printer->ClearLog();
    current_ = printer;
}

std::vector<std::shared_ptr<Surface>> FakeHost::Printers() {
    return {printers_.begin(), printers_.end()};
}

std::shared_ptr<StdFont> FakeHost::NewStdFont() {
    ++fontsCreated_;
    return std::make_shared<StdFont>("Default Font", 10);
}

std::shared_ptr<FakePrinter> FakeHost::AddPrinter(const std::string& name) {
    auto printer = std::make_shared<FakePrinter>(name, kPrinterWidth, kPrinterHeight);
    printers_.push_back(printer);
    return printer;
}

FakePrinter& FakeHost::CurrentPrinter() const {
    // The cast is unchecked, so a surface given to SetPrinter must be a FakePrinter here.
    return static_cast<FakePrinter&>(*current_);
}

}  // namespace impaginatore::testing
