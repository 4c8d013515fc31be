#pragma once

// The windows' picture boxes and image controls: a picture loaded from a
// file or from bytes, sizing to it, stretched painting, one-pixel outlines
// and a kept drawing that can become the picture and be saved as BMP.
//
// Measures are pixels. The box's outer size (QWidget::width/height) counts
// its border: a fixed-single border is 1 pixel on every side, so a box that
// sizes itself to a 30 x 20 picture is 32 x 22 with that border and 30 x 20
// without. Drawing always goes into the box's own image, which is kept and
// repainted (as with automatic redraw on).

#include "platform/app/runtime_errors.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace platform::forms {

class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
    Q_PROPERTY(BorderStyle borderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor)

public:
    // FixedSingle by default, as the windows' picture boxes have it.
    enum class BorderStyle { None, FixedSingle };
    Q_ENUM(BorderStyle)

    // The numbers of the errors thrown as platform::Error.
    static constexpr int ErrFileNotFound = rterr::FileNotFound;
    static constexpr int ErrFileAccess = rterr::PathFileAccessError;
    static constexpr int ErrInvalidPicture = rterr::InvalidPicture;

    explicit PictureBox(QWidget *parent = nullptr);

    // Throw 53 when the file is missing, 75 when it cannot be read, 481
    // when the bytes are no picture; the box keeps its picture then.
    void loadPicture(const QString &path);
    void loadPicture(const QByteArray &bytes);

    // A null image empties the box.
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    bool hasPicture() const { return !m_picture.isNull(); }

    // The picture with everything drawn on it since, at the inner size.
    QImage image() const;

    // Sizes the box to each picture it gets from now on, border counted.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    // An image control's mode: the picture fills the whole inner area.
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);

    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    int borderWidth() const { return m_borderStyle == BorderStyle::FixedSingle ? 1 : 0; }

    // The inner area that shows the picture and takes the drawing.
    int scaleWidth() const { return std::max(0, width() - 2 * borderWidth()); }
    int scaleHeight() const { return std::max(0, height() - 2 * borderWidth()); }

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color) { m_foreColor = color; }

    // Draws a picture into the rectangle at (x, y); a width or height below
    // 0 takes the picture's own.
    void paintPicture(const QImage &source, int x, int y, int width = -1, int height = -1);
    // A one-pixel rectangle outline through both corners, both included.
    void drawBox(int x1, int y1, int x2, int y2, const QColor &color);
    void drawBox(int x1, int y1, int x2, int y2) { drawBox(x1, y1, x2, y2, m_foreColor); }
    // Clears the drawing: the picture shows on the back colour again.
    void cls();

    // The picture as a Windows bitmap file; an empty array for no picture.
    QByteArray pictureBmp() const;
    static QByteArray toBmp(const QImage &image);
    // Writes the picture as BMP, whole or not at all; throws 75 on failure.
    void savePicture(const QString &path) const;

    QSize sizeHint() const override;

signals:
    // Positions are in the inner area.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint position);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void dblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A container shows its controls inside its border, never over it.
    void keepInside(QWidget *child) const;
    void keepChildrenInside() const;
    QImage blankImage(QSize size) const;
    QImage &canvas() const;
    void renderPicture();
    void fitToPicture();
    QPoint inner(QPoint widgetPos) const;

    QImage m_picture;
    // Follows the inner size lazily: a hidden box gets no resize events.
    mutable QImage m_image;
    bool m_autoSize = false;
    bool m_stretch = false;
    BorderStyle m_borderStyle = BorderStyle::FixedSingle;
    QColor m_backColor;
    QColor m_foreColor;
};

} // namespace platform::forms
