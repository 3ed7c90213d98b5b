#pragma once
// The file field of a content template: a bold label over a one-line edit
// with the name of a file attached to the document, a "to_preview" button
// that opens the named file and a "to_open" button that picks a local one.
// The field uploads nothing itself: the view uploads the file of a changed
// field when it collects the values and writes the server's name back. A
// field whose extras ask for an image size ("image_x", "image_y": a number,
// or "<" and an upper bound) passes a picked image through the scaling
// dialog and keeps the encoded result, which the view then uploads instead
// of the file.
#include "Vellamor/controls/LabelledControl.h"
#include "xcontrols/XWin.h"
#include <QByteArray>
#include <QFont>
#include <QSet>
#include <QUrl>
#include <functional>

class CJStatic;
class QLineEdit;
class XButton;

class CTFileBox : public CTLabelledControl, public XCommandTarget {
    Q_OBJECT
public:
    static constexpr int kEditId = 99;
    static constexpr int kOpenId = 57005;
    static constexpr int kPreviewId = 48879;

    // What opens an address outside the program; tests replace it. Returns
    // the opener it replaces (an empty one restores the desktop's).
    using Opener = std::function<bool(const QUrl&)>;
    static Opener SetOpener(Opener opener);

    CTFileBox();
    ~CTFileBox() override;

    int Create(const XmlElement* record, int index, QWidget* parent) override;
    void SetFonts(const QFont* normal, const QFont* bold) override;
    void GetValue(QString& out) override;
    void SetDefaultValue(const QString& value, int setChanged) override;
    int SetValue(const QString& value) override;
    void SnapHeight(int& width, int& height) override;
    // One line whatever is asked.
    int HeightForLines(int) override { return CTControl::HeightForLines(1); }
    int LinesForHeight(int) override { return 1; }
    int IsModified() override;
    void SetModified(int flag) override;
    void Undo() override;

    const QByteArray* FileBytes() const override { return &scaledBytes; }
    // Takes a local file the user chose (picked here or attached to the
    // editor): scaled through the dialog when the field wants an image
    // size. 1 when the field ends up with a name.
    int SetFile(const QString& path) override;
    // The open button: the file dialog, then SetFile.
    void ChooseFile();
    // The preview button: a file the user chose here, an http(s) address,
    // or a name on the own server. Nothing else is handed to the desktop: a
    // stored value must not start a program.
    void OpenFile();
    // What OpenFile would open for the field's text (empty: nothing).
    QUrl AddressToOpen() const;

    bool OnCommand(int id, int code, QWidget* control) override;

    QLineEdit* Edit() const { return m_edit; }
    QWidget* OpenButton() const;
    QWidget* PreviewButton() const;

    // The encoded image the scaling made; empty when the file itself goes up.
    QByteArray scaledBytes;
    // The server's address as the view has it: "host:port", or with the
    // connection's scheme in front.
    QString host;

protected:
    ControlType Kind() const override { return CT_FILEBOX; }
    bool RunPropertyDialog(PropertyRoad road) override;
    void OnCreateWindow() override;

    void resizeEvent(QResizeEvent* event) override;
    FocusHandOff FocusTarget() const override;
    InnerFocus InnerFocusOf(const QObject* watched) const override;

private:
    void SetExtraText(const char* name, const QString& text);
    bool ChosenHere(const QString& path) const;

    QLineEdit* m_edit = nullptr;
    XButton* m_open = nullptr;
    XButton* m_preview = nullptr;
    QFont m_buttonFont;
    // Canonical paths of the files the user gave this field.
    QSet<QString> m_chosen;
};
