// The credits dialog through its widgets on Qt's offscreen platform.
#include "desktop/dialogs/EasterEgg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "server/ServerAddress.h"
#include "support/ClippedControls.h"
#include "support/DialogScreenshot.h"
#include "support/ScopedEnvironment.h"

namespace {

// Joins the text of every label, each followed by a newline, so a test can search one string for
// words spread over several labels.
QString AllTexts(const QWidget& dialog) {
    QString texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        texts += label->text() + '\n';
    }
    return texts;
}

TEST(EasterEggTest, NamesEveryLibraryWithItsLicenceAndLinksTheHomePage) {
    ScopedEnvironment environment;
    // The dialog's home link is built from this address, and the expected link below reads the
    // same variable, so both agree.
    environment.Set("KESTROVIN_SERVER", "127.0.0.1:8123");
    CEasterEgg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Kestrovin Credits");
    // A null pixmap has size 0x0, so the 120 by 134 size shows an image was loaded.
    EXPECT_EQ(dialog.Picture()->pixmap().size(), QSize(120, 134)) << "the picture is missing";

    const QString texts = AllTexts(dialog);
    EXPECT_TRUE(texts.contains("Kestrovin 1.7.1"));
    // Name and licence are searched for separately in the joined text, so they may sit in
    // different labels and in any order.
    for (const auto& [name, licence] : {std::pair{"Qt", "LGPLv3"},
                                        {"libcurl", "curl licence"},
                                        {"OpenSSL", "Apache 2.0"},
                                        {"SQLite", "public domain"},
                                        {"libpq", "PostgreSQL Licence"},
                                        {"libmicrohttpd", "LGPL-2.1+"},
                                        {"cpp-httplib", "MIT"},
                                        {"GoogleTest", "BSD-3-Clause"}}) {
        EXPECT_TRUE(texts.contains(name)) << name;
        EXPECT_TRUE(texts.contains(licence)) << licence;
    }
    const QString home = QString::fromStdString(ServerAddress::FromEnvironment().WebPageUrl("/"));
    EXPECT_TRUE(dialog.HomePageLink()->text().contains("href=\"" + home + "\""))
        << home.toStdString();

    // Comparing with an empty vector prints the names of any clipped controls when it fails.
    EXPECT_EQ(ClippedControls(dialog), std::vector<std::string>{});
    EXPECT_TRUE(SaveDialogScreenshot(dialog, "credits"));
}

TEST(EasterEggTest, ItsOneButtonOrEscapeEndsIt) {
    // Runs once for each way out. Return presses the default button and Escape closes the dialog,
    // and either one must hide it.
    for (const bool escape : {false, true}) {
        CEasterEgg dialog;
        dialog.show();
        // With exactly one button, Return can only reach the close button.
        ASSERT_EQ(dialog.findChildren<QPushButton*>().size(), 1);
        EXPECT_TRUE(dialog.CloseButton()->isDefault());
        if (escape) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::keyClick(&dialog, Qt::Key_Return);
        }
        EXPECT_FALSE(dialog.isVisible());
    }
}

}  // namespace
