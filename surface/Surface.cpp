/*
 * Gives the defaults that a surface inherits: scaling uses the surface's own mode and resolution,
 * the measuring hints do nothing, and the printer-only members raise an error.
 */
#include "surface/Surface.h"

#include "surface/HostError.h"

namespace impaginatore {

namespace {
// Being noreturn, it lets the members below that return a value end in this call without a return
// statement.
[[noreturn]] void Unsupported(const char* member) {
    throw HostError(ErrorCode::MemberNotSupported,
                    std::string("the object does not support ") + member);
}
}  // namespace

float Surface::ScaleX(float value, std::optional<int> from, std::optional<int> to) {
    return ConvertScale(value, from, to, ScaleMode(), Axis::Horizontal, PixelsPerInch());
}

float Surface::ScaleY(float value, std::optional<int> from, std::optional<int> to) {
    return ConvertScale(value, from, to, ScaleMode(), Axis::Vertical, PixelsPerInch());
}

void Surface::BeginMeasuring(std::u32string_view) {}
void Surface::EndMeasuring() noexcept {}
std::optional<std::size_t> Surface::LastSpaceThatFits(std::u32string_view, float) {
    return std::nullopt;
}

// Goes through the virtual Print, so the derived surface's own drawing and move to the next line
// apply.
void Surface::PrintWidened(std::u32string_view line, const Widening& widening) {
    Print(WidenSpaces(line, widening));
}

void Surface::NewPage() {
    Unsupported("NewPage");
}
void Surface::EndDoc() {
    Unsupported("EndDoc");
}
int16_t Surface::Orientation() const {
    Unsupported("Orientation");
}
// Reports the same name as the getter.
void Surface::SetOrientation(int16_t) {
    Unsupported("Orientation");
}
int16_t Surface::Copies() const {
    Unsupported("Copies");
}
void Surface::SetCopies(int16_t) {
    Unsupported("Copies");
}
std::string Surface::DeviceName() const {
    Unsupported("DeviceName");
}

}  // namespace impaginatore
