#pragma once

// The query editor: which columns the picture list shows, how each one
// limits the list, and the person whose pictures (with ancestors or
// descendants) the list holds. It edits the current row of the saved
// queries; every control writes its column into that row at once.

#include "platform/ado/ado.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>

class QCheckBox;
class QLabel;

namespace Ui {
class frmQueryDef;
}

namespace queries {

class AlbumHost;

class frmQueryDef : public QDialog, private platform::ado::RecordsetListener {
    Q_OBJECT

public:
    explicit frmQueryDef(QWidget *parent = nullptr);
    ~frmQueryDef() override;

    void Form_Load(AlbumHost &host);

    void cmdSelPicDateFrom_Click();
    void cmdSelPicDateTo_Click();
    void cmdIndex_Click();
    void cmdSave_Click();
    void cmdRun_Click();
    void cmdClose_Click();

    Ui::frmQueryDef *form() const { return m_form.get(); }

protected:
    // Escape and the close box act as Close, so that no unsaved change stays
    // pending in the shared recordset.
    void reject() override;

private:
    struct FilterRule {
        QCheckBox *box;
        QList<QWidget *> controls;
    };

    // rstPicListQueryWithEvents
    void willChangeField(platform::ado::Recordset &, const QStringList &, bool &) override;

    void connectControls();
    void ShowRow();
    void ShowPlaces();
    void ShowPerson();
    void ApplyFilterRule(const QCheckBox *box);
    void WriteField(const QString &column, const platform::ado::Value &value);
    void WriteId(const QString &column, const QString &text);
    void SelectPicDate(const QString &column, QLabel *label);
    bool StoreRow();
    platform::ado::Recordset &row() const;

    std::unique_ptr<Ui::frmQueryDef> m_form;
    AlbumHost *m_host = nullptr;
    QList<FilterRule> m_rules;
    QList<QPair<QCheckBox *, QString>> m_boxes;
    platform::ado::Recordset m_rstPlaces;
    bool m_listening = false;
};

// Loads the editor on the current saved query, shows it modally over owner
// and unloads it.
void ShowQueryDef(AlbumHost &host, QWidget *owner);

} // namespace queries
