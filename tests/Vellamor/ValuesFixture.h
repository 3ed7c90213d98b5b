#pragma once
// What the values, saving and script tests share: stand-ins for the kinds
// of control the view treats apart (lists, drop-down lists, file boxes, HTML
// fields and HTML views), registered with the view while a test runs, and an
// owner that runs the editor's scripts with the fake server's interpreter
// over a small store of documents (42 "Report", 17 "Letter").
#include "Vellamor/controls/TControl.h"
#include "tests/Vellamor/EditorFixture.h"
#include "xcontrols/ModalSeam.h"
#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class CTStandIn : public CTControl {
public:
    explicit CTStandIn(ControlType kind) : m_kind(kind) {}

    int EditProperties() override { return 0; }
    void SetFonts(const QFont*, const QFont*) override {}
    void SetCaption(QString) override {}
    void GetValue(QString& out) override { out = value; }
    int SetValue(const QString& v) override;
    int SetValueQuiet(const QString& v) override
    {
        quietValue = v;
        return 1;
    }
    void SnapHeight(int&, int&) override {}
    int HeightForLines(int n) override { return 20 * n; }
    int LinesForHeight(int h) override { return h / 20; }
    void SetBackColor(COLORREF) override {}
    int CanClose(int) override { return canClose; }

    const QByteArray* FileBytes() const override { return &bytes; }
    int SetFile(const QString& name) override;
    void GetXmlValue(QString& out) override { out = xmlValue; }
    void GetSelection(QString& v, QString& text) override;
    void SetItems(const QString& lines) override;
    void SetTreeData(const QString& treeLines) override { treeData = treeLines; }
    int ItemCount() const override { return int(items.size()); }
    void SelectFirstItem() override { value = items.empty() ? QString() : items.front().first; }

    QString value;
    QString quietValue;
    QString xmlValue;
    QString treeData;
    QByteArray bytes;
    std::vector<std::pair<QString, QString>> items;  // value, text
    QStringList filesTaken;
    QStringList itemTexts;  // every SetItems text
    int canClose = 1;

protected:
    ControlType Kind() const override { return m_kind; }
    bool RunCreateDialog() override { return false; }
    void OnCreateWindow() override {}

private:
    ControlType m_kind;
};

class ValuesTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A view at 800 x 600 with the template loaded; key: the document's key
    // (empty: a new document).
    std::unique_ptr<CContentView> Open(const XmlElement& tmpl, DocumentKey key = {});
    // Loads one text field "a" into the view with the owner as its owner.
    int LoadInto(CContentView& view);
    // The control with that code as the stand-in it is.
    static CTStandIn* StandIn(const CContentView& view, const QString& code);
    // A file in the test's folder (made with the given bytes).
    QString MakeFile(const QString& name, const QByteArray& bytes = "bytes");
    // The message boxes shown since the last call, as "caption|text".
    QStringList Shown();
    // The payload of the last report of that command.
    QString LastPayload(const char* command) const;

    // What the message boxes answer (IDOK unless set).
    int boxAnswer = IDOK;
    QTemporaryDir folder;

private:
    std::vector<std::pair<int, CContentView::KindFactory>> m_previous;
    ModalResponder m_previousResponder;
};
