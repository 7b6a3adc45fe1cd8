#pragma once

// A shell for window tests: it answers every message box at once and records it, and hands out
// a fake printer as the preview, noting the printer it was to stand in for.

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "demo/FormShell.h"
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
    std::shared_ptr<Surface> OpenPreview(const std::shared_ptr<Surface>& printer) override {
        ++previewsOpened;
        previewedPrinter = printer;
        return preview;
    }
    void ShowPreview() override { ++previewsShown; }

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
