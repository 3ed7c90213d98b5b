// The picture record dialog: a name and two renderings taken from files.
#include "Main/dialogs/DocumentDialogs.h"
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <mutex>

namespace {
const QString kLarge = QStringLiteral("image48x48");
const QString kSmall = QStringLiteral("image16x16");
constexpr int kStaticClicked = 0;  // STN_CLICKED

COLORREF WindowColour()
{
    const QColor c = QApplication::palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

std::mutex g_chooserLock;
CImageTypeDialog::FileChooser g_chooser;

QString AskForFile(QWidget* parent, const QString& filter)
{
    CImageTypeDialog::FileChooser chooser;
    {
        std::lock_guard lock(g_chooserLock);
        chooser = g_chooser;
    }
    if (chooser) return chooser(parent, filter);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}
}  // namespace

void CPictureArea::SetFill(COLORREF colour, const QString& overlay)
{
    m_fill = colour;
    m_overlay = overlay;
    Invalidate();
}

void CPictureArea::SetBitmap(const QPixmap& picture)
{
    m_bitmap = picture;
    Invalidate();
}

bool CPictureArea::WindowProc(QEvent* event)
{
    QWidget* w = GetSafeHwnd();
    if (!w) return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            w->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            XWin::Notify(w, kStaticClicked);
        return true;
    }
    if (event->type() != QEvent::Paint) return false;
    QPainter p(w);
    if (m_fill != 1) p.fillRect(w->rect(), QColor(GetRValue(m_fill), GetGValue(m_fill), GetBValue(m_fill)));
    if (!m_bitmap.isNull()) {
        // At its own size, never scaled.
        const QSize size = m_bitmap.deviceIndependentSize().toSize();
        p.drawPixmap(QRect(QPoint((w->width() - size.width()) / 2, (w->height() - size.height()) / 2), size), m_bitmap);
    } else if (m_fill != 1) {
        p.setFont(w->font());
        p.setPen(QColor(0, 0, 0));
        p.drawText(w->rect(), Qt::AlignCenter, m_overlay);
    }
    p.setPen(QColor(128, 128, 128));
    p.drawRect(w->rect().adjusted(0, 0, -1, -1));
    return true;
}

CImageTypeDialog::FileChooser CImageTypeDialog::SetFileChooser(FileChooser chooser)
{
    std::lock_guard lock(g_chooserLock);
    return std::exchange(g_chooser, std::move(chooser));
}

QString CImageTypeDialog::FileFilter() { return QStringLiteral("*.jpg *.jpeg *.bmp *.gif *.ico *.png"); }

QString CImageTypeDialog::EncodeBase64Lines(const QByteArray& bytes)
{
    const QByteArray plain = bytes.toBase64();
    QString text;
    text.reserve(plain.size() + plain.size() / 76 * 2);
    for (qsizetype at = 0; at < plain.size(); at += 76) {
        const qsizetype length = std::min<qsizetype>(76, plain.size() - at);
        text += QString::fromLatin1(plain.constData() + at, length);
        // Every full line ends with CR LF, the last one too.
        if (length == 76) text += QStringLiteral("\r\n");
    }
    return text;
}

XDialogTemplate CImageTypeDialog::Description()
{
    XDialogTemplate d = XT::Dialog(QStringLiteral("229"), QStringLiteral("image_select"), 186, 118, XT::kCentered);
    d.controls = {
        XT::LText(QStringLiteral("image_name"), -1, 7, 7, 172, 8),
        XT::EditText(kNameId, 7, 17, 172, 13, ES_AUTOHSCROLL),
        XT::LText(QStringLiteral("image_pictures"), -1, 7, 36, 172, 8),
        XT::Control(QString(), kLargeId, QStringLiteral("Static"), SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, 7, 47, 40,
                    40),
        XT::Control(QString(), kSmallId, QStringLiteral("Static"), SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, 54, 47, 20,
                    20),
    };
    d.controls << XT::OkCancel(75, 129, 97);
    return d;
}

CImageTypeDialog::CImageTypeDialog(QWidget* parent) : XDialog(Description(), parent) {}

void CImageTypeDialog::DoDataExchange(XDataExchange& dx)
{
    DDX_Control(dx, kLargeId, picture48);
    DDX_Control(dx, kSmallId, picture16);
    DDX_Text(dx, kNameId, name);
}

bool CImageTypeDialog::OnInitDialog()
{
    XDialog::OnInitDialog();
    picture48.SetFill(RGB(255, 255, 255), QStringLiteral("48x48"));
    picture16.SetFill(RGB(255, 255, 255), QStringLiteral("16x16"));
    ShowPictures();
    return true;
}

void CImageTypeDialog::ShowPictures()
{
    for (auto [key, area] : {std::pair{kLarge, &picture48}, std::pair{kSmall, &picture16}})
        area->SetBitmap(pictures ? pictures->GetBitmap(key, WindowColour(), 0) : QPixmap());
}

bool CImageTypeDialog::OnCommand(int id, int code, QWidget* control)
{
    if (code == kStaticClicked && id == kLargeId) {
        ChooseFile(kLarge, new48);
        return true;
    }
    if (code == kStaticClicked && id == kSmallId) {
        ChooseFile(kSmall, new16);
        return true;
    }
    return XDialog::OnCommand(id, code, control);
}

void CImageTypeDialog::OnCancel()
{
    // Nothing chosen here reaches the record.
    new48.clear();
    new16.clear();
    XDialog::OnCancel();
}

void CImageTypeDialog::ChooseFile(const QString& key, QString& target)
{
    const QString path = AskForFile(this, FileFilter());
    if (path.isEmpty()) return;
    QFile file(path);
    // Either size: an unreadable file says why, and nothing changes.
    if (!file.open(QIODevice::ReadOnly)) {
        ModalSeam::MessageBox(this, file.errorString(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    if (file.size() > kMaxFileBytes) {
        ModalSeam::MessageBox(this, Translate(QStringLiteral("error_image_file_too_large")), windowTitle(),
                              MB_OK | MB_ICONERROR);
        return;
    }
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(4096);
        if (chunk.isEmpty()) break;
        bytes += chunk;
        if (bytes.size() > kMaxFileBytes) {
            // The file grew while it was read.
            ModalSeam::MessageBox(this, Translate(QStringLiteral("error_image_file_too_large")), windowTitle(),
                                  MB_OK | MB_ICONERROR);
            return;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        ModalSeam::MessageBox(this, file.errorString(), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    target = EncodeBase64Lines(bytes);
    if (!pictures) return;
    // A file that is no picture leaves the area empty; its text stays.
    pictures->Erase(key);
    pictures->Load(key, bytes);
    ShowPictures();
}
