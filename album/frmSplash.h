#pragma once

// The splash window: logo, product name, version and credits, above every
// other window while the program starts.

#include <QWidget>

#include <memory>

namespace Ui {
class frmSplash;
}

namespace album {

class frmSplash : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // In or out of the always-on-top band, keeping place and size.
    void PlaceOnTop(bool onTop);
    Ui::frmSplash *form() const { return m_form.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Close();

    std::unique_ptr<Ui::frmSplash> m_form;
};

// Takes the splash window off the top and unloads it; nothing when it is gone.
void UnloadSplash();
// Takes it off the top and leaves it shown.
void ReleaseSplashFromTop();

} // namespace album
