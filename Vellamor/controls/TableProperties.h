#pragma once
// The table and cell dialogs of the HTML field. The table dialog creates a
// table (it then writes the new table's HTML) or edits an existing one (it
// only hands its values back); the cell dialog edits one cell. The caller
// fills the fields before DoModal and reads them after IDOK.
#include "xcontrols/XDialog.h"
#include <QString>

namespace TableDialogs {
// The decimal value of a text's leading number ("50%" -> "50", " 7px" ->
// "7"); empty when the text starts with no number (such as "auto"), so no
// made-up 0 is written back. Values beyond the int range are capped.
QString LeadingNumber(const QString& text);
// The decimal value of a text of digits as the dialogs read counts: 0 when
// it starts with no digit, capped at the int range.
int Decimal(const QString& text);
}  // namespace TableDialogs

// What the table and the cell dialog share: the width with its unit, the
// height, the horizontal alignment, and the colour, class and style. Each
// dialog adds its own fields and names the ids of its alignment, class and
// style fields.
class CBoxProperties : public XDialog {
    Q_OBJECT
public:
    enum : int { kWidthId = 5019, kHeightId = 5020, kUnitId = 5028, kBackColourId = 5029 };

    QString width, height, bgColour, cssClass, style;
    int widthUnit = -1;  // 0 pixels, 1 percent
    int align = -1;      // 0 none, 1 left, 2 center, 3 right; -1 none chosen

protected:
    struct OwnIds {
        int align, cssClass, style;
    };
    CBoxProperties(const XDialogTemplate& description, OwnIds ids, QWidget* owner);

    void DoDataExchange(XDataExchange& dx) override;
    // Before the fields are shown: the unit and alignment lists filled, the
    // width and height as their leading numbers, the unit percent for a width
    // with "%" (or none, where emptyIsPercent) and else pixels.
    void PrepareBox(bool emptyIsPercent);

private:
    OwnIds m_ids;
};

class CTableProperties : public CBoxProperties {
    Q_OBJECT
public:
    enum : int {
        kColumnsId = 5017,
        kRowsId = 5018,
        kBorderId = 5021,
        kSpacingId = 5022,
        kPaddingId = 5023,
        kAlignId = 5025,
        kClassId = 5030,
        kStyleId = 5031,
        kCaptionId = 5032
    };
    // A new table may have at most so many rows, columns and cells: more
    // would keep the editor busy for minutes and swell the document.
    static constexpr int kMaxRows = 500;
    static constexpr int kMaxColumns = 100;
    static constexpr int kMaxCells = 10000;

    explicit CTableProperties(QWidget* owner = nullptr);
    static XDialogTemplate Description();

    // The HTML of a new table with the dialog's fields: TABLE with its
    // attributes, the caption as text, rows of cells holding one space.
    QString NewTableHtml() const;

    QString rows, columns, caption, border, cellSpacing, cellPadding;
    bool newTable = true;
    QString resultHtml;  // set by OK for a new table

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
    void OnOK() override;
};

class CCellProperties : public CBoxProperties {
    Q_OBJECT
public:
    enum : int {
        kVAlignId = 5026,
        kColSpanId = 5033,
        kRowSpanId = 5034,
        kStyleId = 5035,
        kClassId = 5036,
        kAlignId = 5037
    };

    explicit CCellProperties(QWidget* owner = nullptr);
    static XDialogTemplate Description();

    QString rowSpan, colSpan;
    int vAlign = -1;  // 0 none, 1 top, 2 middle, 3 bottom

protected:
    bool OnInitDialog() override;
    void DoDataExchange(XDataExchange& dx) override;
};
