#pragma once

// The main window on a scratch family file with individuals and a picture,
// the arrow picture beside the program, and synthesized mouse work on the
// pointer.

#include "tests/album/panel_fixture.h"

#include "dialogs/frmPeople.h"
#include "store/name_index.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace albumtest {

class PersonsTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        QFile::copy(QStringLiteral(KV_ARROW_GIF), scratch.file(QStringLiteral("ArrowPointer.gif")));
        store::CloseNameIndex();
        store::lngSelIndiId = -1;
        store::strSelIndiName.clear();
    }

    void TearDown() override
    {
        store::CloseNameIndex();
        PanelTest::TearDown();
    }

    void addPerson(int id, const QString &surname, const QString &given, const QString &title = {},
                   const QString &suffix = {}, const QString &birth = {}) const
    {
        execute(m_path,
                QStringLiteral("INSERT INTO Indi (Id, Surname, GivenName, Title, Suffix, BIRT_Date) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {id, surname, given, title.isEmpty() ? QVariant() : QVariant(title),
                 suffix.isEmpty() ? QVariant() : QVariant(suffix),
                 birth.isEmpty() ? QVariant() : QVariant(birth)});
    }

    void addName(int picId, const QString &name, int persId, const QVariant &x = QString(),
                 const QVariant &y = QString(), const QVariant &width = {}, const QVariant &height = {}) const
    {
        execute(m_path,
                QStringLiteral("INSERT INTO Pic2Person (PicId, PersId, Name, X, Y, Width, Height) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {picId, persId, name, x, y, width, height});
    }

    // A stored picture of 400 x 300 pixels; the window is started on it and shown.
    void startOnPicture(bool rectangle = false)
    {
        addRecord(QStringLiteral("Cats"), jpeg(QSize(400, 300)), {}, QSize(400 * 15, 300 * 15), rectangle);
        startShown();
    }

    void startShown()
    {
        start();
        window().show();
        QApplication::processEvents();
        window().Form_Resize();
        window().ShowPointerFromRecord();
    }

    static QWidget *pointerImage() { return form().imgPointer; }
    static QRect pointerPixels() { return form().imgPointer->geometry(); }

    // A press, moves and a release on the pointer, which keeps the mouse
    // while the button is held; positions are in the pointer's pixels.
    static void drag(QPoint from, QPoint to, int steps = 4)
    {
        QWidget *w = pointerImage();
        // The mouse moves over the screen; the pointer may move under it.
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        sendAt(w, QEvent::MouseButtonPress, origin + from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            sendAt(w, QEvent::MouseMove, origin + from + (to - from) * i / steps, Qt::NoButton,
                   Qt::LeftButton);
        sendAt(w, QEvent::MouseButtonRelease, origin + to, Qt::LeftButton, Qt::NoButton);
    }

    static void hover(QPoint at) { send(pointerImage(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

    static void send(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
    {
        sendAt(w, type, w->mapToGlobal(at), button, buttons);
    }

    static void sendAt(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // Answers the picker: types the text into its name box and presses OK.
    void pickPerson(const QString &typed)
    {
        ui->modal([typed](QWidget *w) {
            auto *picker = static_cast<dialogs::frmPeople *>(w);
            picker->txtName->setText(typed);
            picker->cmdOK->click();
        });
    }

    static platform::ado::Recordset &names() { return *album::rstPic2Person; }
};

} // namespace albumtest
