#include "demo/Translations.h"

#include <QCoreApplication>

namespace impaginatore::demo {

ItalianTranslations::ItalianTranslations() {
    // Qt looks a text up in the translator installed last first: the program's own goes on top.
    qtLoaded_ = qt_.load(QStringLiteral(":/demo/translations/qtbase_it.qm"));
    ownLoaded_ = own_.load(QStringLiteral(":/demo/translations/impaginatore_qt_it.qm"));
    if (qtLoaded_)
        QCoreApplication::installTranslator(&qt_);
    if (ownLoaded_)
        QCoreApplication::installTranslator(&own_);
}

ItalianTranslations::~ItalianTranslations() {
    QCoreApplication::removeTranslator(&own_);
    QCoreApplication::removeTranslator(&qt_);
}

}  // namespace impaginatore::demo
