#pragma once
// What the file field and image scaling tests share: pictures written to a
// folder of the test, a view that knows its server and the files the user
// picked, a file field made from a record, and a responder that answers the
// scaling dialog and counts its runs.
#include "Vellamor/controls/ResizeImageDlg.h"
#include "Vellamor/controls/TFileBox.h"
#include "tests/Vellamor/ControlFixture.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include <QImage>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class HostView : public FakeView {
public:
    QString GetHost() const override { return host; }
    void NoteUserFile(const QString& path) override { noted << path; }

    QString host = QStringLiteral("127.0.0.1:8080");
    QStringList noted;
};

namespace FileFieldTest {
// A picture that JPEG packs better than PNG: noise over a gradient.
QImage Photograph(int w, int h, unsigned seed = 7);
// A picture that PNG packs better: a few flat rectangles.
QImage Drawing(int w, int h);
// The size of an encoded picture (invalid when it does not decode).
QSize DecodedSize(const QByteArray& bytes);
}  // namespace FileFieldTest

class FileFieldTestBase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the picture as PNG into the test's folder.
    QString WritePicture(const QString& name, const QImage& image);
    QString WriteFile(const QString& name, const QByteArray& bytes);
    // A file field with these extras and that value, in the view.
    CTFileBox* MakeField(const QString& imageX, const QString& imageY, const QString& value = QString());

    // Runs of the scaling dialog, and what it answers (IDOK unless set); a
    // test may look at the dialog before it answers.
    int dialogRuns = 0;
    int dialogAnswer = IDOK;
    std::function<void(ResizeImageDlg&)> onDialog;

    HostView view;
    QTemporaryDir folder;

private:
    ModalResponder m_previous;
};
