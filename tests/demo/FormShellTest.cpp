// The running program's message boxes: the failure message is modal, critical, with one OK
// button, titled as asked, and carries the detail when there is one.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "demo/FormShell.h"
#include "tests/support/FakeHost.h"
#include "tests/support/RecordingSurface.h"

namespace impaginatore::demo {
namespace {

struct SeenBox {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text, informative;
    int buttons = 0;
    bool modal = false;
};

// Looks at the box the shell opens, then presses its OK button.
void AnswerNextBox(SeenBox& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {true,
                box->icon(),
                box->windowTitle(),
                box->text(),
                box->informativeText(),
                static_cast<int>(box->buttons().size()),
                box->isModal()};
        box->button(QMessageBox::Ok)->click();
    });
}

TEST(MessageBoxShell, TheFailureMessageIsACriticalBoxWithOneOkButton) {
    MessageBoxShell shell;
    SeenBox seen;
    AnswerNextBox(seen);
    shell.ShowFailure(nullptr, "Titolo", "Errore nella operazione!", "the printer is offline");
    ASSERT_TRUE(seen.seen) << "the box was shown and answered";
    EXPECT_EQ(QMessageBox::Critical, seen.icon);
    EXPECT_EQ("Titolo", seen.title.toStdString());
    EXPECT_EQ("Errore nella operazione!", seen.text.toStdString());
    EXPECT_EQ("the printer is offline", seen.informative.toStdString());
    EXPECT_EQ(1, seen.buttons);
    EXPECT_TRUE(seen.modal);
}

TEST(MessageBoxShell, AWarningHasOneOkButtonAndNoDetail) {
    MessageBoxShell shell;
    SeenBox seen;
    AnswerNextBox(seen);
    shell.ShowWarning(nullptr, "Titolo", "Il margine alto è vuoto");
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(QMessageBox::Warning, seen.icon);
    EXPECT_EQ(1, seen.buttons);
    EXPECT_TRUE(seen.informative.isEmpty());
    testing::FakeHost host;
    bool ran = false;
    EXPECT_FALSE(shell.Preview(nullptr, host, [&ran](Host&) { ran = true; }))
        << "no preview without the host's dialog";
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace impaginatore::demo
