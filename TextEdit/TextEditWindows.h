#pragma once
// The two windows of the text editor: the text view (embedded by other
// modules, and the editing area of the frame) and the frame of a design
// template editor, a window its creator puts into an MDI sub-window.
#include "bus/Catcher.h"
#include "bus/LineEnds.h"
#include <QPlainTextEdit>
#include <QWidget>

class QAction;

class CTextEditView : public QPlainTextEdit, public CCatcher {
public:
    // registered: the view takes a bus handle of its own (a view another
    // module embeds); the frame's view is addressed through the frame.
    CTextEditView(QWidget* parent, bool registered);
    ~CTextEditView() override;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;
    // The text commands both windows answer; false = not one of them.
    bool TextCommand(const DataStruct& in, void* out, int& result);

    BusHandle Handle() const { return m_handle; }
    bool SkipsEscape() const { return m_skipEscape; }
    // The text with its lines ended as the text set last ended them.
    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    BusHandle m_handle = 0;
    bool m_skipEscape = false;
    Bus::LineEnds m_lineEnds = Bus::LineEnds::Lf;
};

class CTextEditFrame : public QWidget, public CCatcher {
public:
    explicit CTextEditFrame(QWidget* parent = nullptr);
    ~CTextEditFrame() override;

    int OnBusCommand(BusHandle handle, const DataStruct* in, void* out) override;

    CTextEditView* View() const { return m_view; }
    QAction* SaveAction() const { return m_save; }
    QAction* PublishAction() const { return m_publish; }
    BusHandle Handle() const { return m_handle; }

    // The reports to the owner; true when it answered success (value 1).
    bool Save();
    bool Publish();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Sends command to the owner with this frame's handle; the owner's value.
    int Report(const char16_t* command, QString* text);
    // The window to close: the MDI sub-window around the frame when there is one.
    QWidget* Closable();

    CTextEditView* m_view = nullptr;
    QAction* m_save = nullptr;
    QAction* m_publish = nullptr;
    BusHandle m_handle = 0;
    BusHandle m_owner = 0;
    bool m_exitReported = false;
};
