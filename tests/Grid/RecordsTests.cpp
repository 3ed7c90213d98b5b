// The records other modules fill: what a fresh record means, and how the
// grid reads the values with special meanings.
#include "Grid/CellFormat.h"
#include "bus/GridRecords.h"
#include <gtest/gtest.h>

namespace {
TEST(GridRecords, AFreshCellIsWhatSendersStartFrom)
{
    // Default construction alone sets every value checked here, so a sender that fills only some
    // fields leaves the others with these meanings.
    const GridCell c;
    EXPECT_EQ(c.background, kSystemColour);
    EXPECT_EQ(c.textColor, kSystemColour);
    EXPECT_TRUE(c.key.IsEmpty());
    EXPECT_TRUE(c.text.isEmpty());
    EXPECT_TRUE(c.tooltip.isEmpty());
    EXPECT_EQ(c.sortValue, 0);
}

// Type and alignment are read apart from each other: type 5 with alignment 7 gives text and left,
// while type -1 with alignment 2 gives text yet stays right.
TEST(GridRecords, UnknownTypesAndAlignmentsCountAsTextAndLeft)
{
    struct Case {
        std::int32_t type, alignment, wantType, wantAlignment;
        // clang-format off
    } cases[] = {
        {0, 0, kColumnText, kAlignLeft},       {1, 1, kColumnPushButton, kAlignCentre},
        {2, 2, kColumnChoice, kAlignRight},    {3, 3, kColumnCheckBox, kAlignLeft},
        {4, -1, kColumnPicture, kAlignLeft},   {5, 7, kColumnText, kAlignLeft},
        {-1, 2, kColumnText, kAlignRight},
    };
    // clang-format on
    for (const Case& c : cases) {
        ColumnDef d;
        d.type = c.type;
        d.alignment = c.alignment;
        EXPECT_EQ(EffectiveType(d), c.wantType) << c.type;
        EXPECT_EQ(EffectiveAlignment(d), c.wantAlignment) << c.alignment;
    }
}

// One definition goes through width only, both sizes, then height only, so each size is missing
// once.
TEST(GridRecords, ImagesOnlyWithBothSizes)
{
    ColumnDef d;
    d.imageWidth = 16;
    EXPECT_FALSE(ShowsImages(d));
    d.imageHeight = 16;
    EXPECT_TRUE(ShowsImages(d));
    d.imageWidth = 0;
    EXPECT_FALSE(ShowsImages(d));
}

TEST(GridRecords, ColourReferencesAreBlueGreenRed)
{
    EXPECT_FALSE(ColourFromRef(kSystemColour).isValid());  // the system colour, looked up when painted
    EXPECT_EQ(ColourFromRef(0x0000FF), QColor(255, 0, 0));
    // The lowest byte is red: 0xC86400 splits into blue 0xC8, green 0x64 and red 0x00.
    EXPECT_EQ(ColourFromRef(0xC86400), QColor(0, 0x64, 0xC8));
    // Zero is a real black and must not be taken for the system colour.
    EXPECT_EQ(ColourFromRef(0), QColor(0, 0, 0));
}
}  // namespace
