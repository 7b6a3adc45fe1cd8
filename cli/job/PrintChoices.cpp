/*
 * Translates the parsed printing options into the print host's types and sets them on the printer
 * chosen for the job. Without any such option the printer is left untouched. Otherwise the
 * refusals that need no change to the printer come first, then the sheet, then the job choices and
 * last the CUPS options, so a refused sheet raises Failure before the choices are set.
 */
#include "cli/job/PrintChoices.h"

#include <QPageSize>
#include <QSizeF>

#include "cli/core/Failure.h"
#include "host/printing/PrinterSurface.h"
#include "surface/HostError.h"

namespace impaginatore::cli {
namespace {

// The sheet as Qt knows it: a standard one (its name and exact size Qt's) when the size is
// exactly one, such as 210x297mm for A4; else a custom sheet of that size.
QPageSize PageSizeOf(const Paper& paper) {
    // Covers a value outside the cases below.
    QPageSize::Unit unit = QPageSize::Millimeter;
    switch (paper.unit) {
        case Paper::Unit::Millimetre:
            unit = QPageSize::Millimeter;
            break;
        case Paper::Unit::Inch:
            unit = QPageSize::Inch;
            break;
        case Paper::Unit::Point:
            unit = QPageSize::Point;
            break;
    }
    return QPageSize(QSizeF(paper.width, paper.height), unit, QString(), QPageSize::ExactMatch);
}

host::Sides HostSides(SidesChoice sides) {
    switch (sides) {
        case SidesChoice::OneSided:
            return host::Sides::OneSided;
        case SidesChoice::TwoSidedLongEdge:
            return host::Sides::LongEdge;
        case SidesChoice::TwoSidedShortEdge:
            return host::Sides::ShortEdge;
    }
    // Reached only by a value that is none of the three enumerators.
    return host::Sides::DeviceDefault;
}

bool AsksAnything(const Options& options) {
    return options.paper || !options.pages.empty() || options.sides || options.collate ||
           !options.cupsOptions.empty();
}

}  // namespace

void ApplyPrintChoices(const Options& options, const ToolHost& host, Surface& printer) {
    if (!AsksAnything(options))
        return;
    // Compared by address, since ChooseOutput hands back the host's own PDF printer object. A
    // preview is let through.
    if (!options.cupsOptions.empty() && !options.preview && &printer == host.PdfPrinter().get()) {
        const CupsOption& first = options.cupsOptions.front();
        throw Failure("-o " + first.name + "=" + first.value +
                      " only applies to a printer queue, not to the printer \"" +
                      printer.DeviceName() + "\"");
    }
    // Sheet and choices exist only on the host's own printers, not on every Surface.
    auto* device = dynamic_cast<host::PrinterSurface*>(&printer);
    if (!device)
        throw Failure("printer \"" + printer.DeviceName() +
                      "\" takes no paper, pages, sides or CUPS options");
    if (options.paper) {
        try {
            device->SetPageSize(PageSizeOf(*options.paper));
        } catch (const HostError& error) {
            throw Failure("--paper: printer \"" + printer.DeviceName() + "\": " + error.what());
        }
    }
    // Starts from the printer's present choices, so an option not given keeps its setting; page
    // spans are added after those already there.
    host::JobChoices choices = device->Choices();
    for (const PageSpan& span : options.pages)
        choices.pages.push_back({span.first, span.last});
    if (options.sides)
        choices.sides = HostSides(*options.sides);
    if (options.collate)
        choices.collate = options.collate;
    device->SetChoices(choices);
    host::DeviceOptions cups;
    for (const CupsOption& option : options.cupsOptions)
        cups.emplace_back(option.name, option.value);
    if (!cups.empty())
        device->SetJobDeviceOptions(std::move(cups));
}

}  // namespace impaginatore::cli
