/*
 * Runs a file name field: a label, a one-line edit and two buttons, one to pick a file and one to
 * show the named file on the desktop. OnCreateWindow builds the child windows and OnCommand turns
 * clicks into ChooseFile or OpenFile. A picked path goes through SetFile, which records it in
 * m_chosen, may put a resized image into scaledBytes and then writes the edit. AddressToOpen
 * consults m_chosen later, so a local file opens only after SetFile has seen it. The edit holds
 * both the value and the changed flag, so code using them checks m_windows first.
 */
#include "Vellamor/controls/TFileBox.h"
#include "Vellamor/controls/ControlHost.h"
#include "Vellamor/controls/FileBoxProperties.h"
#include "Vellamor/controls/FontHeight.h"
#include "Vellamor/controls/ResizeImageDlg.h"
#include "Vellamor/widgets/JStatic.h"
#include "xcontrols/ModalSeam.h"
#include "xcontrols/XButton.h"
#include "xcontrols/XTranslation.h"
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <algorithm>
#include <utility>

// ---------------------------------------------------------------- the property dialog's factory

// ---------------------------------------------------------------- the field

namespace {
CTFileBox::Opener& OpenerSlot()
{
    // Made at first use and returned by reference, so SetOpener swaps the very opener that
    // OpenAddress reads.
    static CTFileBox::Opener opener;
    return opener;
}

bool OpenAddress(const QUrl& url)
{
    // An empty opener tests false, and the address then goes to the desktop.
    if (const CTFileBox::Opener& opener = OpenerSlot()) return opener(url);
    return QDesktopServices::openUrl(url);
}

// A wanted size as the extras hold it: a number, "<" and a bound, or empty.
struct Wanted {
    int size = 0;
    // True when the text began with "<": the size is an upper limit, not an exact measure.
    bool bound = false;
};

Wanted ReadWanted(QString text)
{
    // "<800" gives size 800 with bound set, "640px" gives 640 and "abc" gives 0, which SetFile
    // takes as no wish. At most nine digits are read, so toInt cannot overflow: 999999999 still
    // fits an int.
    Wanted w;
    text = text.trimmed();
    if (text.startsWith(u'<')) {
        w.bound = true;
        text.remove(0, 1);
    }
    // The leading digits; none is 0.
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text[digits].isDigit()) ++digits;
    w.size = digits ? text.left(digits).toInt() : 0;
    return w;
}

// Files the desktop would run rather than show.
bool IsProgram(const QFileInfo& info)
{
    // The suffix is looked at as well as the execute permission, because a script without that
    // permission may still be run by the program the desktop links to it.
    static const QSet<QString> kRunnable = {
        QStringLiteral("desktop"), QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("sh"),  QStringLiteral("jar"), QStringLiteral("appimage"),
        QStringLiteral("run"),     QStringLiteral("msi"), QStringLiteral("ps1"), QStringLiteral("vbs"),
    };
    return info.isExecutable() || kRunnable.contains(info.suffix().toLower());
}

bool IsWebAddress(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
}  // namespace

// Hands back the former opener so the caller can restore it; an empty one brings the desktop back.
CTFileBox::Opener CTFileBox::SetOpener(Opener opener) { return std::exchange(OpenerSlot(), std::move(opener)); }

CTFileBox::CTFileBox()
{
    m_buttonFont.setFamily(QStringLiteral("Tahoma"));
    m_buttonFont.setPixelSize(12);
    m_buttonFont.setBold(true);
}

CTFileBox::~CTFileBox()
{
    // The index is keyed by widget pointer, so the entries must go before the base destructor
    // deletes the children and leaves the keys dangling.
    if (view) {
        view->windowIndex.remove(m_edit);
        view->windowIndex.remove(m_label);
        view->windowIndex.remove(OpenButton());
        view->windowIndex.remove(PreviewButton());
    }
}

int CTFileBox::Create(const XmlElement* record, int i, QWidget* parentWindow)
{
    if (!CTControl::Create(record, i, parentWindow)) return 0;
    // The value the field is made with is where it starts, not a change.
    if (m_windows) m_edit->setModified(false);
    scaledBytes.clear();
    // Needed by AddressToOpen for names on the own server; without a view it is empty and such
    // names do not open.
    host = view ? view->GetHost() : QString();
    return 1;
}

void CTFileBox::SetExtraText(const char* name, const QString& text) { extra.Value(QString::fromLatin1(name)) = text; }

bool CTFileBox::RunPropertyDialog(PropertyRoad road)
{
    return ExchangeProperties<CPropertiesFileBox>(
        road,
        [this](CPropertiesFileBox& d) {
            // The sizes stay text here, so a "<" survives the dialog; ReadWanted parses them only
            // when a file is taken.
            d.imageX = extra.ChildText("image_x");
            d.imageY = extra.ChildText("image_y");
            d.canPaste = extra.ChildText("can_paste").trimmed().toInt();
        },
        [this](const CPropertiesFileBox& d) {
            SetExtraText("image_x", d.imageX);
            SetExtraText("image_y", d.imageY);
            SetExtraText("can_paste", QString::number(d.canPaste));
        });
}

void CTFileBox::SetFonts(const QFont* normal, const QFont* bold)
{
    // Only the pointers are kept, so the fonts must live at least until OnCreateWindow has applied
    // them. Without a measurable height lineHeight keeps its old value.
    m_normal = normal;
    m_bold = bold;
    if (const std::optional<int> h = TFonts::Height(normal, bold)) lineHeight = *h;
}

void CTFileBox::OnCreateWindow()
{
    MakeLabel();

    m_edit = new QLineEdit(this);
    XWin::SetId(m_edit, kEditId);
    XWin::SetStyle(m_edit, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    XWin::SetExStyle(m_edit, WS_EX_CLIENTEDGE);
    m_edit->installEventFilter(this);

    const XTranslation texts = XThisModule();
    m_preview = new XButton;
    m_preview->setParent(this);
    m_preview->Create(texts.Translate(QStringLiteral("to_preview")), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER,
                      QRect(), this, kPreviewId);
    m_open = new XButton;
    m_open->setParent(this);
    m_open->Create(texts.Translate(QStringLiteral("to_open")), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER, QRect(),
                   this, kOpenId);

    for (QWidget* b : {PreviewButton(), OpenButton()})
        if (b) b->setFont(m_buttonFont);
    if (m_normal) m_edit->setFont(*m_normal);

    WindowsMade({m_edit, OpenButton(), PreviewButton()});
    // Lays out the new children by hand; the handler ignores its event, so null will do. It must
    // follow WindowsMade, since it returns early while m_windows is false.
    resizeEvent(nullptr);
}

QWidget* CTFileBox::OpenButton() const { return m_open ? m_open->GetSafeHwnd() : nullptr; }

QWidget* CTFileBox::PreviewButton() const { return m_preview ? m_preview->GetSafeHwnd() : nullptr; }

void CTFileBox::resizeEvent(QResizeEvent*)
{
    if (!m_windows) return;
    const int cx = QWidget::width();
    const int cy = QWidget::height();
    const int h = lineHeight;
    // For a field 409 wide W is 400: the edit is 242 wide, the preview button spans 248 to 334 and
    // the open button 336 to 404.
    const int W = cx - 9;
    m_label->setGeometry(marginX, marginY, std::max(0, W), h);
    m_edit->setGeometry(marginX, marginY + h, std::max(0, W - 158), std::max(0, cy - 4 - h));
    // The buttons stand 2 pixels above and below the edit, 2 pixels apart.
    if (QWidget* b = PreviewButton()) b->setGeometry(W - 152, h, 86, std::max(0, cy - h));
    if (QWidget* b = OpenButton()) b->setGeometry(W - 64, h, 68, std::max(0, cy - h));
}

CTLabelledControl::FocusHandOff CTFileBox::FocusTarget() const { return {m_windows ? m_edit : nullptr}; }

CTLabelledControl::InnerFocus CTFileBox::InnerFocusOf(const QObject* watched) const
{
    if (m_edit && watched == m_edit) return {.inner = true};
    return {};
}

bool CTFileBox::OnCommand(int id, int notifyCode, QWidget*)
{
    if (notifyCode != BN_CLICKED) return false;
    if (id == kOpenId) {
        ChooseFile();
        return true;
    }
    if (id == kPreviewId) {
        OpenFile();
        return true;
    }
    return false;
}

void CTFileBox::GetValue(QString& out) { out = m_windows ? m_edit->text() : QString(); }

void CTFileBox::SetDefaultValue(const QString& value, int setChanged)
{
    // An equal text returns early, so setting the same name again loses neither the scaled bytes
    // nor the changed flag.
    if (!m_windows || m_edit->text() == value) return;
    m_edit->setText(value);  // clears the changed flag
    scaledBytes.clear();
    if (setChanged) m_edit->setModified(true);
}

int CTFileBox::SetValue(const QString& value)
{
    // Passing 1 makes a new value count as a change; Create clears the flag once the field is
    // made.
    SetDefaultValue(value, 1);
    return 1;
}

void CTFileBox::SnapHeight(int&, int& h) { h = HeightForLines(1); }

// A field without windows reports itself modified.
int CTFileBox::IsModified() { return m_windows ? (m_edit->isModified() ? 1 : 0) : 1; }

void CTFileBox::SetModified(int flag)
{
    CTControl::SetModified(flag);
    // The edit holds the field's changed state: a saved field is unchanged,
    // a field loaded as "dirty" is changed.
    if (m_windows) m_edit->setModified(flag != 0);
}

void CTFileBox::Undo()
{
    if (m_windows) m_edit->undo();
}

// ---------------------------------------------------------------- taking and opening files

int CTFileBox::SetFile(const QString& chosen)
{
    // Returns 1 when a path was taken, and 0 for an empty one or a cancelled resize. The edit is
    // written only at the end, so a cancel empties it too.
    QString path = chosen;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // ChosenHere compares canonical paths, so links and ".." do not matter. A missing file has
        // no canonical path, hence the absolute one.
        m_chosen.insert(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    }
    const Wanted wx = ReadWanted(extra.ChildText("image_x"));
    const Wanted wy = ReadWanted(extra.ChildText("image_y"));
    auto keepFile = [this] {
        // Undoes an earlier scaled choice, which left bytes behind and the edit disabled.
        scaledBytes.clear();
        if (m_windows) m_edit->setEnabled(true);
    };
    if ((wx.size != 0 || wy.size != 0) && !path.isEmpty()) {
        ResizeImageDlg dlg(this);
        if (!dlg.preview.LoadImage(path)) {
            // Not an image: the file goes up as it is.
            keepFile();
        } else if (dlg.preview.SetTargetSize(wx.size, wy.size)) {
            keepFile();  // already the wanted size
        } else {
            bool taken = true;
            // The user is asked only when both sizes are given and at least one is exact. So 800
            // with "<600" opens the dialog, while "<800" with "<600", or 800 alone, scales without
            // asking.
            if (wx.size != 0 && wy.size != 0 && !(wx.bound && wy.bound) && dlg.DoModal() != IDOK) {
                path.clear();
                keepFile();
                if (m_windows) PreviewButton()->setEnabled(true);
                taken = false;
            }
            if (taken) {
                dlg.preview.boundX = wx.bound;
                dlg.preview.boundY = wy.bound;
                // With bytes the edit is locked; an empty result leaves it enabled, as the name
                // then still stands for the file itself.
                scaledBytes = dlg.preview.GetScaledImage();
                // The name no longer describes the bytes that go up.
                if (m_windows) m_edit->setEnabled(scaledBytes.isEmpty());
            }
        }
    }
    if (m_windows && m_edit->text() != path) {
        // Set here, not through SetDefaultValue, which drops scaled bytes.
        m_edit->setText(path);
        // Must come after setText, which clears the flag.
        m_edit->setModified(true);
    }
    return path.isEmpty() ? 0 : 1;
}

void CTFileBox::ChooseFile()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalSeam::ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    // Only files the user picked are ever read for upload.
    if (view) view->NoteUserFile(path);
    SetFile(path);
}

bool CTFileBox::ChosenHere(const QString& path) const
{
    const QFileInfo info(path);
    // The existence test comes first because a missing file has an empty canonical path.
    return info.exists() && m_chosen.contains(info.canonicalFilePath());
}

QUrl CTFileBox::AddressToOpen() const
{
    const QString text = m_windows ? m_edit->text() : QString();
    if (text.isEmpty()) return {};
    // A local file: only one the user gave this field, and never a program.
    QString local = text;
    if (local.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) local = QUrl(local).toLocalFile();
    // The text is tried as it stands, then percent-decoded, so "a%20b.png" also finds "a b.png".
    // The first name that exists decides: if it is refused, the method ends there and does not go
    // on to the server address.
    for (const QString& name : {local, QUrl::fromPercentEncoding(local.toUtf8())}) {
        const QFileInfo info(name);
        if (name.isEmpty() || !info.exists()) continue;
        if (!ChosenHere(name) || !info.isFile() || IsProgram(info)) return {};
        return QUrl::fromLocalFile(info.canonicalFilePath());
    }
    if (IsWebAddress(text)) {
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() ? url : QUrl();
    }
    // A name on the own server, reached with the connection's scheme.
    if (!text.startsWith(u'/') || text.startsWith(QLatin1String("//")) || text.contains(u'\\') || host.isEmpty())
        return {};
    // A host without a scheme gets http, one with a scheme keeps it, and the next check drops
    // schemes other than http and https.
    const QString base = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    if (!IsWebAddress(base)) return {};
    const QUrl url(base + text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

void CTFileBox::OpenFile()
{
    // An invalid address stands for every refusal, so the message below only tells an empty field
    // from a name that cannot be opened.
    const QUrl url = AddressToOpen();
    // A failure of the desktop is not reported: the name stays as it is.
    if (url.isValid()) {
        OpenAddress(url);
        return;
    }
    // Nothing to show: the button says why rather than doing nothing.
    const bool empty = !m_windows || m_edit->text().isEmpty();
    const XTranslation texts = XThisModule();
    ModalSeam::MessageBox(
        this,
        texts.Translate(empty ? QStringLiteral("file_preview_nothing") : QStringLiteral("file_preview_cannot_open")),
        texts.Translate(QStringLiteral("to_preview")), MB_OK);
}
