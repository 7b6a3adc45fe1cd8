// The window itself: its controls, start-up, resizing and closing, and the options panel.

#include "demo/PrinterForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "demo/ExplanatoryText.h"
#include "demo/MarginText.h"
#include "demo/SampleText.h"
#include "demo/TextBoxText.h"
#include "demo/WrappingButton.h"
#include "host/printing/FontConversion.h"
#include "host/printing/PictureFile.h"

namespace impaginatore::demo {

namespace {

// Client area at design time, in twips.
constexpr int kDesignWidth = 10515;
constexpr int kDesignHeight = 6615;
// What Form_Resize leaves free to the right of the two text boxes, in twips.
constexpr float kTextBoxRightGap = 450;

// The margin unit list, in the order the panel shows it, and the unit code of each entry.
constexpr std::array<const char*, 6> kUnitEntries = {"Twips",   "Punti",      "Caratteri",
                                                     "Pollici", "Millimetri", "Centimetri"};
constexpr std::array<int32_t, 6> kUnitCodes = {1, 2, 4, 5, 6, 7};
constexpr int kCentimetriIndex = 5;

constexpr std::array<const char*, 3> kSpacingEntries = {"Singola", "Doppia", "Tripla"};

// How the margin-error message names each margin box.
constexpr std::array<const char*, 4> kMarginNames = {"sinistro", "destro", "alto", "basso"};

QPlainTextEdit* NewMultiLineTextBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setTabChangesFocus(true);  // Tab moves on, as in every other control of the window
    return box;
}

QComboBox* NewSelectionList(QWidget* parent, const auto& entries) {
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    for (const char* entry : entries)
        list->addItem(QString::fromUtf8(entry));
    list->setCurrentIndex(-1);  // a combo box selects its first entry by itself; this one waits
    return list;
}

}  // namespace

QString ApplicationTitle() {
    return QStringLiteral("Impaginatore");
}

PrinterForm::PrinterForm(Host& host, FormShell& shell, QString programFolder, QWidget* parent)
    : QWidget(parent), host_(host), shell_(shell), programFolder_(std::move(programFolder)) {
    dpi_ = logicalDpiX();
    // The controls' own font: a small sans serif, so that every caption fits the control sizes
    // the window is designed with. The sample text box has its own font (Form_Load).
    QFont controlsFont(QStringLiteral("Arial"));
    controlsFont.setPointSizeF(8.0);
    setFont(controlsFont);
    setWindowTitle(QString::fromUtf8(kCaption));
    QIcon icon;
    icon.addFile(QStringLiteral(":/demo/Icona16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/demo/Icona32.png"), QSize(32, 32));
    setWindowIcon(icon);
    CreateControls();
    SetTabOrder();
    resize(TwipsToPixels(kDesignWidth, dpi_), TwipsToPixels(kDesignHeight, logicalDpiY()));
    Form_Load();
    setWindowState(windowState() | Qt::WindowMaximized);  // shown maximised
}

PrinterForm::~PrinterForm() = default;

void PrinterForm::Place(QWidget* control, const TwipsRect& twips) {
    const double dpiY = logicalDpiY();
    control->setGeometry(TwipsToPixels(twips.left, dpi_), TwipsToPixels(twips.top, dpiY),
                         TwipsToPixels(twips.width, dpi_), TwipsToPixels(twips.height, dpiY));
}

TwipsRect PrinterForm::GeometryInTwips(const QWidget& control) const {
    const double dpiY = logicalDpiY();
    const QRect g = control.geometry();
    auto twips = [](double pixels, double dpi) {
        return static_cast<int>(std::lround(PixelsToTwips(pixels, dpi)));
    };
    return {twips(g.x(), dpi_), twips(g.y(), dpiY), twips(g.width(), dpi_),
            twips(g.height(), dpiY)};
}

void PrinterForm::CreateControls() {
    Text1 = NewMultiLineTextBox(this);
    Text1->setObjectName("Text1");
    Place(Text1, {0, 120, 10215, 1095});
    {
        QPalette palette = Text1->palette();
        palette.setColor(QPalette::Base, QColor(255, 255, 255));
        Text1->setPalette(palette);
    }
    Text1->setPlainText(TextForTextBox(kExplanatoryText));

    T_TestoProva = NewMultiLineTextBox(this);
    T_TestoProva->setObjectName("T_TestoProva");
    Place(T_TestoProva, {0, 1320, 10335, 1455});
    {
        QPalette palette = T_TestoProva->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 0));
        T_TestoProva->setPalette(palette);
    }
    // The box's own font object: the engine receives this same object in Form_Load.
    sampleTextFont_ = host_.NewStdFont();
    sampleTextFont_->SetName("Arial");
    sampleTextFont_->SetSize(9.75);
    sampleTextFont_->SetWeight(StdFont::kNormalWeight);
    sampleTextFont_->SetItalic(false);
    sampleTextFont_->SetUnderline(false);
    sampleTextFont_->SetStrikethrough(false);
    sampleTextFont_->SetCharset(0);  // ANSI
    T_TestoProva->setFont(host::ToQFont(*sampleTextFont_));

    Frame1 = new QGroupBox(QString::fromUtf8("Opzioni di stampa"), this);
    Frame1->setObjectName("Frame1");
    Place(Frame1, {2400, 2880, 3855, 3615});

    auto newButton = [this](const char* name, const char* caption, const TwipsRect& twips) {
        auto* button = new WrappingButton(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        Place(button, twips);
        return button;
    };
    Cm_ScegliStampante =
        newButton("Cm_ScegliStampante", "Scelta Stampante", {6360, 3000, 1815, 375});
    Cm_StampaTxt = newButton("Cm_StampaTxt", "Stampa Solo Testo", {6360, 3360, 1815, 375});
    Command1 = newButton("Command1", "Stampa Testo E Immagine", {6360, 4080, 1815, 615});
    Cm_StampaImmagine =
        newButton("Cm_StampaImmagine", "Stampa Solo Immagine", {6360, 3720, 1815, 375});
    // The preview, on its own row below the four commands.
    Cm_Anteprima = newButton("Cm_Anteprima", "Anteprima", {6360, 4800, 1815, 375});

    Im_Prova = new QLabel(this);
    Im_Prova->setObjectName("Im_Prova");
    const QString earth = QStringLiteral(":/demo/Terra.jpg");
    Im_Prova->setPixmap(QPixmap(earth));
    Im_Prova->setScaledContents(false);  // natural size: 143 x 144 pixels, 15 twips each
    Im_Prova->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(Im_Prova, {120, 3000, 2145, 2160});
    samplePicture_ = host::LoadPicture(earth);  // the same file, as the engine's picture

    // The options panel; positions are relative to Frame1.
    constexpr std::array<const char*, 4> alignCaptions = {
        "Allinea a Sinistra", "Allinea a Destra", "Allinea al Centro",
        "Giustifica (Allinea a destra e a sinistra)"};
    for (int i = 0; i < 4; ++i) {
        Op_Margine[i] = new QRadioButton(QString::fromUtf8(alignCaptions[i]), Frame1);
        Op_Margine[i]->setObjectName(QStringLiteral("Op_Margine(%1)").arg(i));
        Place(Op_Margine[i], {120, 240 + 240 * i, 3375, 255});
    }
    Op_Margine[0]->setChecked(true);

    Comb_Scala = NewSelectionList(Frame1, kUnitEntries);
    Comb_Scala->setObjectName("Comb_Scala");
    Place(Comb_Scala, {600, 1560, 2655, 315});

    Label2 = new QLabel(QString::fromUtf8("Unità di misura per i margini:Scala dei :"), Frame1);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Place(Label2, {120, 1320, 3495, 255});

    constexpr std::array<const char*, 5> labelCaptions = {
        "Margine Sinistro:", "Marigne Destro:", "Marigne Alto:", "Marigne Basso:", "Interlinea:"};
    constexpr std::array<int, 5> labelTops = {1920, 2160, 2400, 2640, 3000};
    for (int i = 0; i < 5; ++i) {
        Label3[i] = new QLabel(QString::fromUtf8(labelCaptions[i]), Frame1);
        Label3[i]->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        Place(Label3[i], {120, labelTops[i], 1215, 255});
    }

    constexpr std::array<const char*, 4> marginTexts = {"2", "2", "3", "2"};
    for (int i = 0; i < 4; ++i) {
        T_Margine[i] = new QLineEdit(QString::fromUtf8(marginTexts[i]), Frame1);
        T_Margine[i]->setObjectName(QStringLiteral("T_Margine(%1)").arg(i));
        Place(T_Margine[i], {1680, 1920 + 240 * i, 735, 285});
    }

    Comb_Interlinea = NewSelectionList(Frame1, kSpacingEntries);
    Comb_Interlinea->setObjectName("Comb_Interlinea");
    Place(Comb_Interlinea, {1680, 3000, 1575, 315});

    connect(Cm_ScegliStampante, &QPushButton::clicked, this,
            [this] { Cm_ScegliStampante_Click(); });
    connect(Cm_StampaTxt, &QPushButton::clicked, this, [this] { Cm_StampaTxt_Click(); });
    connect(Cm_StampaImmagine, &QPushButton::clicked, this, [this] { Cm_StampaImmagine_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Cm_Anteprima, &QPushButton::clicked, this, [this] { Cm_Anteprima_Click(); });
}

void PrinterForm::SetTabOrder() {
    // The controls that take the keyboard focus, by tab position. Labels, the frame and the
    // picture hold positions too but take no focus; the preview comes last.
    const std::vector<QWidget*> order = {
        Text1,         T_TestoProva,  Cm_ScegliStampante, Cm_StampaTxt,
        Command1,      Op_Margine[0], Op_Margine[1],      Op_Margine[2],
        Op_Margine[3], Comb_Scala,    T_Margine[0],       T_Margine[1],
        T_Margine[2],  T_Margine[3],  Comb_Interlinea,    Cm_StampaImmagine,
        Cm_Anteprima};
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PrinterForm::Form_Load() {
    MyPrinter = std::make_unique<Impaginatore>(host_);
    MyPrinter->SetFont(sampleTextFont_);  // shared: the engine prints in the box's font
    Comb_Scala->setCurrentIndex(kCentimetriIndex);
    Comb_Interlinea->setCurrentIndex(0);
    const QString folder =
        programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
    const QString path = QDir(folder).filePath(QString::fromUtf8(kSampleFileName));
    T_TestoProva->setPlainText(TextForTextBox(ReadTextFile(QFile::encodeName(path).toStdString())));
}

void PrinterForm::Form_Resize() {
    if (isMinimized())
        return;
    // In single precision, as the window's scale width is; a client area narrower than the gap
    // gives width 0, not a negative one.
    const auto clientWidth = static_cast<float>(PixelsToTwips(width(), dpi_));
    const float boxWidth = std::max(0.0f, clientWidth - kTextBoxRightGap);
    const int pixels = TwipsToPixels(boxWidth, dpi_);
    Text1->resize(pixels, Text1->height());
    T_TestoProva->resize(pixels, T_TestoProva->height());
}

void PrinterForm::Form_Unload(int16_t& /*Cancel*/) {
    // Closing the window ends the program; the engine goes with the window.
    QCoreApplication::quit();
}

// Size and state changes of the hidden window while it is being made are not yet the window's
// size: Form_Resize runs from the first showing on.
void PrinterForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible())
        Form_Resize();
}

void PrinterForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Form_Resize();
}

void PrinterForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isVisible())
        Form_Resize();
}

void PrinterForm::closeEvent(QCloseEvent* event) {
    int16_t cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) {
        event->ignore();
    } else {
        event->accept();
    }
}

std::u32string PrinterForm::SampleText() const {
    return TextOfTextBox(*T_TestoProva);
}

std::optional<float> PrinterForm::MarginOrWarn(int index) {
    const QString text = T_Margine[index]->text();
    const std::optional<float> margin = MarginFromText(text);
    if (margin && *margin >= 0)
        return margin;
    const QString name = QString::fromUtf8(kMarginNames[index]);
    if (margin) {
        // A negative margin moves the text box past the printable area: what lands there is
        // cut off on the sheet (or drawn outside the preview), and nothing says so.
        shell_.ShowWarning(this, ApplicationTitle(),
                           QString::fromUtf8("Il margine %1 è negativo: \"%2\". Scrivere un "
                                             "numero positivo o zero e ripetere la stampa.")
                               .arg(name, text));
        return std::nullopt;
    }
    const QString message =
        text.trimmed().isEmpty()
            ? QString::fromUtf8("Il margine %1 è vuoto: scrivere un numero e ripetere la stampa.")
                  .arg(name)
            : QString::fromUtf8(
                  "Il margine %1 non è un numero: \"%2\". Scrivere un numero e "
                  "ripetere la stampa.")
                  .arg(name, text);
    shell_.ShowWarning(this, ApplicationTitle(), message);
    return std::nullopt;
}

bool PrinterForm::ApplyOptions() {
    // All four margins are read before any setting changes, so a box that is not a number
    // leaves the engine as it was.
    std::array<float, 4> margins{};
    for (int i = 0; i < 4; ++i) {
        const auto margin = MarginOrWarn(i);
        if (!margin)
            return false;
        margins[i] = *margin;
    }
    MyPrinter->LeftMargin = margins[0];
    MyPrinter->RightMargin = margins[1];
    MyPrinter->TopMargin = margins[2];
    MyPrinter->DownMargin = margins[3];

    for (int i = 0; i < 4; ++i) {
        if (Op_Margine[i]->isChecked())
            MyPrinter->Align = i;
    }

    const int unit = Comb_Scala->currentIndex();
    if (unit >= 0 && unit < static_cast<int>(kUnitCodes.size()))
        MyPrinter->ScalaMargini = kUnitCodes[unit];

    const int spacing = Comb_Interlinea->currentIndex();
    if (spacing >= 0)
        MyPrinter->Interlinea = spacing + 1;
    return true;
}

}  // namespace impaginatore::demo
