// The file field on the whole road: a document of the fake server opened
// in the built editor module by a logged-in connection window, a picture
// picked in its file field and the document saved. The server must receive
// the scaled picture, and the field must then name the server's file.
#include "Main/model/tree/FolderNode.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include "xcontrols/XWin.h"
#include <QAbstractButton>
#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

using namespace FrameTest;
using namespace Qt::StringLiterals;

namespace {
constexpr int kDocument = 640;
constexpr int kFirstWindowId = 8192;
constexpr int kOpenButtonId = 57005;

class Requester : public ListenCom {
public:
    Requester() : ListenCom(QStringLiteral("Requester")) {}
    int OnBusCommand(BusHandle, const DataStruct*, void*) override { return 1; }
};

QSize DecodedSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

class FileFieldSave : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        requester.moduleHandle = HostBus::BusRegister(u"Requester", &requester);
        vellamor = std::make_unique<LoadedModule>(QStringLiteral("Vellamor.so"));
        AnswerDialogs();
    }
    void TearDown() override
    {
        frame.reset();
        FrameOnBus::TearDown();
        vellamor.reset();
    }

    Requester requester;
    std::unique_ptr<LoadedModule> vellamor;
    std::unique_ptr<CChildFrame> frame;
};
}  // namespace

TEST_F(FileFieldSave, APickedPictureGoesUpScaledAndTheFieldNamesTheServersFile)
{
    ASSERT_NE(HostBus::BusFind(u"Vellamor"), 0u);
    QTemporaryDir folder;
    const QString picture = folder.filePath(u"photo.png"_s);
    {
        QImage image(1600, 1000, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(QRect(100, 100, 600, 400), Qt::darkGreen);
        ASSERT_TRUE(image.save(picture, "PNG"));
    }
    // The login's dialogs as the fixture answers them; the file dialog picks
    // the picture.
    const ModalResponder login = ModalSeam::SetResponder({});
    ModalSeam::SetResponder([&](ModalRequest& r) {
        if (auto* dialog = qobject_cast<QFileDialog*>(r.dialog)) {
            dialog->selectFile(picture);
            return int(QDialog::Accepted);
        }
        return login(r);
    });

    server.SetServerInfo({106, 1000, QString()});
    frame = Open();
    ASSERT_TRUE(frame) << Kinds().join(u',').toStdString();
    ASSERT_EQ(frame->Editors().OpenDocument(requester.moduleHandle, ServerKey(kDocument), DocumentKey()),
              ContentEditorSessions::Handled);
    ASSERT_EQ(frame->Editors().Count(), 1);
    const BusHandle editor = frame->Editors().Handles().front();
    QPointer<QWidget> window = frame->Editors().Find(editor)->window;
    ASSERT_TRUE(window);

    // The second control of the form is the picture's field, at most 800 x 800.
    QWidget* field = XWin::DlgItem(window, kFirstWindowId + 1);
    ASSERT_TRUE(field);
    auto* open = qobject_cast<QAbstractButton*>(XWin::DlgItem(field, kOpenButtonId));
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_TRUE(open && edit);
    open->click();
    EXPECT_EQ(edit->text(), picture);
    EXPECT_TRUE(edit->isModified());
    EXPECT_FALSE(edit->isEnabled()) << "scaled bytes go up, not the named file";

    server.ClearLog();
    DataStruct save = MakeCommand(u"Save");
    DataStruct saved = save;
    saved.value = -1;
    HostBus::BusSend(editor, &save, &saved);
    EXPECT_EQ(saved.value, 0) << "saved; " << errorBoxes.join(u',').toStdString();
    EXPECT_TRUE(Actions().contains(u"uploadFile"_s)) << Actions().join(u',').toStdString();

    const QString stored = u"/files/640/photo.png"_s;
    QByteArray bytes;
    server.WithStore([&](TestServer::ServerStore& s) {
        if (const TestServer::ServerStore::PlainFile* f = s.File(stored)) bytes = f->bytes;
    });
    EXPECT_EQ(DecodedSize(bytes), QSize(800, 500));
    EXPECT_EQ(edit->text(), stored);
    EXPECT_FALSE(edit->isModified());
    const std::optional<QString> text = frame->Documents().ReadDocumentText(0, ServerKey(kDocument));
    ASSERT_TRUE(text);
    const XmlElement record(*text);
    const XmlElement* value = record.Find(u"picture"_s);
    EXPECT_EQ(value ? value->text : QString(), stored);

    window->close();
    WaitFor([&] { return frame->Editors().Empty(); });
    delete window.data();
}
