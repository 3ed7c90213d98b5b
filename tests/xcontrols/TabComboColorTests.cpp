// The tab strip, the type-ahead combo box and the colour dialog.
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XColorDialog.h"
#include "xcontrols/XComboBox.h"
#include "xcontrols/XDialog.h"
#include "xcontrols/XTabCtrl.h"
#include "tests/xcontrols/XcTestUtil.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {
const Rgb kPage{224, 224, 224};
const Rgb kWhite{255, 255, 255};
const Rgb kEdge{144, 144, 144};
const Rgb kOther{127, 127, 127};

TEST(XcTabCtrl, CaptionsArePaddedAndLongOnesCut)
{
    const QString fifty(50, u'x');
    const QString fiftyOne = fifty + u'y';
    const struct {
        QString caption;
        QString stored;
        // clang-format off
    } table[] = {
        {"", "       "},
        {"General", "  General     "},
        {fifty, "  " + fifty + "     "},
        {fiftyOne, "  " + fifty + "..." + "     "},
        {QString(200, u'z'), "  " + QString(50, u'z') + "..." + "     "},
    };
    // clang-format on
    XTabCtrl tabs;
    QWidget host;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, QRect(0, 0, 400, 100), &host, 5));
    int i = 0;
    for (const auto& row : table) {
        // Text form and item-record form shape alike; both answer the new index.
        TCITEM item;
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.text = row.caption;
        item.param = 77;
        EXPECT_EQ(tabs.InsertItem(i, row.caption), i);
        EXPECT_EQ(tabs.InsertItem(i + 1, item), i + 1);
        TCITEM a, b;
        ASSERT_TRUE(tabs.Tabs()->GetItem(i, &a));
        ASSERT_TRUE(tabs.Tabs()->GetItem(i + 1, &b));
        EXPECT_EQ(a.text, row.stored);
        EXPECT_EQ(b.text, row.stored);
        EXPECT_EQ(b.param, 77);
        i += 2;
    }
    // An index past the end appends.
    EXPECT_EQ(tabs.InsertItem(1000, QStringLiteral("last")), i);
}

// A tab control of fixed size with two or three tabs, painted into an image.
class XcTabPaint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tabs.Create(WS_VISIBLE, QRect(0, 0, 300, 120), &host, 9)); }
    QImage Paint()
    {
        QImage img(tabs.Tabs()->size(), QImage::Format_RGB32);
        tabs.Render(img);
        return img;
    }
    QWidget host;
    XTabCtrl tabs;
};

TEST_F(XcTabPaint, WithoutTabsOnlyTheBackground)
{
    const QImage img = Paint();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(At(img, x, y), kPage) << x << "," << y;
    // The widget paints the same through its own paint event.
    EXPECT_EQ(Render(tabs.Tabs()), img);
}

TEST_F(XcTabPaint, FirstTabSelectedStartsAtTheLeftEdge)
{
    tabs.InsertItem(0, QStringLiteral("One"));
    tabs.InsertItem(1, QStringLiteral("Two"));
    tabs.SetCurSel(0);
    const QImage img = Paint();
    const QRect s = tabs.GetItemRect(0);
    const int b = s.y() + s.height();
    // The selected first tab's outline runs down x = 0; nothing to its left on the base line.
    EXPECT_EQ(At(img, 0, s.y() + 2), kWhite);
    EXPECT_EQ(At(img, 1, s.y() + 2), kPage);
    EXPECT_NE(At(img, 1, b), kWhite);
    // Page edges: white on the left, grey along the bottom and the right.
    EXPECT_EQ(At(img, 0, img.height() - 10), kWhite);
    EXPECT_EQ(At(img, 50, img.height() - 1), kEdge);
    EXPECT_EQ(At(img, img.width() - 1, b + 20), kEdge);
    // The base line right of the selected tab, and the other tab filled dark grey.
    const QRect o = tabs.GetItemRect(1);
    EXPECT_EQ(At(img, img.width() - 10, b), kWhite);
    EXPECT_EQ(At(img, o.x() + o.width() / 2, o.y() + 3), kOther);
}

TEST_F(XcTabPaint, LaterTabSelectedDrawsTheBaseLineToItsLeft)
{
    tabs.InsertItem(0, QStringLiteral("One"));
    tabs.InsertItem(1, QStringLiteral("Two"));
    tabs.InsertItem(2, QStringLiteral("Three"));
    tabs.SetCurSel(1);
    const QImage img = Paint();
    const QRect f = tabs.GetItemRect(0);
    const QRect s = tabs.GetItemRect(1);
    const int b = s.y() + s.height();
    EXPECT_EQ(At(img, 1, b), kWhite);
    EXPECT_EQ(At(img, s.x() - 1, b), kWhite);
    // The first tab now starts at its own left and is not selected.
    EXPECT_EQ(At(img, 0, f.y() + 2), kPage);
    EXPECT_EQ(At(img, f.x(), f.y() + 2), kPage);  // its light outline
    EXPECT_EQ(At(img, f.x() + 4, f.y() + 4), kOther);
    // The selected tab is open at the bottom and filled with the page grey.
    EXPECT_EQ(At(img, s.x() + 4, b), kPage);
    EXPECT_EQ(At(img, s.x() + 3, s.y() + 3), kPage);
    EXPECT_EQ(At(img, s.x(), s.y() + 3), kWhite);
}

TEST_F(XcTabPaint, SelectedTabCastsAShadowRightOfItsSlantedEdge)
{
    tabs.InsertItem(0, QStringLiteral("One"));
    tabs.InsertItem(1, QStringLiteral("Two"));
    tabs.SetCurSel(1);
    QImage img = Paint();
    const QRect s = tabs.GetItemRect(1);
    const int r = s.x() + s.width(), t = s.y(), b = s.y() + s.height();
    // Row b - 1 is row k = b - t - 3 of the shadow, which starts at r - 5 + k*8/(b-t-2).
    const int k = b - t - 3;
    const int x = r - 5 + k * 8 / (b - t - 2);
    const int loss = int(10 * 0.4 * k);  // at offset j = 2
    EXPECT_EQ(At(img, x + 2, b - 1), (Rgb{224 - loss, 224 - loss, 224 - loss}));
    EXPECT_EQ(At(img, x + 12, b - 1), kPage);  // the last offset loses nothing
    tabs.SetCurSel(0);
    img = Paint();
    EXPECT_EQ(At(img, x + 2, b - 1), kPage);  // no shadow beside a tab that is not selected
}

TEST_F(XcTabPaint, FocusGoesToThePageInside)
{
    auto* page = new QWidget(tabs.Tabs());
    auto* edit = new QLineEdit(page);
    page->setGeometry(2, 30, 200, 60);
    ShowActive(&host);
    tabs.Tabs()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
}

// A dialog holding one combo box, recording the notifications it gets.
class ComboDialog : public XDialog {
public:
    explicit ComboDialog(std::uint32_t type) : XDialog(Describe(type)) {}
    static XDialogTemplate Describe(std::uint32_t type)
    {
        XDialogTemplate t;
        t.rect = QRect(0, 0, 200, 120);
        t.controls = {XT::ComboBox(300, 10, 10, 150, 90, type)};
        return t;
    }
    bool OnCommand(int id, int code, QWidget* control) override
    {
        commands.append({id, code});
        return XDialog::OnCommand(id, code, control);
    }
    XComboBox combo;
    QList<QPair<int, int>> commands;

protected:
    void DoDataExchange(XDataExchange& dx) override { DDX_Control(dx, 300, combo); }
};

class XcComboTypeAhead : public ::testing::Test {
protected:
    void Make(std::uint32_t type)
    {
        d = std::make_unique<ComboDialog>(type);
        c = d->Item<QComboBox>(300);
        c->addItems({"Apple", "Apricot", "Banana", "Cherry"});
        ShowActive(d.get());
        edit = c->lineEdit();
        if (edit) edit->clear();
    }
    // Types one key into the edit field: press (the edit changes), release (type-ahead).
    void Type(const QString& ch) { TypeKey(edit, ch.isEmpty() ? 0 : int(ch.at(0).toUpper().unicode()), ch); }
    void TearDown() override
    {
        if (c) c->hidePopup();
    }
    std::unique_ptr<ComboDialog> d;
    QComboBox* c = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(XcComboTypeAhead, TypedTextSelectsTheFirstItemBeginningWithItsLongestKnownPart)
{
    const struct {
        QString typed;
        int index;
        QString selected;  // the highlighted rest of the edit text
        QString prefix;    // what the combo box holds as typed: the edit field's text,
                           // whose first letters came from the item shown
        // clang-format off
    } table[] = {
        {"apr", 1, "icot", "Apr"},   // case-insensitive
        {"Aprx", 1, "icot", "Aprx"},  // nothing begins with "Aprx": "Apr" does
        {"bz", 2, "anana", "Bz"},
        {"Z", 0, "Apple", "Z"},  // not even "Z": the empty prefix, the first item, all of it highlighted
        {"Zebra", 2, "nana", "Ba"},  // each key types over the highlight: "e", "b", "br", "ba"
        {"c", 3, "herry", "c"},
    };
    // clang-format on
    for (const auto& row : table) {
        Make(CBS_DROPDOWN);
        for (QChar ch : row.typed) Type(QString(ch));
        EXPECT_EQ(c->currentIndex(), row.index) << row.typed.toStdString();
        EXPECT_EQ(edit->selectedText(), row.selected) << row.typed.toStdString();
        EXPECT_EQ(d->combo.TypedPrefix(), row.prefix) << row.typed.toStdString();
        EXPECT_TRUE(c->view()->isVisible()) << "the list drops down";
        c->hidePopup();
    }
}

TEST_F(XcComboTypeAhead, BackspaceDropsTheLastTypedCharacter)
{
    Make(CBS_DROPDOWN);
    for (QChar ch : QStringLiteral("Apr")) Type(QString(ch));
    ASSERT_EQ(c->currentText(), QStringLiteral("Apricot"));
    TypeKey(edit, Qt::Key_Backspace);  // removes "icot", then the prefix "Apr" loses its "r"
    EXPECT_EQ(d->combo.TypedPrefix(), QStringLiteral("Ap"));
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ple"));
}

TEST_F(XcComboTypeAhead, WithoutTypedTextAnyCharacterKeySelectsTheFirstItem)
{
    Make(CBS_DROPDOWNLIST);
    c->setCurrentIndex(2);
    SendKey(c, QEvent::KeyRelease, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_TRUE(d->commands.isEmpty());
}

TEST_F(XcComboTypeAhead, MovingKeysLeaveTheSelectionAlone)
{
    Make(CBS_DROPDOWNLIST);
    c->setCurrentIndex(2);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Shift, Qt::Key_Escape, Qt::Key_F5})
        SendKey(c, QEvent::KeyRelease, key);
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_FALSE(c->view()->isVisible());
}

TEST_F(XcComboTypeAhead, HomeAndEndSelectAndNotifyEnterOnlyCloses)
{
    const struct {
        int key;
        int index;
        bool notified;
        // clang-format off
    } table[] = {
        {Qt::Key_End, 3, true},
        {Qt::Key_Home, 0, true},
        {Qt::Key_Return, 1, false},
    };
    // clang-format on
    for (const auto& row : table) {
        Make(CBS_DROPDOWN);
        c->setCurrentIndex(1);
        edit->clear();
        c->showPopup();
        for (QChar ch : QStringLiteral("Ch")) SendKey(edit, QEvent::KeyPress, ch.toUpper().unicode(), QString(ch));
        ASSERT_EQ(d->combo.TypedPrefix(), QStringLiteral("Ch"));
        d->commands.clear();
        SendKey(edit, QEvent::KeyRelease, row.key);
        EXPECT_EQ(c->currentIndex(), row.index) << row.key;
        const QList<QPair<int, int>> expected =
            row.notified ? QList<QPair<int, int>>{{300, CBN_SELCHANGE}} : QList<QPair<int, int>>{};
        EXPECT_EQ(d->commands, expected) << row.key;
        // The notification reached the combo box first: the typed text is gone.
        EXPECT_EQ(d->combo.TypedPrefix().isEmpty(), row.notified) << row.key;
        if (!row.notified) {
            EXPECT_FALSE(c->view()->isVisible());
        }
    }
}

TEST_F(XcComboTypeAhead, SelectedIndexFallsBackOnTheTypedText)
{
    Make(CBS_DROPDOWN);
    c->setCurrentIndex(0);
    EXPECT_EQ(d->combo.GetSelectedIndex(), 0);
    edit->clear();
    for (QChar ch : QStringLiteral("ch")) SendKey(edit, QEvent::KeyPress, ch.toUpper().unicode(), QString(ch));
    EXPECT_EQ(d->combo.GetCurSel(), -1);
    EXPECT_EQ(d->combo.GetSelectedIndex(), 3);
    for (QChar ch : QStringLiteral("x")) SendKey(edit, QEvent::KeyPress, ch.toUpper().unicode(), QString(ch));
    EXPECT_EQ(d->combo.GetSelectedIndex(), -1);
}

TEST_F(XcComboTypeAhead, KeysTypedWhileTheListIsDownGoToTheEditField)
{
    Make(CBS_DROPDOWN);
    c->showPopup();
    ASSERT_TRUE(c->view()->isVisible());
    for (QChar ch : QStringLiteral("ba")) TypeKey(c->view(), ch.toUpper().unicode(), QString(ch));
    EXPECT_EQ(d->combo.TypedPrefix(), QStringLiteral("Ba"));
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("nana"));
}

TEST(XcColorDialog, OpensOnTheGivenColourOrItsOwnDefault)
{
    QColor defaultColour;
    {
        XColorDialog plain;
        defaultColour = plain.currentColor();
    }
    const struct {
        COLORREF initial;
        QColor shown;
        // clang-format off
    } table[] = {
        {RGB(10, 20, 30), QColor(10, 20, 30)},
        {1, defaultColour},
        {RGB(255, 0, 0), QColor(255, 0, 0)},
    };
    // clang-format on
    for (const auto& row : table) {
        XColorDialog dialog(row.initial);
        QColor seen;
        ModalSeam::SetResponder([&](ModalRequest& r) {
            seen = static_cast<QColorDialog*>(r.dialog)->currentColor();
            static_cast<QColorDialog*>(r.dialog)->setCurrentColor(QColor(1, 2, 3));
            r.dialog->accept();
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(seen, row.shown) << row.initial;
        EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
        ModalSeam::SetResponder({});
    }
    ModalSeam::ClearShown();
}
}  // namespace
