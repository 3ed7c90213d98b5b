// The file field: its value and changed state, the picked file and the
// scaled bytes, the property dialog's road, and what the preview button may
// hand to the desktop.
#include "Vellamor/controls/FileBoxProperties.h"
#include "tests/Vellamor/FileFieldFixture.h"
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

using namespace FileFieldTest;
using namespace Qt::StringLiterals;

namespace {
class FileField : public FileFieldTestBase {
protected:
    void SetUp() override
    {
        FileFieldTestBase::SetUp();
        m_opener = CTFileBox::SetOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        CTFileBox::SetOpener(m_opener);
        FileFieldTestBase::TearDown();
    }

    QStringList opened;

private:
    CTFileBox::Opener m_opener;
};

// The file field's dialog as a test scripts it.
class FakeFileBoxDialog : public CPropertiesFileBox {
public:
    explicit FakeFileBoxDialog(CPropertiesFileBox* reply, int answer, CPropertiesFileBox* seen)
        : m_reply(reply), m_answer(answer), m_seen(seen)
    {}
    int DoModal() override
    {
        *m_seen = *this;
        if (m_answer == IDOK) {
            code = m_reply->code;
            description = m_reply->description;
            data = m_reply->data;
            acl = m_reply->acl;
            imageX = m_reply->imageX;
            imageY = m_reply->imageY;
            canPaste = m_reply->canPaste;
        }
        return m_answer;
    }

private:
    CPropertiesFileBox* m_reply;
    int m_answer;
    CPropertiesFileBox* m_seen;
};

struct SeenDialog : CPropertiesFileBox {
    int DoModal() override { return IDCANCEL; }
};
}  // namespace

TEST_F(FileField, TheValueItIsMadeWithIsNoChangeAndALoadedOneIs)
{
    CTFileBox* field = MakeField(QString(), QString(), QStringLiteral("/files/3/a.pdf"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->type, CT_FILEBOX);
    EXPECT_EQ(field->host, view.host);
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, u"/files/3/a.pdf");
    EXPECT_EQ(field->IsModified(), 0);
    EXPECT_EQ(field->SetValue(QStringLiteral("/files/3/b.pdf")), 1);
    EXPECT_EQ(field->IsModified(), 1);
    // The same text again changes nothing; a name the server gave clears the flag.
    field->SetDefaultValue(QStringLiteral("/files/3/c.pdf"), 0);
    EXPECT_EQ(field->IsModified(), 0);
    field->SetModified(1);
    EXPECT_EQ(field->IsModified(), 1);
    field->SetModified(0);
    EXPECT_EQ(field->IsModified(), 0);
    // Label line and edit line, whatever the count.
    for (int lines : {1, 2, 5}) EXPECT_EQ(field->HeightForLines(lines), 2 * (2 + 14) + 4);
    EXPECT_EQ(field->LinesForHeight(200), 1);
    // Every window of the field answers for it.
    for (const QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(field->Edit()),
                             static_cast<QWidget*>(field->Label()), field->OpenButton(), field->PreviewButton()})
        EXPECT_EQ(view.windowIndex.value(w, -1), field->index);
}

TEST_F(FileField, ScaledBytesLockTheNameUntilAnotherValueReplacesThem)
{
    const QString big = WritePicture(QStringLiteral("big.png"), Drawing(1200, 600));
    const QString text = WriteFile(QStringLiteral("notes.txt"), "not a picture");
    CTFileBox* field = MakeField(QStringLiteral("<800"), QString());
    ASSERT_EQ(field->SetFile(big), 1);
    EXPECT_FALSE(field->scaledBytes.isEmpty());
    EXPECT_FALSE(field->Edit()->isEnabled());
    ASSERT_TRUE(field->FileBytes());
    EXPECT_EQ(*field->FileBytes(), field->scaledBytes);

    // A file that is no picture goes up as it is; the name can be edited again.
    ASSERT_EQ(field->SetFile(text), 1);
    EXPECT_TRUE(field->scaledBytes.isEmpty());
    EXPECT_TRUE(field->Edit()->isEnabled());

    ASSERT_EQ(field->SetFile(big), 1);
    field->SetDefaultValue(QStringLiteral("/files/9/big.png"), 0);
    EXPECT_TRUE(field->scaledBytes.isEmpty()) << "the server holds them now";
    EXPECT_EQ(field->IsModified(), 0);
}

TEST_F(FileField, TheOpenButtonPicksAFileThroughTheDialogAndTellsTheView)
{
    const QString picked = WritePicture(QStringLiteral("picked.png"), Drawing(1000, 500));
    CTFileBox* field = MakeField(QStringLiteral("<800"), QStringLiteral("<800"));
    struct Case {
        const char* name;
        bool accept;
    };
    int fileDialogs = 0;
    ModalSeam::SetResponder([&](ModalRequest& r) {
        auto* dialog = qobject_cast<QFileDialog*>(r.dialog);
        if (!dialog) return int(IDCANCEL);
        ++fileDialogs;
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(picked);
        return fileDialogs == 1 ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });
    auto* open = qobject_cast<QAbstractButton*>(field->OpenButton());
    ASSERT_TRUE(open);
    open->click();  // cancelled: nothing changes
    EXPECT_TRUE(view.noted.isEmpty());
    EXPECT_EQ(field->IsModified(), 0);
    open->click();
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_EQ(view.noted, QStringList{picked});
    QString value;
    field->GetValue(value);
    EXPECT_EQ(value, picked);
    EXPECT_EQ(field->IsModified(), 1);
    EXPECT_EQ(DecodedSize(field->scaledBytes), QSize(800, 400));
}

TEST_F(FileField, ThePreviewButtonOpensOnlyWhatIsSafeToOpen)
{
    const QString chosen = WriteFile(QStringLiteral("report.pdf"), "%PDF-1.4");
    const QString program = WriteFile(QStringLiteral("tool.pdf"), "#!/bin/sh\n");
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString script = WriteFile(QStringLiteral("run.desktop"), "[Desktop Entry]\n");
    const QString stored = WriteFile(QStringLiteral("came-with-document.pdf"), "%PDF-1.4");
    struct Case {
        const char* name;
        QString host;
        QString value;
        QString choose;  // a file the user gives the field first
        QString opened;  // empty: nothing, and a box says why
    };
    const QString https = QStringLiteral("https://cms.example:8443");
    // clang-format off
    const Case cases[] = {
        {"a file the user chose",        https, QString(), chosen, QUrl::fromLocalFile(chosen).toString()},
        {"a name on the server (https)", https, QStringLiteral("/files/7/a.pdf"), {},
         QStringLiteral("https://cms.example:8443/files/7/a.pdf")},
        {"a name on the server (bare)",  QStringLiteral("127.0.0.1:8080"), QStringLiteral("/files/7/a.pdf"), {},
         QStringLiteral("http://127.0.0.1:8080/files/7/a.pdf")},
        {"a web address",                https, QStringLiteral("http://example.org/a.pdf"), {},
         QStringLiteral("http://example.org/a.pdf")},
        {"a secure web address",         https, QStringLiteral("HTTPS://example.org/a.pdf"), {},
         QStringLiteral("https://example.org/a.pdf")},
        {"a program by its path",        https, QStringLiteral("/bin/sh"), {}, {}},
        {"a stored local path",          https, stored, {}, {}},
        {"a chosen program",             https, QString(), program, {}},
        {"a chosen desktop entry",       https, QString(), script, {}},
        {"a drive path",                 https, QStringLiteral("C:\\x.exe"), {}, {}},
        {"another scheme",               https, QStringLiteral("smb://h/x"), {}, {}},
        {"a file address",               https, QStringLiteral("file:///bin/sh"), {}, {}},
        {"a script address",             https, QStringLiteral("javascript:alert(1)"), {}, {}},
        {"another host by two slashes",  https, QStringLiteral("//evil.example/x"), {}, {}},
        {"a name without its slash",     https, QStringLiteral("files/7/a.pdf"), {}, {}},
        {"no host to reach",             QString(), QStringLiteral("/files/7/a.pdf"), {}, {}},
        {"nothing",                      https, QString(), {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        view.host = c.host;
        CTFileBox* field = MakeField(QString(), QString(), c.value);
        if (!c.choose.isEmpty()) field->SetFile(c.choose);
        auto* preview = qobject_cast<QAbstractButton*>(field->PreviewButton());
        ASSERT_TRUE(preview);
        QStringList boxes;
        ModalSeam::SetResponder([&boxes](ModalRequest& r) {
            boxes << r.text;
            return int(IDOK);
        });
        preview->click();
        ModalSeam::SetResponder({});
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        // Nothing opened is never nothing seen: an empty field has no file,
        // any other cannot be opened from here.
        QString shown;
        field->GetValue(shown);
        const QString why = !c.opened.isEmpty() ? QString()
                            : shown.isEmpty()   ? u"file_preview_nothing"_s
                                                : u"file_preview_cannot_open"_s;
        EXPECT_EQ(boxes, why.isEmpty() ? QStringList() : QStringList{why});
    }
}

TEST_F(FileField, ThePropertyDialogGivesAndTakesTheImageSizesAndPasting)
{
    SeenDialog reply;
    SeenDialog seen;
    reply.code = QStringLiteral("photo");
    reply.description = QStringLiteral("Photo");
    reply.data = QStringLiteral("/img/%file");
    reply.imageX = QStringLiteral("640");
    reply.imageY = QStringLiteral("480");
    reply.canPaste = 1;
    int answer = IDOK;
    const auto previous = TPropertyDialogs::SetFactory<CPropertiesFileBox>(
        [&](QWidget*) { return std::unique_ptr<CPropertiesFileBox>(new FakeFileBoxDialog(&reply, answer, &seen)); });
    view.ownerHandle = 0x5500000001ull;

    CTFileBox* field = static_cast<CTFileBox*>(view.Add(new CTFileBox, nullptr));
    ASSERT_TRUE(field);
    EXPECT_EQ(seen.ownerHandle, view.ownerHandle);
    EXPECT_EQ(field->code, u"photo");
    EXPECT_EQ(field->data, u"/img/%file");
    EXPECT_EQ(field->lines, 1);
    EXPECT_EQ(field->height, field->HeightForLines(1));
    EXPECT_DOUBLE_EQ(field->width, 100.0);
    EXPECT_EQ(field->extra.Find(QStringLiteral("image_x"))->text, u"640");
    EXPECT_EQ(field->extra.Find(QStringLiteral("can_paste"))->text, u"1");

    // Editing shows what the field holds; Cancel keeps it.
    reply.imageX = QStringLiteral("<800");
    reply.description = QStringLiteral("Bigger photo");
    EXPECT_EQ(field->EditProperties(), 1);
    EXPECT_EQ(seen.imageX, u"640");
    EXPECT_EQ(seen.canPaste, 1);
    EXPECT_EQ(field->extra.Find(QStringLiteral("image_x"))->text, u"<800");
    EXPECT_EQ(field->Label()->text(), u"Bigger photo");
    answer = IDCANCEL;
    EXPECT_EQ(field->EditProperties(), 0);
    EXPECT_EQ(field->description, u"Bigger photo");
    // A cancelled dialog makes no field.
    EXPECT_EQ(view.Add(new CTFileBox, nullptr), nullptr);
    TPropertyDialogs::SetFactory<CPropertiesFileBox>(previous);
}
