/*
 * Moves a record's photo between the picture list, a temporary file and the panel. DisplayPicture
 * copies the stored picture of the current record to a temporary file, cmdSelectPic_Click takes a
 * file of the user's choice, and both hand the path to ShowPictureFile, which measures, scales and
 * draws it. FitShownPicture draws the same file again for the frame's present size. The flag
 * blnNewPicFile is set once the user has chosen or cleared a picture, and it decides whether a
 * refit takes the size from the members or from the record.
 */
#include "album/record_panel.h"
#include "ui_frmAlbum.h"

#include "album/frmAlbum.h"

#include "album/shared.h"
#include "platform/app/error.h"
#include "platform/app/program.h"
#include "platform/forms/hourglass.h"
#include "platform/forms/ui.h"
#include "store/blob.h"
#include "store/helpers.h"
#include "store/thumbnail.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace album {

using platform::ado::Recordset;
using platform::forms::PixelsToTwips;

namespace {

const QString crlf = QStringLiteral("\r\n");

// The photo's place below the top of its frame, and as much below it.
constexpr int PhotoTopTwips = 60;

// Both limits are compared with rounded kilobytes. Up to 120 a file is taken without a question,
// from 121 to 200 only after a confirmation and without a thumbnail, and above 200 it is refused.
constexpr qint64 ThumbnailLimitKB = 120;
constexpr qint64 AcceptLimitKB = 200;

int pixels(int twips)
{
    // Divides as doubles so that the fraction survives until the rounding: were a pixel 15 twips,
    // 100 twips would give 6.67 and so 7 pixels.
    return static_cast<int>(std::nearbyint(twips / double(PixelsToTwips(1))));
}

// A stored type names the temporary copy: only its letters and digits count.
QString safeExtension(const QString &picType)
{
    // Dots and slashes drop out, so the stored text cannot change the folder of the copy: "../jpg"
    // gives "jpg".
    QString extension;
    for (const QChar c : picType) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            extension += c;
    }
    return extension;
}

// A file's size in kilobytes, a half to the even number.
qint64 FileKilobytes(qint64 bytes)
{
    // In the default rounding mode 205312 bytes are 200.5 and give 200, which still passes the
    // accept limit.
    return static_cast<qint64>(std::nearbyint(double(bytes) / 1024.0));
}

} // namespace

// Each return leaves blnNewPicFile false, because the panel then reflects the stored record and
// not a choice of the user.
void RecordPanel::DisplayPicture()
{
    Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || rst.bof() || rst.eof()) {
        f.imgPhoto->setVisible(false);
        blnNewPicFile = false;
        return;
    }
    platform::ado::Field picture = rst.field(QStringLiteral("Picture"));
    const qint64 size = picture.actualSize();
    if (size > 0) {
        strTempPicPath = platform::app::tempFolder() + QStringLiteral("/fampic.") +
                         safeExtension(rst.value(QStringLiteral("PicType")).toString());
        // The file name differs only by extension, so the copy made for an earlier record may
        // still be there.
        if (QFile::exists(strTempPicPath))
            QFile::remove(strTempPicPath);
        try {
            store::SaveBlobToFile(picture, strTempPicPath, static_cast<qint32>(size),
                                  store::BlobSaveThreshold);
        } catch (const platform::Error &e) {
            f.imgPhoto->setVisible(false);
            platform::MsgBox(e.description(), platform::mb::OKOnly);
            blnNewPicFile = false;
            return;
        }
        platform::ado::Field thumb = rst.field(QStringLiteral("Thumb"));
        // Without a stored thumbnail the zero sizes make ShowPictureFile measure the photo, and
        // the result lands in the members. Otherwise the record's own size goes in through locals,
        // and the members keep their former values.
        if (thumb.isNull() || thumb.actualSize() == 0) {
            lngPicWidth = 0;
            lngPicHeight = 0;
            ShowPictureFile(strTempPicPath, lngPicWidth, lngPicHeight, store::ThumbnailWanted(size));
        } else {
            int width = rst.value(QStringLiteral("PicWidth")).toInt();
            int height = rst.value(QStringLiteral("PicHeight")).toInt();
            ShowPictureFile(strTempPicPath, width, height, false);
        }
    } else {
        f.imgPhoto->setVisible(false);
    }
    blnNewPicFile = false;
}

// A width of 0 asks for measuring and gets width and height filled in, even if a later step fails.
// Any other width is used as given. Platform errors end in a message and false.
bool RecordPanel::ShowPictureFile(const QString &path, int &width, int &height, bool makeThumbnail)
{
    // Hidden first, so a load that throws leaves no earlier photo on show.
    f.imgPhoto->setVisible(false);
    try {
        QImage picture;
        const bool measure = width == 0;
        if (measure) {
            f.picBox->loadPicture(path);
            picture = f.picBox->picture();
            const QSize natural = store::NaturalSizeTwips(picture.size());
            width = natural.width();
            height = natural.height();
        } else {
            f.imgPhoto->loadPicture(path);
            picture = f.imgPhoto->picture();
        }
        // Protects the divisions below: the width divides the ratio, the height divides the scale.
        if (width <= 0 || height <= 0)
            throw platform::Error(platform::forms::PictureBox::ErrInvalidPicture,
                                  QStringLiteral("Invalid picture"));

        const float ratio = float(height) / float(width);
        const int frameWidth = PixelsToTwips(f.fraImgContainer->width());
        const int frameHeight = PixelsToTwips(f.fraImgContainer->height());
        int photoWidth = width;
        int photoHeight = height;
        // A photo within the frame keeps its natural size. One of 8000 by 6000 twips in a frame of
        // 6000 by 3720 has the ratio 0.75; the height left between the margins is 3600, so the
        // width is 4800 and the height 3600, with 600 free on the left and a scale of 0.6. The
        // lower bound 0 catches a frame shorter than its two margins.
        if (width > frameWidth || height > frameHeight) {
            photoWidth = store::MaxInt(
                store::MinInt(double(float(frameHeight - 2 * PhotoTopTwips) / ratio), frameWidth), 0);
            photoHeight = static_cast<int>(std::nearbyint(double(float(photoWidth) * ratio)));
        }
        const int left = (frameWidth - photoWidth) / 2;
        sngPicScale = double(photoHeight) / double(height);

        f.imgPhoto->setGeometry(pixels(left), pixels(PhotoTopTwips), pixels(photoWidth), pixels(photoHeight));
        f.imgPhoto->setPicture(picture);
        f.imgPhoto->setVisible(true);

        // A call with a known size leaves picThumb alone, so a refit keeps the thumbnail made when
        // the file was chosen.
        if (!measure)
            return true;
        if (!makeThumbnail) {
            f.picThumb->setPicture(QImage());
            return true;
        }
        f.picThumb->setPicture(store::MakeThumbnail(picture, QSize(width, height)));
        return true;
    } catch (const platform::Error &e) {
        const int number = e.number();
        if (number == 53 || number == 75 || number == 76) {
            platform::MsgBox(e.description(), platform::mb::OKOnly + platform::mb::Exclamation);
            f.imgPhoto->setPicture(QImage());
            f.imgPhoto->setVisible(false);
        } else {
            platform::MsgBox(e.description(), platform::mb::OKOnly);
        }
        return false;
    }
}

void RecordPanel::cmdSelectPic_Click()
{
    using namespace platform;
    FileDialogRequest request;
    request.title = QStringLiteral("Open Picture");
    request.filter = QStringLiteral("Pictures (*.gif; *.jpg)|*.gif; *.jpg");
    request.hideReadOnly = true;
    const std::optional<QString> chosen = ui().openFile(request);
    if (!chosen) {
        ClearPicture();
        return;
    }
    const QString path = *chosen;
    const qint64 kilobytes = FileKilobytes(QFileInfo(path).size());
    if (kilobytes > AcceptLimitKB) {
        MsgBox(QStringLiteral("Your picture file size is ") + QString::number(kilobytes) +
                   QStringLiteral(" kilobytes (KB). ") +
                   QStringLiteral(" It exceeds the allowed maximum of ") + QString::number(AcceptLimitKB) +
                   QStringLiteral(" KB. Please downsize your picture and retry."),
               mb::OKOnly + mb::Critical, QStringLiteral("Picture Too Large"));
        return;
    }
    bool makeThumbnail = true;
    if (kilobytes > ThumbnailLimitKB) {
        const Answer answer =
            MsgBox(QStringLiteral("Your picture size is ") + QString::number(kilobytes) +
                       QStringLiteral(" kilobytes (KB). ") +
                       QStringLiteral("We don't recommend using files larger than ") +
                       QString::number(ThumbnailLimitKB) +
                       QStringLiteral(" KB. In particular, Kelvoran won't be able to create a thumbnail ") +
                       QStringLiteral("for this picture. ") + crlf + crlf +
                       QStringLiteral("We strongly suggest you to downsize your picture.") + crlf + crlf +
                       QStringLiteral("If nevertheless you want to go on with this file, click OK. ") +
                       QStringLiteral("Otherwise, click Cancel."),
                   mb::OKCancel + mb::Exclamation, QStringLiteral("Picture Too Large"));
        if (answer != Answer::OK)
            return;
        makeThumbnail = false;
    }

    forms::WindowHourglass hourglass(&m_album);
    // Locals start at 0 to have the file measured. The members change only after success, so a
    // file that fails to load leaves the earlier path and size in force.
    int width = 0;
    int height = 0;
    if (!ShowPictureFile(path, width, height, makeThumbnail))
        return;
    lngPicWidth = width;
    lngPicHeight = height;
    strTempPicPath = path;
    f.lblPicFilename->setText(QFileInfo(path).completeBaseName());
    blnNewPicFile = true;
}

// A record without a picture keeps its photo hidden: the file named last
// may be another record's picture.
void RecordPanel::FitShownPicture()
{
    // isHidden reports the photo's own hiding; isVisible would also be false while the window
    // around it is not shown.
    if (strTempPicPath.isEmpty() || f.imgPhoto->isHidden())
        return;
    int width = lngPicWidth;
    int height = lngPicHeight;
    if (!blnNewPicFile) {
        Recordset &rst = *rstAlbumTOC;
        if (!rst.isOpen() || rst.bof() || rst.eof())
            return;
        width = rst.value(QStringLiteral("PicWidth")).toInt();
        height = rst.value(QStringLiteral("PicHeight")).toInt();
        // One missing dimension makes both 0, so the photo is measured again. A width with height
        // 0 would end in the invalid picture error.
        if (width == 0 || height == 0)
            width = height = 0;
    }
    ShowPictureFile(strTempPicPath, width, height, false);
    m_album.ShowPointerFromRecord();
}

// Cancelling the file choice offers to clear a stored picture.
void RecordPanel::ClearPicture()
{
    Recordset &rst = *rstAlbumTOC;
    if (!rst.isOpen() || rst.bof() || rst.eof())
        return;
    // With nothing stored there is nothing to ask, and a file chosen earlier for such a record
    // stays chosen.
    if (rst.field(QStringLiteral("Picture")).actualSize() <= 0)
        return;
    using namespace platform;
    const Answer answer = MsgBox(QStringLiteral("Do you want to clear the existing ") +
                                     QStringLiteral("picture or to leave it as is? ") + crlf + crlf +
                                     QStringLiteral("(Yes to clear, No to leave as is.)"),
                                 mb::YesNo + mb::Question + mb::DefaultButton1);
    if (answer != Answer::Yes)
        return;
    // The record is not touched here. An empty path together with blnNewPicFile stands for a
    // cleared picture, and the empty path also makes FitShownPicture return at once.
    strTempPicPath.clear();
    f.imgPhoto->setPicture(QImage());
    f.imgPhoto->setVisible(false);
    blnNewPicFile = true;
}

} // namespace album
