#pragma once
// The two splitters of a connection window: the main one between the folder
// tree and the right side, and the right one between the document list and
// the preview, which can collapse its lower pane to a bar that cannot be
// dragged. Their bars are white with a thin grey border.
#include <QSplitter>
#include <QSplitterHandle>
#include <functional>

// A pane that draws nothing: the lower right pane while no preview is shown.
class CEmptyView : public QWidget {
    Q_OBJECT
public:
    explicit CEmptyView(QWidget* parent = nullptr);
};

// A split bar: white, framed in grey.
class CSplitterBar : public QSplitterHandle {
    Q_OBJECT
public:
    CSplitterBar(Qt::Orientation orientation, QSplitter* parent, QRgb border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb m_border;
};

class CMainSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CMainSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
    void focusInEvent(QFocusEvent* event) override;
};

class CRightSplitter : public QSplitter {
    Q_OBJECT
public:
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;
    static constexpr int kMinimumPreview = 17;  // a stored height below this is not used

    explicit CRightSplitter(QWidget* parent = nullptr);
    ~CRightSplitter() override;

    // Shows or collapses the lower pane; true when it is hidden afterwards.
    // Showing while the splitter has no height yet does nothing (false).
    bool ShowPreview(bool show);
    // Puts a new view made by make (without a parent) in place of the lower pane, with the old
    // one's height. False when the pane already is of that class (className)
    // or the splitter has no lower pane; the old view is deleted.
    bool ReplaceLowerView(const char* className, const ViewFactory& make);
    QWidget* LowerView() const { return count() > 1 ? widget(1) : nullptr; }
    QWidget* UpperView() const { return count() > 0 ? widget(0) : nullptr; }

    bool PreviewHidden() const { return m_previewHidden; }
    int PreviewHeight() const { return m_previewHeight; }
    // Keeps the lower pane's height as the user leaves it (above 16 pixels).
    void RecalcLayout();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_previewHidden = false;
    int m_previewHeight = 0;
};
