#pragma once

// A print preview dialog: the pages of a job laid out on a preview of the host's current
// printer, one page at a time, with zoom, page navigation and a Print button that runs the same
// job on that printer.

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <impaginatore/host/desktop/PagedPreview.h>
#include <impaginatore/surface/Host.h>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QPushButton;

namespace impaginatore::host {

// The engine calls of one job, made on `host`: the engine prints on the host's current printer,
// which is the preview when the dialog lays the pages out and the real printer when the user
// prints. Run twice, it must make the same calls; errors it raises pass through unchanged.
using PrintJob = std::function<void(Host& host)>;

// Runs `job` with `printer` as the host's current printer and puts the printer that was current
// back afterwards, also when the job raises an error.
void RunOnPrinter(Host& host, const std::shared_ptr<Surface>& printer, const PrintJob& job);

// The dialog's texts. `pageOf` has one %1, the number of pages ("of %1" shows "of 12").
struct PreviewTexts {
    QString title = QStringLiteral("Print preview");
    QString first = QStringLiteral("First page");
    QString previous = QStringLiteral("Previous page");
    QString next = QStringLiteral("Next page");
    QString last = QStringLiteral("Last page");
    QString pageOf = QStringLiteral("of %1");
    QString zoomIn = QStringLiteral("Zoom in");
    QString zoomOut = QStringLiteral("Zoom out");
    QString fitWidth = QStringLiteral("Fit width");
    QString fitPage = QStringLiteral("Fit page");
    QString print = QStringLiteral("Print");
    QString close = QStringLiteral("Close");
};

// The page shown, scaled by the dialog's zoom: the page's picture box as drawn, at its own
// size on screen times the zoom.
class PreviewPageView;

class PreviewDialog : public QDialog {
  public:
    // How the zoom follows the dialog's size: it stays as set, or fits the page's width, or the
    // whole page, into the room the dialog has whenever that changes.
    enum class ZoomMode { Fixed, FitWidth, FitPage };

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 8.0;
    static constexpr double kZoomStep = 1.25;  // each zoom in or out multiplies or divides by it

    // Lays `job` out on a preview of `host`'s current printer (the printer it would print on),
    // which stands in for the printer while the job runs; nothing reaches the printer. An error
    // the job raises passes to the caller, the printer current again. The dialog opens on the
    // first page, fitting the page.
    PreviewDialog(Host& host, PrintJob job, const PreviewTexts& texts = {},
                  QWidget* parent = nullptr);
    ~PreviewDialog() override;

    // Shows the dialog modally until the user closes it or prints. Accepted when the job was
    // printed. An error the printer or the job raised while printing is raised here, after the
    // dialog closed, so that it reaches the caller as a print call's would.
    int Exec();

    // The printer the job was laid out for, and that Print prints on.
    const std::shared_ptr<Surface>& Printer() const { return printer_; }
    const PreviewPrinter& Preview() const { return *preview_; }
    int PageCount() const { return static_cast<int>(preview_->Pages().size()); }

    // The page shown, from 1; 0 when the job drew nothing.
    int CurrentPage() const { return current_; }
    // Shows page `page`, cut to 1..PageCount().
    void ShowPage(int page);
    void FirstPage() { ShowPage(1); }
    void PreviousPage() { ShowPage(current_ - 1); }
    void NextPage() { ShowPage(current_ + 1); }
    void LastPage() { ShowPage(PageCount()); }

    // The scale of the page shown: 1 is the page at its size on screen.
    double Zoom() const { return zoom_; }
    ZoomMode Mode() const { return mode_; }
    // A fixed zoom, cut to kMinZoom..kMaxZoom.
    void SetZoom(double zoom);
    void ZoomIn() { SetZoom(zoom_ * kZoomStep); }
    void ZoomOut() { SetZoom(zoom_ / kZoomStep); }
    void FitWidth() { SetMode(ZoomMode::FitWidth); }
    void FitPage() { SetMode(ZoomMode::FitPage); }

    // Runs the job on the printer and closes the dialog, accepted when it printed, rejected
    // when an error stopped it (Exec raises it then; PrintError keeps it).
    void Print();
    std::exception_ptr PrintError() const { return printError_; }

    // The widgets, for the window's tests and for a caller that rearranges them.
    QSpinBox* PageField() const { return pageField_; }
    QLabel* PageCountLabel() const { return pageCount_; }
    QToolButton* FirstButton() const { return firstButton_; }
    QToolButton* PreviousButton() const { return previousButton_; }
    QToolButton* NextButton() const { return nextButton_; }
    QToolButton* LastButton() const { return lastButton_; }
    QToolButton* ZoomInButton() const { return zoomInButton_; }
    QToolButton* ZoomOutButton() const { return zoomOutButton_; }
    QToolButton* FitWidthButton() const { return fitWidthButton_; }
    QToolButton* FitPageButton() const { return fitPageButton_; }
    QPushButton* PrintButton() const { return printButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    // The page as shown, at the zoom: its size in the dialog's pixels, and its picture.
    const QWidget* PageView() const;
    QImage ShownPage() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void SetMode(ZoomMode mode);
    // Sizes the page view for the zoom, after working the zoom out for a fitting mode.
    void ApplyZoom();
    // Enables the navigation for the page shown.
    void UpdateNavigation();

    Host& host_;
    PrintJob job_;
    std::shared_ptr<Surface> printer_;
    std::shared_ptr<PreviewPrinter> preview_;
    int current_ = 0;
    double zoom_ = 1;
    ZoomMode mode_ = ZoomMode::FitPage;
    std::exception_ptr printError_;

    QScrollArea* scroll_ = nullptr;
    PreviewPageView* view_ = nullptr;
    QSpinBox* pageField_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QToolButton* firstButton_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QToolButton* lastButton_ = nullptr;
    QToolButton* zoomInButton_ = nullptr;
    QToolButton* zoomOutButton_ = nullptr;
    QToolButton* fitWidthButton_ = nullptr;
    QToolButton* fitPageButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace impaginatore::host
