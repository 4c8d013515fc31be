#include "album/frmProperties.h"
#include "ui_frmProperties.h"

#include <QLabel>

namespace album {

frmProperties::frmProperties(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_form(std::make_unique<Ui::frmProperties>())
{
    m_form->setupUi(this);
    setFixedSize(size());
    // The captions were measured in a narrower font than ours.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->sizeHint().width() <= label->width())
            continue;
        QFont narrow = label->font();
        narrow.setStretch(QFont::SemiCondensed);
        label->setFont(narrow);
    }
    // OK only hides the window; the next Properties fills it again.
    connect(m_form->cmdOK, &QPushButton::clicked, this, [this] { accept(); });
}

frmProperties::~frmProperties() = default;

} // namespace album
