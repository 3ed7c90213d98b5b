// The bitmap toolbar: placing in rows and in a column, commands, tool tips,
// the pictures and palettes it hands the style; the shared palettes.
#include "Vellamor/widgets/JStatic.h"
#include "Vellamor/widgets/MyToolbar.h"
#include "Vellamor/widgets/SharedPalette.h"
#include "tests/Vellamor/WidgetsFixture.h"
#include <QComboBox>
#include <QFontInfo>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace WidgetTest;

namespace {
// The HTML field's toolbar: 21 x 20 buttons, 4 apart, in rows of width W.
CMyToolbar* Horizontal(QWidget* parent, int W)
{
    auto* bar = new CMyToolbar(parent);
    bar->buttonWidth = 21;
    bar->buttonHeight = 20;
    bar->spacing = 4;
    bar->vertical = 0;
    bar->setGeometry(0, 0, W, 60);
    return bar;
}
}  // namespace

TEST(MyToolbar, PlacesItemsInRows)
{
    struct Row {
        const char* name;
        const char* items;          // b button, s separator, c drop-down list
        std::vector<QRect> places;  // buttons, and label then list for a drop-down list
        int height;
    };
    // clang-format off
    const Row rows[] = {
        {"three fit, the fourth wraps (75 + 21 + 4 is not below 100)", "bbbb",
         {QRect(0, 0, 21, 20), QRect(25, 0, 21, 20), QRect(50, 0, 21, 20), QRect(0, 24, 21, 20)}, 48},
        {"a drop-down list after three buttons: the next row", "bbbc",
         {QRect(0, 0, 21, 20), QRect(25, 0, 21, 20), QRect(50, 0, 21, 20), QRect(0, 24, 50, 20),
          QRect(50, 24, 146, 20)},
         48},
        {"a separator adds the spacing", "bsb", {QRect(0, 0, 21, 20), QRect(29, 0, 21, 20)}, 24},
        {"buttons after a drop-down list continue the buttons' row", "bcb",
         {QRect(0, 0, 21, 20), QRect(0, 24, 50, 20), QRect(50, 24, 146, 20), QRect(25, 0, 21, 20)}, 48},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandLog parent;
        CMyToolbar* bar = Horizontal(&parent, 100);
        int id = 100;
        for (const char* c = row.items; *c; ++c) {
            if (*c == 'b')
                bar->AddButton(id++, QStringLiteral("IDB_VELLAMOR_DHTML_BOLD"), QString(), false);
            else if (*c == 's')
                bar->AddSeparator();
            else
                bar->AddComboBox(QStringLiteral("Format"), id++, {QStringLiteral("p"), QStringLiteral("h1")});
        }
        std::vector<QRect> places;
        for (const ToolbarItem& item : bar->Items()) {
            if (item.button) places.push_back(item.button->geometry());
            if (item.label) places.push_back(item.label->geometry());
            if (item.comboBox) places.push_back(item.comboBox->geometry());
        }
        EXPECT_EQ(places, row.places);
        EXPECT_EQ(bar->CalcHeight(100), row.height);
        EXPECT_EQ(bar->CalcHeight(0), row.height);  // its own width
    }
}

TEST(MyToolbar, VerticalDefaultsMakeOneColumnBesideTheView)
{
    CommandLog parent;
    auto* bar = new CMyToolbar(&parent);
    for (int i = 0; i < 3; ++i) bar->AddButton(4608 + i, QStringLiteral("IDB_VELLAMOR_DHTML_BOLD"), QString(), false);
    std::vector<QRect> places;
    for (const ToolbarItem& item : bar->Items()) places.push_back(item.button->geometry());
    EXPECT_EQ(places, (std::vector<QRect>{QRect(0, 0, 26, 26), QRect(0, 26, 26, 26), QRect(0, 52, 26, 26)}));
    EXPECT_EQ(bar->geometry(), QRect(7, 84, 126, 78));
    EXPECT_EQ(bar->CalcHeight(0), 78);
}

TEST(MyToolbar, CommandsOfItsChildrenGoToItsWindow)
{
    CommandLog parent;
    CMyToolbar* bar = Horizontal(&parent, 400);
    bar->AddButton(8193, QStringLiteral("IDB_VELLAMOR_DHTML_BOLD"), QStringLiteral("Bold"), false);
    bar->AddButton(8240, QStringLiteral("IDB_VELLAMOR_DHTML_ITALIC"), QString(), true);
    QComboBox* format = bar->AddComboBox(QStringLiteral("Format"), 8449, {QString(), QStringLiteral("p")});
    parent.show();
    Pump();

    QToolButton* bold = bar->Items()[0].button;
    QToolButton* toggle = bar->Items()[1].button;
    bold->click();
    toggle->click();
    format->setCurrentIndex(1);
    emit format->activated(1);

    ASSERT_EQ(parent.commands.size(), 3u);
    EXPECT_EQ(parent.commands[0].id, 8193);
    EXPECT_EQ(parent.commands[0].code, BN_CLICKED);
    EXPECT_EQ(parent.commands[0].control, bold);
    EXPECT_EQ(parent.commands[1].id, 8240);
    EXPECT_EQ(parent.commands[2].id, 8449);
    EXPECT_EQ(parent.commands[2].code, CBN_SELCHANGE);
    EXPECT_EQ(parent.commands[2].control, format);

    // The toggle stays down; the plain button does not.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(bold->isCheckable());
    EXPECT_EQ(XWin::Style(toggle) & 0xFFFFu, 0x1383u);
    EXPECT_EQ(XWin::Style(bold) & 0xFFFFu, 0x0380u);
    // Only a non-empty tool tip is registered; the picture is the named bitmap.
    EXPECT_EQ(bold->toolTip(), QStringLiteral("Bold"));
    EXPECT_TRUE(toggle->toolTip().isEmpty());
    EXPECT_EQ(bold->iconSize(), QSize(16, 16));
    EXPECT_FALSE(bold->icon().isNull());
}

TEST(MyToolbar, DisableAllLeavesLabelsAndFontIsTheSystemSans)
{
    CommandLog parent;
    CMyToolbar* bar = Horizontal(&parent, 400);
    bar->AddButton(1, QStringLiteral("IDB_VELLAMOR_DHTML_BOLD"), QString(), false);
    QComboBox* combo = bar->AddComboBox(QStringLiteral("Style"), 2, {});
    CJStatic* label = bar->Items()[1].label;
    parent.show();

    bar->DisableAll();
    EXPECT_FALSE(bar->Items()[0].button->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    bar->EnableAll();
    EXPECT_TRUE(bar->Items()[0].button->isEnabled());
    EXPECT_TRUE(combo->isEnabled());

    // "Verdana" 13 is a cell height in the system's sans-serif.
    EXPECT_EQ(bar->Font().families().value(0), QStringLiteral("sans-serif"));
    EXPECT_LE(QFontMetrics(bar->Font()).height(), 13);
    EXPECT_EQ(combo->font(), bar->Font());
    EXPECT_EQ(label->font(), bar->Font());
    EXPECT_EQ(label->text(), QStringLiteral("Style"));
    EXPECT_EQ(XWin::Id(label), 0xFFFF);
}

// The style keeps pictures of painted widgets and icons in the program's
// pixmap cache under the palette's and the picture's identity: toolbars made
// one after another (an editor each) must hand it the same ones, or each
// editor opened and closed leaves its pictures behind.
TEST(MyToolbar, ToolbarsMadeAgainPaintWithTheSamePicturesAndPalettes)
{
    struct Painted {
        qint64 icon = 0;
        qint64 comboPalette = 0;
    };
    const auto paint = [] {
        QWidget parent;
        QPalette grey = parent.palette();
        grey.setColor(QPalette::Window, QColor(224, 224, 224));
        parent.setPalette(grey);  // as the editor's view does
        CMyToolbar* bar = Horizontal(&parent, 300);
        bar->AddButton(8193, QStringLiteral("IDB_VELLAMOR_DHTML_BOLD"), QStringLiteral("Bold"), false);
        QComboBox* format = bar->AddComboBox(QStringLiteral("Format"), 8449, {QString(), QStringLiteral("p")});
        Painted p;
        p.icon = bar->findChild<QToolButton*>()->icon().pixmap(21, 20).cacheKey();
        QStyleOptionComboBox option;
        // What the combo box hands the style is what its paint event fills.
        struct Peek : QComboBox {
            static void Fill(const QComboBox* box, QStyleOptionComboBox* o) { (box->*&Peek::initStyleOption)(o); }
        };
        Peek::Fill(format, &option);
        p.comboPalette = option.palette.cacheKey();
        EXPECT_EQ(option.palette.color(QPalette::Window), QColor(224, 224, 224)) << "the colours stay the bar's";
        return p;
    };
    const Painted first = paint();
    for (int round = 1; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Painted again = paint();
        EXPECT_EQ(again.icon, first.icon);
        EXPECT_EQ(again.comboPalette, first.comboPalette);
    }
}

TEST(SharedPalette, OnePaletteForEachSetOfColoursAndAFewSetsKept)
{
    const auto coloured = [](int grey) {
        QPalette p;
        p.setColor(QPalette::Window, QColor(grey, grey, grey));
        return p;
    };
    const qint64 grey = SharedPalette::Of(coloured(224)).cacheKey();
    EXPECT_EQ(SharedPalette::Of(coloured(224)).cacheKey(), grey) << "the same colours: the same palette";
    EXPECT_NE(SharedPalette::Of(coloured(200)).cacheKey(), grey) << "other colours: another palette";
    EXPECT_EQ(SharedPalette::Of(coloured(200)).color(QPalette::Window), QColor(200, 200, 200));
    // Many colour sets later the first one is no longer kept: a new palette for it.
    for (int g = 0; g < 40; ++g) SharedPalette::Of(coloured(g));
    EXPECT_NE(SharedPalette::Of(coloured(224)).cacheKey(), grey);
}
