#pragma once

// PrinterForm: the demonstration window of the engine. It shows an explanatory text, an editable
// sample text read at start from "TestoEsempio.txt" beside the program, a sample picture, the
// options panel (margins, margin unit, alignment, line spacing) and the command buttons: choose
// the printer, print the text, print the picture, print a composed document with text below and
// beside the picture, and preview the text's pages.
//
// Controls sit at fixed places given in twips and converted to pixels at the screen's
// resolution. The controls are public members named as the design names them, indexed groups as
// arrays from index 0, so code holding the window addresses them as the window's own code does.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "demo/FormShell.h"
#include "demo/TwipsGeometry.h"
#include "engine/Impaginatore.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace impaginatore::demo {

class PrinterForm : public QWidget {
  public:
    static constexpr const char* kCaption = "Progetto di Esempio per: Impaginatore - By Velmaro";
    static constexpr const char* kFailureText = "Errore nella operazione!";
    static constexpr const char* kSampleFileName = "TestoEsempio.txt";

    // Builds the window and runs Form_Load. The engine is made on `host`, which must outlive the
    // window, as must `shell`. The sample text is read from `programFolder`, the program's own
    // folder when empty. Raises what creating the engine raises (the printer failing while its
    // defaults are read); no window is made then.
    PrinterForm(Host& host, FormShell& shell, QString programFolder = {},
                QWidget* parent = nullptr);
    ~PrinterForm() override;

    // The one engine instance: created by Form_Load, kept as long as the window.
    std::unique_ptr<Impaginatore> MyPrinter;

    // ---- Event handlers, as the window's events run them. ----
    void Form_Load();
    void Form_Resize();
    void Form_Unload(int16_t& Cancel);
    void Cm_ScegliStampante_Click();
    void Cm_StampaTxt_Click();
    void Cm_StampaImmagine_Click();
    void Command1_Click();
    void Cm_Anteprima_Click();

    // Copies the options panel into the engine's margins, alignment, unit and spacing. When a
    // margin box does not hold a number, or holds a negative one, says so, changes no setting
    // and returns false.
    bool ApplyOptions();

    // ---- What the commands print. ----
    // The text of T_TestoProva as the engine receives it: paragraphs separated by CR LF.
    std::u32string SampleText() const;
    const Picture& SamplePicture() const { return samplePicture_; }
    // The font object of T_TestoProva, shared with the engine.
    const std::shared_ptr<StdFont>& SampleTextFont() const { return sampleTextFont_; }

    // The screen's resolution the window is laid out at, and a control's place in twips as the
    // window reports it.
    double DotsPerInch() const { return dpi_; }
    TwipsRect GeometryInTwips(const QWidget& control) const;

    // ---- The controls. ----
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* T_TestoProva = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* Cm_ScegliStampante = nullptr;
    QPushButton* Cm_StampaTxt = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Cm_StampaImmagine = nullptr;
    QPushButton* Cm_Anteprima = nullptr;
    QLabel* Im_Prova = nullptr;
    // Inside Frame1.
    std::array<QRadioButton*, 4> Op_Margine{};
    QComboBox* Comb_Scala = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 5> Label3{};
    std::array<QLineEdit*, 4> T_Margine{};
    QComboBox* Comb_Interlinea = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void SetTabOrder();
    void Place(QWidget* control, const TwipsRect& twips);

    // The failure message, with what went wrong underneath when known.
    void ShowFailure(const ErrorReport& error = {});
    // Runs one command. An error raised inside it ends the document the command may have left
    // open and shows the failure message with the error's own text, so later commands work.
    void RunCommand(const std::function<void()>& command);
    // A margin box as a number, or a message naming the margin when it is not one or is
    // negative.
    std::optional<float> MarginOrWarn(int index);
    // Whether one line of text fits between the engine's margins on an empty page of the
    // current printer (which a preview measures by too); when not, says so and returns false.
    // The engine itself prints nothing on such a page and reports success.
    bool RoomOrWarn();

    Host& host_;
    FormShell& shell_;
    QString programFolder_;
    double dpi_ = 96.0;
    std::shared_ptr<StdFont> sampleTextFont_;
    Picture samplePicture_;
};

// The application's title, "Impaginatore", which titles the window's message boxes. It is not
// Qt's application display name: Qt would append that to the window's caption.
QString ApplicationTitle();

}  // namespace impaginatore::demo
