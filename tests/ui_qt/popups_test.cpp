// Message, confirmation and file dialogs at the desktop, answered as a user would.
#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "qt_fixture.h"

namespace {

using qttest::Answer;

// Types a name into the dialog's file-name field and accepts, as a user does. (selectFile leaves
// the field alone while it has the keyboard focus, so it cannot stand in for typing.)
void TypeAndAccept(QWidget* w, const QString& name) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    auto* field = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    static_cast<QDialog*>(dlg)->accept();
}

void Press(QWidget* dialog, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

class QtPopups : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        qttest::InstallQt();
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    qttest::TempDir dir_;
};

TEST_F(QtPopups, MessageAndConfirmation) {
    QString shown;
    Answer([&shown](QWidget* d) {
        shown = d->windowTitle() + "|" + qobject_cast<QMessageBox*>(d)->text();
        Press(d, QMessageBox::Ok);
    });
    EXPECT_EQ(ui::MessagePopup("Warning", "Layer 2: 3 \xB5m"), ui::UI_OK);
    EXPECT_EQ(shown, QString::fromUtf8("Warning|Layer 2: 3 \u00b5m"));

    Answer([](QWidget* d) { Press(d, QMessageBox::Yes); });
    EXPECT_EQ(ui::ConfirmPopup("Overwrite?", "The file exists."), 1);
    Answer([](QWidget* d) { Press(d, QMessageBox::No); });
    EXPECT_EQ(ui::ConfirmPopup("Overwrite?", "The file exists."), 0);
}

TEST_F(QtPopups, FileDialogsTellExistingFilesFromNewNames) {
    const std::string existing = dir_.write("cell.def", "x");
    dir_.write("other.def", "y");
    ui::FileDialog d;
    d.directory = dir_.file("");
    d.defaultSpec = "*.def";
    d.title = "Load definition";

    auto choose = [](const std::string& path) {
        Answer([path](QWidget* w) { TypeAndAccept(w, QString::fromStdString(path)); });
    };
    std::string path;
    choose(existing);
    EXPECT_EQ(ui::FileSelectPopup(d, path), ui::FILE_EXISTING);
    EXPECT_EQ(path, existing);

    d.mode = ui::FILE_SAVE;
    choose(dir_.file("new.def"));
    EXPECT_EQ(ui::FileSelectPopup(d, path), ui::FILE_NEW);
    EXPECT_EQ(path, dir_.file("new.def"));

    Answer([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(ui::FileSelectPopup(d, path), ui::FILE_NONE);

    d.mode = ui::FILE_LOAD;
    Answer([](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFiles);
        TypeAndAccept(w, QStringLiteral("\"cell.def\" \"other.def\""));
    });
    std::vector<std::string> paths;
    EXPECT_GT(ui::MultiFileSelectPopup(d, paths), 0);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], existing);
    EXPECT_EQ(paths[1], dir_.file("other.def"));
}

// A dialog nobody answers does not hold the test up: it is closed after the deadline and the test
// fails with the dialog's title. A file popup that may not be cancelled is left too, instead of
// opening again for ever.
TEST_F(QtPopups, DialogsNobodyAnswersAreClosedAndFailTheTest) {
    EXPECT_EQ(qttest::DialogWatch::instance().deadline(), qttest::DialogWatch::kDefaultDeadlineMs);
    EXPECT_NONFATAL_FAILURE(ui::MessagePopup("Nobody reads this", "text"), "\"Nobody reads this\" was still open");

    qttest::DialogWatch::instance().setDeadline(1000);
    ui::FileDialog d;
    d.directory = dir_.file("");
    d.defaultSpec = "*.def";
    d.title = "Choose one";
    d.allowCancel = false;
    std::string path = "earlier";
    int result = 0;
    // The one answer cancels: the popup opens again, and then nobody answers.
    Answer([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_NONFATAL_FAILURE(result = ui::FileSelectPopup(d, path), "\"Choose one\" was still open");
    EXPECT_EQ(result, ui::FILE_NONE);
    EXPECT_TRUE(path.empty());

    std::vector<std::string> paths;
    EXPECT_NONFATAL_FAILURE(result = ui::MultiFileSelectPopup(d, paths), "\"Choose one\" was still open");
    EXPECT_EQ(result, ui::FILE_NONE);
    EXPECT_TRUE(paths.empty());

    // An answer for a dialog that never comes up fails the test too.
    Answer([](QWidget*) {});
    EXPECT_NONFATAL_FAILURE(QTest::qWait(3000), "no modal dialog came up");
}

}  // namespace
