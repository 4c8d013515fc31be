#pragma once

// The family file's properties: its name, size and dates, the GEDCOM file
// imported into it and the numbers of individuals, families and pictures.
// The caller fills every box before showing it.

#include <QDialog>

#include <memory>

namespace Ui {
class frmProperties;
}

namespace album {

class frmProperties : public QDialog {
    Q_OBJECT

public:
    explicit frmProperties(QWidget *parent = nullptr);
    ~frmProperties() override;

    Ui::frmProperties *form() const { return m_form.get(); }

private:
    std::unique_ptr<Ui::frmProperties> m_form;
};

} // namespace album
