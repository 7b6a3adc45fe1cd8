#include "demo/ErrorReport.h"

#include <new>

#include "surface/HostError.h"

namespace impaginatore::demo {

namespace {

// What each of the host's error numbers means to the window's user. In the window an overflow
// comes only from margins too large for their unit, and a division by zero from a unit that
// makes a margin or a size vanish: the sentences say so.
QString SentenceFor(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidArgument:
            return QString::fromUtf8("Un valore non è tra quelli che l'operazione accetta.");
        case ErrorCode::Overflow:
            return QString::fromUtf8(
                "I margini sono troppo grandi per l'unità di misura scelta: ridurli o sceglierne "
                "un'altra e ripetere la stampa.");
        case ErrorCode::DivisionByZero:
            return QString::fromUtf8(
                "Un calcolo ha diviso per zero: controllare i margini e l'unità di misura e "
                "ripetere la stampa.");
        case ErrorCode::FileNotFound:
            return QString::fromUtf8("Un file da caricare non è stato trovato.");
        case ErrorCode::MemberNotSupported:
            return QString::fromUtf8("L'oggetto su cui si stampa non offre questa operazione.");
        case ErrorCode::InvalidPicture:
            return QString::fromUtf8("Il file non è un'immagine che il programma sappia leggere.");
        case ErrorCode::DeviceError:
            return QString::fromUtf8(
                "La stampante non ha potuto stampare: controllare che sia pronta, oppure "
                "sceglierne un'altra con \"Scelta Stampante\", e ripetere la stampa.");
    }
    return {};
}

}  // namespace

ErrorReport ReportOf(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    if (const auto* hostError = dynamic_cast<const HostError*>(&error)) {
        const int number = hostError->Number();
        QString sentence = SentenceFor(hostError->Code());
        if (sentence.isEmpty())  // a number the host has no name for
            sentence = QString::fromUtf8("Si è verificato l'errore %1.").arg(number);
        return {sentence, QStringLiteral("Error %1: %2").arg(number).arg(text)};
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return {QString::fromUtf8("La memoria non basta per completare l'operazione."), text};
    return {QString::fromUtf8("Si è verificato un errore imprevisto."), text};
}

}  // namespace impaginatore::demo
