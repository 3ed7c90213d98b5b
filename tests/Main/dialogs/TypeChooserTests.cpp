// The chooser of types and pictures and the picture record dialog, over the
// catalogues of a window logged in to the fake server; the user's answers
// come through the modal seam.
#include "Main/dialogs/DocumentDialogs.h"
#include "tests/support/ShotReport.h"
#include "tests/Main/frame/FrameTestSupport.h"
#include <QBuffer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

using namespace FrameTest;

namespace {

const QString kChooser = QStringLiteral("228");
const QString kPictureDialog = QStringLiteral("229");

QStringList Names(const QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
}

std::vector<int> Ids(const std::map<int, int>& positions)
{
    std::vector<int> ids;
    for (const auto& [row, id] : positions) ids.push_back(id);
    return ids;
}

QByteArray PngOf(QColor colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TypeChooserTest : public FrameOnBus {
protected:
    void SetUp() override
    {
        FrameOnBus::SetUp();
        AnswerDialogs();
        frame = Open();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->Catalogues().TypeImages.count(1020), 1u);
        ModalSeam::ClearShown();
    }
    void TearDown() override
    {
        CImageTypeDialog::SetFileChooser({});
        frame.reset();
        FrameOnBus::TearDown();
    }
    // Runs the dialog; act answers its template's turn, every other box OK.
    template <class Dialog>
    int Run(Dialog& dialog, const QString& kind, std::function<int(Dialog&)> act)
    {
        ModalSeam::SetResponder([&](ModalRequest& r) {
            if (r.kind == kind) return act(dialog);
            return int(IDOK);
        });
        return dialog.DoModal();
    }
    static QListWidget* List(CDocumentTypeSelect& d) { return d.Item<QListWidget>(CDocumentTypeSelect::kListId); }
    // The window's types with some of the test's own, pictured by the seed's records.
    DocumentTypeMap Types()
    {
        DocumentTypeMap types = frame->Catalogues().DocumentTypes;
        types[2001] = {2001, 1020, QStringLiteral("Архив ДОКУМЕНТОВ"), 0, {}, {}, {}};
        types[2002] = {2002, 1021, QStringLiteral("OLD PROJECTS"), 0, {}, {}, {}};
        types[2003] = {2003, 4242, QStringLiteral("No picture"), 0, {}, {}, {}};
        return types;
    }
    std::unique_ptr<CChildFrame> frame;
};

}  // namespace

TEST_F(TypeChooserTest, TheFilterFoldsCaseAnywhereInTheNameAndLeavesTheLocaleAlone)
{
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    const QString qlocaleBefore = QLocale().name();
    CDocumentTypeSelect chooser(Types(), frame.get());
    chooser.images = &frame->Catalogues().TypeImages;
    Run<CDocumentTypeSelect>(chooser, kChooser, [&](CDocumentTypeSelect& d) {
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), localeBefore);
        EXPECT_EQ(QLocale().name(), qlocaleBefore);
        // clang-format off
        struct Case { QString filter; QStringList names; } const cases[] = {
            {QStringLiteral("ум"), {QStringLiteral("Архив ДОКУМЕНТОВ")}},
            {QStringLiteral("хИВ д"), {QStringLiteral("Архив ДОКУМЕНТОВ")}},
            {QStringLiteral("oje"), {QStringLiteral("OLD PROJECTS")}},
            {QStringLiteral("SECT"), {QStringLiteral("Section"), QStringLiteral("News section")}},
            {QStringLiteral("nothing like it"), {}},
            {QString(), {QStringLiteral("Article"), QStringLiteral("Section"), QStringLiteral("News section"),
                         QStringLiteral("Архив ДОКУМЕНТОВ"), QStringLiteral("OLD PROJECTS")}},
        };
        // clang-format on
        for (const Case& c : cases) {
            SCOPED_TRACE(c.filter.toStdString());
            ModalSeam::SetControlText(&d, CDocumentTypeSelect::kFilterId, c.filter);
            EXPECT_EQ(Names(List(d)), c.names);
            EXPECT_EQ(int(d.positions.size()), List(d)->count());
        }
        EXPECT_EQ(Ids(d.positions), (std::vector<int>{1001, 1002, 1003, 2001, 2002}));
        // A filtered list answers the ids of the rows it shows.
        ModalSeam::SetControlText(&d, CDocumentTypeSelect::kFilterId, QStringLiteral("Oje"));
        List(d)->item(0)->setSelected(true);
        return ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(chooser.chosen, (std::vector<int>{2002}));
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), localeBefore);
    EXPECT_EQ(QLocale().name(), qlocaleBefore);
}

TEST_F(TypeChooserTest, TypeModeSkipsItemsWithoutPictureAndReturnsTheSelectionInListOrder)
{
    CDocumentTypeSelect chooser(frame.get());
    chooser.items = Types();
    chooser.images = &frame->Catalogues().TypeImages;
    chooser.current = 2003;  // has no picture: nothing is selected
    const int result = Run<CDocumentTypeSelect>(chooser, kChooser, [&](CDocumentTypeSelect& d) {
        QListWidget* list = List(d);
        EXPECT_FALSE(Names(list).contains(QStringLiteral("No picture")));
        EXPECT_EQ(list->count(), 5);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(d.GetDlgItem(IDOK)->isEnabled());
        EXPECT_EQ(ModalSeam::PressButton(&d, IDOK), -1);
        for (int row : {4, 0, 2}) list->item(row)->setSelected(true);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->isEnabled());
        return ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chooser.chosen, (std::vector<int>{1001, 1003, 2002}));
}

TEST_F(TypeChooserTest, CurrentIsSelectedAtOpeningAndADoubleClickIsOK)
{
    CDocumentTypeSelect chooser(Types(), frame.get());
    chooser.images = &frame->Catalogues().TypeImages;
    chooser.current = 1002;
    chooser.caption = QStringLiteral("document_type_change");
    const int result = Run<CDocumentTypeSelect>(chooser, kChooser, [&](CDocumentTypeSelect& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("document_type_change"));
        QListWidget* list = List(d);
        EXPECT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->isEnabled());
        list->clearSelection();
        list->item(3)->setSelected(true);
        emit list->itemDoubleClicked(list->item(3));
        return d.result();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chooser.chosen, (std::vector<int>{2001}));
}

TEST_F(TypeChooserTest, PictureModeOffersTheDefaultPictureOnlyWhenAskedAndNeverTheBuiltInOnes)
{
    // clang-format off
    struct Case { int existing; QStringList names; std::vector<int> ids; } const cases[] = {
        {1, {QStringLiteral("image_default"), QStringLiteral("Section picture"), QStringLiteral("Article picture")},
            {1, 1020, 1021}},
        {0, {QStringLiteral("Section picture"), QStringLiteral("Article picture")}, {1020, 1021}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        CDocumentTypeSelect chooser(frame.get());
        chooser.images = &frame->Catalogues().TypeImages;
        chooser.existing = c.existing;
        chooser.current = 1;
        const int result = Run<CDocumentTypeSelect>(chooser, kChooser, [&](CDocumentTypeSelect& d) {
            EXPECT_EQ(Names(List(d)), c.names);
            EXPECT_EQ(Ids(d.positions), c.ids);
            // The default picture is there to be seen.
            EXPECT_FALSE(List(d)->item(0)->icon().isNull());
            return ModalSeam::PressButton(&d, IDOK);
        });
        if (c.existing) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(chooser.chosen, (std::vector<int>{1}));
        } else {
            EXPECT_EQ(result, -1);  // current 1 is not offered: nothing selected
            EXPECT_TRUE(chooser.chosen.empty());
        }
    }
}

// The picture record dialog.

TEST(ImageTypeBase64, FullLinesEndInCrLfTheLastOneToo)
{
    // clang-format off
    struct Case { int bytes; QStringList lines; } const cases[] = {
        {0, {}},
        {1, {QStringLiteral("AA==")}},
        {57, {QString(76, u'A'), QString()}},
        {58, {QString(76, u'A'), QStringLiteral("AA==")}},
        {114, {QString(76, u'A'), QString(76, u'A'), QString()}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray bytes(c.bytes, '\0');
        const QString text = CImageTypeDialog::EncodeBase64Lines(bytes);
        EXPECT_EQ(text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n")), c.lines);
        EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        EXPECT_EQ(QByteArray::fromBase64(text.toLatin1(), QByteArray::IgnoreBase64DecodingErrors), bytes);
    }
}

class ImageTypeDialogTest : public TypeChooserTest {
protected:
    void SetUp() override
    {
        TypeChooserTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The seed's record 1020: both renderings, blue.
        pictures = frame->Catalogues().TypeImages.at(1020).images;
        CImageTypeDialog::SetFileChooser([this](QWidget*, const QString& filter) {
            filters << filter;
            return nextFile;
        });
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QColor Middle(const QPixmap& p) { return p.toImage().pixelColor(p.width() / 2, p.height() / 2); }
    static void Click(CImageTypeDialog& d, int id) { QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton); }

    QTemporaryDir dir;
    ImageMap pictures;
    QString nextFile;
    QStringList filters;
};

TEST_F(ImageTypeDialogTest, ARecordShowsBothRenderingsAndANewLargeFileChangesOnlyThat)
{
    const QByteArray red = PngOf(Qt::red, 48);
    nextFile = WriteFile(QStringLiteral("red.png"), red);
    CImageTypeDialog dialog(frame.get());
    dialog.name = QStringLiteral("Section picture");
    dialog.pictures = &pictures;
    const int result = Run<CImageTypeDialog>(dialog, kPictureDialog, [&](CImageTypeDialog& d) {
        EXPECT_EQ(d.picture48.OverlayText(), QStringLiteral("48x48"));
        EXPECT_EQ(d.picture16.OverlayText(), QStringLiteral("16x16"));
        EXPECT_EQ(d.picture48.Bitmap().size(), QSize(48, 48));
        EXPECT_EQ(d.picture16.Bitmap().size(), QSize(16, 16));
        const QColor small = Middle(d.picture16.Bitmap());
        EXPECT_EQ(d.GetDlgItemText(CImageTypeDialog::kNameId), QStringLiteral("Section picture"));
        Click(d, CImageTypeDialog::kLargeId);
        EXPECT_EQ(Middle(d.picture48.Bitmap()), QColor(Qt::red));
        EXPECT_EQ(Middle(d.picture16.Bitmap()), small);
        return ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(filters, QStringList{CImageTypeDialog::FileFilter()});
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.ico", "*.png"})
        EXPECT_TRUE(filters.value(0).contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(dialog.new48, CImageTypeDialog::EncodeBase64Lines(red));
    EXPECT_TRUE(dialog.new16.isEmpty());
    EXPECT_EQ(dialog.name, QStringLiteral("Section picture"));
}

TEST_F(ImageTypeDialogTest, OKWithoutFilesGivesTheNameOnly)
{
    CImageTypeDialog dialog(frame.get());
    dialog.name = QStringLiteral("Section picture");
    dialog.pictures = &pictures;
    const int result = Run<CImageTypeDialog>(dialog, kPictureDialog, [&](CImageTypeDialog& d) {
        ModalSeam::SetControlText(&d, CImageTypeDialog::kNameId, QStringLiteral("Раздел"));
        return ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.name, QStringLiteral("Раздел"));
    EXPECT_TRUE(dialog.new48.isEmpty());
    EXPECT_TRUE(dialog.new16.isEmpty());
    EXPECT_TRUE(filters.isEmpty());
}

TEST_F(ImageTypeDialogTest, CancelDiscardsTheChosenFiles)
{
    nextFile = WriteFile(QStringLiteral("red.png"), PngOf(Qt::red, 16));
    CImageTypeDialog dialog(frame.get());
    dialog.name = QStringLiteral("Section picture");
    dialog.pictures = &pictures;
    const int result = Run<CImageTypeDialog>(dialog, kPictureDialog, [&](CImageTypeDialog& d) {
        Click(d, CImageTypeDialog::kSmallId);
        EXPECT_FALSE(d.new16.isEmpty());
        ModalSeam::SetControlText(&d, CImageTypeDialog::kNameId, QStringLiteral("other"));
        return ModalSeam::PressButton(&d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(dialog.new16.isEmpty());
    EXPECT_EQ(dialog.name, QStringLiteral("Section picture"));
}

TEST_F(ImageTypeDialogTest, ATextFileEmptiesTheAreaAndKeepsItsText)
{
    const QByteArray text = "not a picture at all\n";
    nextFile = WriteFile(QStringLiteral("notes.png"), text);
    CImageTypeDialog dialog(frame.get());
    dialog.pictures = &pictures;
    Run<CImageTypeDialog>(dialog, kPictureDialog, [&](CImageTypeDialog& d) {
        Click(d, CImageTypeDialog::kSmallId);
        EXPECT_TRUE(d.picture16.Bitmap().isNull());
        EXPECT_FALSE(d.picture48.Bitmap().isNull());
        return ModalSeam::PressButton(&d, IDOK);
    });
    EXPECT_EQ(dialog.new16, CImageTypeDialog::EncodeBase64Lines(text));
    EXPECT_TRUE(dialog.new48.isEmpty());
    EXPECT_TRUE(pictures.GetBitmap(QStringLiteral("image16x16"), RGB(255, 255, 255), 0).isNull());
}

TEST_F(ImageTypeDialogTest, AnUnreadableOrOversizedFileOfEitherSizeShowsAMessageAndChangesNothing)
{
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    // A sparse file just above the cap: nothing of it is read.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(CImageTypeDialog::kMaxFileBytes + 1));
    }
    // clang-format off
    struct Case { int id; QString file; QString message; } const cases[] = {
        {CImageTypeDialog::kLargeId, missing, QString()},
        {CImageTypeDialog::kSmallId, missing, QString()},
        {CImageTypeDialog::kLargeId, dir.path(), QString()},
        {CImageTypeDialog::kLargeId, huge, QStringLiteral("error_image_file_too_large")},
        {CImageTypeDialog::kSmallId, huge, QStringLiteral("error_image_file_too_large")},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + std::to_string(c.id));
        ModalSeam::ClearShown();
        nextFile = c.file;
        CImageTypeDialog dialog(frame.get());
        dialog.pictures = &pictures;
        Run<CImageTypeDialog>(dialog, kPictureDialog, [&](CImageTypeDialog& d) {
            Click(d, c.id);
            EXPECT_EQ(d.picture48.Bitmap().size(), QSize(48, 48));
            EXPECT_EQ(d.picture16.Bitmap().size(), QSize(16, 16));
            return ModalSeam::PressButton(&d, IDOK);
        });
        EXPECT_TRUE(dialog.new48.isEmpty());
        EXPECT_TRUE(dialog.new16.isEmpty());
        QStringList messages;
        for (const ModalRequest& r : ModalSeam::Shown())
            if (r.kind == u"message") messages << r.text;
        ASSERT_EQ(messages.size(), 1);
        if (c.message.isEmpty())
            EXPECT_FALSE(messages[0].isEmpty());
        else
            EXPECT_EQ(messages[0], c.message);
    }
}

// Not a check: with QUOR_SHOT_FILE set (screenshot.sh, under Xvfb) the chooser
// is shown in type mode with the demo types and its picture saved there.
TEST_F(TypeChooserTest, Screenshot)
{
    const QString file = qEnvironmentVariable("QUOR_SHOT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "QUOR_SHOT_FILE not set";
    CDocumentTypeSelect chooser(frame->Catalogues().DocumentTypes);
    chooser.images = &frame->Catalogues().TypeImages;
    chooser.current = 1002;
    Run<CDocumentTypeSelect>(chooser, kChooser, [&](CDocumentTypeSelect& d) {
        d.show();
        QTest::qWait(300);
        EXPECT_TRUE(d.grab().save(file));
        EXPECT_TRUE(ShotReport::WriteBeside(file, &d));
        return int(IDCANCEL);
    });
}
