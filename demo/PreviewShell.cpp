/*
 * Runs a print preview in a dialog that lives for a single call. Preview builds it with the
 * Italian texts and hands it to Run, the overridable step that executes it.
 */
#include "demo/PreviewShell.h"

#include "host/desktop/PreviewDialog.h"

namespace impaginatore::demo {

host::PreviewTexts PreviewShell::Texts() {
    host::PreviewTexts texts;
    texts.title = QString::fromUtf8("Anteprima di stampa");
    texts.first = QString::fromUtf8("Prima pagina");
    texts.previous = QString::fromUtf8("Pagina precedente");
    texts.next = QString::fromUtf8("Pagina successiva");
    texts.last = QString::fromUtf8("Ultima pagina");
    texts.pageOf = QString::fromUtf8("di %1");
    texts.zoomIn = QString::fromUtf8("Ingrandisci");
    texts.zoomOut = QString::fromUtf8("Riduci");
    texts.fitWidth = QString::fromUtf8("Adatta alla larghezza");
    texts.fitPage = QString::fromUtf8("Pagina intera");
    texts.print = QString::fromUtf8("Stampa");
    texts.close = QString::fromUtf8("Chiudi");
    return texts;
}

bool PreviewShell::Preview(QWidget* owner, Host& host, const PrintJob& job) {
    host::PreviewDialog dialog(host, job, Texts(), owner);
    Run(dialog);
    // True says that a preview was available, not that the user printed; an error raised in Run
    // skips this line and reaches the caller.
    return true;
}

void PreviewShell::Run(host::PreviewDialog& dialog) {
    dialog.Exec();
}

}  // namespace impaginatore::demo
