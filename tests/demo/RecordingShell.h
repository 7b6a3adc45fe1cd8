#pragma once

// A shell for window tests: it answers every message box at once and records it, and previews
// on a fake printer, made the host's current printer for the job as the host's preview dialog
// makes its stand-in, noting the printer it was to stand in for.

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "demo/FormShell.h"
#include "host/desktop/PreviewDialog.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::testing {

struct ShownMessage {
    enum Kind { Failure, Warning } kind;
    QString title;
    QString text;
    QString sentence;  // what went wrong, in Italian, under the text
    QString detail;    // the host's own words, behind "Mostra dettagli"
};

class RecordingShell : public demo::FormShell {
  public:
    void ShowFailure(QWidget*, const QString& title, const QString& text,
                     const demo::ErrorReport& error) override {
        messages.push_back({ShownMessage::Failure, title, text, error.sentence, error.detail});
    }
    void ShowWarning(QWidget*, const QString& title, const QString& text) override {
        messages.push_back({ShownMessage::Warning, title, text, {}, {}});
    }
    bool Preview(QWidget*, Host& host, const PrintJob& job) override {
        ++previewsOpened;
        previewedPrinter = host.Printer();
        if (!preview)
            return false;
        host::RunOnPrinter(host, preview, job);
        ++previewsShown;
        return true;
    }

    // "failure: Errore nella operazione! sentence [detail]" or "warning: ...", one a line.
    std::string Describe() const {
        std::string out;
        for (const ShownMessage& m : messages) {
            out += m.kind == ShownMessage::Failure ? "failure: " : "warning: ";
            out += m.text.toStdString();
            if (!m.sentence.isEmpty())
                out += " " + m.sentence.toStdString();
            if (!m.detail.isEmpty())
                out += " [" + m.detail.toStdString() + "]";
            out += "\n";
        }
        return out;
    }

    std::vector<ShownMessage> messages;
    // The preview; null makes the desktop one without a preview.
    std::shared_ptr<FakePrinter> preview = std::make_shared<FakePrinter>("Anteprima", 11906, 16838);
    std::shared_ptr<Surface> previewedPrinter;  // what the last preview was opened for
    int previewsOpened = 0;
    int previewsShown = 0;
};

}  // namespace impaginatore::testing
