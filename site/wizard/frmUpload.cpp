/*
 * Fills the upload window from the open family file and from the stored FTP settings, and keeps
 * the full server path in step with its two parts. ShowUpload runs Form_Load before each showing,
 * and Form_Load calls LoadSites for the setups before it reads the settings. Choosing a site
 * rewrites the subdirectory box, and a change to either directory box leads to UpdateFullPath. A
 * familyFileChanged notice runs LoadSites alone, so the FTP boxes keep what was typed.
 */
#include "site/wizard/frmUpload.h"
#include "ui_frmUpload.h"

#include "platform/app/settings.h"
#include "platform/forms/recordset_model.h"
#include "platform/forms/registry.h"
#include "platform/forms/ui.h"
#include "store/session.h"

#include <QLabel>

namespace site::wizard {

using namespace platform::ado;

QString SiteSubdir(const QString &setupName)
{
    // The copy is needed because replace changes the string in place. "Smith Family Tree" becomes
    // "Smith_Family_Tree"; an empty name stays empty.
    QString subdir = setupName;
    return subdir.replace(u' ', u'_');
}

frmUpload::frmUpload(QWidget *parent) : QWidget(parent), m_form(std::make_unique<Ui::frmUpload>())
{
    m_form->setupUi(this);
    Ui::frmUpload &f = *m_form;
    // Each label takes its own palette's highlight colour for its text. This has to follow
    // setupUi, which creates the labels.
    for (QLabel *label : findChildren<QLabel *>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        label->setPalette(palette);
    }
    QPalette face = f.txtFullPath->palette();
    // The path box is filled by code, so its background takes the button colour instead of that of
    // an entry field.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    f.txtFullPath->setPalette(face);
    connect(f.dcbSites, &platform::forms::DataCombo::changed, this, [this] { dcbSites_Change(); });
    connect(f.txtSubdir, &QLineEdit::textChanged, this, [this] { UpdateFullPath(); });
    connect(f.txtRootSubdir, &QLineEdit::textChanged, this, [this] { UpdateFullPath(); });
    connect(f.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    // The window stays open while another family file is opened.
    connect(&store::session().notices, &store::FamilyFileNotices::familyFileChanged, this,
            [this] { LoadSites(); });
}

frmUpload::~frmUpload() = default;

void frmUpload::LoadSites()
{
    Ui::frmUpload &f = *m_form;
    // A new recordset for each load starts out closed, and stays closed when no family file is
    // open. The check below tests isOpen first, so recordCount is asked of an open recordset only.
    m_rstSites = std::make_shared<Recordset>();
    if (store::session().cnnFamilyFile->isOpen())
        m_rstSites->open(QStringLiteral("SELECT SetupName FROM WebSiteInfo"), store::session().cnnFamilyFile,
                         CursorType::Static, LockType::ReadOnly, Source::Text);
    f.dcbSites->setRowSource(m_rstSites, QStringLiteral("SetupName"));
    if (m_rstSites->isOpen() && m_rstSites->recordCount() > 0) {
        m_rstSites->moveFirst();
        const QString first = m_rstSites->value(QStringLiteral("SetupName")).toString();
        f.dcbSites->setText(first);
        // Set here directly, so the subdirectory is right whether or not setting the combo's text
        // raises its changed signal.
        f.txtSubdir->setText(SiteSubdir(first));
        f.cmdUpload->setEnabled(true);
    } else {
        f.dcbSites->setText(QString());
        f.txtSubdir->clear();
        f.cmdUpload->setEnabled(false);
    }
}

void frmUpload::Form_Load()
{
    Ui::frmUpload &f = *m_form;
    LoadSites();
    const QString section = QStringLiteral("FTP");
    f.txtServer->setText(platform::app::GetSetting(section, QStringLiteral("Server")));
    f.txtUsername->setText(platform::app::GetSetting(section, QStringLiteral("Username")));
    f.txtPassword->setText(platform::app::GetSetting(section, QStringLiteral("Password")));
    f.txtRootSubdir->setText(platform::app::GetSetting(section, QStringLiteral("RootSubdir")));
    // textChanged is raised only when a text differs from before. With both directory boxes empty
    // nothing would fire, so the path is built here once in any case.
    UpdateFullPath();
}

void frmUpload::dcbSites_Change()
{
    // A choice in the list replaces whatever was typed into the subdirectory box.
    m_form->txtSubdir->setText(SiteSubdir(m_form->dcbSites->text()));
    UpdateFullPath();
}

void frmUpload::UpdateFullPath()
{
    // Root "public_html" and subdirectory "Smith_Family" give "public_html/Smith_Family"; an empty
    // root gives "/Smith_Family".
    m_form->txtFullPath->setText(m_form->txtRootSubdir->text() + u'/' + m_form->txtSubdir->text());
}

void frmUpload::cmdSave_Click()
{
    struct Required {
        QLineEdit *box;
        const char *message;
        const char *title;
    };
    const Ui::frmUpload &f = *m_form;
    // The boxes are checked in this order and the first empty one ends the check, so a user with
    // no username and no password sees only "No Username".
    for (const Required &r : {Required{f.txtServer, "Please provide an FTP server name", "No Server Name"},
                              Required{f.txtUsername, "Please provide a username", "No Username"},
                              Required{f.txtPassword, "Please provide a password", "No Password"}}) {
        if (r.box->text().isEmpty()) {
            platform::MsgBox(QString::fromLatin1(r.message), platform::mb::Critical,
                             QString::fromLatin1(r.title));
            return;
        }
    }
}

void ShowUpload()
{
    frmUpload &window = platform::forms::Get<frmUpload>();
    window.Form_Load();
    window.show();
}

} // namespace site::wizard
