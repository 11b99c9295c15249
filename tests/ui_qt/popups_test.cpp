// Message, confirmation and file dialogs at the desktop, answered as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "qt_fixture.h"

namespace {

// Answers the next modal dialog once it is up.
void Answer(std::function<void(QWidget*)> act) {
    QTimer::singleShot(20, qApp, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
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
        Answer([path](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->selectFile(QString::fromStdString(path));
            static_cast<QDialog*>(dlg)->accept();
        });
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
        dlg->selectFile(QStringLiteral("\"cell.def\" \"other.def\""));
        static_cast<QDialog*>(dlg)->accept();
    });
    std::vector<std::string> paths;
    EXPECT_GT(ui::MultiFileSelectPopup(d, paths), 0);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], existing);
    EXPECT_EQ(paths[1], dir_.file("other.def"));
}

}  // namespace
