#pragma once

// The main window started on a scratch family file, with pictures made to
// measure and a way to answer the date dialog.

#include "tests/album/album_fixture.h"
#include "ui_frmAlbum.h"

#include "album/shared.h"
#include "album/startup.h"
#include "platform/forms/registry.h"

#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSize>
#include <QSpinBox>

namespace albumtest {

class PanelTest : public AlbumTest {
protected:
    void SetUp() override
    {
        AlbumTest::SetUp();
        m_path = newFamilyFile();
    }

    // The program's start-up on the family file.
    void start()
    {
        album::setCommandLine(m_path);
        window().Form_Load();
    }

    static Ui::frmAlbum &form() { return *window().form(); }

    // A JPEG file of that size in pixels, padded with zeros to `bytes` when
    // given (the reader stops at the picture's end).
    QString pictureFile(const QString &name, QSize pixels, qint64 bytes = 0,
                        const QColor &colour = QColor(200, 30, 30)) const
    {
        return scratch.write(name, jpeg(pixels, bytes, colour));
    }

    static QByteArray jpeg(QSize pixels, qint64 bytes = 0, const QColor &colour = QColor(200, 30, 30))
    {
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        if (bytes > data.size())
            data.append(QByteArray(bytes - data.size(), '\0'));
        return data;
    }

    // A stored record with a picture (and a thumbnail when given).
    void addRecord(const QString &title, const QByteArray &picture = {}, const QByteArray &thumb = {},
                   QSize natural = {}, bool rectangle = false)
    {
        execute(m_path,
                QStringLiteral("INSERT INTO AlbumTOC (Title, Place, PictureDate, EncodPicDate, NamesLeft, "
                               "Rectangle, Picture, PicType, PicFilename, Thumb, PicWidth, PicHeight) "
                               "VALUES (?, 'Rome', ' 1950', '195000001', 1, ?, ?, 'jpg', ?, ?, ?, ?)"),
                {title, rectangle, picture.isEmpty() ? QVariant() : QVariant(picture), title,
                 thumb.isEmpty() ? QVariant() : QVariant(thumb), natural.width(), natural.height()});
    }

    QVariant stored(const QString &sql) const { return scalar(m_path, sql); }

    // Answers the next date dialog with these entries and OK.
    void answerDate(const char *qualifier, const char *day, const char *month, int year)
    {
        ui->modal([=](QWidget *dialog) {
            choose(dialog, "cboPrecision", qualifier);
            choose(dialog, "cboDay", day);
            choose(dialog, "cboMonth", month);
            dialog->findChild<QSpinBox *>(QStringLiteral("updYear"))->setValue(year);
            dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
    }

    static void choose(QWidget *dialog, const char *list, const char *entry)
    {
        auto *combo = dialog->findChild<QComboBox *>(QLatin1String(list));
        ASSERT_NE(combo, nullptr) << list;
        const int index = combo->findText(QLatin1String(entry), Qt::MatchExactly);
        ASSERT_GE(index, 0) << list << " " << entry;
        combo->setCurrentIndex(index);
    }

    QString m_path;
};

} // namespace albumtest
