#pragma once

// "Matching Names": one old name with the individuals whose full names begin
// like it. The answer goes to intMatchResult, lngSelIndiId and
// strSelIndiName (import/oldalbum.h, store/name_index.h).

#include "import/oldalbum.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmMatchingNames;
}

namespace import {

class frmMatchingNames : public QDialog {
    Q_OBJECT

public:
    explicit frmMatchingNames(QWidget *parent = nullptr);
    ~frmMatchingNames() override;

    Ui::frmMatchingNames *form() const { return ui.get(); }

    // Fills the texts for the outcome of the prefix search; the candidate
    // table shows rstMatchingNames whenever it is open. The
    // answer starts as Cancel, so a dialog closed without one never reuses
    // the previous name's answer.
    void Prepare(const QString &oldName, MatchOutcome outcome);

    void cmdAccept_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
    void cmdIndex_Click();
    void dtgMatchingNames_DblClick();

protected:
    // Escape and the close box act as Cancel.
    void reject() override;

private:
    void answer(qint16 result, qint32 id, const QString &name);

    std::unique_ptr<Ui::frmMatchingNames> ui;
    bool blnFromIndex = false;
    bool m_hasCandidates = false;
};

} // namespace import
