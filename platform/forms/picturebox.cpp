/*
 * Shows a picture with a drawing layered on it, both held in one cached image at the inner size.
 * The source picture stays untouched in m_picture, while drawing calls paint into m_image, which
 * painting then copies to the screen. Everything reaches that image through canvas(), which
 * rebuilds it when the inner size has changed; renderPicture() throws it away first, so the
 * drawing goes too. Child widgets are watched through an event filter and masked so that they
 * never cover the border.
 */
#include "platform/forms/picturebox.h"

#include "platform/ui/bmp.h"

#include "platform/app/error.h"

#include <QBuffer>
#include <QChildEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QSaveFile>

namespace platform::forms {

namespace {

QImage decode(const QByteArray &bytes, const QString &what)
{
    // The format is detected from the bytes. Throwing here, before setPicture() is reached, leaves
    // the box as it was.
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        throw Error(PictureBox::ErrInvalidPicture, QStringLiteral("Invalid picture: %1.").arg(what));
    return picture;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // The colours are read from the palette once; a later palette change does not alter them.
    m_backColor = palette().color(QPalette::Window);
    m_foreColor = palette().color(QPalette::WindowText);
    setMouseTracking(true);
}

void PictureBox::loadPicture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(ErrFileNotFound, QStringLiteral("File not found: '%1'.").arg(path));
    QFile file(path);
    // A directory passes the exists() check above and ends here, as an access error.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw Error(ErrFileAccess, QStringLiteral("The file '%1' cannot be read.").arg(path));
    setPicture(decode(file.readAll(), QStringLiteral("'%1'").arg(path)));
}

void PictureBox::loadPicture(const QByteArray &bytes)
{
    setPicture(decode(bytes, QStringLiteral("the bytes are no picture")));
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    // The resize can make canvas() lay the old drawing over the new picture; the render that
    // follows starts again without it. A null picture leaves the size alone and gives a plain back
    // colour.
    fitToPicture();
    renderPicture();
}

void PictureBox::setAutoSize(bool on)
{
    m_autoSize = on;
    fitToPicture();
}

void PictureBox::setStretch(bool on)
{
    m_stretch = on;
    renderPicture();
}

void PictureBox::setBorderStyle(BorderStyle style)
{
    if (style == m_borderStyle)
        return;
    // Under a 30 x 20 picture a sized box goes from 32 x 22 to 30 x 20 when the border is dropped.
    // An unsized box stays 32 x 22 and its inner area grows to that.
    const int before = borderWidth();
    m_borderStyle = style;
    // The inner area keeps its size under a sized box; other boxes keep
    // their outer size, as a layout gave it.
    if (m_autoSize && hasPicture())
        fitToPicture();
    else if (before != borderWidth())
        update();
    // The inner area can change without a resize event, so the children's masks are redone here as
    // well.
    keepChildrenInside();
}

void PictureBox::setBackColor(const QColor &color)
{
    m_backColor = color;
    // The back colour is baked into the kept image, so it only shows after a fresh render, which
    // drops the drawing.
    cls();
}

QImage PictureBox::blankImage(QSize size) const
{
    // A new QImage holds undefined pixels until filled. The format has no alpha, so transparent
    // parts of a picture blend into the back colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(m_backColor);
    return image;
}

QImage &PictureBox::canvas() const
{
    // Const callers such as image() and the paint event may get here first after a size change,
    // hence the mutable image.
    const QSize size(scaleWidth(), scaleHeight());
    if (m_image.size() == size)
        return m_image;
    QImage grown = blankImage(size);
    QPainter painter(&grown);
    // A stretched picture is scaled anew and the drawing is lost. Otherwise the old image goes
    // over the picture at the same origin: the drawing survives, added area shows picture or back
    // colour, and what a smaller size cuts off is gone for good.
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(grown.rect(), m_picture);
    } else {
        painter.drawImage(0, 0, m_picture);
        painter.drawImage(0, 0, m_image);
    }
    // The painter has to let go of the image before it is moved.
    painter.end();
    m_image = std::move(grown);
    return m_image;
}

void PictureBox::renderPicture()
{
    // Without this reset canvas() would return the existing image whenever the size is unchanged.
    m_image = QImage();
    canvas();
    update();
}

void PictureBox::fitToPicture()
{
    if (!m_autoSize || !hasPicture())
        return;
    resize(m_picture.size() + QSize(2 * borderWidth(), 2 * borderWidth()));
}

QImage PictureBox::image() const
{
    return canvas();
}

void PictureBox::paintPicture(const QImage &source, int x, int y, int width, int height)
{
    if (source.isNull())
        return;
    const QRect target(x, y, width < 0 ? source.width() : width, height < 0 ? source.height() : height);
    QPainter painter(&canvas());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, source);
    painter.end();
    update();
}

void PictureBox::drawBox(int x1, int y1, int x2, int y2, const QColor &color)
{
    // From (2, 3) to (5, 7) the box is 4 wide and 5 high, with strips on rows 3 and 7 and columns
    // 2 and 5.
    const QRect box = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
    QPainter painter(&canvas());
    // Filled strips rather than a stroked rectangle: exactly the edge pixels.
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), color);
    painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), color);
    painter.fillRect(QRect(box.left(), box.top(), 1, box.height()), color);
    painter.fillRect(QRect(box.right(), box.top(), 1, box.height()), color);
    painter.end();
    update();
}

void PictureBox::cls()
{
    renderPicture();
}

QByteArray PictureBox::toBmp(const QImage &image)
{
    return platform::BmpBytes(image);
}

QByteArray PictureBox::pictureBmp() const
{
    // Takes the picture alone; the drawing is included only once image() has been passed to
    // setPicture().
    return toBmp(m_picture);
}

void PictureBox::savePicture(const QString &path) const
{
    const QByteArray bytes = pictureBmp();
    // Checked before the file is opened, so an existing file is left alone when there is no
    // picture.
    if (bytes.isEmpty())
        throw Error(ErrInvalidPicture, QStringLiteral("There is no picture to save."));
    // The bytes go to a temporary file that replaces the target only at commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(ErrFileAccess, QStringLiteral("The file '%1' cannot be written.").arg(path));
}

QSize PictureBox::sizeHint() const
{
    if (m_autoSize && hasPicture())
        return m_picture.size() + QSize(2 * borderWidth(), 2 * borderWidth());
    return QWidget::sizeHint();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int border = borderWidth();
    painter.drawImage(border, border, canvas());
    if (border == 0)
        return;
    const QColor edge = palette().color(QPalette::Shadow);
    painter.fillRect(QRect(0, 0, width(), 1), edge);
    painter.fillRect(QRect(0, height() - 1, width(), 1), edge);
    painter.fillRect(QRect(0, 0, 1, height()), edge);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), edge);
}

void PictureBox::resizeEvent(QResizeEvent *)
{
    canvas();
    keepChildrenInside();
}

void PictureBox::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The filter lets the box see moves and resizes of its children, which are not sent to the
    // parent.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool PictureBox::eventFilter(QObject *watched, QEvent *event)
{
    // The parent test skips a widget that has since moved to another parent but still carries the
    // filter.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->parent() == this)
        keepInside(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

void PictureBox::keepInside(QWidget *child) const
{
    // A child that is a window of its own, such as a dialog, is not confined to the box.
    if (child->isWindow())
        return;
    const int border = borderWidth();
    const QRect inside = rect().adjusted(border, border, -border, -border);
    // In a 32 x 22 box with a border, a 10 x 10 child at (25, 5) shows only columns 25 to 30. Its
    // mask, in the child's own coordinates, is (0, 0) sized 6 x 10.
    const QRect shown = child->geometry().intersected(inside);
    if (shown == child->geometry()) {
        child->clearMask();
        return;
    }
    // An empty mask would show the whole control: one pixel off its area shows none.
    child->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(shown.translated(-child->pos())));
}

void PictureBox::keepChildrenInside() const
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        keepInside(child);
}

QPoint PictureBox::inner(QPoint widgetPos) const
{
    // A press on the top left border pixel is reported as (-1, -1).
    return widgetPos - QPoint(borderWidth(), borderWidth());
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->modifiers(), inner(event->position().toPoint()));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    // Moves carry the set of held buttons, which is empty when the mouse merely passes over; mouse
    // tracking delivers those too.
    emit mouseMove(event->buttons(), event->modifiers(), inner(event->position().toPoint()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseUp(event->button(), event->modifiers(), inner(event->position().toPoint()));
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *)
{
    // The base class is not called, so the second press of a double click sends no mouseDown,
    // though its release still sends mouseUp.
    emit dblClick();
}

} // namespace platform::forms
